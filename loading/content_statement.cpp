/*
 * Builds and checks a small binary record that ties a file's path, version, size and SHA-256
 * digest to an Ed25519 signature. Sign lays the fields out in a fixed order and appends the
 * signature over those bytes; Verify reads the same order back, so the two must change together.
 * Verify does not look at the file itself: comparing the returned size and digest with real bytes
 * is left to the caller.
 */
#include "loading/content_statement.h"

#include <cstring>

#include "platform/base/errors.h"

namespace Corvane::Runtime {
namespace {

constexpr std::uint8_t kMagic[4] = {'C', 'V', 'S', 'T'};
constexpr std::uint8_t kFormat = 1;
// Comes to 55 bytes. A 10-byte path gives 65 signed bytes and, with the signature, a statement of
// 129.
constexpr std::size_t kFixed = 4 + 1 + 2 + 8 + 8 + 32;  // everything but the path and the signature

// Lowest byte first whatever the host's byte order: 0x1234 in two bytes goes out as 34 12.
void PutUint(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint64_t GetUint(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

Bytes ContentStatement::Sign(std::span<const std::uint8_t> privateSeed) const {
    if (path.empty() || path.size() > kMaxPathBytes)
        throw Platform::ArgumentException("The statement path must hold 1 to 4096 bytes.", "path");
    if (sha256.size() != 32) throw Platform::ArgumentException("The digest must be 32 bytes.", "sha256");
    Bytes out(kMagic, kMagic + 4);
    out.push_back(kFormat);
    PutUint(out, path.size(), 2);
    out.insert(out.end(), path.begin(), path.end());
    PutUint(out, version, 8);
    PutUint(out, size, 8);
    out.insert(out.end(), sha256.begin(), sha256.end());
    Bytes sig = Crypto::SignEd25519(privateSeed, out);
    out.insert(out.end(), sig.begin(), sig.end());
    return out;
}

ContentStatement ContentStatement::Verify(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> publicKey) {
    using Platform::FormatException;
    // The minimum size is tested first, which keeps the reads of the magic, format and path length
    // inside the span.
    if (bytes.size() < kFixed + kSignatureBytes || std::memcmp(bytes.data(), kMagic, 4) != 0 || bytes[4] != kFormat)
        throw FormatException("malformed signature statement");
    const std::size_t pathLen = static_cast<std::size_t>(GetUint(bytes.data() + 5, 2));
    // An exact match refuses trailing bytes and leaves precisely the signature for the subspan
    // below.
    if (pathLen == 0 || pathLen > kMaxPathBytes || bytes.size() != kFixed + pathLen + kSignatureBytes)
        throw FormatException("malformed signature statement");
    const std::size_t signedLen = kFixed + pathLen;
    if (!Crypto::VerifyEd25519(publicKey, bytes.first(signedLen), bytes.subspan(signedLen)))
        throw FormatException("invalid signature");
    ContentStatement s;
    // Skips magic, format and path length (4 + 1 + 2). Fields are copied out only once the
    // signature has held.
    const std::uint8_t* p = bytes.data() + 7;
    s.path.assign(reinterpret_cast<const char*>(p), pathLen);
    p += pathLen;
    s.version = GetUint(p, 8);
    s.size = GetUint(p + 8, 8);
    s.sha256.assign(p + 16, p + 48);
    return s;
}

ContentStatement ContentStatement::Of(std::string path, std::uint64_t version, std::span<const std::uint8_t> bytes) {
    return {std::move(path), version, bytes.size(), Crypto::Sha256Digest(bytes)};
}

}  // namespace Corvane::Runtime
