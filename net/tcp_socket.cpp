#include "net/tcp_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>

#include <asio/connect.hpp>
#include <asio/dispatch.hpp>
#include <asio/error.hpp>
#include <asio/ip/tcp.hpp>

#include "platform/base/statics.h"

namespace Wirefold::Tcp {

using Corvane::Platform::Exception;

namespace {
const bool s_reset = Corvane::Platform::RegisterResetHook([] {
    TcpSocket::SendTimeout.store(1000);
    TcpSocket::UseSync.store(false);
});
}  // namespace

void SendState::Reset() {
    SendResult.reset();
    BytesSize = 0;
    BytesSent = 0;
    lastSendTime = 0;
}

bool SendState::IsComplete() const { return BytesSent >= BytesSize && (!SendResult || SendResult->IsCompleted()); }

bool SendState::IsTimeOut() const {
    if (TcpSocket::SendTimeout.load() <= 0 || !SendResult) return false;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Only the millisecond part of the wall clock is compared.
    int part = static_cast<int>(ms % 1000);
    return part - lastSendTime > TcpSocket::SendTimeout.load();
}

TcpSocket::TcpSocket(int bufferSize, std::shared_ptr<NetService> service)
    : m_service(service ? std::move(service) : NetService::Shared()),
      m_sendBuffer(std::make_unique<BlockBuffer2<std::uint8_t>>(bufferSize)),
      m_receiveBuffer(std::make_unique<BlockBuffer<std::uint8_t>>(bufferSize)) {
    (void)s_reset;
}

TcpSocket::~TcpSocket() = default;

void TcpSocket::ConnectedEvent() { throw Exception("子类必须实现"); }
void TcpSocket::DisconnectedEvent() { throw Exception("子类必须实现"); }
void TcpSocket::ExceptionEvent(std::exception_ptr) { throw Exception("子类必须实现"); }
void TcpSocket::SendBytesEvent(std::span<const std::uint8_t>) { throw Exception("子类必须实现"); }

void TcpSocket::Report(std::exception_ptr ex) noexcept {
    try {
        ExceptionEvent(std::move(ex));
    } catch (...) {
    }
}

void TcpSocket::Connect(const EndPoint& endPoint) {
    try {
        ConnectingEvent();
    } catch (...) {
        Report(std::current_exception());
        return;
    }
    m_hasSocket.store(true, std::memory_order_release);
    auto self = shared_from_this();
    m_service->Post([self, endPoint] { self->StartConnect(endPoint); });
}

void TcpSocket::Connect(const IPAddress& ip, int port) {
    if (port < 0 || port > 65535) {
        Report(std::make_exception_ptr(
            Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "port")));
        return;
    }
    Connect(EndPoint(ip, static_cast<std::uint16_t>(port)));
}

void TcpSocket::Connect(const std::string& ip, int port) { ResolveAndConnect(ip, port); }

void TcpSocket::ConnectWWW(const std::string& www, int port) { ResolveAndConnect(www, port); }

void TcpSocket::ResolveAndConnect(const std::string& host, int port) {
    EndPoint endPoint;
    try {
        if (port < 0 || port > 65535)
            throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                                 "port");
        // Blocking lookup on the caller's thread; the resolver touches no socket.
        asio::ip::tcp::resolver resolver(m_service->Context());
        auto results = resolver.resolve(host, std::to_string(port));
        if (results.empty()) throw SocketException(asio::error::host_not_found);
        endPoint = results.begin()->endpoint();
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
        return;
    } catch (...) {
        Report(std::current_exception());
        return;
    }
    Connect(endPoint);
}

void TcpSocket::StartConnect(const EndPoint& endPoint) {
    try {
        if (IsDisposed()) return;  // a socket opened now would never be closed
        if (m_socket && m_socket->is_open()) {
            // A socket replaced by a new connect is closed, not leaked.
            std::error_code ignored;
            m_socket->close(ignored);
        }
        m_connected.store(false, std::memory_order_release);
        std::uint64_t generation = ++m_generation;
        m_socket = std::make_unique<asio::ip::tcp::socket>(m_service->Context());
        m_socket->open(endPoint.protocol());
        m_socket->set_option(asio::ip::tcp::no_delay(true));
        auto self = shared_from_this();
        m_socket->async_connect(endPoint, [self, generation](const std::error_code& ec) {
            self->OnConnected(generation, ec);
        });
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::OnConnected(std::uint64_t generation, const std::error_code& ec) {
    try {
        if (generation != m_generation || IsDisposed()) return;
        if (ec) {
            Report(std::make_exception_ptr(SocketException(ec)));
            return;
        }
        m_connected.store(true, std::memory_order_release);
        ConnectedEvent();
        ReceiveBytes();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::ReceiveBytes() {
    try {
        if (IsDisposed() || !m_socket || !SocketConnected()) return;
        auto& ring = *m_receiveBuffer;
        int room = ring.GetCurrentCapacity();
        // A receive of nothing would read as the peer closing.
        if (room <= 0) throw Exception("receive buffer full");
        auto self = shared_from_this();
        std::uint64_t generation = m_generation;
        m_socket->async_read_some(asio::buffer(ring.Buffer() + ring.WriterIndex(), static_cast<std::size_t>(room)),
                                  [self, generation](const std::error_code& e, std::size_t n) {
                                      self->OnReceived(generation, e, n);
                                  });
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::OnReceived(std::uint64_t generation, const std::error_code& ec, std::size_t n) {
    try {
        if (generation != m_generation || IsDisposed() || !m_socket || !SocketConnected()) return;
        if (ec == asio::error::eof || (!ec && n == 0)) {
            DoDisconnect();
            return;
        }
        if (ec) {
            m_connected.store(false, std::memory_order_release);
            Report(std::make_exception_ptr(SocketException(ec)));
            return;
        }
        auto& ring = *m_receiveBuffer;
        ring.IncreaseWriterIndex(static_cast<int>(n));
        ReceiveBytesEvent(ring);
        EndReceiveBytesEvent(ring);
        ReceiveBytes();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::EndReceiveBytesEvent(BlockBuffer<std::uint8_t>& buffer) {
    if (buffer.ReadableBytes() == 0) buffer.ResetIndex();
    if (buffer.WriterIndex() == buffer.TotalCapacity()) buffer.IncreaseWriterIndex(-buffer.WriterIndex());
}

void TcpSocket::SendBytes(std::span<const std::uint8_t> bytes) {
    try {
        std::lock_guard<std::recursive_mutex> lock(_sendLocker);
        m_sendBuffer->WriteAtEnd(bytes);
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::SendBytes(std::span<const std::uint8_t> bytes, int index, int length) {
    try {
        std::lock_guard<std::recursive_mutex> lock(_sendLocker);
        m_sendBuffer->WriteAtEnd(bytes, index, length);
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::SendBytesInBuffer() {
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    _SendBytesInBuffer();
}

void TcpSocket::_SendBytesInBuffer() {
    try {
        if (_sendState.SendResult) return;  // its completion sends what was added meanwhile
        auto& buffer = *m_sendBuffer;
        int length = buffer.Index();
        if (length <= 0 || !buffer.Buffer()) return;
        auto self = shared_from_this();
        if (UseSync.load()) {
            auto handle = std::make_shared<SendHandle>();
            _sendState.SendResult = handle;
            const std::uint8_t* data = buffer.Buffer();
            m_service->Post([self, handle, data, length] {
                std::uint64_t generation = self->m_generation;
                if (!self->m_socket || !self->m_socket->is_open()) {
                    self->OnSent(generation, asio::error::not_connected, 0);
                    return;
                }
                self->m_socket->async_write_some(
                    asio::buffer(data, static_cast<std::size_t>(length)),
                    [self, handle, generation](const std::error_code& ec, std::size_t n) {
                        handle->MarkCompleted();
                        self->OnSent(generation, ec, n);
                    });
            });
            return;
        }
        // Synchronous: the I/O thread tries the socket once without blocking;
        // what it does not take stays at the head of the buffer.
        const std::uint8_t* data = buffer.Buffer();
        std::size_t sent = m_service->Call([this, data, length]() -> std::size_t {
            if (!m_socket || !m_socket->is_open()) throw SocketException(asio::error::not_connected);
            if (!m_socket->non_blocking()) m_socket->non_blocking(true);
            std::error_code ec;
            std::size_t n = m_socket->write_some(asio::buffer(data, static_cast<std::size_t>(length)), ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) return 0;
            if (ec) {
                m_connected.store(false, std::memory_order_release);
                throw SocketException(ec);
            }
            return n;
        });
        if (sent > 0) buffer.ReadFromHead(static_cast<int>(sent), nullptr);
        // Left-over bytes would otherwise wait for the next send call.
        if (buffer.Index() > 0) ScheduleFlush();
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::ScheduleFlush() {
    if (m_flushPending) return;
    m_flushPending = true;
    auto self = shared_from_this();
    m_service->Post([self] {
        if (!self->m_socket || !self->m_socket->is_open()) {
            std::lock_guard<std::recursive_mutex> lock(self->_sendLocker);
            self->m_flushPending = false;
            return;
        }
        std::uint64_t generation = self->m_generation;
        self->m_socket->async_wait(asio::socket_base::wait_write, [self, generation](const std::error_code&) {
            self->FlushWhenWritable(generation);
        });
    });
}

void TcpSocket::FlushWhenWritable(std::uint64_t generation) {
    try {
        // The main thread may hold the send lock while it waits for this
        // thread: never block on it here, try again after other work.
        std::unique_lock<std::recursive_mutex> lock(_sendLocker, std::try_to_lock);
        if (!lock.owns_lock()) {
            auto self = shared_from_this();
            m_service->Post([self, generation] { self->FlushWhenWritable(generation); });
            return;
        }
        m_flushPending = false;
        if (generation != m_generation || IsDisposed() || !SocketConnected()) return;
        _SendBytesInBuffer();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::OnSent(std::uint64_t generation, const std::error_code& ec, std::size_t n) {
    try {
        std::unique_lock<std::recursive_mutex> lock(_sendLocker, std::try_to_lock);
        if (!lock.owns_lock()) {
            auto self = shared_from_this();
            m_service->Post([self, generation, ec, n] { self->OnSent(generation, ec, n); });
            return;
        }
        if (IsDisposed() || generation != m_generation) {
            // The buffer was kept for this send; now nothing reads it.
            if (m_dropSendBufferAfterSend) m_sendBuffer->Dispose();
            return;
        }
        if (ec) {
            lock.unlock();
            m_connected.store(false, std::memory_order_release);
            Report(std::make_exception_ptr(SocketException(ec)));
            return;
        }
        if (n == 0) {
            lock.unlock();
            DisconnectedEvent();
            return;
        }
        _sendState.BytesSent += static_cast<std::int32_t>(n);
        if (_sendState.IsComplete()) {
            m_sendBuffer->ReadFromHead(_sendState.BytesSent, nullptr);
            _sendState.SendResult.reset();
            _sendState.BytesSize = 0;
            _sendState.BytesSent = 0;
            _sendState.lastSendTime = 0;
            if (m_sendBuffer->Index() > 0) _SendBytesInBuffer();
        }
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::Disconnect() {
    if (!HasSocket()) {
        try {
            DisconnectedEvent();
        } catch (...) {
            Report(std::current_exception());
        }
        return;
    }
    auto self = shared_from_this();
    asio::dispatch(m_service->Context(), [self] { self->DoDisconnect(); });
}

void TcpSocket::DoDisconnect() {
    try {
        if (!m_socket) {
            DisconnectedEvent();
            return;
        }
        m_connected.store(false, std::memory_order_release);
        std::error_code ec;
        m_socket->shutdown(asio::socket_base::shutdown_both, ec);
        if (ec) {
            Report(std::make_exception_ptr(SocketException(ec)));
            std::error_code ignored;
            m_socket->close(ignored);
            return;
        }
        std::error_code ignored;
        m_socket->close(ignored);
        DisconnectedEvent();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::Dispose() {
    if (m_isDisposed.exchange(true)) return;
    Disconnect();
    {
        std::lock_guard<std::recursive_mutex> lock(_sendLocker);
        // An asynchronous send may still be reading the storage.
        if (_sendState.SendResult && !_sendState.SendResult->IsCompleted())
            m_dropSendBufferAfterSend = true;
        else
            m_sendBuffer->Dispose();
    }
    m_receiveBuffer->Dispose();
}

bool TcpSocket::SendBufferHeld() const {
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    return m_sendBuffer && m_sendBuffer->Buffer() != nullptr;
}

bool TcpSocket::SendPending() const {
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    return _sendState.SendResult && !_sendState.SendResult->IsCompleted();
}

TcpSocket::EndPoint TcpSocket::RemoteEndPoint() const {
    return m_service->Call([this]() -> EndPoint {
        if (!m_socket) throw SocketException(asio::error::not_connected);
        return m_socket->remote_endpoint();
    });
}

bool TcpSocket::PollReliable() const {
    return m_service->Call([this]() -> bool {
        if (!m_socket || !m_socket->is_open() || !SocketConnected()) return false;
        pollfd p{};
        p.fd = m_socket->native_handle();
        p.events = POLLIN;
        timespec wait{0, 1000};
        int r = ::ppoll(&p, 1, &wait, nullptr);
        if (r < 0 || (p.revents & (POLLERR | POLLNVAL))) return false;
        if (r == 0 || !(p.revents & (POLLIN | POLLHUP))) return true;
        std::error_code ec;
        std::size_t available = m_socket->available(ec);
        if (ec) return false;
        return available > 0;
    });
}

}  // namespace Wirefold::Tcp
