/*
 * Turns raw bytes or text into address values and back into text, keeping the family as a flag
 * beside the bytes.
 */
#include "net/ip_end_point.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/base/errors.h"

namespace Wirefold::Tcp {

IPAddress IPAddress::FromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != 4 && bytes.size() != 16)
        throw Corvane::Platform::ArgumentException("An IP address has 4 or 16 bytes.", "bytes");
    IPAddress a;
    a.m_v6 = bytes.size() == 16;
    // IPv4 fills only the first 4 of 16 bytes; the other 12 stay zero, so the defaulted comparison
    // finds equal addresses equal.
    std::memcpy(a.m_bytes.data(), bytes.data(), bytes.size());
    return a;
}

IPAddress IPAddress::Parse(const std::string& text) {
    IPAddress a;
    if (::inet_pton(AF_INET, text.c_str(), a.m_bytes.data()) == 1) return a;
    if (::inet_pton(AF_INET6, text.c_str(), a.m_bytes.data()) == 1) {
        a.m_v6 = true;
        return a;
    }
    throw Corvane::Platform::FormatException("An invalid IP address was specified.");
}

std::string IPAddress::ToString() const {
    // Sized for the longest IPv6 text, so both families fit.
    char buf[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(m_v6 ? AF_INET6 : AF_INET, m_bytes.data(), buf, sizeof buf);
    return buf;
}

}  // namespace Wirefold::Tcp
