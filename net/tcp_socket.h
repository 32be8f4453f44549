// One TCP connection: the socket, the linear send buffer and the receive ring.
// Connects asynchronously and keeps one receive outstanding that writes
// straight into the ring; sends synchronously (default) or asynchronously
// (UseSync true, despite the name).
//
//   auto s = std::make_shared<TcpConnection>(coder, 0);   // a subclass; always a shared_ptr
//   s->Connect("127.0.0.1", 7000);  ...  s->Dispose();
//
// Threads: Connect, SendBytes*, Disconnect and Dispose from any thread (the
// main thread in the game). The I/O thread of the connection's NetService
// runs every completion and alone opens and closes the socket. It reads
// whatever arrives into the receive ring; the ring's one reader (the owner's
// thread, see TcpConnection) may also pull waiting bytes in itself, one
// writer at a time. When the ring is full nothing is read until the reader
// has made room, so a fast peer is slowed down by TCP itself. A synchronous
// send writes on the caller's thread without blocking and leaves only what
// the socket would not take to the I/O thread. Pending completions keep the object alive until
// Dispose (or Disconnect) closes the socket. Socket errors never throw: they
// go to ExceptionEvent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>

#include "net/block_buffer2.h"
#include "net/ip_end_point.h"
#include "net/net_service.h"
#include "net/receive_ring.h"
#include "platform/base/errors.h"

namespace Wirefold::Tcp {

// A failure reported by the socket layer; the text is the system's.
class SocketException : public Corvane::Platform::Exception {
public:
    explicit SocketException(std::error_code ec) : Exception(ec.message()), m_code(ec) {}
    SocketException(std::error_code ec, std::string message) : Exception(std::move(message)), m_code(ec) {}
    std::error_code ErrorCode() const { return m_code; }
    const char* KindName() const noexcept override { return "SocketException"; }

private:
    std::error_code m_code;
};

// A pending asynchronous send.
class SendHandle {
public:
    bool IsCompleted() const { return m_completed.load(std::memory_order_acquire); }
    void MarkCompleted() { m_completed.store(true, std::memory_order_release); }

private:
    std::atomic<bool> m_completed{false};
};

class SendState final {
public:
    std::shared_ptr<SendHandle> SendResult;
    std::int32_t BytesSize = 0;
    std::int32_t BytesSent = 0;
    std::int32_t lastSendTime = 0;

    void Reset();
    bool IsComplete() const;
    bool IsTimeOut() const;
};

class TcpSocket : public std::enable_shared_from_this<TcpSocket> {
public:
    using EndPoint = IPEndPoint;

    // Milliseconds; read only by SendState::IsTimeOut.
    inline static std::atomic<int> SendTimeout{1000};
    // True selects the asynchronous send path.
    inline static std::atomic<bool> UseSync{false};

    explicit TcpSocket(int bufferSize = 65536, std::shared_ptr<NetService> service = nullptr);
    virtual ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    void Connect(const EndPoint& endPoint);
    void Connect(const std::string& ip, int port);
    void Connect(const IPAddress& ip, int port);
    void ConnectWWW(const std::string& www, int port);

    void SendBytes(std::span<const std::uint8_t> bytes);
    void SendBytes(std::span<const std::uint8_t> bytes, int index, int length);
    void SendBytesInBuffer();
    void Disconnect();
    virtual void Dispose();

    // Whether a socket has been made (by the first Connect); it stays after closing.
    bool HasSocket() const { return m_hasSocket.load(std::memory_order_acquire); }
    // The socket's peer, asked on the I/O thread; throws SocketException when unknown.
    EndPoint RemoteEndPoint() const;
    BlockBuffer2<std::uint8_t>& SendBuffer() { return *m_sendBuffer; }
    void SetSendBuffer(std::unique_ptr<BlockBuffer2<std::uint8_t>> buffer) { m_sendBuffer = std::move(buffer); }
    ReceiveRing& ReceiveBuffer() { return *m_receiveBuffer; }
    const ReceiveRing& ReceiveBuffer() const { return *m_receiveBuffer; }
    // Only before the first Connect: the I/O thread writes into the ring.
    void SetReceiveBuffer(std::unique_ptr<ReceiveRing> buffer) { m_receiveBuffer = std::move(buffer); }
    bool IsDisposed() const { return m_isDisposed.load(std::memory_order_acquire); }
    // Whether the send buffer still has its storage: Dispose keeps it until a
    // pending asynchronous send has stopped reading it.
    bool SendBufferHeld() const;
    // Whether an asynchronous send has started and not completed yet.
    bool SendPending() const;
    // Whether the I/O thread has stopped reading because the ring is full.
    bool ReceivePaused() const { return m_readPaused.load(std::memory_order_acquire); }
    NetService& Service() const { return *m_service; }

protected:
    // Caller holds _sendLocker.
    void _SendBytesInBuffer();
    // Connected as of the socket's last operation.
    bool SocketConnected() const { return m_connected.load(std::memory_order_acquire); }
    // Readability poll of the connected socket, run on the I/O thread.
    bool PollReliable() const;
    // The ring's reader, after making room: lets a paused I/O thread read again.
    void ResumeReceiving();
    // The ring's reader: takes what the socket holds into the ring itself,
    // unless the I/O thread is reading right now (then false), so that a busy
    // machine does not hold the bytes up until that thread runs.
    bool PullReceived();
    // No further bytes are taken from the socket (a frame could not be decoded).
    void StopReceiving() { m_receiveStopped.store(true, std::memory_order_release); }
    bool ReceivingStopped() const { return m_receiveStopped.load(std::memory_order_acquire); }

    virtual void ConnectingEvent() {}
    virtual void ConnectedEvent();
    virtual void DisconnectedEvent();
    virtual void ExceptionEvent(std::exception_ptr ex);
    // After each read has been published to the ring, on the thread that read.
    virtual void ReceiveBytesEvent(ReceiveRing& buffer) { (void)buffer; }

    mutable std::recursive_mutex _sendLocker;

private:
    struct Io;  // the socket itself; I/O thread only

    void StartConnect(const EndPoint& endPoint);
    void OnConnected(std::uint64_t generation, const std::error_code& ec);
    enum class FillResult { Drained, Full, PeerClosed, Ended };
    // Reads what the socket has into the ring until it would block, the ring
    // is full or the stream ended; caller holds m_fillLock.
    FillResult FillLocked();
    void ReceiveBytes();
    void OnReadable(std::uint64_t generation, const std::error_code& ec);
    bool ReaderPulledRecently() const;
    // Whether a send waits for the I/O thread (a flush or an asynchronous write).
    bool SendWaitsForIo() const;
    // How long after the reader's last pull the I/O thread leaves the reading to it.
    static constexpr std::chrono::milliseconds kReaderActive{10};
    void OnSent(std::uint64_t generation, const std::error_code& ec, std::size_t n);
    void ScheduleFlush();
    void FlushWhenWritable(std::uint64_t generation);
    void DoDisconnect();
    void CloseSocket();
    void SendBytesEvent(std::span<const std::uint8_t> view);
    // Calls ExceptionEvent, never throwing.
    void Report(std::exception_ptr ex) noexcept;
    void ResolveAndConnect(const std::string& host, int port);

    std::shared_ptr<NetService> m_service;
    std::unique_ptr<Io> m_io;
    std::unique_ptr<BlockBuffer2<std::uint8_t>> m_sendBuffer;
    std::unique_ptr<ReceiveRing> m_receiveBuffer;
    SendState _sendState;                    // under _sendLocker
    bool m_flushPending = false;             // under _sendLocker
    bool m_dropSendBufferAfterSend = false;  // under _sendLocker
    int m_sendFd = -1;                       // under _sendLocker: the open socket's descriptor
    // Whoever writes into the ring (the I/O thread, or the reader pulling) holds it.
    std::mutex m_fillLock;
    int m_recvFd = -1;        // under m_fillLock
    bool m_recvEnded = false;  // under m_fillLock: end of stream or an error was seen
    std::atomic<std::int64_t> m_lastPull{0};  // steady-clock ticks of the reader's last pull
    std::mutex _receiveLocker;
    std::atomic<bool> m_hasSocket{false};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_isDisposed{false};
    std::atomic<bool> m_readPaused{false};
    std::atomic<bool> m_receiveStopped{false};
};

}  // namespace Wirefold::Tcp
