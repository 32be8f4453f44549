/*
 * Wraps OpenSSL's EVP functions for digests, Base64 and Ed25519, and converts hexadecimal text by
 * hand. Digest and signing failures throw, while VerifyEd25519 answers false for a library failure
 * just as for a bad signature. Sha256 keeps one context from construction to destruction: Update
 * may run many times, then Final once, and Sha256Digest is that sequence for a single buffer.
 */
#include "loading/crypto.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/base/errors.h"

namespace Corvane::Runtime::Crypto {
namespace {

const char kBase64Error[] =
    "The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding "
    "characters, or an illegal character among the padding characters.";

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Lets unique_ptr release the key on every way out, exceptions included; unique_ptr does not call
// it for null.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};

}  // namespace

Bytes Md5(std::span<const std::uint8_t> data) {
    Bytes out(16);
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_md5(), nullptr) != 1 || len != 16)
        throw Platform::InvalidOperationException("MD5 digest failed.");
    return out;
}

// The context is held as void*, which keeps OpenSSL's types out of the header, so each use casts
// it back.
Sha256::Sha256() : m_ctx(EVP_MD_CTX_new()) {
    if (!m_ctx || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr) != 1)
        throw Platform::InvalidOperationException("SHA-256 digest failed.");
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

void Sha256::Update(std::span<const std::uint8_t> data) {
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data.data(), data.size()) != 1)
        throw Platform::InvalidOperationException("SHA-256 digest failed.");
}

Bytes Sha256::Final() {
    Bytes out(32);
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), out.data(), &len) != 1 || len != 32)
        throw Platform::InvalidOperationException("SHA-256 digest failed.");
    return out;
}

Bytes Sha256Digest(std::span<const std::uint8_t> data) {
    Sha256 h;
    h.Update(data);
    return h.Final();
}

std::string Base64Encode(std::span<const std::uint8_t> data) {
    // Four characters for each started group of three bytes: 16 bytes give 4 * (18 / 3) = 24.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    if (data.empty()) return out;
    // EVP_EncodeBlock also writes a NUL after the text. It lands on the string's own terminator,
    // and the returned count leaves it out.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw Platform::FormatException(kBase64Error);
    std::size_t pad = 0;
    // "QQ==" gives 2 and "QUI=" gives 1. A third '=' stays within the range checked below and is
    // refused there.
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    // EVP_DecodeBlock tolerates whitespace around the text, so the strictness has to come from
    // this check.
    for (std::size_t i = 0; i < text.size() - pad; ++i)
        if (!IsBase64Char(text[i])) throw Platform::FormatException(kBase64Error);
    if (text.empty()) return {};
    Bytes out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) throw Platform::FormatException(kBase64Error);
    // The decoder counts padding as zero bytes: "QQ==" returns 3, and taking off the 2 padding
    // characters leaves the 1 real byte.
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

bool VerifyEd25519(std::span<const std::uint8_t> publicKey, std::span<const std::uint8_t> message,
                   std::span<const std::uint8_t> signature) {
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; the message must then be passed
    // whole in one call, not in pieces.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // The call gives 0 for a signature that does not match and may give a negative value for other
    // errors, so only 1 counts as success.
    return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

Bytes SignEd25519(std::span<const std::uint8_t> privateSeed, std::span<const std::uint8_t> message) {
    if (privateSeed.size() != 32) throw Platform::ArgumentException("Private key must be 32 bytes.", "privateSeed");
    std::unique_ptr<EVP_PKEY, PkeyFree> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateSeed.data(), privateSeed.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    Bytes sig(64);
    // Goes in as the buffer's capacity and comes back as the length written, so it must be set
    // before signing.
    std::size_t len = sig.size();
    // The null tests come first and short-circuit, so no EVP call receives a missing key or
    // context.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig.data(), &len, message.data(), message.size()) != 1 || len != 64)
        throw Platform::InvalidOperationException("Ed25519 signing failed.");
    return sig;
}

Bytes Ed25519PublicKey(std::span<const std::uint8_t> privateSeed) {
    if (privateSeed.size() != 32) throw Platform::ArgumentException("Private key must be 32 bytes.", "privateSeed");
    std::unique_ptr<EVP_PKEY, PkeyFree> key(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateSeed.data(), privateSeed.size()));
    Bytes pub(32);
    std::size_t len = pub.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), pub.data(), &len) != 1 || len != 32)
        throw Platform::InvalidOperationException("Ed25519 key derivation failed.");
    return pub;
}

std::string ToHex(std::span<const std::uint8_t> data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (auto b : data) {
        // High half first: 0xAB becomes "ab" through digits[10] and digits[11].
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

Bytes FromHex(std::string_view text) {
    // Gives 0 to 15, or -1 for anything else, which the loop tests before combining the halves.
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // An even length is what keeps the read at 2 * i + 1 inside the text. Empty text passes and
    // gives no bytes.
    if (text.size() % 2 != 0) throw Platform::FormatException("Hexadecimal text has an odd length.");
    Bytes out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) throw Platform::FormatException("Hexadecimal text holds a non-hex character.");
        // "4f" gives 4 << 4 | 15 = 79.
        out[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return out;
}

}  // namespace Corvane::Runtime::Crypto
