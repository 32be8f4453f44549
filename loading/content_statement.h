// The signed statement beside a downloaded code file or script pack
// ("<file>.sig"): it binds the file's size and SHA-256 digest to its
// relative path and the content version, and is signed with Ed25519.
// Layout in platform/bundle/STATEMENT.md.
//
//   Bytes sig = ContentStatement{"Src/data_0.bytes", 7, size, digest}.Sign(seed);
//   ContentStatement s = ContentStatement::Verify(sig, publicKey);   // throws FormatException
//
// Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "loading/crypto.h"

namespace Corvane::Runtime {

struct ContentStatement {
    std::string path;           // relative to the content root, "/" separators
    std::uint64_t version = 0;  // content version the file belongs to
    std::uint64_t size = 0;     // the file's byte count
    Bytes sha256;               // 32 bytes

    static constexpr std::size_t kMaxPathBytes = 4096;
    static constexpr std::size_t kSignatureBytes = 64;

    // The statement bytes followed by their signature.
    Bytes Sign(std::span<const std::uint8_t> privateSeed) const;
    // Parses a statement and checks its signature; FormatException naming
    // the reason when it is malformed or the signature does not hold.
    static ContentStatement Verify(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> publicKey);
    // The statement of a file's bytes.
    static ContentStatement Of(std::string path, std::uint64_t version, std::span<const std::uint8_t> bytes);
};

}  // namespace Corvane::Runtime
