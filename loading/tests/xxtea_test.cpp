/*
 * Checks the XXTEA class against a second implementation kept here, and the Crypto helpers against
 * fixed vectors. The oracle works on words, so helpers pack bytes into little-endian words and
 * back; a test can then encipher with one side and compare or decipher with the other. The oracle
 * itself is tied to a known answer. Using it directly also lets a test plant length words that
 * Encrypt would not write for the given data, which is how the range checks of Decrypt are
 * reached.
 */
#include "loading/xxtea.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/base/errors.h"

using Corvane::Runtime::Bytes;
using Corvane::Runtime::XXTEA;
namespace Crypto = Corvane::Runtime::Crypto;

namespace {

// The corrected block TEA as published (word form, n > 1), written
// independently of the code under test as the oracle.
#define REF_MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
// Works in place: n > 1 enciphers n words, n < -1 deciphers -n words, and -1, 0 and 1 leave the
// vector as it is. v must hold that many words and key four. REF_MX reads y, z, sum, p and e from
// this scope, so those names and the order of the assignments matter.
void RefBtea(std::vector<uint32_t>& v, int n, const uint32_t key[4]) {
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    const uint32_t DELTA = 0x9e3779b9;
    if (n > 1) {
        // Fewer words get more rounds: 2 words take 32, 3 words take 23, and from 53 words on it
        // is 6.
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < unsigned(n - 1); p++) y = v[p + 1], z = v[p] += REF_MX;
            // The block wraps round: the last word takes the first, already changed, as its
            // neighbour. p has left the loop as n - 1, which REF_MX needs for the key index.
            y = v[0];
            z = v[n - 1] += REF_MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        // Starts from the sum that enciphering ended with and counts down, undoing the rounds in
        // reverse.
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) z = v[p - 1], y = v[p] -= REF_MX;
            z = v[n - 1];
            y = v[0] -= REF_MX;
            sum -= DELTA;
        } while (--rounds);
    }
}
#undef REF_MX

Bytes WordsToBytes(const std::vector<uint32_t>& w) {
    Bytes b;
    for (uint32_t x : w)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(x >> (8 * i)));
    return b;
}

// The last word is filled up with zero bytes: 1, 2, 3, 4, 5 gives 0x04030201 and 0x05.
std::vector<uint32_t> BytesToWords(const Bytes& b) {
    std::vector<uint32_t> w((b.size() + 3) / 4, 0);
    for (size_t i = 0; i < b.size(); ++i) w[i / 4] |= uint32_t(b[i]) << (8 * (i % 4));
    return w;
}

Bytes RandomBytes(std::mt19937& rng, size_t n) {
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
}

}  // namespace

TEST(XXTEAReference, OracleMatchesPublishedAllZeroVector) {
    // Published output for two zero words under the zero key.
    std::vector<uint32_t> v{0, 0};
    const uint32_t k[4] = {0, 0, 0, 0};
    RefBtea(v, 2, k);
    EXPECT_EQ(v[0], 0x053704abu);
    EXPECT_EQ(v[1], 0x575d8c80u);
}

TEST(XXTEA, EncryptPacksBytesAndLengthWordLikeTheOracle) {
    std::mt19937 rng(7);
    // 1 byte makes two words, the fewest that are enciphered; 211 bytes make 54 words, where the
    // round count is down to 6.
    for (size_t len : {1u, 3u, 4u, 5u, 8u, 13u, 64u, 211u}) {
        SCOPED_TRACE(len);
        Bytes data = RandomBytes(rng, len);
        Bytes key = RandomBytes(rng, 16);
        auto words = BytesToWords(data);
        words.push_back(static_cast<uint32_t>(len));
        auto kw = BytesToWords(key);
        RefBtea(words, static_cast<int>(words.size()), kw.data());
        Bytes enc = XXTEA::Encrypt(data, key);
        EXPECT_EQ(enc, WordsToBytes(words));
        EXPECT_EQ(enc.size(), 4 * ((len + 3) / 4 + 1));
        auto dec = XXTEA::Decrypt(enc, key);
        ASSERT_TRUE(dec.has_value());
        EXPECT_EQ(*dec, data);
    }
}

TEST(XXTEA, FiveBytesBecomeTwelveAndDecryptBack) {
    Bytes data = B({1, 2, 3, 4, 5});
    Bytes enc = XXTEA::Encrypt(data, std::string_view("abc"));
    ASSERT_EQ(enc.size(), 12u);
    auto words = BytesToWords(enc);
    const uint32_t k[4] = {0x00636261, 0, 0, 0};  // "abc" padded with zeros
    RefBtea(words, -3, k);
    EXPECT_EQ(words, (std::vector<uint32_t>{0x04030201, 0x05, 5}));
    EXPECT_EQ(XXTEA::Decrypt(enc, std::string_view("abc")), data);
}

TEST(XXTEA, EmptyInputComesBackEmpty) {
    // Empty input gets no length word, and the result of Decrypt is an empty value, not nullopt.
    EXPECT_TRUE(XXTEA::Encrypt(Bytes{}, std::string_view("k")).empty());
    auto dec = XXTEA::Decrypt(Bytes{}, std::string_view("k"));
    ASSERT_TRUE(dec.has_value());
    EXPECT_TRUE(dec->empty());
}

TEST(XXTEA, KeysAreCutOrZeroPaddedToSixteenBytes) {
    Bytes data = B({9, 8, 7, 6, 5, 4, 3, 2, 1});
    Bytes shortKey = B({0x11, 0x22, 0x33});
    Bytes padded = shortKey;
    padded.resize(16, 0);
    EXPECT_EQ(XXTEA::Encrypt(data, shortKey), XXTEA::Encrypt(data, padded));
    Bytes longKey;
    for (int i = 0; i < 20; ++i) longKey.push_back(static_cast<uint8_t>(0xA0 + i));
    Bytes cut(longKey.begin(), longKey.begin() + 16);
    EXPECT_EQ(XXTEA::Encrypt(data, longKey), XXTEA::Encrypt(data, cut));
    Bytes other = cut;
    // Bytes 16 to 19 are dropped, while a change in byte 15 still alters the result, so the cut is
    // not made too early.
    other[15] ^= 1;
    EXPECT_NE(XXTEA::Encrypt(data, longKey), XXTEA::Encrypt(data, other));
    // A text key is its UTF-8 bytes.
    EXPECT_EQ(XXTEA::Encrypt(data, std::string_view("\x11\x22\x33")), XXTEA::Encrypt(data, shortKey));
}

// For n bytes the count may run from n - 7 to n - 4: the length word takes 4 bytes and the padding
// at most 3.
TEST(XXTEA, LengthWordOutsideItsRangeIsRejected) {
    // Three words (n = 12 bytes): the stored count must lie in [5, 8].
    struct Row {
        const char* name;
        uint32_t count;
        bool accepted;
        size_t size;
    };
    const Row rows[] = {
        {"one below the range", 4, false, 0},
        {"lowest kept count", 5, true, 5},
        {"highest kept count", 8, true, 8},
        {"one above the range", 9, false, 0},
        {"negative as signed", 0xFFFFFFFFu, false, 0},
        {"huge", 0x7FFFFFFFu, false, 0},
    };
    const uint32_t k[4] = {1, 2, 3, 4};
    Bytes key = WordsToBytes({1, 2, 3, 4});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The words are "abcdefgh" and a planted count. The oracle enciphers them, because Encrypt
        // would write the true length of 8.
        std::vector<uint32_t> v{0x64636261, 0x68676665, r.count};
        RefBtea(v, 3, k);
        auto dec = XXTEA::Decrypt(WordsToBytes(v), key);
        ASSERT_EQ(dec.has_value(), r.accepted);
        if (r.accepted) {
            const std::string plain = "abcdefgh";
            EXPECT_EQ(*dec, Bytes(plain.begin(), plain.begin() + static_cast<long>(r.size)));
        }
    }
}

// One word has no neighbour to mix with, so it is read as a length word without deciphering. With
// n = 4 the highest count is 0.
TEST(XXTEA, OneWordInputIsLeftAloneAndJudgedByItsValue) {
    struct Row {
        const char* name;
        Bytes data;
        bool accepted;
    };
    const Row rows[] = {
        {"zero word gives empty", B({0, 0, 0, 0}), true},
        {"three zero bytes pad to zero", B({0, 0, 0}), true},
        {"count 1 is past n-4", B({1, 0, 0, 0}), false},
        {"single byte", B({0x41}), false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto dec = XXTEA::Decrypt(r.data, std::string_view("key"));
        ASSERT_EQ(dec.has_value(), r.accepted);
        if (r.accepted) {
            EXPECT_TRUE(dec->empty());
        }
    }
}

TEST(XXTEA, WrongKeyIsRejected) {
    Bytes data(100, 0x5A);
    Bytes enc = XXTEA::Encrypt(data, std::string_view("right-key-0123456"));
    // The oracle shows the length word under the wrong key is out of range.
    auto words = BytesToWords(enc);
    auto kw = BytesToWords(Bytes{'w', 'r', 'o', 'n', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    RefBtea(words, -static_cast<int>(words.size()), kw.data());
    int32_t m = static_cast<int32_t>(words.back());
    // 100 bytes become 104, so the valid counts are 97 to 100; a count in that range by chance
    // would be accepted, and the example would show nothing.
    ASSERT_TRUE(m < 104 - 7 || m > 104 - 4);
    EXPECT_FALSE(XXTEA::Decrypt(enc, std::string_view("wrong")).has_value());
    EXPECT_THROW(XXTEA::DecryptToString(enc, std::string_view("wrong")), Corvane::Platform::ArgumentNullException);
}

TEST(XXTEA, TextAndBase64FormsRoundTrip) {
    const std::string text = "print('héllo')\n";
    std::string b64 = XXTEA::EncryptToBase64String(std::string_view(text), std::string_view("k3y"));
    EXPECT_EQ(Crypto::Base64Decode(b64), XXTEA::Encrypt(std::string_view(text), std::string_view("k3y")));
    EXPECT_EQ(XXTEA::DecryptBase64StringToString(b64, std::string_view("k3y")), text);
    auto raw = XXTEA::DecryptBase64String(b64, std::string_view("k3y"));
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ(std::string(raw->begin(), raw->end()), text);
    EXPECT_THROW(XXTEA::DecryptBase64String("not base64!", std::string_view("k3y")), Corvane::Platform::FormatException);
}

TEST(Crypto, PublishedDigestBase64AndSignatureVectors) {
    auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    EXPECT_EQ(Crypto::ToHex(Crypto::Md5(Bytes{})), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Crypto::ToHex(Crypto::Md5(bytes("abc"))), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::Base64Encode(Crypto::Md5(Bytes{})), "1B2M2Y8AsgTpgAmY7PhCfg==");
    struct Row {
        const char* plain;
        const char* encoded;
    };
    // Lengths 1 to 6 cover the three endings: one byte over gives ==, two give =, and full groups
    // of three give no padding.
    for (Row r : {Row{"", ""}, Row{"f", "Zg=="}, Row{"fo", "Zm8="}, Row{"foo", "Zm9v"}, Row{"foob", "Zm9vYg=="},
                  Row{"fooba", "Zm9vYmE="}, Row{"foobar", "Zm9vYmFy"}}) {
        SCOPED_TRACE(r.plain);
        EXPECT_EQ(Crypto::Base64Encode(bytes(r.plain)), r.encoded);
        EXPECT_EQ(Crypto::Base64Decode(r.encoded), bytes(r.plain));
    }
    // In order: a short group, too much padding, a character outside the alphabet, padding in
    // front, and data after padding.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!mFy", "=Zm9", "Zg==Zg=="}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Crypto::Base64Decode(bad), Corvane::Platform::FormatException);
    }
    // First Ed25519 test vector of the published standard (empty message).
    Bytes seed = Crypto::FromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    Bytes pub = Crypto::FromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    Bytes sig = Crypto::FromHex(
        "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe"
        "24655141438e7a100b");
    EXPECT_EQ(Crypto::Ed25519PublicKey(seed), pub);
    // Ed25519 signing is deterministic, so the signature can be compared byte for byte.
    EXPECT_EQ(Crypto::SignEd25519(seed, Bytes{}), sig);
    EXPECT_TRUE(Crypto::VerifyEd25519(pub, Bytes{}, sig));
    EXPECT_FALSE(Crypto::VerifyEd25519(pub, Bytes{0}, sig));
    // A signature one byte short of 64 gives false, not an exception.
    EXPECT_FALSE(Crypto::VerifyEd25519(pub, Bytes{}, Bytes(sig.begin(), sig.end() - 1)));
}
