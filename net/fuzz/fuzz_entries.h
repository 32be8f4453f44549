// Entry functions of the network fuzz targets: outside bytes into the
// zero-unpacker, the message decoders and the frame cutter. Each returns 0 and
// must never crash, hang or read outside its input, whatever the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NetFuzz {

int FuzzUnpack(const std::uint8_t* data, std::size_t size);
int FuzzDecode(const std::uint8_t* data, std::size_t size);
int FuzzFrames(const std::uint8_t* data, std::size_t size);

}  // namespace NetFuzz
