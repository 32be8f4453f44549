/*
 * Runs SampleGameServer against a real NetworkManager over loopback and checks the replies, the
 * request counters and the start and stop rules. The server answers from its own thread, while the
 * tests that need replies drive the client by hand, calling OnUpdate through PumpUntil until a
 * condition holds. The fixture resets the platform statics before and after each test so that no
 * state carries over.
 */
#include "samples/server/sample_game_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/network_manager.h"
#include "net/sproto_type.h"
#include "platform/base/statics.h"
#include "platform/loop/clock.h"

using Corvane::Samples::SampleGameServer;
using Wirefold::Tcp::NetworkManager;

namespace {

// Checks the predicate first, then runs about one frame per millisecond and gives up after 20
// seconds of real time. Frames are begun with 0.0f, so a slow wait does not add frame time that
// could count towards heartbeat misses.
bool PumpUntil(NetworkManager& net, const std::function<bool()>& pred) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Corvane::Platform::Clock::Internal::BeginFrame(0.0f);
        net.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class SampleGameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        net = std::make_shared<NetworkManager>();
        net->Active();
    }
    void TearDown() override {
        net->Release();
        Corvane::Platform::ResetAllStatics();
    }
    std::shared_ptr<NetworkManager> net;
};

}  // namespace

TEST_F(SampleGameServerTest, AnswersTheVersionRequestUnderItsSession) {
    Corvane::Samples::SampleServerConfig config;
    config.gameVersion = "2.3.4";
    config.resVersion = "7";
    config.versionNotice = 70000;  // beyond the inline integers
    SampleGameServer server(config);
    int port = server.Start();
    ASSERT_GT(port, 0);
    bool connected = false;
    net->NetworkConnected += [&](Wirefold::Tcp::TcpConnection*) { connected = true; };
    net->Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil(*net, [&] { return connected; }));

    SprotoType::C2S_versionInfo::request request;
    request.SetOpenId("player-1");
    request.SetChannelName("sample");
    request.SetGameVersion("2.3.4");
    std::string seen;
    // Both outcomes make seen non-empty, so a reply of the wrong type fails the comparison at once
    // instead of waiting out the 20 seconds.
    net->Send(request, [&](Sproto::SprotoTypeBase* m) {
        auto* r = dynamic_cast<SprotoType::S2C_versionInfo::response*>(m);
        seen = r ? r->gameVersion() + "/" + r->resVersion() + "/" + std::to_string(r->versionNotice()) + "/" +
                       r->updateUrl() + "/" + r->appStoreUrl()
                 : "wrong type";
    });
    ASSERT_TRUE(PumpUntil(*net, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "2.3.4/7/70000/http://127.0.0.1/update/http://127.0.0.1/store");
    EXPECT_EQ(server.VersionRequests(), 1);
}

TEST_F(SampleGameServerTest, AnswersHeartbeatsAndKeepsTheMissCountAtZero) {
    SampleGameServer server;
    int port = server.Start();
    net->Connect("127.0.0.1", port);
    ASSERT_TRUE(PumpUntil(*net, [&] { return net->IsConnected(); }));
    auto hb = net->AddHeartBeatState(0);
    int replies = 0;
    for (int i = 0; i < 3; ++i) {
        SprotoType::C2S_heartBeat::request beat;
        net->Send(beat, [&](Sproto::SprotoTypeBase* m) {
            auto* r = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m);
            if (r && r->HasTime()) ++replies;
        });
        Corvane::Platform::Clock::Internal::BeginFrame(4.0f);  // 12 s in all: two misses without replies
        net->OnUpdate();
        // Each reply has to arrive before the next 4-second jump; that is what should keep the
        // miss count at 0.
        ASSERT_TRUE(PumpUntil(*net, [&] { return replies == i + 1; }));
    }
    EXPECT_EQ(hb->MissHeartBeatCount(), 0);
    EXPECT_EQ(server.HeartBeats(), 3);
}

TEST_F(SampleGameServerTest, RefusesASecondStartAndStopsCleanly) {
    SampleGameServer server;
    server.Start();
    EXPECT_THROW(server.Start(), std::logic_error);
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    // A second Stop finds running false and returns; the destructor then does the same.
    server.Stop();
}
