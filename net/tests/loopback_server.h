// A real TCP server on 127.0.0.1 (port 0) for the network tests, driven
// synchronously from the test thread: accept, read exactly what the client
// sent, write frames whole, in fragments or byte by byte, stop reading,
// close with FIN or with a reset. Every wait has a generous deadline.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/poll.h"

namespace NetTest {

using Bytes = std::vector<std::uint8_t>;
using Corvane::Testing::PollUntil;

inline constexpr std::chrono::seconds kDeadline{20};

// A frame: 2-byte big-endian length, then the body.
inline Bytes Frame(const Bytes& body) {
    Bytes f(2 + body.size());
    f[0] = static_cast<std::uint8_t>(body.size() >> 8);
    f[1] = static_cast<std::uint8_t>(body.size() & 0xFF);
    std::copy(body.begin(), body.end(), f.begin() + 2);
    return f;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class LoopbackServer {
public:
    explicit LoopbackServer(int receiveBuffer = 0) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listen < 0) Fail("socket");
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Inherited by the accepted socket; must be set before listen.
        if (receiveBuffer > 0) ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) Fail("bind");
        if (::listen(m_listen, 8) < 0) Fail("listen");
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~LoopbackServer() {
        CloseClient();
        if (m_listen >= 0) ::close(m_listen);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }

    // Waits for the next client; the previous one is closed.
    void Accept() {
        CloseClient();
        if (!PollFd(m_listen, POLLIN)) Fail("accept timed out");
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (m_client < 0) Fail("accept");
        int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    // Accepts every connection waiting now (at least one) and keeps the last.
    void AcceptLatest() {
        Accept();
        for (;;) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            CloseClient();
            m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_client < 0) Fail("accept");
        }
    }

    // Stops accepting: later connects are refused.
    void CloseListener() {
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
    }

    void Write(const Bytes& b) {
        std::size_t off = 0;
        while (off < b.size()) {
            ssize_t n = ::send(m_client, b.data() + off, b.size() - off, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail("send");
            }
            off += static_cast<std::size_t>(n);
        }
    }

    // Writes in chunks of `size`, calling between(k) after each chunk (k bytes written so far).
    void WriteInChunks(const Bytes& b, std::size_t size, const std::function<void(std::size_t)>& between) {
        for (std::size_t off = 0; off < b.size(); off += size) {
            std::size_t n = std::min(size, b.size() - off);
            Write(Bytes(b.begin() + static_cast<std::ptrdiff_t>(off), b.begin() + static_cast<std::ptrdiff_t>(off + n)));
            if (between) between(off + n);
        }
    }

    // Reads exactly n bytes (fails at the deadline or when the client closes first).
    Bytes ReadExactly(std::size_t n) {
        Bytes out(n);
        std::size_t got = 0;
        while (got < n) {
            if (!PollFd(m_client, POLLIN)) Fail("read timed out after " + std::to_string(got) + " of " + std::to_string(n));
            ssize_t r = ::recv(m_client, out.data() + got, n - got, 0);
            if (r == 0) Fail("client closed after " + std::to_string(got) + " of " + std::to_string(n));
            if (r < 0) {
                if (errno == EINTR) continue;
                Fail("recv");
            }
            got += static_cast<std::size_t>(r);
        }
        return out;
    }

    // True when the client closed its side (the next read gives end of stream).
    bool WaitForClientClose() {
        for (;;) {
            if (!PollFd(m_client, POLLIN)) return false;
            std::uint8_t buf[4096];
            ssize_t r = ::recv(m_client, buf, sizeof buf, 0);
            if (r == 0) return true;
            if (r < 0) return errno == ECONNRESET;
        }
    }

    // Bytes readable without blocking right now (0 when none).
    Bytes ReadAvailable() {
        Bytes out;
        std::uint8_t buf[65536];
        for (;;) {
            ssize_t r = ::recv(m_client, buf, sizeof buf, MSG_DONTWAIT);
            if (r <= 0) break;
            out.insert(out.end(), buf, buf + r);
        }
        return out;
    }

    void CloseFin() {
        ::shutdown(m_client, SHUT_WR);
    }

    void CloseReset() {
        linger l{1, 0};
        ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(m_client);
        m_client = -1;
    }

    void CloseClient() {
        if (m_client >= 0) ::close(m_client);
        m_client = -1;
    }

private:
    [[noreturn]] static void Fail(const std::string& what) {
        throw std::runtime_error("loopback server: " + what + " (" + std::to_string(errno) + ")");
    }
    static bool PollFd(int fd, short events) {
        pollfd p{fd, events, 0};
        auto ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline).count());
        for (;;) {
            int r = ::poll(&p, 1, ms);
            if (r < 0 && errno == EINTR) continue;
            return r > 0;
        }
    }

    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

// A loopback port bound but never listening: connects to it are refused, and
// while it lives no other server (of this or another process) can take it.
class RefusingPort {
public:
    RefusingPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) < 0)
            throw std::runtime_error("refusing port: bind (" + std::to_string(errno) + ")");
        m_port = ntohs(a.sin_port);
    }
    ~RefusingPort() {
        if (m_fd >= 0) ::close(m_fd);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

}  // namespace NetTest
