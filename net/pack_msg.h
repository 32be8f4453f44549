// The queued message record, the raw payload view and the reply callback.
//
//   PackMsg m = coder.Unpack(ring);   // Tag > 0 message, Tag < 0 connection event
//
// Plain values; a record owns its decoded message or rented body until the
// coder's ReleaseMsg.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "net/sproto_type_base.h"
#include "platform/base/delegate.h"

namespace SprotoType {

struct PackMsg {
    std::int32_t Tag = 0;
    std::int64_t Session = 0;
    std::int32_t Length = 0;
    // Raw body (raw coder only, else empty: missing); may be longer than Length.
    std::vector<std::uint8_t> Bytes;
    // Decoded message (sproto coder only).
    std::shared_ptr<Sproto::SprotoTypeBase> Data;
    std::exception_ptr Exception;
};

}  // namespace SprotoType

namespace Wirefold::Tcp {

// A raw body as listeners see it; valid only during the call.
struct ByteArraySpan {
    const std::uint8_t* Data = nullptr;
    std::int32_t Length = 0;
};

using RpcRspHandler = Corvane::Platform::Delegate<void(Sproto::SprotoTypeBase*)>;

// what() of an exception carried by an error event, or "" when there is none.
std::string ExceptionMessage(const std::exception_ptr& e);

}  // namespace Wirefold::Tcp
