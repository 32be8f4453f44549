#include "net/tcp_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "net/net_service.h"
#include "net/package_coder.h"
#include "net/tests/loopback_server.h"
#include "net/tests/net_test_support.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "testing/resident_memory.h"
#include "testing/throws.h"

using namespace NetTest;
using Corvane::Platform::Application;
using Corvane::Platform::NetworkReachability;
using Corvane::Runtime::LuaPackageCoder;
using Corvane::Runtime::PackageCoder;
using Wirefold::Tcp::IPackage;
using Wirefold::Tcp::NetService;
using Wirefold::Tcp::TcpConnection;
using Wirefold::Tcp::TcpSocket;
using Corvane::Testing::ThrowsExactly;

namespace {

// Counts what a coder gives back, to see that nothing is dropped unreleased.
class CountingCoder : public IPackage {
public:
    explicit CountingCoder(std::shared_ptr<IPackage> inner) : m_inner(std::move(inner)) {}
    void Pack(std::span<const std::uint8_t> m, int n, Wirefold::Tcp::BlockBuffer2<std::uint8_t>& b) override {
        m_inner->Pack(m, n, b);
    }
    void Pack(const SprotoType::PackMsg& m, Wirefold::Tcp::BlockBuffer2<std::uint8_t>& b) override { m_inner->Pack(m, b); }
    SprotoType::PackMsg Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& r) override {
        auto m = m_inner->Unpack(r);
        if (m.Tag > 0) ++decoded;
        return m;
    }
    void ReleaseMsg(SprotoType::PackMsg m) override {
        ++released;
        m_inner->ReleaseMsg(std::move(m));
    }
    std::atomic<int> decoded{0};
    std::atomic<int> released{0};

private:
    std::shared_ptr<IPackage> m_inner;
};

class TcpConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        service = NetService::Create();
    }
    void TearDown() override {
        if (conn) conn->Dispose();
        // Work a test posted ends, then the connection's last completions run
        // and the I/O thread is joined before anything it touches goes.
        gate->release = true;
        service->Stop();
        conn.reset();
        service.reset();
        Corvane::Platform::ResetAllStatics();
    }
    std::shared_ptr<TcpConnection> Make(std::shared_ptr<IPackage> coder = std::make_shared<PackageCoder>()) {
        conn = std::make_shared<TcpConnection>(std::move(coder), 0, service);
        rec.Attach(*conn);
        return conn;
    }
    // Connects to the server and delivers CONNECT_SUCCESS.
    void Connected(LoopbackServer& server, std::shared_ptr<IPackage> coder = std::make_shared<PackageCoder>()) {
        Make(std::move(coder));
        conn->Connect("127.0.0.1", server.Port());
        server.Accept();
        ASSERT_TRUE(Pump([&] { return rec.Has("connected"); }));
    }
    bool Pump(const std::function<bool()>& pred) {
        return PollUntil([&] {
            conn->Update();
            return pred();
        });
    }
    bool Queued(std::size_t n) {
        return PollUntil([&] { return conn->QueuedCount() >= n; });
    }

    // State shared with work posted to the I/O thread; it outlives a test
    // body that returns early.
    struct Gate {
        std::atomic<bool> release{false};
        std::atomic<int> state{0};
    };

    std::shared_ptr<NetService> service;
    std::shared_ptr<TcpConnection> conn;
    Recorder rec;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

}  // namespace

TEST_F(TcpConnectionTest, ConnectsAndReportsSuccessOnce) {
    LoopbackServer server;
    Connected(server);
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_TRUE(conn->IsReliableConnected());
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"connected"}));
}

TEST_F(TcpConnectionTest, RefusedConnectIsAnErrorAndShutdownFailureIsNoLoss) {
    RefusingPort refusing;
    Make();
    conn->Connect("127.0.0.1", refusing.Port());
    ASSERT_TRUE(Pump([&] { return !rec.lines.empty(); }));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"error: Connection refused"}));
    EXPECT_FALSE(conn->IsConnected());
    // Shutting down a socket that never connected fails: Error, and no CONNECTION_LOST.
    conn->Disconnect();
    ASSERT_TRUE(Pump([&] { return rec.lines.size() == 2; }));
    EXPECT_EQ(rec.lines[1], "error: Transport endpoint is not connected");
    EXPECT_EQ(rec.Count("closed"), 0u);
}

TEST_F(TcpConnectionTest, UnknownHostIsAnError) {
    Make();
    conn->Connect("host.invalid", 80);
    ASSERT_TRUE(Pump([&] { return !rec.lines.empty(); }));
    EXPECT_EQ(rec.lines[0].rfind("error: ", 0), 0u) << rec.lines[0];
    EXPECT_FALSE(conn->HasSocket());
}

TEST_F(TcpConnectionTest, TypedSendWithoutConnectionQueuesOneLossPerCall) {
    Make();
    SprotoType::C2S_heartBeat::request hb;
    conn->Send(hb);
    conn->Send(hb, +[](Sproto::SprotoTypeBase*) {});
    conn->Update();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"closed", "closed"}));
    EXPECT_EQ(conn->SendBuffer().Index(), 0);
    EXPECT_EQ(conn->LastSession(), 0);
}

TEST_F(TcpConnectionTest, SessionsNumberOnlyRequestsWithHandlers) {
    LoopbackServer server;
    Connected(server);
    SprotoType::C2S_heartBeat::request hb;
    auto handler = +[](Sproto::SprotoTypeBase*) {};
    conn->Send(hb, handler);
    conn->Send(hb);
    conn->Send(hb, handler);
    EXPECT_EQ(conn->LastSession(), 2);
    // {1, s1} -> 15 02 04 04; {1} -> 05 01 04; {1, s2} -> 15 02 04 06
    EXPECT_EQ(server.ReadExactly(17), (Bytes{0x00, 0x04, 0x15, 0x02, 0x04, 0x04, 0x00, 0x03, 0x05, 0x01, 0x04, 0x00,
                                             0x04, 0x15, 0x02, 0x04, 0x06}));
}

TEST_F(TcpConnectionTest, AsynchronousSendPathSendsTheSameBytes) {
    TcpSocket::UseSync = true;
    LoopbackServer server;
    Connected(server);
    SprotoType::C2S_heartBeat::request hb;
    for (int i = 0; i < 50; ++i) conn->Send(hb, +[](Sproto::SprotoTypeBase*) {});
    Bytes expected;
    for (int s = 1; s <= 50; ++s) {
        // {1, s} {}: the session word is (s + 1) * 2, one byte up to 126.
        Bytes f{0x00, 0x04, 0x15, 0x02, 0x04, static_cast<std::uint8_t>((s + 1) * 2)};
        expected.insert(expected.end(), f.begin(), f.end());
    }
    EXPECT_EQ(server.ReadExactly(expected.size()), expected);
}

TEST_F(TcpConnectionTest, VersionRequestGoesOutAsHandPackedBytes) {
    LoopbackServer server;
    Connected(server);
    SprotoType::C2S_versionInfo::request req;
    req.SetOpenId("a");
    req.SetChannelName("bc");
    req.SetGameVersion("1.0");
    conn->Send(req, +[](Sproto::SprotoTypeBase*) {});
    // {103, s1} {"a", "bc", "1.0"}
    EXPECT_EQ(server.ReadExactly(19), (Bytes{0x00, 0x11, 0x55, 0x02, 0xD0, 0x04, 0x03, 0x40, 0x01, 0x8C, 0x61,
                                             0x02, 0x62, 0xE3, 0x63, 0x03, 0x31, 0x2E, 0x30}));
}

TEST_F(TcpConnectionTest, RepliesReachTheirSessionHandlerBeforeListeners) {
    LoopbackServer server;
    Connected(server);
    SprotoType::C2S_heartBeat::request hb;
    conn->Send(hb, [this](Sproto::SprotoTypeBase* m) { rec.lines.push_back("reply 1 " + Describe(m, {})); });
    server.ReadExactly(6);
    // {1, s1} {time "t"}, twice, then {1, s5} with no handler.
    Bytes s1{0x00, 0x08, 0x55, 0x02, 0x04, 0x04, 0x01, 0x44, 0x01, 0x74};
    Bytes s5{0x00, 0x08, 0x55, 0x02, 0x04, 0x0C, 0x01, 0x44, 0x01, 0x74};
    server.Write(Concat({s1, s1, s5}));
    ASSERT_TRUE(Pump([&] { return rec.lines.size() == 6; }));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"connected", "reply 1 heartbeat t", "message heartbeat t",
                                                   "reply 1 heartbeat t", "message heartbeat t", "message heartbeat t"}));
}

// A listener that updates the channel again gets the later frames of the
// same tag in other objects: the message it holds is not decoded over.
// Through the standard coder (cut in place) and through a wrapping coder (records).
TEST_F(TcpConnectionTest, NestedUpdateLeavesTheOuterMessageIntact) {
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "records" : "in place");
        LoopbackServer server;
        std::shared_ptr<IPackage> coder = std::make_shared<PackageCoder>();
        if (wrapped) coder = std::make_shared<CountingCoder>(coder);
        Connected(server, coder);
        server.Write(Concat({HeartbeatReply(0, "1"), HeartbeatReply(0, "2"), HeartbeatReply(0, "3")}));
        ASSERT_TRUE(Queued(3));
        std::vector<std::string> seen;
        std::vector<Sproto::SprotoTypeBase*> objects;
        conn->ReceiveMessage += [&](TcpConnection* c, Sproto::SprotoTypeBase* m, Wirefold::Tcp::ByteArraySpan) {
            auto* hb = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m);
            ASSERT_NE(hb, nullptr);
            objects.push_back(m);
            if (hb->time() == "1") c->Update();
            seen.push_back(hb->time());
        };
        conn->Update();
        EXPECT_EQ(seen, (std::vector<std::string>{"2", "3", "1"}));
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_NE(objects[0], objects[1]);
        EXPECT_NE(objects[0], objects[2]);
        // Afterwards the kept object serves the tag again.
        server.Write(HeartbeatReply(0, "4"));
        ASSERT_TRUE(Pump([&] { return seen.size() == 4; }));
        EXPECT_EQ(seen.back(), "4");
        conn->Dispose();
        conn.reset();
        rec.lines.clear();
    }
}

TEST_F(TcpConnectionTest, FramesSplitAcrossReceivesAreReassembled) {
    LoopbackServer server;
    Connected(server);
    Bytes a = HeartbeatReply(0, "a"), b = HeartbeatReply(0, "b"), c = HeartbeatReply(0, "c");
    Bytes all = Concat({a, b, c});
    std::size_t cut = a.size() + b.size() + 3;
    server.Write(Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(cut)));
    ASSERT_TRUE(PollUntil([&] { return conn->ReceiveBuffer().ReadableBytes() == static_cast<int>(cut); }));
    EXPECT_EQ(conn->QueuedCount(), 2u);
    conn->Update();
    // The start of the third frame waits in the ring.
    EXPECT_EQ(conn->ReceiveBuffer().ReadableBytes(), 3);
    server.Write(Bytes(all.begin() + static_cast<std::ptrdiff_t>(cut), all.end()));
    ASSERT_TRUE(Pump([&] { return rec.Count("message") == 3; }));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"connected", "message heartbeat a", "message heartbeat b",
                                                   "message heartbeat c"}));
}

TEST_F(TcpConnectionTest, FrameArrivingByteByByteIsCutOnce) {
    LoopbackServer server;
    Connected(server);
    Bytes f = HeartbeatReply(0, "slow");
    server.WriteInChunks(f, 1, [&](std::size_t k) {
        if (k < f.size()) {
            ASSERT_TRUE(PollUntil([&] { return conn->ReceiveBuffer().ReadableBytes() == static_cast<int>(k); }));
        }
    });
    ASSERT_TRUE(Pump([&] { return rec.Count("message") == 1; }));
    EXPECT_EQ(rec.lines.back(), "message heartbeat slow");
}

// Fault pinned: a zero-length frame ended the cutting, leaving the frames
// behind it waiting for a receive that may never come.
TEST_F(TcpConnectionTest, ZeroLengthFrameDoesNotHoldUpTheFramesBehindIt) {
    LoopbackServer server;
    Connected(server);
    server.Write(Concat({Bytes{0x00, 0x00}, HeartbeatReply(0, "behind")}));
    ASSERT_TRUE(Pump([&] { return rec.Count("message") == 1; }));
    EXPECT_EQ(rec.lines.back(), "message heartbeat behind");
}

TEST_F(TcpConnectionTest, OneUpdateDispatchesAtMost101) {
    LoopbackServer server;
    Connected(server);
    Bytes flood;
    for (int i = 0; i < 150; ++i) {
        Bytes f = HeartbeatReply(0, std::to_string(i));
        flood.insert(flood.end(), f.begin(), f.end());
    }
    server.Write(flood);
    ASSERT_TRUE(Queued(150));
    conn->Update();
    EXPECT_EQ(rec.Count("message"), 101u);
    EXPECT_EQ(rec.lines.back(), "message heartbeat 100");
    conn->Update();
    EXPECT_EQ(rec.Count("message"), 150u);
    EXPECT_EQ(rec.lines.back(), "message heartbeat 149");
}

TEST_F(TcpConnectionTest, PeerClosingQueuesConnectionLost) {
    LoopbackServer server;
    Connected(server);
    server.CloseFin();
    ASSERT_TRUE(Pump([&] { return rec.Has("closed"); }));
    EXPECT_FALSE(conn->IsConnected());
    EXPECT_TRUE(server.WaitForClientClose());
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"connected", "closed"}));
}

TEST_F(TcpConnectionTest, PeerResetIsAnError) {
    LoopbackServer server;
    Connected(server);
    server.CloseReset();
    ASSERT_TRUE(Pump([&] { return rec.lines.size() == 2; }));
    EXPECT_EQ(rec.lines[1], "error: Connection reset by peer");
    EXPECT_FALSE(conn->IsConnected());
}

TEST_F(TcpConnectionTest, WritingToAClosedPeerIsAnErrorNotASignal) {
    LoopbackServer server;
    Connected(server);
    // Hold the I/O thread from before the close, so that the receive
    // completion cannot notice it first: the writes meet the closed peer.
    // gate: release = the peer closed, state 1 = the writes are done.
    service->Post([g = gate, c = conn] {
        PollUntil([&] { return g->release.load(); });
        Bytes one{1};
        auto end = std::chrono::steady_clock::now() + kDeadline;
        while (c->QueuedCount() == 0 && std::chrono::steady_clock::now() < end) {
            c->SendBytes(one);
            c->SendBytesInBuffer();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g->state = 1;
    });
    server.CloseClient();
    gate->release = true;
    ASSERT_TRUE(PollUntil([&] { return gate->state.load() == 1; }));
    ASSERT_TRUE(Pump([&] { return rec.Count("error") >= 1; })) << ::testing::PrintToString(rec.lines);
    std::string e = rec.lines[1];
    EXPECT_TRUE(e == "error: Broken pipe" || e == "error: Connection reset by peer") << e;
}

TEST_F(TcpConnectionTest, ReliableCheckSeesThePeerCloseBeforeTheReceiveCompletes) {
    LoopbackServer server;
    Connected(server);
    EXPECT_TRUE(conn->IsReliableConnected());
    // gate: release = the peer closed; state 1 = close seen while IsConnected is still true.
    service->Post([g = gate, c = conn] {
        PollUntil([&] { return g->release.load(); });
        bool sawClose = PollUntil([&] { return !c->IsReliableConnected(); });
        g->state = sawClose && c->IsConnected() ? 1 : 2;
    });
    server.CloseFin();
    gate->release = true;
    ASSERT_TRUE(PollUntil([&] { return gate->state.load() != 0; }));
    EXPECT_EQ(gate->state.load(), 1);
    ASSERT_TRUE(Pump([&] { return rec.Has("closed"); }));
    EXPECT_FALSE(conn->IsReliableConnected());
}

TEST_F(TcpConnectionTest, MalformedFrameGivesOneErrorAndStopsReceiving) {
    struct Row {
        const char* name;
        Bytes frame;
        std::string error;
    };
    const Row rows[] = {
        {"bad zero-packing", {0x00, 0x02, 0x03, 0x01}, "error: invalid unpack stream."},
        {"unknown tag", {0x00, 0x03, 0x05, 0x01, 0x70}, "error: The given key was not present in the dictionary."},
        {"truncated message", {0x00, 0x02, 0x01, 0x03}, "error: invalid sproto message."},
        {"body larger than the ring", {0xFF, 0xFF, 0x01}, "error: frame too large for the receive buffer, length=65535"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        rec.lines.clear();
        LoopbackServer server;
        Connected(server);
        Bytes good = HeartbeatReply(0, "after");
        server.Write(Concat({r.frame, good}));
        ASSERT_TRUE(Pump([&] { return rec.lines.size() == 2; }));
        EXPECT_EQ(rec.lines[1], r.error);
        conn->Update();
        EXPECT_EQ(rec.lines.size(), 2u);
        EXPECT_EQ(conn->QueuedCount(), 0u);
        conn->Dispose();
    }
}

TEST_F(TcpConnectionTest, RawChannelDeliversBodiesAndFramesRawSends) {
    LoopbackServer server;
    Connected(server, std::make_shared<LuaPackageCoder>());
    server.Write(Bytes{0x00, 0x03, 7, 8, 9, 0x00, 0x00});
    ASSERT_TRUE(Pump([&] { return rec.Count("message") == 2; }));
    EXPECT_EQ(rec.lines[1], "message raw 7 8 9");
    EXPECT_EQ(rec.lines[2], "message raw");
    conn->Send(Bytes{1, 2, 3});
    EXPECT_EQ(server.ReadExactly(5), (Bytes{0x00, 0x03, 1, 2, 3}));
    // A typed message on a raw channel is still sproto-coded.
    SprotoType::C2S_heartBeat::request hb;
    conn->Send(hb);
    EXPECT_EQ(server.ReadExactly(5), (Bytes{0x00, 0x03, 0x05, 0x01, 0x04}));
}

TEST_F(TcpConnectionTest, RawSendWithoutReachabilityClosesTheConnection) {
    LoopbackServer server;
    Connected(server, std::make_shared<LuaPackageCoder>());
    Application::SetInternetReachability(NetworkReachability::NotReachable);
    conn->Send(Bytes{1, 2, 3});
    ASSERT_TRUE(Pump([&] { return rec.Has("closed"); }));
    EXPECT_TRUE(server.WaitForClientClose());
    EXPECT_FALSE(conn->IsConnected());
}

TEST_F(TcpConnectionTest, DisposeReleasesQueuedRecordsWithoutCallbacks) {
    LoopbackServer server;
    auto coder = std::make_shared<CountingCoder>(std::make_shared<PackageCoder>());
    Connected(server, coder);
    server.Write(Concat({HeartbeatReply(0, "1"), HeartbeatReply(0, "2"), HeartbeatReply(0, "3")}));
    ASSERT_TRUE(Queued(3));
    conn->Dispose();
    conn->Update();
    conn->Dispose();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"connected"}));
    // Nothing decoded is left unreleased.
    EXPECT_EQ(coder->released.load(), coder->decoded.load());
    EXPECT_TRUE(conn->IsDisposed());
}

// Fault pinned: the I/O thread went on running a released connection's last
// completions after its owner had gone.
TEST_F(TcpConnectionTest, StopAfterDisposeRunsTheLastCompletionsAndFreesTheConnection) {
    LoopbackServer server;
    Connected(server);
    server.Write(HeartbeatReply(0, "late"));
    std::weak_ptr<TcpConnection> weak = conn;
    conn->Dispose();
    conn.reset();
    service->Stop();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(server.WaitForClientClose());
}

TEST_F(TcpConnectionTest, MissingCoderIsAClearError) {
    LoopbackServer server;
    Make(nullptr);
    conn->Update();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"error: package is null"}));
    SprotoType::C2S_heartBeat::request hb;
    EXPECT_THROW(conn->Send(hb), Corvane::Platform::InvalidOperationException);
    EXPECT_THROW(conn->Send(Bytes{1}), Corvane::Platform::InvalidOperationException);
    conn->Connect("127.0.0.1", server.Port());
    server.Accept();
    server.Write(Bytes{0x00, 0x01, 0x00});
    ASSERT_TRUE(Pump([&] { return rec.lines.size() == 3; }));
    EXPECT_EQ(rec.lines[1], "connected");
    EXPECT_EQ(rec.lines[2], "error: package is null");
}

TEST_F(TcpConnectionTest, BaseEventsMustBeImplemented) {
    class Bare : public TcpSocket {
    public:
        using TcpSocket::TcpSocket;
        void CallConnected() { ConnectedEvent(); }
    };
    auto bare = std::make_shared<Bare>(16, service);
    EXPECT_THAT([&] { bare->CallConnected(); }, ThrowsExactly<Corvane::Platform::Exception>("子类必须实现"));
}

// Fault pinned: Dispose dropped the send buffer's storage while an
// asynchronous send was still reading it.
TEST_F(TcpConnectionTest, DisposeKeepsTheSendBufferUntilThePendingSendStops) {
    TcpSocket::UseSync = true;
    LoopbackServer server(4096);
    Connected(server, std::make_shared<LuaPackageCoder>());
    // Fill the buffers, then hold the I/O thread while an asynchronous send is
    // outstanding, so that its completion cannot run yet. A full send buffer
    // alone does not show one: a busy I/O thread may write it all out later,
    // or a completion may be about to start the next send. Then fill and
    // probe again. gate state: 1 held, 2 no send outstanding.
    Bytes body(1000, 7);
    bool held = false;
    auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!held && std::chrono::steady_clock::now() < end) {
        std::string refusal;
        for (int i = 0; i < 100000 && refusal.empty(); ++i) {
            try {
                conn->Send(body);
            } catch (const Corvane::Platform::Exception& e) {
                refusal = e.what();
            }
        }
        ASSERT_EQ(refusal, "buffer full, make a larger buffer");
        gate->state = 0;
        service->Post([g = gate, c = conn] {
            if (!c->SendPending()) {
                g->state = 2;
                return;
            }
            g->state = 1;
            PollUntil([&] { return g->release.load(); });
        });
        ASSERT_TRUE(PollUntil([&] { return gate->state.load() != 0; }));
        held = gate->state.load() == 1;
    }
    ASSERT_TRUE(held) << "no asynchronous send stayed pending";
    conn->Dispose();
    EXPECT_TRUE(conn->SendBufferHeld());
    gate->release = true;
    EXPECT_TRUE(PollUntil([&] { return !conn->SendBufferHeld(); }));
}

// The peer stops reading: the kernel buffers fill, then the send buffer, and
// the caller is told; once the peer reads again every accepted byte arrives.
class BackPressureTest : public TcpConnectionTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackPressureTest, FullBuffersRefuseThenEverythingAcceptedArrives) {
    TcpSocket::UseSync = GetParam();
    LoopbackServer server(4096);
    Connected(server, std::make_shared<LuaPackageCoder>());
    int accepted = 0;
    std::string refusal;
    for (int i = 0; i < 100000 && refusal.empty(); ++i) {
        Bytes body(1000, static_cast<std::uint8_t>(i & 0xFF));
        try {
            conn->Send(body);
            ++accepted;
        } catch (const Corvane::Platform::Exception& e) {
            refusal = e.what();
        }
    }
    EXPECT_EQ(refusal, "buffer full, make a larger buffer");
    ASSERT_GE(accepted, 65);  // at least what the send buffer holds
    for (int i = 0; i < accepted; ++i) {
        Bytes f = server.ReadExactly(1002);
        ASSERT_EQ(f[0], 0x03);
        ASSERT_EQ(f[1], 0xE8);
        ASSERT_EQ(f[2], static_cast<std::uint8_t>(i & 0xFF)) << i;
        ASSERT_EQ(f[1001], static_cast<std::uint8_t>(i & 0xFF)) << i;
    }
    conn->Update();
    EXPECT_EQ(rec.Count("error"), 0u);
}

// While Update takes the bytes in itself, the I/O thread keeps off the
// socket; it still writes what a send left over, and it reads again once the
// updates stop.
TEST_P(BackPressureTest, IoThreadFlushesWhileUpdatesPullAndReadsWhenTheyStop) {
    TcpSocket::UseSync = GetParam();
    LoopbackServer server(4096);
    Connected(server, std::make_shared<LuaPackageCoder>());
    server.Write(Bytes{0x00, 0x01, 7});
    ASSERT_TRUE(Pump([&] { return rec.Count("message") == 1; }));
    int accepted = 0;
    for (bool full = false; !full && accepted < 100000;) {
        conn->Update();
        try {
            conn->Send(Bytes(1000, static_cast<std::uint8_t>(accepted & 0xFF)));
            ++accepted;
        } catch (const Corvane::Platform::Exception&) {
            full = true;
        }
    }
    ASSERT_GE(accepted, 65);
    Bytes got;
    ASSERT_TRUE(Pump([&] {
        Bytes more = server.ReadAvailable();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= static_cast<std::size_t>(accepted) * 1002;
    }));
    ASSERT_EQ(got.size(), static_cast<std::size_t>(accepted) * 1002);
    for (int i = 0; i < accepted; ++i)
        ASSERT_EQ(got[static_cast<std::size_t>(i) * 1002 + 2], static_cast<std::uint8_t>(i & 0xFF)) << i;
    // No update from here: the bytes reach the ring through the I/O thread.
    server.Write(Bytes{0x00, 0x02, 8, 9});
    ASSERT_TRUE(PollUntil([&] { return conn->ReceiveBuffer().ReadableBytes() == 4; }));
    conn->Update();
    EXPECT_EQ(rec.lines.back(), "message raw 8 9");
    EXPECT_EQ(rec.Count("error"), 0u);
}

INSTANTIATE_TEST_SUITE_P(SendPaths, BackPressureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Async" : "Sync"; });

// Events travel beside the frames: each is delivered after every frame that
// arrived before it, also when those frames span several updates.
TEST_F(TcpConnectionTest, ConnectionEventsComeAfterTheFramesBeforeThem) {
    struct Row {
        const char* name;
        bool reset;
        Bytes tail;  // bytes after the whole frames
        std::string event;
    };
    const Row rows[] = {
        {"close", false, {}, "closed"},
        {"close in the middle of a frame", false, {0x00, 0x08, 0x55}, "closed"},
        {"reset", true, {}, "error: Connection reset by peer"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        rec.lines.clear();
        LoopbackServer server;
        Connected(server);
        Bytes all;
        for (int i = 0; i < 150; ++i) {
            Bytes f = HeartbeatReply(0, std::to_string(i));
            all.insert(all.end(), f.begin(), f.end());
        }
        all.insert(all.end(), r.tail.begin(), r.tail.end());
        server.Write(all);
        // A reset drops what the client has not read yet: wait until it has.
        ASSERT_TRUE(PollUntil([&] { return conn->ReceiveBuffer().ReadableBytes() == static_cast<int>(all.size()); }));
        if (r.reset)
            server.CloseReset();
        else
            server.CloseFin();
        ASSERT_TRUE(Queued(151));
        conn->Update();
        EXPECT_EQ(rec.lines.size(), 102u);  // connected + 101 messages; the event waits
        EXPECT_EQ(rec.lines.back(), "message heartbeat 100");
        conn->Update();
        ASSERT_EQ(rec.lines.size(), 152u);
        EXPECT_EQ(rec.lines[150], "message heartbeat 149");
        EXPECT_EQ(rec.lines[151], r.event);
        conn->Dispose();
    }
}

namespace {

// Heartbeat replies {1} {time "dddddddd"} numbered in their digits, made
// without allocating per frame: the digits are never zero, so every number
// packs to the same layout and only the digit bytes change.
class NumberedFrames {
public:
    NumberedFrames() {
        m_frame = HeartbeatReply(0, "00000000");
        Bytes ones = HeartbeatReply(0, "11111111");
        for (std::size_t i = 0; i < m_frame.size(); ++i)
            if (m_frame[i] != ones[i]) m_digits.push_back(i);
    }
    std::size_t Size() const { return m_frame.size(); }
    void Write(std::uint8_t* out, std::uint32_t number) const {
        std::memcpy(out, m_frame.data(), m_frame.size());
        for (std::size_t k = m_digits.size(); k-- > 0; number /= 10) out[m_digits[k]] = static_cast<std::uint8_t>('0' + number % 10);
    }
    std::size_t DigitCount() const { return m_digits.size(); }

private:
    Bytes m_frame;
    std::vector<std::size_t> m_digits;
};

}  // namespace

// A server flooding small frames while the game updates slowly: the full ring
// stops the reading, TCP holds the server back, and memory stays bounded;
// every frame sent arrives, once and in order.
TEST_F(TcpConnectionTest, FloodKeepsMemoryBoundedAndLosesNothing) {
    LoopbackServer server;
    // No recorder: its lines would grow with the flood.
    conn = std::make_shared<TcpConnection>(std::make_shared<PackageCoder>(), 0, service);
    bool connected = false;
    int errors = 0;
    conn->NetworkConnected += [&](Wirefold::Tcp::TcpConnection*) { connected = true; };
    conn->NetworkError += [&](Wirefold::Tcp::TcpConnection*, std::exception_ptr) { ++errors; };
    conn->Connect("127.0.0.1", server.Port());
    server.Accept();
    ASSERT_TRUE(Pump([&] { return connected; }));
    NumberedFrames frames;
    ASSERT_EQ(frames.DigitCount(), 8u);
    long delivered = 0;
    bool inOrder = true;
    conn->ReceiveMessage += [&](Wirefold::Tcp::TcpConnection*, Sproto::SprotoTypeBase* m, Wirefold::Tcp::ByteArraySpan) {
        auto* hb = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m);
        if (!hb || std::strtol(hb->time().c_str(), nullptr, 10) != delivered) inOrder = false;
        ++delivered;
    };
    std::atomic<long> sent{0};
    std::atomic<bool> done{false};
    long baseline = Corvane::Testing::ResidentBytes();
    std::thread flood([&] {
        constexpr int kBatch = 1024;
        Bytes batch(frames.Size() * kBatch);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        std::uint32_t n = 0;
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < kBatch; ++i) frames.Write(batch.data() + frames.Size() * i, n + i);
            server.Write(batch);
            n += kBatch;
            sent = n;
        }
        done = true;
    });
    long peak = 0;
    bool paused = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!(done && delivered == sent) && std::chrono::steady_clock::now() < deadline) {
        paused = paused || conn->ReceivePaused();
        conn->Update();
        peak = std::max(peak, Corvane::Testing::ResidentBytes() - baseline);
        // A slow game while the flood lasts; then it catches up.
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    flood.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(delivered, sent.load());
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(paused) << "the ring never filled: the flood was too weak to test the bound";
    EXPECT_LT(peak, 32L << 20) << "resident memory grew by " << peak << " bytes";
    EXPECT_EQ(errors, 0);
}
