// A channel's coder: frames outgoing messages into the send buffer and cuts
// incoming frames out of the receive ring into PackMsg records.
//
//   coder->Pack(bytes, n, sendBuffer);   PackMsg m = coder->Unpack(ring);  coder->ReleaseMsg(m);
//
// One coder per channel: Pack runs under the channel's send lock, Unpack and
// ReleaseMsg on the thread that updates the channel (the main thread).
#pragma once

#include <cstdint>
#include <span>

#include "net/block_buffer.h"
#include "net/block_buffer2.h"
#include "net/pack_msg.h"

namespace Wirefold::Tcp {

class IPackage {
public:
    virtual ~IPackage() = default;
    virtual void Pack(std::span<const std::uint8_t> message, int length, BlockBuffer2<std::uint8_t>& sendBuffer) = 0;
    virtual void Pack(const SprotoType::PackMsg& message, BlockBuffer2<std::uint8_t>& sendBuffer) = 0;
    // The next complete frame, or the empty record when there is none.
    virtual SprotoType::PackMsg Unpack(IBlockBuffer<std::uint8_t>& receiveBuffer) = 0;
    virtual void ReleaseMsg(SprotoType::PackMsg msg) = 0;
};

}  // namespace Wirefold::Tcp
