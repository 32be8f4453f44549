/*
 * Runs one TCP socket through asio and shares the work between an I/O thread and the owner's
 * thread. A connect is posted to the service, and OnConnected publishes the descriptor to both
 * sides before reading begins. FillLocked is the one place that reads, called under m_fillLock by
 * ReceiveBytes on the I/O thread or by PullReceived on the reader's. Sending works under
 * _sendLocker: a direct write with a flush for the rest, or an asynchronous write when UseSync is
 * set. A generation number, raised with each new socket, lets late completions be ignored, and
 * failures end in Report.
 */
#include "net/tcp_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include <asio/connect.hpp>
#include <asio/dispatch.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "platform/base/statics.h"

namespace Wirefold::Tcp {

using Corvane::Platform::Exception;

// At most one of socket and detached holds the open descriptor, so it is closed once. There is no
// lock: use it from work run by the service.
struct TcpSocket::Io {
    explicit Io(asio::io_context& context) : retry(context) {}
    ~Io() {
        if (detached >= 0) ::close(detached);
    }
    // Whether a socket is open, in the reactor or out of it.
    bool Open() const { return detached >= 0 || (socket && socket->is_open()); }
    // The socket in the reactor again, for an asynchronous operation or a query.
    asio::ip::tcp::socket& Attached() {
        if (detached >= 0) {
            // detached is emptied first, so a failed assign leaves no closed number behind for the
            // destructor to close again.
            int fd = std::exchange(detached, -1);
            std::error_code ec;
            socket->assign(protocol, fd, ec);
            if (ec) {
                ::close(fd);
                throw std::system_error(ec);
            }
        }
        return *socket;
    }
    // Out of the reactor, so that arriving bytes no longer wake the I/O thread
    // while the reader takes them in itself. Only with no operation pending.
    void Detach() {
        if (detached >= 0 || !socket || !socket->is_open()) return;
        std::error_code ec;
        int fd = socket->release(ec);
        if (!ec) detached = fd;
    }

    std::unique_ptr<asio::ip::tcp::socket> socket;
    int detached = -1;  // the open descriptor while out of the reactor
    // assign needs the protocol to take a bare descriptor back; StartConnect sets it for each
    // socket.
    asio::ip::tcp protocol = asio::ip::tcp::v4();
    asio::steady_timer retry;  // a read put off while the reader pulls
    bool retryArmed = false;
    std::uint64_t generation = 0;      // which socket a completion belongs to
    // 0 can mean none because StartConnect raises generation to 1 before the first socket exists.
    std::uint64_t waitGeneration = 0;  // the socket with a readiness wait armed, 0 when none
};

namespace {
const bool s_reset = Corvane::Platform::RegisterResetHook([] {
    TcpSocket::SendTimeout.store(1000);
    TcpSocket::UseSync.store(false);
});

std::error_code NotConnected() { return std::error_code(ENOTCONN, std::system_category()); }

// Expects Bytes() to give 4 bytes for IPv4 and 16 for IPv6, as the copy fills arrays of exactly
// that size. The port is in host order on both sides.
asio::ip::tcp::endpoint ToAsio(const IPEndPoint& e) {
    asio::ip::address a;
    auto bytes = e.Address.Bytes();
    if (e.Address.IsV4()) {
        asio::ip::address_v4::bytes_type b;
        std::copy(bytes.begin(), bytes.end(), b.begin());
        a = asio::ip::address_v4(b);
    } else {
        asio::ip::address_v6::bytes_type b;
        std::copy(bytes.begin(), bytes.end(), b.begin());
        a = asio::ip::address_v6(b);
    }
    return {a, e.Port};
}

IPEndPoint FromAsio(const asio::ip::tcp::endpoint& e) {
    IPEndPoint out;
    if (e.address().is_v4()) {
        auto b = e.address().to_v4().to_bytes();
        out.Address = IPAddress::FromBytes(b);
    } else {
        auto b = e.address().to_v6().to_bytes();
        out.Address = IPAddress::FromBytes(b);
    }
    out.Port = e.port();
    return out;
}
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

// m_io builds its timer on the context of m_service, so m_service has to be initialized first.
// Without a given service, the shared one is used.
TcpSocket::TcpSocket(int bufferSize, std::shared_ptr<NetService> service)
    : m_service(service ? std::move(service) : NetService::Shared()),
      m_io(std::make_unique<Io>(m_service->Context())),
      m_sendBuffer(std::make_unique<BlockBuffer2<std::uint8_t>>(bufferSize)),
      m_receiveBuffer(std::make_unique<ReceiveRing>(bufferSize)) {
    (void)s_reset;
}

// Defined here because Io is an incomplete type in the header, and unique_ptr needs the full type
// to destroy it.
TcpSocket::~TcpSocket() = default;

void TcpSocket::ConnectedEvent() { throw Exception("子类必须实现"); }
void TcpSocket::DisconnectedEvent() { throw Exception("子类必须实现"); }
void TcpSocket::ExceptionEvent(std::exception_ptr) { throw Exception("子类必须实现"); }
void TcpSocket::SendBytesEvent(std::span<const std::uint8_t>) { throw Exception("子类必须实现"); }

// The last stop for errors. It is called from catch blocks and asio handlers, where an escaping
// exception has no handler left, so whatever the hook throws is dropped.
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
    // Set before the post, so a Disconnect right after this call goes to the I/O thread instead of
    // reporting at once that nothing is open.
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
    Connect(EndPoint{ip, static_cast<std::uint16_t>(port)});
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
        endPoint = FromAsio(results.begin()->endpoint());
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
        return;
    } catch (...) {
        Report(std::current_exception());
        return;
    }
    Connect(endPoint);
}

// Runs on the I/O thread. Taking each lock waits for a send or read in progress; the system can
// reuse a descriptor number right after close, so both copies are withdrawn first.
void TcpSocket::CloseSocket() {
    {
        // A synchronous send on another thread must not write to a closed descriptor.
        std::lock_guard<std::recursive_mutex> lock(_sendLocker);
        m_sendFd = -1;
    }
    {
        // Nor a read on the owner's thread.
        std::lock_guard<std::mutex> lock(m_fillLock);
        m_recvFd = -1;
    }
    std::error_code ignored;
    if (m_io->detached >= 0) ::close(std::exchange(m_io->detached, -1));
    if (m_io->socket) m_io->socket->close(ignored);
}

void TcpSocket::StartConnect(const EndPoint& endPoint) {
    try {
        if (IsDisposed()) return;  // a socket opened now would never be closed
        // A socket replaced by a new connect is closed, not leaked.
        if (m_io->Open()) CloseSocket();
        m_connected.store(false, std::memory_order_release);
        // From here on, completions of the previous socket no longer match and are ignored.
        std::uint64_t generation = ++m_io->generation;
        auto asioEndPoint = ToAsio(endPoint);
        m_io->socket = std::make_unique<asio::ip::tcp::socket>(m_service->Context());
        m_io->protocol = asioEndPoint.protocol();
        m_io->socket->open(asioEndPoint.protocol());
        m_io->socket->set_option(asio::ip::tcp::no_delay(true));
        auto self = shared_from_this();
        m_io->socket->async_connect(asioEndPoint, [self, generation](const std::error_code& ec) {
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
        if (generation != m_io->generation || IsDisposed()) return;
        if (ec) {
            Report(std::make_exception_ptr(SocketException(ec)));
            return;
        }
        {
            // Both descriptors are set before m_connected, so a thread that sees the connection
            // come up finds them in place.
            std::lock_guard<std::recursive_mutex> lock(_sendLocker);
            m_sendFd = m_io->socket->native_handle();
        }
        {
            std::lock_guard<std::mutex> lock(m_fillLock);
            m_recvFd = m_io->socket->native_handle();
            // The previous socket may have left this true, which would block every read on the new
            // one.
            m_recvEnded = false;
        }
        m_connected.store(true, std::memory_order_release);
        ConnectedEvent();
        ReceiveBytes();
    } catch (...) {
        Report(std::current_exception());
    }
}

// The caller holds m_fillLock. Reads until the socket is empty, the ring is full or the stream
// ends. A closed peer is only returned, not acted on, because DoDisconnect leads to CloseSocket,
// which takes the same non-recursive lock.
TcpSocket::FillResult TcpSocket::FillLocked() {
    if (m_recvFd < 0 || m_recvEnded || IsDisposed() || ReceivingStopped()) return FillResult::Ended;
    auto& ring = *m_receiveBuffer;
    try {
        for (;;) {
            auto regions = ring.FreeRegions();
            // Must come before the read: with no room, recvmsg would return 0, which reads as a
            // closed peer.
            if (regions[0].empty()) return FillResult::Full;
            // Free space can wrap round the end of the ring. With 4 bytes free at the end and 3 at
            // the start, one call fills up to 7.
            iovec parts[2] = {{regions[0].data(), regions[0].size()}, {regions[1].data(), regions[1].size()}};
            msghdr message{};
            message.msg_iov = parts;
            message.msg_iovlen = regions[1].empty() ? 1 : 2;
            ssize_t n = ::recvmsg(m_recvFd, &message, MSG_DONTWAIT);
            if (n > 0) {
                ring.IncreaseWriterIndex(static_cast<int>(n));
                ReceiveBytesEvent(ring);
                continue;
            }
            if (n == 0) {
                m_recvEnded = true;
                return FillResult::PeerClosed;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return FillResult::Drained;
            std::error_code ec(errno, std::system_category());
            m_recvEnded = true;
            m_connected.store(false, std::memory_order_release);
            Report(std::make_exception_ptr(SocketException(ec)));
            return FillResult::Ended;
        }
    } catch (...) {
        // An exception from ReceiveBytesEvent lands here: the bytes are already in the ring, but
        // no more are read from this socket.
        m_recvEnded = true;
        Report(std::current_exception());
        return FillResult::Ended;
    }
}

// Runs on the I/O thread and reads until it has to wait: for the reader to go quiet, for room in
// the ring, or for new bytes. Each wait has its own way back in: the retry timer, ResumeReceiving
// or OnReadable.
void TcpSocket::ReceiveBytes() {
    try {
        auto& io = *m_io;
        if (IsDisposed() || !io.socket || !SocketConnected() || ReceivingStopped()) return;
        for (;;) {
            if (ReaderPulledRecently()) {
                // The reader takes the bytes in itself: look again later rather
                // than contend with it, which on a busy machine holds it up.
                if (io.waitGeneration != io.generation && !SendWaitsForIo()) io.Detach();
                // One timer at a time: setting a new expiry would cancel the wait already running.
                if (!io.retryArmed) {
                    io.retryArmed = true;
                    auto self = shared_from_this();
                    std::uint64_t generation = io.generation;
                    io.retry.expires_after(kReaderActive);
                    io.retry.async_wait([self, generation](const std::error_code&) {
                        self->m_io->retryArmed = false;
                        if (generation == self->m_io->generation) self->ReceiveBytes();
                    });
                }
                return;
            }
            FillResult result;
            {
                // The reader thread holds this only for a few non-blocking reads.
                std::lock_guard<std::mutex> lock(m_fillLock);
                result = FillLocked();
            }
            if (result == FillResult::PeerClosed) {
                DoDisconnect();
                return;
            }
            if (result == FillResult::Ended) return;
            if (result == FillResult::Full) {
                // Stop reading until the reader makes room. Announce the
                // pause, then look again, so that room made meanwhile is not missed.
                m_readPaused.store(true, std::memory_order_relaxed);
                // Pairs with the fence in ResumeReceiving. This side stores the flag and then
                // reads the free space; the other frees space and then reads the flag. With both
                // fences, at least one sees the other's step.
                std::atomic_thread_fence(std::memory_order_seq_cst);
                if (m_receiveBuffer->FreeBytes() == 0) return;
                // The exchange decides who goes on: the side that gets true resumes the reading,
                // so one pause is not ended twice.
                if (!m_readPaused.exchange(false, std::memory_order_acq_rel)) return;  // the reader resumes us
                continue;
            }
            // Drained: wait for more. Bytes that came before the wait was armed
            // raise no new readiness, so look once more after arming it.
            if (io.waitGeneration != io.generation) {
                auto self = shared_from_this();
                std::uint64_t generation = io.generation;
                io.waitGeneration = generation;
                io.Attached().async_wait(asio::socket_base::wait_read, [self, generation](const std::error_code& ec) {
                    self->OnReadable(generation, ec);
                });
            }
            pollfd p{io.socket->native_handle(), POLLIN, 0};
            // Nothing readable: the armed wait takes over. Otherwise bytes came between the last
            // read and the arming, and the loop reads them now.
            if (::poll(&p, 1, 0) <= 0) return;
        }
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::OnReadable(std::uint64_t generation, const std::error_code& ec) {
    auto& io = *m_io;
    // A late completion of an old socket must not clear the mark of the new one.
    if (io.waitGeneration == generation) io.waitGeneration = 0;
    if (generation != io.generation || ec == asio::error::operation_aborted) return;
    // An error shows in the next read.
    ReceiveBytes();
}

// Detaching the socket while this is true would cancel the pending write or the wait for
// writability.
bool TcpSocket::SendWaitsForIo() const {
    std::lock_guard<std::recursive_mutex> lock(_sendLocker);
    return m_flushPending || _sendState.SendResult != nullptr;
}

bool TcpSocket::ReaderPulledRecently() const {
    auto last = m_lastPull.load(std::memory_order_relaxed);
    return last != 0 && std::chrono::steady_clock::now().time_since_epoch().count() - last <
                            std::chrono::duration_cast<std::chrono::steady_clock::duration>(kReaderActive).count();
}

bool TcpSocket::PullReceived() {
    m_lastPull.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    // Does not wait: if the I/O thread has the lock, it is bringing the same bytes in. The time
    // stamp above is set even so, and makes that thread step back.
    std::unique_lock<std::mutex> lock(m_fillLock, std::try_to_lock);
    if (!lock.owns_lock()) return false;  // the I/O thread is reading right now
    FillResult result = FillLocked();
    // Released before Disconnect, which runs DoDisconnect at once when called on the I/O thread
    // and would then lock it again.
    lock.unlock();
    if (result == FillResult::PeerClosed) Disconnect();
    return true;
}

void TcpSocket::ResumeReceiving() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!m_readPaused.load(std::memory_order_relaxed)) return;
    // With the ring still full the flag stays set for a later call. Otherwise the exchange lets
    // one side resume.
    if (m_receiveBuffer->FreeBytes() == 0 || !m_readPaused.exchange(false, std::memory_order_acq_rel)) return;
    auto self = shared_from_this();
    m_service->Post([self] { self->ReceiveBytes(); });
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
            // The write reads the buffer's own storage, not a copy, so Dispose keeps that storage
            // until the write is over.
            const std::uint8_t* data = buffer.Buffer();
            m_service->Post([self, handle, data, length] {
                auto& io = *self->m_io;
                std::uint64_t generation = io.generation;
                if (!io.Open()) {
                    self->OnSent(generation, asio::error::not_connected, 0);
                    return;
                }
                io.Attached().async_write_some(asio::buffer(data, static_cast<std::size_t>(length)),
                                            [self, handle, generation](const std::error_code& ec, std::size_t n) {
                                                // IsComplete asks the handle, so it is marked before
                                                // OnSent looks.
                                                handle->MarkCompleted();
                                                self->OnSent(generation, ec, n);
                                            });
            });
            return;
        }
        // Bytes already waiting for the socket go first.
        if (m_flushPending) return;
        // Synchronous: one non-blocking write on this thread; what the socket
        // does not take stays at the head of the buffer for the I/O thread.
        if (m_sendFd < 0) throw SocketException(NotConnected());
        ssize_t sent;
        do {
            // MSG_DONTWAIT keeps this thread from blocking, and MSG_NOSIGNAL turns a write to a
            // closed peer into an error code instead of SIGPIPE.
            sent = ::send(m_sendFd, buffer.Buffer(), static_cast<std::size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                std::error_code ec(errno, std::system_category());
                m_connected.store(false, std::memory_order_release);
                throw SocketException(ec);
            }
            sent = 0;
        }
        // If 1000 bytes wait and the socket takes 600, the other 400 stay in the buffer and a
        // flush is scheduled.
        if (sent > 0) buffer.ReadFromHead(static_cast<int>(sent), nullptr);
        if (buffer.Index() > 0) ScheduleFlush();
    } catch (const std::system_error& e) {
        Report(std::make_exception_ptr(SocketException(e.code())));
    } catch (...) {
        Report(std::current_exception());
    }
}

// Called with _sendLocker held, which guards m_flushPending. While it is set, new bytes only join
// the buffer, so their order is kept.
void TcpSocket::ScheduleFlush() {
    if (m_flushPending) return;
    m_flushPending = true;
    auto self = shared_from_this();
    m_service->Post([self] {
        auto& io = *self->m_io;
        if (!io.Open()) {
            std::lock_guard<std::recursive_mutex> lock(self->_sendLocker);
            self->m_flushPending = false;
            return;
        }
        std::uint64_t generation = io.generation;
        io.Attached().async_wait(asio::socket_base::wait_write,
                              [self, generation](const std::error_code&) { self->FlushWhenWritable(generation); });
    });
}

void TcpSocket::FlushWhenWritable(std::uint64_t generation) {
    try {
        // No holder of the send lock waits for this thread, so blocking on it is safe.
        std::lock_guard<std::recursive_mutex> lock(_sendLocker);
        // Cleared before the send, which would otherwise return early, and so that a rest can
        // schedule the next flush.
        m_flushPending = false;
        if (generation != m_io->generation || IsDisposed() || !SocketConnected()) return;
        _SendBytesInBuffer();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::OnSent(std::uint64_t generation, const std::error_code& ec, std::size_t n) {
    try {
        std::unique_lock<std::recursive_mutex> lock(_sendLocker);
        if (IsDisposed() || generation != m_io->generation) {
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
            // An asynchronous write may take only part: of 500 bytes with 300 written, 300 leave
            // the buffer and the other 200 start the next write.
            m_sendBuffer->ReadFromHead(_sendState.BytesSent, nullptr);
            // Has to be empty before the call below, which returns early while a result is set.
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

// Before any Connect there is nothing to close, so the event comes at once on the caller's thread.
// After one, the work goes to the I/O thread, or runs directly when already on it.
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
        if (!m_io->socket) {
            DisconnectedEvent();
            return;
        }
        m_connected.store(false, std::memory_order_release);
        std::error_code ec;
        // shutdown acts through the asio socket, which has no descriptor while detached.
        if (m_io->Open()) m_io->Attached();
        m_io->socket->shutdown(asio::socket_base::shutdown_both, ec);
        CloseSocket();
        // The socket is closed either way; a failed shutdown is reported as an error instead of a
        // disconnect, not in addition.
        if (ec) {
            Report(std::make_exception_ptr(SocketException(ec)));
            return;
        }
        DisconnectedEvent();
    } catch (...) {
        Report(std::current_exception());
    }
}

void TcpSocket::Dispose() {
    // The exchange lets one caller through. The flag is set before Disconnect, so a StartConnect
    // still waiting opens nothing.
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
    // Goes through the service, since putting the socket back in the reactor changes m_io. Throws
    // when there is no socket or it has no peer.
    return m_service->Call([this]() -> EndPoint {
        if (!m_io->socket) throw SocketException(asio::error::not_connected);
        if (m_io->Open()) m_io->Attached();
        return FromAsio(m_io->socket->remote_endpoint());
    });
}

bool TcpSocket::PollReliable() const {
    return m_service->Call([this]() -> bool {
        if (!m_io->Open() || !SocketConnected()) return false;
        auto* socket = &m_io->Attached();
        pollfd p{};
        p.fd = socket->native_handle();
        p.events = POLLIN;
        // 1000 nanoseconds, so the poll itself waits for about a microsecond when nothing is
        // pending.
        timespec wait{0, 1000};
        int r = ::ppoll(&p, 1, &wait, nullptr);
        if (r < 0 || (p.revents & (POLLERR | POLLNVAL))) return false;
        if (r == 0 || !(p.revents & (POLLIN | POLLHUP))) return true;
        std::error_code ec;
        std::size_t available = socket->available(ec);
        if (ec) return false;
        // Readable with 0 bytes available is how an orderly close by the peer shows. Unread bytes
        // still count as connected, even if the close is already behind them.
        return available > 0;
    });
}

}  // namespace Wirefold::Tcp
