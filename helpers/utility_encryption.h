// XOR with a code the caller supplies; the same call encrypts and decrypts.
// The code position follows the absolute index: bytes[i] ^= code[i % code.size()].
//
//   Utility::Encryption::GetSelfXorBytes(&bytes, key);          // in place
//   auto copy = Utility::Encryption::GetQuickXorBytes(&bytes, key);  // first 220 bytes only
//
// Errors (Exception): "Code is invalid." (missing), "Code length is invalid."
// (empty), "Start index or length is invalid." (range outside the array, or an
// array shorter than 220 bytes for the quick forms). Stateless.
#pragma once

#include <optional>

#include "helpers/utility_byte.h"

namespace Corvane::Runtime::Utility {

class Encryption {
public:
    static constexpr int QuickEncryptLength = 220;

    // A missing `bytes` does nothing.
    static void GetSelfXorBytes(ByteArray* bytes, int startIndex, int length, const ByteArray* code);
    static void GetSelfXorBytes(ByteArray* bytes, const ByteArray* code);
    static void GetQuickSelfXorBytes(ByteArray* bytes, const ByteArray* code);
    // A changed copy; none for a missing `bytes`.
    static std::optional<ByteArray> GetXorBytes(const ByteArray* bytes, int startIndex, int length,
                                                const ByteArray* code);
    static std::optional<ByteArray> GetXorBytes(const ByteArray* bytes, const ByteArray* code);
    static std::optional<ByteArray> GetQuickXorBytes(const ByteArray* bytes, const ByteArray* code);

    // The kernel: data[i] ^= code[(offset + i) % code.size()] for i < length.
    static void XorRange(std::uint8_t* data, std::size_t length, std::size_t offset, const std::uint8_t* code,
                         std::size_t codeLength);
};

}  // namespace Corvane::Runtime::Utility
