// A numbered network channel: a TcpSocket with a coder, request and reply
// sessions, and an optional heartbeat. The I/O thread only moves bytes into
// the receive ring; Update cuts, decodes and dispatches the frames on the main
// thread, in order. Connection events cross in a small queue, each marked
// with the ring position at which it happened, so that it is delivered after
// the frames received before it.
//
//   auto c = std::make_shared<TcpConnection>(std::make_shared<PackageCoder>(), 0);
//   c->ReceiveMessage += [](TcpConnection*, Sproto::SprotoTypeBase* m, ByteArraySpan raw) { ... };
//   c->Connect("127.0.0.1", 7000);  c->Send(request, handler);  c->Update();  // once per frame
//
// Threads: Send, Update and the event callbacks on the main thread; the
// socket completions fill the ring and queue events from the I/O thread. Errors of Send other
// than socket errors (no coder, a type missing from the protocol table, a
// frame the coder refuses) throw to the caller; socket errors are queued as
// NetworkEvent::Error. Dispose() ends the connection; until then pending
// completions keep it alive.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>

#include "net/atomic_event.h"
#include "net/i_package.h"
#include "net/pack_msg.h"
#include "net/tcp_socket.h"
#include "platform/base/ring.h"

namespace Corvane::Runtime {
class PackageCoder;
}

namespace Wirefold::Tcp {

enum class NetworkEvent : std::int32_t {
    CONNECT_SUCCESS = -1,
    CONNECT_FAILED = -2,
    CONNECTION_LOST = -3,
    Error = -4,
};

class TcpConnection;

class IHeartBeat {
public:
    virtual ~IHeartBeat() = default;
    virtual AtomicEvent<void(TcpConnection*, int)>& MissHeartBeat() = 0;
    virtual float HeartBeatInterval() const = 0;
    virtual void SetHeartBeatInterval(float seconds) = 0;
    virtual void Update() = 0;
    virtual void Dispose() = 0;
};

class TcpConnection : public TcpSocket {
public:
    // Records dispatched per Update at most.
    static constexpr int MaxDispatchPerUpdate = 101;

    TcpConnection(std::shared_ptr<IPackage> package, int channel, std::shared_ptr<NetService> service = nullptr);
    ~TcpConnection() override;

    AtomicEvent<void(TcpConnection*, Sproto::SprotoTypeBase*, ByteArraySpan)> ReceiveMessage;
    AtomicEvent<void(TcpConnection*)> NetworkConnected;
    AtomicEvent<void(TcpConnection*)> NetworkClosed;
    AtomicEvent<void(TcpConnection*, std::exception_ptr)> NetworkError;

    int Channel() const { return m_Channel; }
    const std::shared_ptr<IHeartBeat>& HeartBeatState() const { return m_HeartBeatState; }
    void SetHeartBeatState(std::shared_ptr<IHeartBeat> heartBeat) { m_HeartBeatState = std::move(heartBeat); }

    bool IsConnected() const { return HasSocket() && SocketConnected(); }
    bool IsReliableConnected() const { return HasSocket() && SocketConnected() && PollReliable(); }

    void Send(Sproto::SprotoTypeBase& data, RpcRspHandler rpcRspHandler = nullptr);
    void Send(const std::shared_ptr<Sproto::SprotoTypeBase>& data, RpcRspHandler rpcRspHandler = nullptr);
    void Send(std::span<const std::uint8_t> data);
    // Main thread, once per frame: dispatches queued records, then the heartbeat.
    void Update();

    void Dispose() override;

    // Records waiting for dispatch: queued events and whole frames in the ring.
    std::size_t QueuedCount() const;
    // The last session number handed out.
    std::int32_t LastSession() const { return _session; }

protected:
    void ConnectingEvent() override {}
    void ConnectedEvent() override;
    void DisconnectedEvent() override;
    void ExceptionEvent(std::exception_ptr ex) override;
    void ReceiveBytesEvent(ReceiveRing& buffer) override;

private:
    // A connection event and the ring position at which it happened.
    struct QueuedEvent {
        std::int64_t position = 0;
        SprotoType::PackMsg msg;
    };

    void Deliver();
    void Dispatch(SprotoType::PackMsg& msg);
    // The reply handler of session, then the listeners.
    void DispatchMessage(std::int64_t session, Sproto::SprotoTypeBase* data, ByteArraySpan raw);
    // The standard coder's frames, cut and decoded in place without a record:
    // false when no whole frame is left.
    bool DeliverCut(int& dispatched);
    // The error record of a frame that could not be decoded (the current exception).
    SprotoType::PackMsg DecodeFailed();
    void Enqueue(std::int32_t tag, std::exception_ptr ex = nullptr);
    bool PeekEvent(std::int64_t& position);
    SprotoType::PackMsg PopEvent();
    void DropEvents();
    // The body length announced by the frame header at ring position at, or -1.
    int AnnouncedLength(std::int64_t at) const;
    // End position of the frame starting at at when it is whole, else -1.
    std::int64_t NextFrameEnd(std::int64_t at) const;

    std::shared_ptr<IPackage> _package;
    // _package when it is exactly the standard coder, which Update drives directly.
    Corvane::Runtime::PackageCoder* m_standardCoder = nullptr;
    int m_Channel;
    std::shared_ptr<IHeartBeat> m_HeartBeatState;
    std::int32_t _session = 0;
    std::unordered_map<std::int32_t, RpcRspHandler> _rspDict;
    mutable std::mutex m_eventLock;
    Corvane::Platform::Ring<QueuedEvent> m_events;  // under m_eventLock
    std::atomic<std::size_t> m_eventCount{0};
};

}  // namespace Wirefold::Tcp
