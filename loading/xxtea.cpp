#include "loading/xxtea.h"

#include "platform/base/errors.h"

namespace Corvane::Runtime {
namespace {

XXTEA::ByteSpan AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

std::uint32_t XXTEA::MX(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::uint32_t p, std::uint32_t e,
                        const std::uint32_t* k) {
    return ((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void XXTEA::Encrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k) {
    const std::size_t count = v.size();
    if (count < 2) return;
    const std::uint32_t n = static_cast<std::uint32_t>(count - 1);
    std::uint32_t z = v[n], y, sum = 0;
    std::uint32_t q = 6 + 52 / static_cast<std::uint32_t>(count);
    while (q-- > 0) {
        sum += delta;
        const std::uint32_t e = sum >> 2 & 3;
        std::uint32_t p;
        for (p = 0; p < n; ++p) {
            y = v[p + 1];
            z = v[p] += MX(sum, y, z, p, e, k);
        }
        y = v[0];
        z = v[n] += MX(sum, y, z, p, e, k);
    }
}

void XXTEA::Decrypt(std::vector<std::uint32_t>& v, const std::uint32_t* k) {
    const std::size_t count = v.size();
    if (count < 2) return;
    const std::uint32_t n = static_cast<std::uint32_t>(count - 1);
    std::uint32_t z, y = v[0];
    const std::uint32_t q = 6 + 52 / static_cast<std::uint32_t>(count);
    std::uint32_t sum = q * delta;
    while (sum != 0) {
        const std::uint32_t e = sum >> 2 & 3;
        std::uint32_t p;
        for (p = n; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= MX(sum, y, z, p, e, k);
        }
        z = v[n];
        y = v[0] -= MX(sum, y, z, p, e, k);
        sum -= delta;
    }
}

std::vector<std::uint32_t> XXTEA::FixKey(ByteSpan key) {
    std::uint8_t fixed[16] = {};
    for (std::size_t i = 0; i < 16 && i < key.size(); ++i) fixed[i] = key[i];
    return ToUInt32Array(ByteSpan(fixed, 16), false);
}

std::vector<std::uint32_t> XXTEA::ToUInt32Array(ByteSpan data, bool includeLength) {
    const std::size_t words = (data.size() + 3) / 4;
    std::vector<std::uint32_t> out(includeLength ? words + 1 : words, 0);
    if (includeLength) out[words] = static_cast<std::uint32_t>(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) out[i >> 2] |= static_cast<std::uint32_t>(data[i]) << ((i & 3) << 3);
    return out;
}

std::optional<Bytes> XXTEA::ToByteArray(const std::vector<std::uint32_t>& data, bool includeLength) {
    // 64-bit arithmetic: the byte count of a huge word array must not wrap.
    const std::int64_t n = static_cast<std::int64_t>(data.size()) << 2;
    std::int64_t length = n;
    if (includeLength) {
        const std::int64_t m = static_cast<std::int32_t>(data.back());
        if (m < n - 7 || m > n - 4 || m < 0) return std::nullopt;
        length = m;
    }
    Bytes out(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(data[i >> 2] >> ((i & 3) << 3));
    return out;
}

Bytes XXTEA::Encrypt(ByteSpan data, ByteSpan key) {
    if (data.empty()) return Bytes();
    auto v = ToUInt32Array(data, true);
    auto k = FixKey(key);
    Encrypt(v, k.data());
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
    auto v = ToUInt32Array(data, false);
    auto k = FixKey(key);
    Decrypt(v, k.data());
    return ToByteArray(v, true);
}
std::optional<Bytes> XXTEA::Decrypt(ByteSpan data, std::string_view key) { return Decrypt(data, AsBytes(key)); }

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
