// An IP address (IPv4 or IPv6) and a TCP end point, as the channel's public
// face sees them; the socket library stays inside the socket implementation.
//
//   auto a = IPAddress::Parse("127.0.0.1");    // FormatException when not an address
//   connection->Connect(IPEndPoint{a, 7000});
//
// Plain values, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace Wirefold::Tcp {

class IPAddress {
public:
    // 0.0.0.0
    IPAddress() = default;
    // Four bytes make an IPv4 address, sixteen an IPv6 one; anything else throws ArgumentException.
    static IPAddress FromBytes(std::span<const std::uint8_t> bytes);
    // Dotted IPv4 or textual IPv6; throws FormatException("An invalid IP address was specified.").
    static IPAddress Parse(const std::string& text);

    bool IsV4() const { return !m_v6; }
    // 4 or 16 bytes, network order.
    std::span<const std::uint8_t> Bytes() const { return {m_bytes.data(), m_v6 ? 16u : 4u}; }
    std::string ToString() const;
    bool operator==(const IPAddress& other) const = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
    bool m_v6 = false;
};

struct IPEndPoint {
    IPAddress Address;
    std::uint16_t Port = 0;
    bool operator==(const IPEndPoint& other) const = default;
};

}  // namespace Wirefold::Tcp
