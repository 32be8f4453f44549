/*
 * Turns the byte stream of a socket into typed messages and connection events for the owner's
 * thread, and packs outgoing messages into the send buffer. The connection hooks do no more than
 * append a tagged event stamped with the ring's write position. Update then runs Deliver, which
 * merges those events with the frames in the ring by position and hands them to the listeners. The
 * event queue is shared between threads under m_eventLock, with an atomic count beside it to skip
 * the lock when empty. A frame that fails to decode stops the receiving, after which only events
 * are delivered.
 */
#include "net/tcp_connection.h"

#include <typeinfo>

#include "net/package_coder.h"
#include "net/protocol_base.h"
#include "platform/app/application.h"

namespace Wirefold::Tcp {

using Corvane::Platform::Exception;
using SprotoType::PackMsg;

namespace {
constexpr int kHeader = Corvane::Runtime::PackageCoder::PROTO_HEADER_SIZE;
}  // namespace

TcpConnection::TcpConnection(std::shared_ptr<IPackage> package, int channel, std::shared_ptr<NetService> service)
    : TcpSocket(65536, std::move(service)), _package(std::move(package)), m_Channel(channel) {
    // Listeners can only be attached once construction is over, so the error is queued and comes
    // out of the first Update.
    if (!_package) Enqueue(static_cast<std::int32_t>(NetworkEvent::Error), std::make_exception_ptr(Exception("package is null")));
    // Compares the exact type: a class derived from PackageCoder may decode in its own way, which
    // Cut would bypass, so it stays on the Unpack path. The raw pointer lives as long as _package.
    if (_package && typeid(*_package) == typeid(Corvane::Runtime::PackageCoder))
        m_standardCoder = static_cast<Corvane::Runtime::PackageCoder*>(_package.get());
}

TcpConnection::~TcpConnection() = default;

void TcpConnection::Enqueue(std::int32_t tag, std::exception_ptr ex) {
    QueuedEvent e;
    e.msg.Tag = tag;
    e.msg.Exception = std::move(ex);
    std::lock_guard<std::mutex> lock(m_eventLock);
    // Every byte published so far came before the event; positions never go back.
    e.position = ReceiveBuffer().WritePosition();
    // Keeps the queue sorted by position, as Deliver looks only at the front: behind an event at
    // 120, a reading of 100 is stored as 120.
    if (!m_events.Empty() && m_events.Back().position > e.position) e.position = m_events.Back().position;
    m_events.PushBack(std::move(e));
    m_eventCount.store(m_events.Size(), std::memory_order_release);
}

bool TcpConnection::PeekEvent(std::int64_t& position) {
    // The count spares the lock when nothing is queued; an event added just after this check is
    // found on a later call.
    if (m_eventCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard<std::mutex> lock(m_eventLock);
    if (m_events.Empty()) return false;
    position = m_events.Front().position;
    return true;
}

// Takes the front without checking for one, so call it only after PeekEvent returned true.
PackMsg TcpConnection::PopEvent() {
    std::lock_guard<std::mutex> lock(m_eventLock);
    PackMsg msg = m_events.PopFront().msg;
    m_eventCount.store(m_events.Size(), std::memory_order_release);
    return msg;
}

// Update calls this each time once disposed, because the I/O thread can still queue events after
// Dispose, such as the loss of the connection.
void TcpConnection::DropEvents() {
    if (m_eventCount.load(std::memory_order_acquire) == 0) return;
    std::lock_guard<std::mutex> lock(m_eventLock);
    m_events.Clear();
    m_eventCount.store(0, std::memory_order_release);
}

void TcpConnection::ConnectedEvent() { Enqueue(static_cast<std::int32_t>(NetworkEvent::CONNECT_SUCCESS)); }
void TcpConnection::DisconnectedEvent() { Enqueue(static_cast<std::int32_t>(NetworkEvent::CONNECTION_LOST)); }
void TcpConnection::ExceptionEvent(std::exception_ptr ex) {
    Enqueue(static_cast<std::int32_t>(NetworkEvent::Error), std::move(ex));
}

void TcpConnection::ReceiveBytesEvent(ReceiveRing&) {
    // Without a coder nothing can be cut: the first receive ends the chain.
    if (!_package) throw Exception("package is null");
}

int TcpConnection::AnnouncedLength(std::int64_t at) const {
    const auto& ring = ReceiveBuffer();
    if (ring.WritePosition() - at < kHeader) return -1;
    int capacity = ring.TotalCapacity();
    const std::uint8_t* bytes = ring.Buffer();
    int o = ring.Offset(at);
    // High byte first: 0x01 0x2C gives 300. When the first byte sits in the last slot of the ring,
    // the second is in slot 0.
    return bytes[o] << 8 | bytes[o + 1 == capacity ? 0 : o + 1];
}

// A frame at position 100 that announces 10 bytes ends at 110 + kHeader, and is whole once
// WritePosition has reached that. A length of 0 makes a whole frame too, consisting of just the
// header.
std::int64_t TcpConnection::NextFrameEnd(std::int64_t at) const {
    int n = AnnouncedLength(at);
    if (n < 0) return -1;
    // A frame the ring can never hold goes to the coder, which reports it.
    if (n + kHeader > ReceiveBuffer().TotalCapacity()) return at + kHeader;
    if (ReceiveBuffer().WritePosition() - at < n + kHeader) return -1;
    return at + kHeader + n;
}

std::size_t TcpConnection::QueuedCount() const {
    std::size_t count = m_eventCount.load(std::memory_order_acquire);
    if (!_package || ReceivingStopped()) return count;
    std::int64_t at = ReceiveBuffer().ReadPosition();
    for (std::int64_t end; (end = NextFrameEnd(at)) >= 0; at = end) {
        ++count;
        if (AnnouncedLength(at) + kHeader > ReceiveBuffer().TotalCapacity()) break;  // never whole
    }
    return count;
}

void TcpConnection::Send(const std::shared_ptr<Sproto::SprotoTypeBase>& data, RpcRspHandler rpcRspHandler) {
    if (!data) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "data");
    Send(*data, std::move(rpcRspHandler));
}

void TcpConnection::Send(Sproto::SprotoTypeBase& data, RpcRspHandler rpcRspHandler) {
    if (!_package) throw Corvane::Platform::InvalidOperationException("package is null");
    if (!IsConnected()) {
        DisconnectedEvent();
        return;
    }
    // Called only for its exception: a type missing from the protocol table stops here, before a
    // session number is spent or a handler stored.
    Sproto::ProtocolBase::Protocol().GetTag(data);
    // 0 stands for a message without a reply handler; handed-out numbers begin at 1, and
    // DispatchMessage looks up only those from 1 on.
    std::int32_t session = 0;
    if (rpcRspHandler) {
        // Wraps instead of overflowing after 2^31 requests.
        _session = static_cast<std::int32_t>(static_cast<std::uint32_t>(_session) + 1u);
        session = _session;
        _rspDict[session] = std::move(rpcRspHandler);
    }
    PackMsg msg;
    msg.Session = session;
    // The coder only reads the message during Pack; it is not kept.
    msg.Data = std::shared_ptr<Sproto::SprotoTypeBase>(std::shared_ptr<void>(), &data);
    // Held over Pack and the send, so that a frame enters the buffer whole and the I/O thread does
    // not flush it in between.
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    _package->Pack(msg, SendBuffer());
    _SendBytesInBuffer();
}

void TcpConnection::Send(std::span<const std::uint8_t> data) {
    if (!_package) throw Corvane::Platform::InvalidOperationException("package is null");
    if (!IsConnected() ||
        Corvane::Platform::Application::InternetReachability() == Corvane::Platform::NetworkReachability::NotReachable) {
        Disconnect();
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    _package->Pack(data, static_cast<int>(data.size()), SendBuffer());
    _SendBytesInBuffer();
}

void TcpConnection::Update() {
    if (IsDisposed())
        DropEvents();
    else
        Deliver();
    // Runs after the delivery and also on a disposed connection. An exception from a callback in
    // Deliver skips it for this call.
    if (m_HeartBeatState) {
        auto heartBeat = m_HeartBeatState;  // a callback may clear the property
        heartBeat->Update();
    }
}

void TcpConnection::Deliver() {
    // Room made here lets a paused reader go on, also when a callback throws.
    struct Resume {
        TcpConnection* self;
        ~Resume() {
            // A destructor that throws while a callback's exception unwinds would end the program,
            // so failures to resume are swallowed.
            try {
                self->ResumeReceiving();
            } catch (...) {
            }
        }
    } resume{this};
    auto& ring = ReceiveBuffer();
    bool pulled = false;
    for (int dispatched = 0; dispatched < MaxDispatchPerUpdate && !IsDisposed();) {
        bool cutting = _package && !ReceivingStopped();
        // An event goes before every frame that was not whole when it happened;
        // frames whole now ended before any event queued later.
        std::int64_t eventAt = 0;
        if (PeekEvent(eventAt)) {
            std::int64_t frameEnd = cutting ? NextFrameEnd(ring.ReadPosition()) : -1;
            // With frames ending at 40 and 90 and an event at 60, the order is 40, event, 90. A
            // frame ending exactly at the event's position was whole by then and goes first.
            if (frameEnd < 0 || frameEnd > eventAt) {
                PackMsg event = PopEvent();
                ++dispatched;
                Dispatch(event);
                continue;
            }
        }
        if (!cutting) break;
        if (m_standardCoder) {
            if (DeliverCut(dispatched)) continue;
        } else {
            // An empty record can mean no whole frame or a frame without content; only the moved
            // read position tells them apart.
            std::int64_t before = ring.ReadPosition();
            PackMsg msg = [&] {
                // Only the decoding is guarded: Dispatch stays outside, so an exception from a
                // listener is not taken for a bad frame.
                try {
                    return _package->Unpack(ring);
                } catch (...) {
                    return DecodeFailed();
                }
            }();
            if (msg.Tag != 0 || msg.Session != 0) {
                ++dispatched;
                Dispatch(msg);
                continue;
            }
            if (ring.ReadPosition() != before) continue;  // a zero-length frame
        }
        // No whole frame left: take in what the socket holds, once per update.
        if (pulled || !SocketConnected()) break;
        pulled = true;
        PullReceived();
    }
}

// Must be called inside a catch block, as current_exception is null elsewhere. Stopping the
// receiving keeps Deliver from cutting the same bytes again.
PackMsg TcpConnection::DecodeFailed() {
    // A frame that cannot be decoded ends the receiving; the bytes behind it stay.
    StopReceiving();
    PackMsg error;
    error.Tag = static_cast<std::int32_t>(NetworkEvent::Error);
    error.Exception = std::current_exception();
    return error;
}

bool TcpConnection::DeliverCut(int& dispatched) {
    using Corvane::Runtime::PackageCoder;
    PackageCoder::Received received;
    PackageCoder::CutResult cut;
    try {
        cut = m_standardCoder->Cut(ReceiveBuffer(), received);
    } catch (...) {
        PackMsg error = DecodeFailed();
        ++dispatched;
        Dispatch(error);
        return true;
    }
    if (cut == PackageCoder::CutResult::NoFrame) return false;
    if (cut == PackageCoder::CutResult::EmptyFrame) return true;
    // Gives the decoded object back to the coder after the listeners ran, also when one of them
    // throws.
    struct Back {
        PackageCoder* coder;
        PackageCoder::Received& received;
        ~Back() { coder->Return(received); }
    } back{m_standardCoder, received};
    if (received.Tag == 0 && received.Session == 0) return true;  // nothing to deliver, as Unpack's empty record
    ++dispatched;
    if (received.Tag > 0) {
        if (!IsDisposed()) DispatchMessage(received.Session, received.Data, ByteArraySpan{});
        return true;
    }
    PackMsg msg;
    msg.Tag = received.Tag;
    msg.Session = received.Session;
    Dispatch(msg);
    return true;
}

void TcpConnection::DispatchMessage(std::int64_t session, Sproto::SprotoTypeBase* data, ByteArraySpan raw) {
    if (session >= 1) {
        auto it = _rspDict.find(static_cast<std::int32_t>(static_cast<std::uint32_t>(session)));
        if (it != _rspDict.end()) {
            RpcRspHandler handler = it->second;  // the table may change during the call
            handler(data);
        }
    }
    ReceiveMessage.Invoke(this, data, raw);
}

void TcpConnection::Dispatch(PackMsg& msg) {
    if (msg.Tag > 0) {
        if (!IsDisposed())
            DispatchMessage(msg.Session, msg.Data.get(),
                            ByteArraySpan{msg.Bytes.empty() ? nullptr : msg.Bytes.data(), msg.Length});
        if (_package) _package->ReleaseMsg(std::move(msg));
        return;
    }
    if (IsDisposed()) return;
    switch (msg.Tag) {
        case static_cast<std::int32_t>(NetworkEvent::Error): NetworkError.Invoke(this, msg.Exception); break;
        case static_cast<std::int32_t>(NetworkEvent::CONNECT_SUCCESS): NetworkConnected.Invoke(this); break;
        case static_cast<std::int32_t>(NetworkEvent::CONNECTION_LOST):
        case static_cast<std::int32_t>(NetworkEvent::CONNECT_FAILED): NetworkClosed.Invoke(this); break;
        default: break;
    }
}

void TcpConnection::Dispose() {
    if (IsDisposed()) return;
    // The base goes first because its disconnect may queue CONNECTION_LOST at once; clearing first
    // would leave that event behind.
    TcpSocket::Dispose();
    DropEvents();
}

}  // namespace Wirefold::Tcp
