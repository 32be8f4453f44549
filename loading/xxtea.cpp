/*
 * Packs bytes into words, runs the mixing rounds over them in place and unpacks the result. The
 * byte-span Encrypt and Decrypt do the real work; the text and Base64 overloads convert arguments
 * or results around them. Encrypt passes through ToUInt32Array, FixKey, the word rounds and
 * ToByteArray. Decrypt copies straight into a word buffer on little-endian machines and uses the
 * word helpers elsewhere, so the length check in both paths must stay the same.
 */
#include "loading/xxtea.h"

#include <bit>
#include <cstring>
#include <memory>

#include "platform/base/errors.h"

namespace Corvane::Runtime {
namespace {

XXTEA::ByteSpan AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Inlined into the loops: a call through the library's symbol table per word
// was most of the cost.
inline std::uint32_t Mix(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::uint32_t p, std::uint32_t e,
                         const std::uint32_t* k) {
    // (p & 3) ^ e stays within 0..3, so it picks one of the four key words: p = 6 and e = 3 give 2
    // ^ 3 = 1.
    return ((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

}  // namespace

std::uint32_t XXTEA::MX(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::uint32_t p, std::uint32_t e,
                        const std::uint32_t* k) {
    return Mix(sum, y, z, p, e, k);
}

void XXTEA::Encrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k) {
    const std::size_t count = v.size();
    // A single word has no neighbour to mix with and stays as it is. The byte-level Encrypt passes
    // at least two words, since it appends the length.
    if (count < 2) return;
    std::uint32_t* const w = v.data();
    // A local copy: the key cannot alias the words, so it stays in registers.
    const std::uint32_t key[4] = {k[0], k[1], k[2], k[3]};
    const std::uint32_t n = static_cast<std::uint32_t>(count - 1);
    std::uint32_t z = w[n], y, sum = 0;
    // Short inputs get more rounds: 2 words give 6 + 26 = 32, 3 words give 23, and more than 52
    // words give 6. DecryptWords must compute the same number.
    std::uint32_t q = 6 + 52 / static_cast<std::uint32_t>(count);
    while (q-- > 0) {
        sum += delta;
        const std::uint32_t e = sum >> 2 & 3;
        std::uint32_t p;
        // Each word is read once: the one updated next was read as y just before.
        std::uint32_t cur = w[0];
        for (p = 0; p < n; ++p) {
            y = w[p + 1];
            z = cur + Mix(sum, y, z, p, e, key);
            w[p] = z;
            cur = y;
        }
        // The last word's right neighbour wraps round to w[0], which this round has already
        // changed. p equals n here, as the key choice expects.
        y = w[0];
        z = cur + Mix(sum, y, z, p, e, key);
        w[n] = z;
    }
}

namespace {

// Undoes the rounds in reverse: from the last sum back to zero, and within a round from the last
// word down to the first, so each Mix sees the same neighbours as it did in encryption.
void DecryptWords(std::uint32_t* const w, const std::size_t count, const std::uint32_t* k) {
    if (count < 2) return;
    const std::uint32_t key[4] = {k[0], k[1], k[2], k[3]};
    const std::uint32_t n = static_cast<std::uint32_t>(count - 1);
    std::uint32_t z, y = w[0];
    const std::uint32_t q = 6 + 52 / static_cast<std::uint32_t>(count);
    // The product wraps modulo 2^32 exactly as the repeated additions in Encrypt do, so
    // subtracting delta once per round reaches zero after q rounds.
    std::uint32_t sum = q * XXTEA::delta;
    while (sum != 0) {
        const std::uint32_t e = sum >> 2 & 3;
        std::uint32_t p;
        // Each word is read once: the one updated next was read as z just before.
        std::uint32_t cur = w[n];
        for (p = n; p > 0; --p) {
            z = w[p - 1];
            y = cur - Mix(sum, y, z, p, e, key);
            w[p] = y;
            cur = z;
        }
        // w[n] was restored first in this round, so it again holds the value encryption used as z
        // for word 0.
        z = w[n];
        y = cur - Mix(sum, y, z, p, e, key);
        w[0] = y;
        sum -= XXTEA::delta;
    }
}

}  // namespace

void XXTEA::Decrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k) { DecryptWords(v.data(), v.size(), k); }

// The result has four words whatever the key length, because the rounds read k[0] to k[3]
// unchecked.
std::vector<std::uint32_t> XXTEA::FixKey(ByteSpan key) {
    std::uint8_t fixed[16] = {};
    for (std::size_t i = 0; i < 16 && i < key.size(); ++i) fixed[i] = key[i];
    return ToUInt32Array(ByteSpan(fixed, 16), false);
}

std::vector<std::uint32_t> XXTEA::ToUInt32Array(ByteSpan data, bool includeLength) {
    // Rounds up: 5 bytes take 2 words, and the length then goes into out[2]. Unused bytes of the
    // last data word stay zero.
    const std::size_t words = (data.size() + 3) / 4;
    std::vector<std::uint32_t> out(includeLength ? words + 1 : words, 0);
    if (includeLength) out[words] = static_cast<std::uint32_t>(data.size());
    if constexpr (std::endian::native == std::endian::little) {
        if (!data.empty()) std::memcpy(out.data(), data.data(), data.size());
    } else {
        // Builds the same word values on other byte orders: byte 6 goes into word 1, shifted left
        // by 16.
        for (std::size_t i = 0; i < data.size(); ++i)
            out[i >> 2] |= static_cast<std::uint32_t>(data[i]) << ((i & 3) << 3);
    }
    return out;
}

std::optional<Bytes> XXTEA::ToByteArray(const std::vector<std::uint32_t>& data, bool includeLength) {
    // 64-bit arithmetic: the byte count of a huge word array must not wrap.
    const std::int64_t n = static_cast<std::int64_t>(data.size()) << 2;
    std::int64_t length = n;
    if (includeLength) {
        // Needs at least one word. Read as signed, a stored length of 2^31 or more turns negative
        // and is refused.
        const std::int64_t m = static_cast<std::int32_t>(data.back());
        // The length must fit the words before it: with 3 words n is 12, so 5 to 8 pass. With one
        // word the lower bound is -3, and only the last test keeps negatives out.
        if (m < n - 7 || m > n - 4 || m < 0) return std::nullopt;
        length = m;
    }
    Bytes out(static_cast<std::size_t>(length));
    if constexpr (std::endian::native == std::endian::little) {
        if (!out.empty()) std::memcpy(out.data(), data.data(), out.size());
    } else {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(data[i >> 2] >> ((i & 3) << 3));
    }
    return out;
}

Bytes XXTEA::Encrypt(ByteSpan data, ByteSpan key) {
    if (data.empty()) return Bytes();
    auto v = ToUInt32Array(data, true);
    auto k = FixKey(key);
    Encrypt(v, k.data());
    // Without a length check ToByteArray always returns a value. The result is whole words: 5
    // bytes become 12.
    return *ToByteArray(v, false);
}
Bytes XXTEA::Encrypt(std::string_view data, ByteSpan key) { return Encrypt(AsBytes(data), key); }
Bytes XXTEA::Encrypt(ByteSpan data, std::string_view key) { return Encrypt(data, AsBytes(key)); }
Bytes XXTEA::Encrypt(std::string_view data, std::string_view key) { return Encrypt(AsBytes(data), AsBytes(key)); }

std::string XXTEA::EncryptToBase64String(ByteSpan data, ByteSpan key) { return Crypto::Base64Encode(Encrypt(data, key)); }
std::string XXTEA::EncryptToBase64String(std::string_view data, ByteSpan key) {
    return EncryptToBase64String(AsBytes(data), key);
}
std::string XXTEA::EncryptToBase64String(ByteSpan data, std::string_view key) {
    return EncryptToBase64String(data, AsBytes(key));
}
std::string XXTEA::EncryptToBase64String(std::string_view data, std::string_view key) {
    return EncryptToBase64String(AsBytes(data), AsBytes(key));
}

std::optional<Bytes> XXTEA::Decrypt(ByteSpan data, ByteSpan key) {
    if (data.empty()) return Bytes();
    auto k = FixKey(key);
    if constexpr (std::endian::native != std::endian::little) {
        auto v = ToUInt32Array(data, false);
        Decrypt(v, k.data());
        return ToByteArray(v, true);
    }
    // Little-endian words are the bytes themselves: one copy in, one copy
    // out, and no zero-filling of buffers about to be overwritten.
    const std::size_t words = (data.size() + 3) / 4;
    std::unique_ptr<std::uint32_t[]> v(new std::uint32_t[words]);
    // Input that is not a multiple of 4 bytes leaves the end of the last word unwritten by the
    // copy, so it is cleared first.
    v[words - 1] = 0;
    std::memcpy(v.get(), data.data(), data.size());
    DecryptWords(v.get(), words, k.data());
    const std::int64_t n = static_cast<std::int64_t>(words) << 2;
    const std::int64_t m = static_cast<std::int32_t>(v[words - 1]);
    // Same range as in ToByteArray. Input of up to 4 bytes makes one word, which is not deciphered
    // and passes only when it is 0, giving empty bytes.
    if (m < n - 7 || m > n - 4 || m < 0) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(v.get());
    return Bytes(bytes, bytes + m);
}
std::optional<Bytes> XXTEA::Decrypt(ByteSpan data, std::string_view key) { return Decrypt(data, AsBytes(key)); }

// Empty data gives an empty string, not an exception, because Decrypt returns empty bytes for it.
std::string XXTEA::DecryptToString(ByteSpan data, ByteSpan key) {
    auto r = Decrypt(data, key);
    if (!r) throw Platform::ArgumentNullException("Value cannot be null.", "bytes");
    return AsText(*r);
}
std::string XXTEA::DecryptToString(ByteSpan data, std::string_view key) { return DecryptToString(data, AsBytes(key)); }

std::optional<Bytes> XXTEA::DecryptBase64String(std::string_view data, ByteSpan key) {
    return Decrypt(Crypto::Base64Decode(data), key);
}
std::optional<Bytes> XXTEA::DecryptBase64String(std::string_view data, std::string_view key) {
    return DecryptBase64String(data, AsBytes(key));
}
std::string XXTEA::DecryptBase64StringToString(std::string_view data, ByteSpan key) {
    return DecryptToString(Crypto::Base64Decode(data), key);
}
std::string XXTEA::DecryptBase64StringToString(std::string_view data, std::string_view key) {
    return DecryptBase64StringToString(data, AsBytes(key));
}

}  // namespace Corvane::Runtime
