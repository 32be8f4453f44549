// ICMP echo time to a channel's server, through an unprivileged ICMP socket
// (the kernel may refuse one: then GetPint throws SocketException).
//
//   std::int64_t ms = Ping::GetPint(connection);   // 0 when no reply within 4 s
//
// Blocks its caller for up to 4 s. Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/tcp_connection.h"

namespace Wirefold::Tcp {

// Sends one echo request and waits for its reply.
class IcmpEchoSender {
public:
    // Milliseconds from request to reply, or -1 when none came within timeoutMs.
    std::int64_t Send(const IPAddress& address, int timeoutMs);

private:
    std::atomic<std::uint16_t> m_sequence{0};
};

class Ping {
public:
    static std::int64_t GetPint(const std::shared_ptr<TcpConnection>& tcpConnection);
    static IcmpEchoSender& sender();
};

}  // namespace Wirefold::Tcp
