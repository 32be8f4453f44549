// The sample game server: answers the sample game's version request
// (C2S_versionInfo, tag 103) with S2C_versionInfo's response under the
// request's session, and every heartbeat (tag 1) with C2S_heartBeat's response
// carrying the server time. It speaks the game's frames: a 2-byte big-endian
// length, then the zero-packed sproto header and message.
//
//   Corvane::Samples::SampleGameServer server;          // defaults below
//   int port = server.Start("127.0.0.1", 0);             // 0: any free port
//   ... NetworkManager::Instance()->Connect("127.0.0.1", port); ...
//   server.Stop();                                       // also done by the destructor
//
// Runs on its own I/O thread; Start and Stop from any one thread. A client
// that sends a malformed frame or an unknown tag is disconnected.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Corvane::Samples {

struct SampleServerConfig {
    std::string gameVersion = "1.0.0";
    std::string resVersion = "1.0.0";
    std::string updateUrl = "http://127.0.0.1/update";
    std::int64_t versionNotice = 0;
    std::string appStoreUrl = "http://127.0.0.1/store";
};

class SampleGameServer {
public:
    explicit SampleGameServer(SampleServerConfig config = {});
    ~SampleGameServer();
    SampleGameServer(const SampleGameServer&) = delete;
    SampleGameServer& operator=(const SampleGameServer&) = delete;

    // Listens on host:port and returns the bound port; throws std::system_error
    // when the address cannot be bound, std::logic_error when already started.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    void Stop();
    bool IsRunning() const;
    int Port() const;

    // Requests answered so far (version requests and heartbeats).
    std::int64_t VersionRequests() const;
    std::int64_t HeartBeats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Corvane::Samples
