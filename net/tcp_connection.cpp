#include "net/tcp_connection.h"

#include "net/protocol_base.h"
#include "platform/app/application.h"

namespace Wirefold::Tcp {

using Corvane::Platform::Exception;
using SprotoType::PackMsg;

TcpConnection::TcpConnection(std::shared_ptr<IPackage> package, int channel, std::shared_ptr<NetService> service)
    : TcpSocket(65536, std::move(service)), _package(std::move(package)), m_Channel(channel) {
    if (!_package) Enqueue(static_cast<std::int32_t>(NetworkEvent::Error), std::make_exception_ptr(Exception("package is null")));
}

TcpConnection::~TcpConnection() { ReleaseQueued(); }

void TcpConnection::Enqueue(std::int32_t tag, std::exception_ptr ex) {
    PackMsg msg;
    msg.Tag = tag;
    msg.Exception = std::move(ex);
    _receivedMsgQueue.Enqueue(std::move(msg));
}

void TcpConnection::ConnectedEvent() { Enqueue(static_cast<std::int32_t>(NetworkEvent::CONNECT_SUCCESS)); }
void TcpConnection::DisconnectedEvent() { Enqueue(static_cast<std::int32_t>(NetworkEvent::CONNECTION_LOST)); }
void TcpConnection::ExceptionEvent(std::exception_ptr ex) {
    Enqueue(static_cast<std::int32_t>(NetworkEvent::Error), std::move(ex));
}

void TcpConnection::ReceiveBytesEvent(BlockBuffer<std::uint8_t>& buffer) {
    if (!_package) throw Exception("package is null");
    // Frames cut before a failing one are still delivered.
    struct Flush {
        TcpConnection* self;
        ~Flush() { self->_receivedMsgQueue.EnqueueAll(self->m_received); }
    } flush{this};
    for (;;) {
        int before = buffer.ReadableBytes();
        PackMsg msg = _package->Unpack(buffer);
        if (msg.Tag == 0 && msg.Session == 0) {
            // A consumed zero-length frame must not hold up the frames behind it.
            if (buffer.ReadableBytes() < before) continue;
            return;
        }
        m_received.push_back(std::move(msg));
        // Hand over in small batches, so that the main thread can dispatch
        // while the rest of a large read is still being cut.
        if (m_received.size() >= kHandOverBatch) _receivedMsgQueue.EnqueueAll(m_received);
    }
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
    Sproto::ProtocolBase::Protocol().GetTag(data);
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
    if (m_dispatchDepth > 0) {
        // A callback updating its own connection: one record at a time.
        for (int i = 0; i < MaxDispatchPerUpdate; ++i) {
            PackMsg msg;
            if (!_receivedMsgQueue.TryDequeue(msg)) break;
            Dispatch(msg);
        }
    } else if (!_receivedMsgQueue.IsEmpty()) {
        auto& batch = m_dispatching;
        batch.clear();
        std::size_t n = _receivedMsgQueue.TryDequeueMany(batch, MaxDispatchPerUpdate);
        std::size_t i = 0;
        ++m_dispatchDepth;
        try {
            for (; i < n; ++i) Dispatch(batch[i]);
        } catch (...) {
            --m_dispatchDepth;
            // The record that threw is dropped; the ones after it stay queued.
            _receivedMsgQueue.PushFront(batch.begin() + static_cast<std::ptrdiff_t>(i + 1), batch.end());
            batch.clear();
            throw;
        }
        --m_dispatchDepth;
        batch.clear();
    }
    if (m_HeartBeatState) {
        auto heartBeat = m_HeartBeatState;  // a callback may clear the property
        heartBeat->Update();
    }
}

void TcpConnection::Dispatch(PackMsg& msg) {
    if (msg.Tag > 0) {
        if (!IsDisposed()) {
            if (msg.Session >= 1) {
                auto it = _rspDict.find(static_cast<std::int32_t>(static_cast<std::uint32_t>(msg.Session)));
                if (it != _rspDict.end()) {
                    RpcRspHandler handler = it->second;  // the table may change during the call
                    handler(msg.Data.get());
                }
            }
            ByteArraySpan raw{msg.Bytes ? msg.Bytes->data() : nullptr, msg.Length};
            ReceiveMessage.Invoke(this, msg.Data.get(), raw);
        }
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

void TcpConnection::ReleaseQueued() {
    // Records nobody will dispatch any more still go back through the coder.
    PackMsg msg;
    while (_receivedMsgQueue.TryDequeue(msg)) {
        if (msg.Tag > 0 && _package) _package->ReleaseMsg(std::move(msg));
        msg = PackMsg{};
    }
}

void TcpConnection::Dispose() {
    if (IsDisposed()) return;
    TcpSocket::Dispose();
    ReleaseQueued();
}

}  // namespace Wirefold::Tcp
