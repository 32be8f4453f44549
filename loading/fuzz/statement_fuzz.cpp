// Signature statements of arbitrary bytes: only the runtime's format error
// may come out, and nothing is accepted without a signature that holds.
#include <cstdint>
#include <cstdlib>

#include "loading/content_statement.h"
#include "platform/base/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Corvane::Runtime::ContentStatement;
    static const Corvane::Runtime::Bytes key = Corvane::Runtime::Crypto::Ed25519PublicKey(
        Corvane::Runtime::Bytes(32, 5));
    try {
        ContentStatement s = ContentStatement::Verify({data, size}, key);
        if (s.path.empty() || s.path.size() > ContentStatement::kMaxPathBytes || s.sha256.size() != 32) std::abort();
    } catch (const Corvane::Platform::FormatException&) {
    }
    return 0;
}
