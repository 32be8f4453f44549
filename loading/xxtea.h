// The code-file cipher: the corrected block TEA over little-endian 32-bit
// words, with the byte count appended as a last word before encryption and
// checked after decryption. Keys of any length are cut or zero-padded to 16 bytes.
//
//   Bytes enc = XXTEA::Encrypt(plain, std::string_view("key"));
//   std::optional<Bytes> dec = XXTEA::Decrypt(enc, std::string_view("key"));  // nullopt when rejected
//
// Stateless; safe from any thread. Empty input comes back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loading/crypto.h"

namespace Corvane::Runtime {

class XXTEA {
public:
    using ByteSpan = std::span<const std::uint8_t>;

    static Bytes Encrypt(ByteSpan data, ByteSpan key);
    static Bytes Encrypt(std::string_view data, ByteSpan key);
    static Bytes Encrypt(ByteSpan data, std::string_view key);
    static Bytes Encrypt(std::string_view data, std::string_view key);

    static std::string EncryptToBase64String(ByteSpan data, ByteSpan key);
    static std::string EncryptToBase64String(std::string_view data, ByteSpan key);
    static std::string EncryptToBase64String(ByteSpan data, std::string_view key);
    static std::string EncryptToBase64String(std::string_view data, std::string_view key);

    // nullopt when the length word is out of range (wrong key, truncated or foreign data).
    static std::optional<Bytes> Decrypt(ByteSpan data, ByteSpan key);
    static std::optional<Bytes> Decrypt(ByteSpan data, std::string_view key);

    // Throw ArgumentNullException when the data is rejected.
    static std::string DecryptToString(ByteSpan data, ByteSpan key);
    static std::string DecryptToString(ByteSpan data, std::string_view key);

    // A malformed Base64 text throws FormatException.
    static std::optional<Bytes> DecryptBase64String(std::string_view data, ByteSpan key);
    static std::optional<Bytes> DecryptBase64String(std::string_view data, std::string_view key);
    static std::string DecryptBase64StringToString(std::string_view data, ByteSpan key);
    static std::string DecryptBase64StringToString(std::string_view data, std::string_view key);

    static constexpr std::uint32_t delta = 0x9E3779B9u;

private:
    static std::uint32_t MX(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::uint32_t p, std::uint32_t e,
                            const std::uint32_t* k);
    static void Encrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k);
    static void Decrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k);
    static std::vector<std::uint32_t> FixKey(ByteSpan key);
    static std::vector<std::uint32_t> ToUInt32Array(ByteSpan data, bool includeLength);
    // nullopt when includeLength and the stored length is out of range.
    static std::optional<Bytes> ToByteArray(const std::vector<std::uint32_t>& data, bool includeLength);
};

}  // namespace Corvane::Runtime
