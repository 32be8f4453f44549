// Decryption of arbitrary bytes under an arbitrary key: never reads out of
// bounds, and an accepted result always has a length the length word allows.
#include <cstdint>
#include <cstdlib>

#include "loading/xxtea.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Corvane::Runtime::XXTEA;
    if (size == 0) return 0;
    std::size_t keyLength = data[0] % 21;
    if (keyLength > size - 1) keyLength = size - 1;
    std::span<const std::uint8_t> key(data + 1, keyLength);
    std::span<const std::uint8_t> body(data + 1 + keyLength, size - 1 - keyLength);
    auto plain = XXTEA::Decrypt(body, key);
    if (plain && !body.empty()) {
        const std::size_t n = (body.size() + 3) / 4 * 4;
        if (plain->size() + 4 > n || plain->size() + 7 < n) std::abort();
    }
    // Whatever the input, encryption followed by decryption gives it back.
    auto enc = XXTEA::Encrypt(body, key);
    auto back = XXTEA::Decrypt(enc, key);
    if (!back || !std::equal(back->begin(), back->end(), body.begin(), body.end())) std::abort();
    return 0;
}
