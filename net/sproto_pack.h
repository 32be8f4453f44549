// Zero-packing of sproto bodies. Input is taken in groups of 8 bytes (the last
// one padded with zeros): a group becomes a bit-map byte of its non-zero bytes
// followed by those bytes; a group with no zero byte starts a run, 0xFF, a
// count byte c and (c + 1) groups copied as they are, which later groups with
// at most two zero bytes extend (256 groups at most per run).
//
//   Sproto::SprotoPack p;
//   int n = p.pack(body, packed, bodyLength);  int m = p.unpack(packed, packed, n);
//
// One object per thread: unpacking in place uses the object's scratch copy.
// Errors: "packing error, return size=<n>" and "unpacking error, return size=<n>"
// when the target is too small (nothing beyond the target is written),
// "invalid unpack stream." for malformed input.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Sproto {

class SprotoPack {
public:
    // Packs source[0 .. length) into target; returns the packed size.
    int pack(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, int length);
    // Unpacks source[0 .. length) into target (which may be the same array);
    // returns the unpacked size, a multiple of 8.
    int unpack(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, int length);

private:
    std::vector<std::uint8_t> m_scratch;
};

}  // namespace Sproto
