// Digests, signatures and Base64 over libcrypto, for the code loaders.
//
//   std::string b64 = Crypto::Base64Encode(Crypto::Md5(bytes));   // 24 characters
//   Bytes raw = Crypto::Base64Decode(b64);                       // FormatException when malformed
//
// Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane::Runtime {

using Bytes = std::vector<std::uint8_t>;

namespace Crypto {

// The 16-byte MD5 digest.
Bytes Md5(std::span<const std::uint8_t> data);
// Standard Base64 with padding, no line breaks.
std::string Base64Encode(std::span<const std::uint8_t> data);
// Strict standard Base64 (length a multiple of 4, padding only at the end);
// throws FormatException otherwise.
Bytes Base64Decode(std::string_view text);

// SHA-256 over data handed in pieces (a file as it is read).
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(std::span<const std::uint8_t> data);
    // The 32-byte digest; the object is spent afterwards.
    Bytes Final();

private:
    void* m_ctx;
};
Bytes Sha256Digest(std::span<const std::uint8_t> data);

// Ed25519: 32-byte public key, 64-byte signature. False for any malformed input.
bool VerifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature);
// Signs with a 32-byte private seed; throws InvalidOperationException on failure.
Bytes SignEd25519(std::span<const std::uint8_t> privateSeed, std::span<const std::uint8_t> message);
// The public key of a 32-byte private seed.
Bytes Ed25519PublicKey(std::span<const std::uint8_t> privateSeed);

// Lower-case hexadecimal text and back (hex decode throws FormatException).
std::string ToHex(std::span<const std::uint8_t> data);
Bytes FromHex(std::string_view text);

}  // namespace Crypto
}  // namespace Corvane::Runtime
