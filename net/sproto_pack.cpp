/*
 * Packs or unpacks in a single pass, with both directions writing through Out, which goes on
 * counting after the target is full. Neither method measures its output beforehand: the count is
 * compared with the capacity once, at the end, so a call that throws can leave the target partly
 * written. A run's length is unknown when the run starts, so pack writes its count byte later.
 */
#include "net/sproto_pack.h"

#include <cstring>
#include <string>

#include "platform/base/errors.h"

namespace Sproto {

namespace {

// Zero passes, and both callers then return 0 without touching the target.
void CheckLength(std::size_t available, int length) {
    if (length < 0 || static_cast<std::size_t>(length) > available)
        throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                             "length");
}

// Writes only inside the target; keeps counting past it so that the needed
// size can be reported.
struct Out {
    std::uint8_t* data;
    std::size_t cap;
    std::size_t pos = 0;
    void Put(std::uint8_t b) {
        if (pos < cap) data[pos] = b;
        ++pos;
    }
    void Put(const std::uint8_t* p, std::size_t n) {
        // A block that does not fit is dropped whole; pos then lies past cap, so later Put calls
        // write nothing either.
        if (pos + n <= cap) std::memcpy(data + pos, p, n);
        pos += n;
    }
    void PutAt(std::size_t at, std::uint8_t b) {
        if (at < cap) data[at] = b;
    }
};

}  // namespace

int SprotoPack::pack(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, int length) {
    CheckLength(source.size(), length);
    Out out{target.data(), target.size()};
    std::size_t runAt = 0;  // position of the run's 0xFF byte
    int runGroups = 0;
    auto endRun = [&] {
        // The count byte holds groups minus one: 3 groups give 2, and 256 give 255, the most a
        // byte can hold.
        if (runGroups > 0) out.PutAt(runAt + 1, static_cast<std::uint8_t>(runGroups - 1));
        runGroups = 0;
    };
    std::uint8_t group[8];
    for (int i = 0; i < length; i += 8) {
        int n = length - i < 8 ? length - i : 8;
        std::memcpy(group, source.data() + i, static_cast<std::size_t>(n));
        // Without this a short last group would keep bytes of the group before it. Because of the
        // padding, 10 input bytes unpack to 16.
        if (n < 8) std::memset(group + n, 0, static_cast<std::size_t>(8 - n));
        std::uint8_t bits = 0;
        int nonZero = 0;
        for (int b = 0; b < 8; ++b)
            if (group[b] != 0) {
                // Bit b stands for byte b: the group 5, 0, 0, 7, 0, 0, 0, 0 gives 0x09 and packs
                // to 09 05 07.
                bits = static_cast<std::uint8_t>(bits | (1u << b));
                ++nonZero;
            }
        // With six non-zero bytes this costs 8 bytes instead of 7, but the run stays open, so a
        // full group that follows needs no new two-byte prefix.
        if (runGroups > 0 && nonZero >= 6) {
            out.Put(group, 8);
            if (++runGroups == 256) endRun();
            continue;
        }
        endRun();
        if (nonZero == 8) {
            // Taken before 0xFF is written, so that endRun finds the placeholder count at runAt +
            // 1.
            runAt = out.pos;
            out.Put(0xFF);
            out.Put(0);
            out.Put(group, 8);
            runGroups = 1;
            continue;
        }
        // The map cannot be 0xFF here, since a group of eight non-zero bytes has gone into a run;
        // unpack tells the two forms apart by that value.
        out.Put(bits);
        for (int b = 0; b < 8; ++b)
            if (group[b] != 0) out.Put(group[b]);
    }
    endRun();
    if (out.pos > out.cap) throw Corvane::Platform::Exception("packing error, return size=" + std::to_string(out.pos));
    return static_cast<int>(out.pos);
}

int SprotoPack::unpack(std::span<const std::uint8_t> source, std::span<std::uint8_t> target, int length) {
    CheckLength(source.size(), length);
    const std::uint8_t* src = source.data();
    // Output grows faster than input, so an overlapping target would overwrite
    // bytes not read yet: read from a copy instead.
    if (length > 0 && target.data() < src + length && src < target.data() + target.size()) {
        // The scratch copy grows but does not shrink, so later calls can reuse it.
        if (m_scratch.size() < static_cast<std::size_t>(length)) m_scratch.resize(static_cast<std::size_t>(length));
        std::memcpy(m_scratch.data(), src, static_cast<std::size_t>(length));
        src = m_scratch.data();
    }
    const std::size_t end = static_cast<std::size_t>(length);
    Out out{target.data(), target.size()};
    std::size_t i = 0;
    while (i < end) {
        std::uint8_t bits = src[i++];
        if (bits == 0xFF) {
            if (i >= end) throw Corvane::Platform::Exception("invalid unpack stream.");
            // A count byte of 2 means 24 raw bytes, which must be present in full before they are
            // copied.
            std::size_t n = (static_cast<std::size_t>(src[i++]) + 1) * 8;
            if (end - i < n) throw Corvane::Platform::Exception("invalid unpack stream.");
            out.Put(src + i, n);
            i += n;
            continue;
        }
        for (int b = 0; b < 8; ++b) {
            if (bits & (1u << b)) {
                if (i >= end) throw Corvane::Platform::Exception("invalid unpack stream.");
                out.Put(src[i++]);
            } else {
                out.Put(0);
            }
        }
    }
    if (out.pos > out.cap) throw Corvane::Platform::Exception("unpacking error, return size=" + std::to_string(out.pos));
    return static_cast<int>(out.pos);
}

}  // namespace Sproto
