/*
 * Measures round-trip time with one ICMP echo exchange over a socket opened for each call. Send
 * builds a 16-byte request, starts the clock, then polls and receives until a matching reply
 * arrives or the time is used up. GetPint goes through one shared sender, whose atomic counter
 * gives overlapping calls different sequence numbers.
 */
#include "net/ping.h"

#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "platform/base/errors.h"

namespace Wirefold::Tcp {

namespace {

// One's-complement sum of big-endian 16-bit words, an odd last byte counting as a high byte.
// Carries are folded back in, so 0x12345 becomes 0x2345 + 1 = 0x2346, and the result is inverted.
std::uint16_t Checksum(const std::uint8_t* p, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < n; i += 2) sum += static_cast<std::uint32_t>(p[i] << 8 | p[i + 1]);
    if (n & 1) sum += static_cast<std::uint32_t>(p[n - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void ThrowErrno() {
    throw SocketException(std::error_code(errno, std::system_category()));
}

}  // namespace

std::int64_t IcmpEchoSender::Send(const IPAddress& address, int timeoutMs) {
    if (!address.IsV4()) throw Corvane::Platform::NotSupportedException("ping needs an IPv4 address");
    // An ICMP echo socket where the system allows them to our group; else a
    // raw socket, which needs the privilege to open one.
    bool raw = false;
    Fd s{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP)};
    if (s.fd < 0 && (errno == EACCES || errno == EPERM)) {
        int refused = errno;
        s.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        // The second attempt overwrote errno; the error reported is the one from the echo socket.
        if (s.fd < 0) errno = refused;
        raw = s.fd >= 0;
    }
    if (s.fd < 0) ThrowErrno();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, address.Bytes().data(), 4);

    std::uint16_t sequence = ++m_sequence;
    std::uint8_t packet[16] = {};
    packet[0] = 8;  // echo request
    packet[6] = static_cast<std::uint8_t>(sequence >> 8);
    packet[7] = static_cast<std::uint8_t>(sequence & 0xFF);
    // The kernel sets the identifier of echo sockets; a raw socket carries ours.
    const auto id = static_cast<std::uint16_t>(::getpid());
    packet[4] = static_cast<std::uint8_t>(id >> 8);
    packet[5] = static_cast<std::uint8_t>(id & 0xFF);
    std::memcpy(packet + 8, "corvane!", 8);
    // Computed last, as it covers the whole packet, and while bytes 2 and 3 are still zero.
    std::uint16_t sum = Checksum(packet, sizeof packet);
    packet[2] = static_cast<std::uint8_t>(sum >> 8);
    packet[3] = static_cast<std::uint8_t>(sum & 0xFF);

    auto start = std::chrono::steady_clock::now();
    if (::sendto(s.fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) ThrowErrno();
    for (;;) {
        // The remaining time is worked out anew each round, so unrelated packets or signals cannot
        // stretch the wait: with a timeout of 4000 and 1500 ms gone, poll gets 2500.
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= timeoutMs) return -1;
        pollfd p{s.fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(timeoutMs - elapsed));
        if (r < 0) {
            if (errno == EINTR) continue;
            ThrowErrno();
        }
        if (r == 0) return -1;
        std::uint8_t reply[1500];
        ssize_t n = ::recv(s.fd, reply, sizeof reply, 0);
        if (n < 0) ThrowErrno();
        // A raw socket sees every ICMP message after its IP header: match the
        // identifier too. An echo socket gets only its own replies.
        const std::uint8_t* icmp = reply;
        if (raw) {
            if (n < 1) continue;
            // The low four bits of the first byte give the IP header length in 4-byte words: 0x45
            // means 5 * 4 = 20 bytes. The next check makes sure 8 bytes of ICMP follow.
            const std::size_t header = static_cast<std::size_t>(reply[0] & 0x0F) * 4;
            if (static_cast<std::size_t>(n) < header + 8) continue;
            icmp += header;
            n -= static_cast<ssize_t>(header);
            if (icmp[4] != packet[4] || icmp[5] != packet[5]) continue;
        }
        // Type 0 is an echo reply. The sequence number rules out a late reply to an earlier
        // request.
        if (n >= 8 && icmp[0] == 0 && icmp[6] == packet[6] && icmp[7] == packet[7])
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
    }
}

IcmpEchoSender& Ping::sender() {
    static IcmpEchoSender instance;
    return instance;
}

std::int64_t Ping::GetPint(const std::shared_ptr<TcpConnection>& tcpConnection) {
    if (!tcpConnection) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "tcpConnection");
    auto endPoint = tcpConnection->RemoteEndPoint();
    std::int64_t ms = sender().Send(endPoint.Address, 4000);
    // A timeout becomes 0, which a reply in under a millisecond gives as well.
    return ms < 0 ? 0 : ms;
}

}  // namespace Wirefold::Tcp
