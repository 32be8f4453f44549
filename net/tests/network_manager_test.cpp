/*
 * Drives a NetworkManager against loopback servers and compares the events it raises, logged as
 * text in one shared list, with the expected order. The fixture subscribes to the manager's
 * events, and events reach the list when a test runs a frame, which first advances the clock and
 * then calls OnUpdate. Socket waits pump frames of zero length, so waiting for the network never
 * moves the heartbeat time. Tests that reuse a channel number clear the list first, because an old
 * "connected" line would satisfy the next wait at once.
 */
#include "net/network_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "net/package_coder.h"
#include "net/ping.h"
#include "net/tests/loopback_server.h"
#include "net/tests/net_test_support.h"
#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "testing/throws.h"

using namespace NetTest;
using Corvane::Platform::Clock;
using Corvane::Runtime::LuaPackageCoder;
using Wirefold::Tcp::ByteArraySpan;
using Wirefold::Tcp::HeartBeatState;
using Wirefold::Tcp::NetworkManager;
using Wirefold::Tcp::TcpConnection;

namespace {

using Corvane::Testing::ThrowsExactly;

class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static state is reset before the manager is built, so that the new instance is not wiped
        // by the reset; TearDown keeps the reverse order, releasing the manager before the statics
        // go.
        Corvane::Platform::ResetAllStatics();
        net = std::make_shared<NetworkManager>();
        net->Active();
        net->NetworkConnected += [this](TcpConnection* c) { Log("connected " + std::to_string(c->Channel())); };
        net->NetworkClosed += [this](TcpConnection* c) { Log("closed " + std::to_string(c->Channel())); };
        net->NetworkError += [this](TcpConnection* c, std::exception_ptr e) {
            Log("error " + std::to_string(c->Channel()) + " " + Wirefold::Tcp::ExceptionMessage(e));
        };
        net->NetworkMessage += [this](Sproto::SprotoTypeBase* m, ByteArraySpan raw) { Log("message " + Describe(m, raw)); };
        net->LuaNetworkMessage += [this](ByteArraySpan raw) { Log("lua " + Describe(nullptr, raw)); };
        net->MissHeartBeat += [this](TcpConnection*, int n) {
            Log("miss " + std::to_string(n) + " at " + std::to_string(static_cast<int>(Clock::UnscaledTime())));
        };
    }
    void TearDown() override {
        net->Release();
        net.reset();
        Corvane::Platform::ResetAllStatics();
    }
    void Log(std::string s) { lines.push_back(std::move(s)); }
    // The clock moves before OnUpdate, so heartbeat code sees the new time within the same frame.
    // A miss logged in the tenth one-second frame therefore reads "at 10".
    void Frame(float dt = 1.0f) {
        Clock::Internal::BeginFrame(dt);
        net->OnUpdate();
    }
    bool PumpUntil(const std::function<bool()>& pred) {
        return PollUntil([&] {
            // A zero step delivers queued events without adding to any heartbeat's elapsed time.
            Frame(0.0f);
            return pred();
        });
    }
    bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
    // Without a coder the manager's own default is used. The wait looks for this channel's line
    // anywhere in the log, and a failed ASSERT here leaves only this helper, not the calling test.
    void ConnectChannel(LoopbackServer& server, int channel, std::shared_ptr<Wirefold::Tcp::IPackage> coder = nullptr) {
        if (coder)
            net->Connect("127.0.0.1", server.Port(), std::move(coder), channel);
        else
            net->Connect("127.0.0.1", server.Port(), channel);
        server.Accept();
        ASSERT_TRUE(PumpUntil([&] { return Has("connected " + std::to_string(channel)); }));
    }

    std::shared_ptr<NetworkManager> net;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(NetworkManagerTest, RegisteredSingletonIsTheInstance) {
    EXPECT_EQ(NetworkManager::Instance(), net.get());
    Corvane::Runtime::ISingletonUpdate* hook = net.get();
    hook->OnUpdate();
}

// Creating a number twice or adding a heartbeat to an absent channel throws, while queries and
// sends to an absent channel answer false or null, or do nothing. The closing frame shows that the
// ignored sends raise no late event either.
TEST_F(NetworkManagerTest, ChannelTableRefusesMisuseAndAnswersMissingNumbers) {
    net->CreateNetworkChannel(3);
    EXPECT_THAT([&] { net->CreateNetworkChannel(3); }, ThrowsExactly<Corvane::Platform::Exception>("包含重复channel"));
    EXPECT_THAT([&] { net->AddHeartBeatState(7); }, ThrowsExactly<Corvane::Platform::Exception>("不存在 channel = 7"));
    EXPECT_FALSE(net->DestroyNetworkChannel(5));
    EXPECT_EQ(net->GetNetworkChannel(5), nullptr);
    EXPECT_FALSE(net->IsConnected(5));
    EXPECT_FALSE(net->IsReliableConnected(5));
    SprotoType::C2S_heartBeat::request hb;
    net->Send(hb, nullptr, 5);
    net->Send(Bytes{1, 2}, 5);
    Frame();
    EXPECT_TRUE(lines.empty());
}

TEST_F(NetworkManagerTest, DestroyedChannelRaisesNoClosed) {
    LoopbackServer server;
    ConnectChannel(server, 0);
    EXPECT_TRUE(net->IsConnected());
    EXPECT_TRUE(net->DestroyNetworkChannel(0));
    // Seeing the close from the server's side proves that the socket is really gone; the frame
    // after it gives a queued "closed" event its chance to appear before the log is compared.
    EXPECT_TRUE(server.WaitForClientClose());
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"connected 0"}));
    EXPECT_EQ(net->GetNetworkChannel(0), nullptr);
}

TEST_F(NetworkManagerTest, ConnectReplacesTheChannelAndItsHeartbeat) {
    LoopbackServer server;
    ConnectChannel(server, 0);
    // This reference keeps the replaced connection alive, so it can still be compared and asked
    // whether it was disposed.
    auto first = net->GetNetworkChannel(0);
    net->AddHeartBeatState(0);
    lines.clear();
    net->Connect("127.0.0.1", server.Port());
    net->Connect("127.0.0.1", server.Port());  // the one before never reports
    ASSERT_TRUE(PumpUntil([&] { return Has("connected 0"); }));
    // The replaced connection may or may not have reached the server first.
    server.AcceptLatest();
    auto second = net->GetNetworkChannel(0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(second->HeartBeatState(), nullptr);
    // One more frame would expose a late report from either replaced connection.
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"connected 0"}));
    SprotoType::C2S_heartBeat::request hb;
    net->Send(hb);
    // The two length bytes announce 3; mask 05 then places 01 and 04 in an 8-byte group, 01 00 04
    // 00 and zeros, which is a header with type 1 and no session.
    EXPECT_EQ(server.ReadExactly(5), (Bytes{0x00, 0x03, 0x05, 0x01, 0x04}));
}

// With an interval of 5 s the first miss is due after two silent intervals, at 10, and later ones
// after one each, at 15 and 20. A message at 12 starts this over: the next miss is due at 12 + 10
// = 22 and counts as 1 again.
TEST_F(NetworkManagerTest, HeartbeatMissesCountOnTheFrameClock) {
    struct Row {
        const char* name;
        int messageAfter;  // frame after which the server sends a message (0: none)
        int frames;
        std::vector<std::string> misses;
    };
    const Row rows[] = {
        {"silent line", 0, 21, {"miss 1 at 10", "miss 2 at 15", "miss 3 at 20"}},
        {"message at 12 s resets", 12, 23, {"miss 1 at 10", "miss 1 at 22"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The manager lives on from row to row, so the clock is reset and the log cleared here.
        // Connecting channel 0 again replaces the old connection and with it the old heartbeat
        // state.
        Corvane::Platform::ResetAllStatics();
        lines.clear();
        LoopbackServer server;
        ConnectChannel(server, 0);
        Clock::Internal::BeginFrame(0);  // time starts at 0 here
        ASSERT_EQ(Clock::UnscaledTime(), 0.0);
        auto hb = net->AddHeartBeatState(0);
        EXPECT_EQ(net->AddHeartBeatState(0), hb);  // same object, subscribed once
        EXPECT_EQ(hb->HeartBeatInterval(), 5.0f);
        std::vector<std::string> misses;
        for (int t = 1; t <= r.frames; ++t) {
            Frame(1.0f);
            if (t == r.messageAfter) {
                auto c = net->GetNetworkChannel(0);
                server.Write(HeartbeatReply(0, "now"));
                // This polls without running a frame, so the message stays queued and is handed
                // out by frame 13. Without the wait, the frame that resets the count would depend
                // on socket timing.
                ASSERT_TRUE(PollUntil([&] { return c->QueuedCount() == 1; }));
            }
        }
        for (auto& l : lines)
            if (l.rfind("miss", 0) == 0) misses.push_back(l);
        EXPECT_EQ(misses, r.misses);
    }
}

// Thirty frames of one second cover six default intervals. Channel 2 was created but never
// connected, so not even its elapsed time moves; channel 0 is connected, but an interval of 0
// turns its counting off.
TEST_F(NetworkManagerTest, HeartbeatIdlesWithoutIntervalOrConnection) {
    net->CreateNetworkChannel(2);
    auto idle = net->AddHeartBeatState(2);
    LoopbackServer server;
    ConnectChannel(server, 0);
    auto off = net->AddHeartBeatState(0);
    off->SetHeartBeatInterval(0);
    for (int t = 0; t < 30; ++t) Frame(1.0f);
    EXPECT_EQ(idle->HeartBeatElapseSeconds(), 0.0f);
    EXPECT_EQ(idle->MissHeartBeatCount(), 0);
    EXPECT_EQ(off->MissHeartBeatCount(), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("miss", 0) == 0; }), 0);
}

TEST_F(NetworkManagerTest, StopAllKeepsCallbacksAndReleaseDropsThem) {
    LoopbackServer server;
    ConnectChannel(server, 0);
    net->StopAll();
    EXPECT_EQ(net->GetNetworkChannel(0), nullptr);
    lines.clear();
    ConnectChannel(server, 1);
    // Channel 1 is logged through the handlers subscribed in SetUp, which shows that StopAll
    // removed the channels and left the subscriptions in place.
    EXPECT_EQ(lines, (std::vector<std::string>{"connected 1"}));
    // TearDown still calls Release after this, so releasing twice in a row has to work.
    net->OnRelease();
    EXPECT_TRUE(net->NetworkConnected.Empty());
    EXPECT_TRUE(net->NetworkMessage.Empty());
    EXPECT_TRUE(net->MissHeartBeat.Empty());
    EXPECT_EQ(net->GetNetworkChannel(1), nullptr);
}

TEST_F(NetworkManagerTest, RawAndSprotoMessagesReachTheirEvents) {
    LoopbackServer server;
    ConnectChannel(server, 1, std::make_shared<LuaPackageCoder>());
    server.Write(Bytes{0x00, 0x02, 5, 6});
    // Each message raises NetworkMessage and then LuaNetworkMessage, so one frame adds two lines
    // to the "connected" line. A decoded message carries no raw bytes, and its second line is "lua
    // none".
    ASSERT_TRUE(PumpUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[1], "message raw 5 6");
    EXPECT_EQ(lines[2], "lua raw 5 6");
    lines.clear();
    LoopbackServer sproto;
    ConnectChannel(sproto, 0);
    sproto.Write(HeartbeatReply(0, "x"));
    ASSERT_TRUE(PumpUntil([&] { return lines.size() == 3; }));
    EXPECT_EQ(lines[1], "message heartbeat x");
    EXPECT_EQ(lines[2], "lua none");
}

TEST_F(NetworkManagerTest, ThrowingCallbackEndsTheFrameAndTheRestComeNext) {
    LoopbackServer server;
    ConnectChannel(server, 0);
    auto c = net->GetNetworkChannel(0);
    server.Write(Concat({HeartbeatReply(0, "1"), HeartbeatReply(0, "2"), HeartbeatReply(0, "3")}));
    // All three must be queued before the frame runs, or the number left after the throw would
    // vary.
    ASSERT_TRUE(PollUntil([&] { return c->QueuedCount() == 3; }));
    // This listener is added after the fixture's logger, so message 2 is logged before the throw.
    // Its "lua none" line is missing because the exception skips the second event.
    net->NetworkMessage += +[](Sproto::SprotoTypeBase* m, ByteArraySpan) {
        auto* hb = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m);
        if (hb && hb->time() == "2") throw std::runtime_error("listener failed");
    };
    lines.clear();
    EXPECT_THAT([&] { Frame(); }, ThrowsExactly<std::runtime_error>("listener failed"));
    // Message 2 left the queue before its listeners ran and is not delivered again; only message 3
    // waits for the next frame.
    EXPECT_EQ(c->QueuedCount(), 1u);
    Frame();
    EXPECT_EQ(lines, (std::vector<std::string>{"message heartbeat 1", "lua none", "message heartbeat 2",
                                               "message heartbeat 3", "lua none"}));
}

TEST_F(NetworkManagerTest, PingAnswersOrSaysWhyNot) {
    LoopbackServer server;
    ConnectChannel(server, 0);
    try {
        std::int64_t ms = Wirefold::Tcp::Ping::GetPint(net->GetNetworkChannel(0));
        // Zero is a valid answer, since a loopback echo can take less than a millisecond.
        EXPECT_GE(ms, 0);
        EXPECT_LT(ms, 4000);
    } catch (const Wirefold::Tcp::SocketException& e) {
        // scripts/setup.sh opens net.ipv4.ping_group_range to the user's group
        // where it cannot open raw sockets.
        FAIL() << "no ICMP echo socket can be opened here: " << e.what();
    }
}
