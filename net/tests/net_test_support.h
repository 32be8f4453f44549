// Shared helpers of the channel and manager tests: frames built from the
// message types, and a recorder of what a connection delivers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/package_coder.h"
#include "net/protocol.h"
#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"
#include "net/tcp_connection.h"
#include "net/tests/loopback_server.h"

namespace NetTest {

// A server frame {type tag, session} + message, built with the encoder (a test input).
inline Bytes ServerFrame(int tag, std::int64_t session, Sproto::SprotoTypeBase* message) {
    Sproto::SprotoStream s;
    SprotoType::Package h;
    h.SetType(tag);
    // A session of zero or less is left out of the header, as a peer does for a message that
    // answers no request.
    if (session > 0) h.SetSession(session);
    // Header and message are encoded back to back into one stream and packed as a single run of n
    // bytes. With a null message the frame holds the header alone.
    int n = h.encode(s);
    if (message) n += message->encode(s);
    // Packing adds mask and run bytes, so the target starts oversized, 36 bytes for n = 10, and is
    // cut to the m bytes really written before it is framed.
    Bytes packed(static_cast<std::size_t>(n) * 2 + 16);
    Sproto::SprotoPack p;
    int m = p.pack(std::span<const std::uint8_t>(s.Buffer(), static_cast<std::size_t>(n)), packed, n);
    packed.resize(static_cast<std::size_t>(m));
    return Frame(packed);
}

inline Bytes HeartbeatReply(std::int64_t session, const std::string& time) {
    SprotoType::C2S_heartBeat::response r;
    r.SetTime(time);
    return ServerFrame(1, session, &r);
}

inline std::string Describe(Sproto::SprotoTypeBase* m, Wirefold::Tcp::ByteArraySpan raw) {
    // The decoded type is tried first, so the raw span matters only when there is no message.
    // Bytes 5 and 6 give "raw 5 6", and a span with data but length 0 gives just "raw".
    if (auto* hb = dynamic_cast<SprotoType::C2S_heartBeat::response*>(m)) return "heartbeat " + hb->time();
    if (auto* v = dynamic_cast<SprotoType::S2C_versionInfo::response*>(m)) return "version " + v->gameVersion();
    if (m) return "other";
    if (!raw.Data) return "none";
    std::string s = "raw";
    for (int i = 0; i < raw.Length; ++i) s += " " + std::to_string(raw.Data[i]);
    return s;
}

// Records every callback of a connection as one line, in order.
struct Recorder {
    std::vector<std::string> lines;
    // The handlers keep a pointer to this recorder, so it must stay at the same address for as
    // long as the connection can raise events.
    void Attach(Wirefold::Tcp::TcpConnection& c) {
        c.NetworkConnected += [this](Wirefold::Tcp::TcpConnection*) { lines.push_back("connected"); };
        c.NetworkClosed += [this](Wirefold::Tcp::TcpConnection*) { lines.push_back("closed"); };
        c.NetworkError += [this](Wirefold::Tcp::TcpConnection*, std::exception_ptr e) {
            lines.push_back("error: " + Wirefold::Tcp::ExceptionMessage(e));
        };
        c.ReceiveMessage += [this](Wirefold::Tcp::TcpConnection*, Sproto::SprotoTypeBase* m,
                                   Wirefold::Tcp::ByteArraySpan raw) { lines.push_back("message " + Describe(m, raw)); };
    }
    bool Has(const std::string& line) const {
        for (auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // Counts lines that begin with the prefix: rfind from position 0 can match only at the start,
    // so "message" does not count an error line that mentions a message further on.
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

}  // namespace NetTest
