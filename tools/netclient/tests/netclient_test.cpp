// End to end: the command-line client against the sample server and against
// a raw loopback peer, as separate processes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "net/tests/loopback_server.h"
#include "samples/server/sample_game_server.h"

namespace {

// A status of -1 means the process could not be started or did not exit normally.
struct ClientRun {
    int status;
    std::vector<std::string> lines;
};

// Blocks until the client exits. The command goes through the shell, which splits args at spaces
// and merges error output into the captured lines.
ClientRun RunClient(const std::string& args) {
    std::string cmd = std::string(NETCLIENT_PATH) + " " + args + " 2>&1";
    ClientRun r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        r.lines.push_back(line);
    }
    // pclose waits for the process and returns a wait status, which must be unpacked to get the
    // exit code.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(NetClient, AsksTheSampleServerForItsVersionAndAHeartbeat) {
    Corvane::Samples::SampleServerConfig config;
    config.gameVersion = "3.1.0";
    Corvane::Samples::SampleGameServer server(config);
    int port = server.Start();
    ClientRun r = RunClient("--port " + std::to_string(port) +
                      " --send version:p1,sample,3.1.0 --send heartbeat --expect 2 --seconds 20");
    EXPECT_EQ(r.status, 0);
    // One "connected" line, then a reply line and a message line for both requests: 1 + 2 * 2 = 5.
    ASSERT_EQ(r.lines.size(), 5u) << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.lines[0], "connected");
    EXPECT_EQ(r.lines[1], "reply session=1 S2C_versionInfo.response gameVersion=3.1.0 resVersion=1.0.0 "
                          "updateUrl=http://127.0.0.1/update versionNotice=0 appStoreUrl=http://127.0.0.1/store");
    EXPECT_EQ(r.lines[2], "message S2C_versionInfo.response gameVersion=3.1.0 resVersion=1.0.0 "
                          "updateUrl=http://127.0.0.1/update versionNotice=0 appStoreUrl=http://127.0.0.1/store");
    // The time differs from run to run, so only the text before it is compared.
    EXPECT_EQ(r.lines[3].rfind("reply session=2 C2S_heartBeat.response time=", 0), 0u) << r.lines[3];
    EXPECT_EQ(r.lines[4].rfind("message C2S_heartBeat.response time=", 0), 0u) << r.lines[4];
}

TEST(NetClient, RawChannelSendsAndPrintsBytes) {
    NetTest::LoopbackServer peer;
    std::string cmd = std::string(NETCLIENT_PATH) + " --raw --port " + std::to_string(peer.Port()) +
                      " --send raw:0102ff --expect 1 --seconds 20 2>&1";
    // Opened directly and not through RunClient, which would wait for the client to exit while the
    // client waits for this peer.
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    peer.Accept();
    // Two length bytes, high byte first, then the three body bytes.
    EXPECT_EQ(peer.ReadExactly(5), (NetTest::Bytes{0x00, 0x03, 0x01, 0x02, 0xFF}));
    // The zero byte in the body shows that it is printed by length and not cut off as text.
    peer.Write(NetTest::Bytes{0x00, 0x02, 0xAB, 0x00});
    std::vector<std::string> lines;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) lines.emplace_back(buf);
    int st = ::pclose(p);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"connected\n", "message raw length=2 bytes=ab00\n"}));
}

TEST(NetClient, TypedSendsWithoutSessionsGetNoReplyLines) {
    Corvane::Samples::SampleGameServer server;
    int port = server.Start();
    ClientRun r = RunClient("--port " + std::to_string(port) + " --send heartbeat --no-session --expect 1 --seconds 20");
    EXPECT_EQ(r.status, 0);
    // "connected" and the message, with no reply line between them.
    ASSERT_EQ(r.lines.size(), 2u) << ::testing::PrintToString(r.lines);
    EXPECT_EQ(r.lines[1].rfind("message C2S_heartBeat.response time=", 0), 0u) << r.lines[1];
}

TEST(NetClient, RefusedConnectionIsReportedAndFails) {
    int port;
    {
        // The inner scope closes the server again, leaving a port number on which nothing listens.
        NetTest::LoopbackServer gone;
        port = gone.Port();
    }
    ClientRun r = RunClient("--port " + std::to_string(port) + " --seconds 20");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.lines, (std::vector<std::string>{"error Connection refused"}));
}

TEST(NetClient, BadUsageExitsWithTwo) {
    // Port 1 is valid, so the send spec is what fails here; the next call fails for lack of a
    // port. Both stop before connecting.
    EXPECT_EQ(RunClient("--send nonsense --port 1").status, 2);
    EXPECT_EQ(RunClient("").status, 2);
}
