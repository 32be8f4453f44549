/*
 * XORs a range of bytes with a repeating code. The public forms end in the in-place ranged
 * GetSelfXorBytes, which validates and then calls XorRange; the copying forms run it on a
 * duplicate. XorRange itself checks nothing, so a direct caller must supply a valid range and a
 * non-empty code.
 */
#include "helpers/utility_encryption.h"

#include <cstring>

namespace Corvane::Runtime::Utility {

using Platform::Exception;

namespace {

void Check(const ByteArray& bytes, int startIndex, int length, const ByteArray* code) {
    if (!code) throw Exception("Code is invalid.");
    // An empty code would make XorRange divide by zero.
    if (code->empty()) throw Exception("Code length is invalid.");
    if (startIndex < 0 || length < 0 ||
        static_cast<long long>(startIndex) + length > static_cast<long long>(bytes.size()))
        throw Exception("Start index or length is invalid.");
}

}  // namespace

void Encryption::XorRange(std::uint8_t* data, std::size_t length, std::size_t offset, const std::uint8_t* code,
                          std::size_t codeLength) {
    // The code repeated into a block whose length is a multiple of its own and
    // of 8, so that the inner loop XORs whole 64-bit words.
    constexpr std::size_t kBlock = 4096;
    // A multiple of both the code length and 8. Rounded up to at least 4096, a 3-byte code gives
    // 24 * 171 = 4104.
    std::size_t unit = codeLength * 8;
    std::size_t period = unit * ((kBlock + unit - 1) / unit);
    // A short run builds only what it needs. For length 0 the pattern is empty, and the loop below
    // does not start.
    std::vector<std::uint8_t> pattern(std::min(period, length));
    // The offset is folded in here, and a full period is a multiple of the code length, so later
    // blocks reuse the pattern in phase.
    for (std::size_t k = 0; k < pattern.size(); ++k) pattern[k] = code[(offset + k) % codeLength];
    const std::uint8_t* pat = pattern.data();
    std::size_t n = pattern.size();
    for (std::size_t done = 0; done < length; done += n) {
        std::size_t chunk = std::min(n, length - done);
        std::uint8_t* d = data + done;
        std::size_t k = 0;
        for (; k + 8 <= chunk; k += 8) {
            std::uint64_t a, b;
            // memcpy permits unaligned addresses, and byte order cancels out in an XOR.
            std::memcpy(&a, d + k, 8);
            std::memcpy(&b, pat + k, 8);
            a ^= b;
            std::memcpy(d + k, &a, 8);
        }
        // Handles the last 0 to 7 bytes.
        for (; k < chunk; ++k) d[k] ^= pat[k];
    }
}

void Encryption::GetSelfXorBytes(ByteArray* bytes, int startIndex, int length, const ByteArray* code) {
    if (!bytes) return;
    Check(*bytes, startIndex, length, code);
    XorRange(bytes->data() + startIndex, static_cast<std::size_t>(length), static_cast<std::size_t>(startIndex),
             code->data(), code->size());
}

void Encryption::GetSelfXorBytes(ByteArray* bytes, const ByteArray* code) {
    if (!bytes) return;
    GetSelfXorBytes(bytes, 0, static_cast<int>(bytes->size()), code);
}

void Encryption::GetQuickSelfXorBytes(ByteArray* bytes, const ByteArray* code) {
    GetSelfXorBytes(bytes, 0, QuickEncryptLength, code);
}

std::optional<ByteArray> Encryption::GetXorBytes(const ByteArray* bytes, int startIndex, int length,
                                                 const ByteArray* code) {
    if (!bytes) return std::nullopt;
    // Validated before copying, so bad arguments do not cost a copy.
    Check(*bytes, startIndex, length, code);
    ByteArray copy = *bytes;
    GetSelfXorBytes(&copy, startIndex, length, code);
    return copy;
}

std::optional<ByteArray> Encryption::GetXorBytes(const ByteArray* bytes, const ByteArray* code) {
    if (!bytes) return std::nullopt;
    return GetXorBytes(bytes, 0, static_cast<int>(bytes->size()), code);
}

std::optional<ByteArray> Encryption::GetQuickXorBytes(const ByteArray* bytes, const ByteArray* code) {
    return GetXorBytes(bytes, 0, QuickEncryptLength, code);
}

}  // namespace Corvane::Runtime::Utility
