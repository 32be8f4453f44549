/*
 * Checks the sproto wire format and its zero-packing against bytes worked out by hand. Messages go
 * through Encode to plain bytes and back through init or a constructor. Pack and Unpack treat
 * bytes as a separate layer that knows nothing of fields. The expected bytes fix both directions,
 * which a round trip alone would not do, since an encoder and decoder sharing one mistake would
 * still agree. Malformed input must end in an exception with a fixed text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

using Corvane::Platform::Exception;
using Sproto::SprotoPack;
using Sproto::SprotoStream;

namespace {

using Corvane::Testing::ThrowsExactly;

using Bytes = std::vector<std::uint8_t>;

// Copies the bytes out because the stream and its buffer end with this call. The length encode
// returns must match the stream position, or the copy would cut the message short or run past it.
Bytes Encode(Sproto::SprotoTypeBase& m) {
    SprotoStream s;
    int n = m.encode(s);
    EXPECT_EQ(n, s.Position());
    return Bytes(s.Buffer(), s.Buffer() + n);
}

// The output gets twice the input plus 16 bytes, so the marker bytes of short or incompressible
// input fit too: 8 non-zero bytes pack to 10.
Bytes Pack(const Bytes& in) {
    SprotoPack p;
    Bytes out(in.size() * 2 + 16);
    int n = p.pack(in, out, static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Packed data does not state its unpacked size, so the caller picks the room. A single 0x00 byte
// already grows to 8 bytes.
Bytes Unpack(const Bytes& in, std::size_t room = 65536) {
    SprotoPack p;
    Bytes out(room);
    int n = p.unpack(in, out, static_cast<int>(in.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

class SprotoTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace

// A message starts with a little-endian 16-bit count of header words. A small value v is stored in
// its word as (v + 1) * 2, so 1 gives 0x04 and 7 gives 0x10. Unset fields add no word.
TEST_F(SprotoTest, HeaderEncodesInlineFields) {
    SprotoType::Package h;
    EXPECT_EQ(Encode(h), (Bytes{0x00, 0x00}));
    h.SetType(1);
    EXPECT_EQ(Encode(h), (Bytes{0x01, 0x00, 0x04, 0x00}));
    h.SetSession(7);
    EXPECT_EQ(Encode(h), (Bytes{0x02, 0x00, 0x04, 0x00, 0x10, 0x00}));
}

// A header word of 0 announces a data block, which is why inline values are shifted by one. 0x7ffe
// gives 0xFFFE, the last even word; 0x7fff would need 0x10000. Minus one would give 0, the block
// mark, so it takes a block as well.
TEST_F(SprotoTest, IntegersGoInlineInFourOrInEightBytes) {
    struct Row {
        const char* name;
        std::int64_t value;
        Bytes encoded;  // Package {type = value}
    };
    const Row rows[] = {
        {"zero inline", 0, {0x01, 0x00, 0x02, 0x00}},
        {"largest inline 0x7ffe", 0x7ffe, {0x01, 0x00, 0xFE, 0xFF}},
        {"0x7fff needs a block", 0x7fff, {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x00}},
        {"minus one in 4 bytes", -1, {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"int32 min in 4 bytes", -2147483648LL, {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
        {"2^31 needs 8 bytes",
         2147483648LL,
         {0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00}},
        {"64-bit value",
         0x0102030405060708LL,
         {0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SprotoType::Package h;
        h.SetType(r.value);
        EXPECT_EQ(Encode(h), r.encoded);
        SprotoType::Package d(r.encoded);
        EXPECT_TRUE(d.HasType());
        EXPECT_FALSE(d.HasSession());
        // For the 4-byte rows this also checks sign extension: FF FF FF FF must come back as -1,
        // not 4294967295.
        EXPECT_EQ(d.type(), r.value);
    }
}

// An odd header word w skips (w + 1) / 2 tags: 0x01 skips one, and 0x05 skips tags 0 to 2 so that
// the next word belongs to tag 3. Blocks follow the whole header in the order of their tags.
TEST_F(SprotoTest, StringsAndSkippedTagsEncodeInTagOrder) {
    SprotoType::C2S_versionInfo::request req;
    req.SetOpenId("a");
    req.SetGameVersion("1.0");
    // openId at tag 0, skip tag 1, gameVersion at tag 2.
    EXPECT_EQ(Encode(req), (Bytes{0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61,
                                  0x03, 0x00, 0x00, 0x00, 0x31, 0x2E, 0x30}));

    SprotoType::S2C_versionInfo::response rsp;
    rsp.SetVersionNotice(5);
    EXPECT_EQ(Encode(rsp), (Bytes{0x02, 0x00, 0x05, 0x00, 0x0C, 0x00}));
}

TEST_F(SprotoTest, DecodeSkipsUnknownTagsAndCountsTheWholeMessage) {
    // versionInfo response: tag 0 "1.2", tag 3 = 5, tag 9 (unknown, a block of 2 bytes), tag 10 inline (unknown).
    Bytes m{0x05, 0x00,                    // 5 words
            0x00, 0x00,                    // tag 0: block
            0x03, 0x00,                    // skip tags 1, 2
            0x0C, 0x00,                    // tag 3 = 5
            0x09, 0x00,                    // skip tags 4..8
            0x00, 0x00,                    // tag 9: block
            0x03, 0x00, 0x00, 0x00, 0x31, 0x2E, 0x32,  // "1.2"
            0x02, 0x00, 0x00, 0x00, 0xAB, 0xCD,        // tag 9's bytes
            0xEE, 0xEE};                               // beyond the message
    SprotoType::S2C_versionInfo::response rsp;
    // 2 bytes of count, 10 of header words, 7 for the first block and 6 for the unknown one make
    // 25. The unknown block must be counted, and the two trailing bytes must not.
    EXPECT_EQ(rsp.init(m.data(), 0, static_cast<int>(m.size())), 25);
    EXPECT_EQ(rsp.gameVersion(), "1.2");
    EXPECT_EQ(rsp.versionNotice(), 5);
    EXPECT_TRUE(rsp.HasVersionNotice());
    EXPECT_FALSE(rsp.HasResVersion());
    EXPECT_FALSE(rsp.HasAppStoreUrl());
}

TEST_F(SprotoTest, DecodeRefusesEveryReadPastTheEnd) {
    struct Row {
        const char* name;
        Bytes data;
    };
    // Each row breaks off at a later stage of decoding, except the last two: a length of FF FF FF
    // FF is -1 when read as a signed int, so a plain "too long" comparison could miss it, and the
    // 3-byte block is complete but integers take only 4 or 8 bytes.
    const Row rows[] = {
        {"no field count", {0x01}},
        {"header words missing", {0x02, 0x00, 0x04, 0x00}},
        {"block length missing", {0x01, 0x00, 0x00, 0x00, 0x04, 0x00}},
        {"block shorter than its length", {0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x31, 0x32}},
        {"huge block length", {0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"integer block of 3 bytes", {0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        SprotoType::Package h;
        EXPECT_THAT([&] { h.init(r.data.data(), 0, static_cast<int>(r.data.size())); },
                    ThrowsExactly<Exception>("invalid sproto message."));
    }
    // A string field sent as an inline integer.
    SprotoType::C2S_heartBeat::response hb;
    // The framing is valid here, a single word holding the value 1; only the field's type makes it
    // wrong.
    Bytes inlineString{0x01, 0x00, 0x04, 0x00};
    EXPECT_THAT([&] { hb.init(inlineString); }, ThrowsExactly<Exception>("invalid sproto message."));
}

// The second message leaves out session, so the 7 from the first would survive if init did not
// clear the object before decoding.
TEST_F(SprotoTest, ClearForgetsFieldsOfAnEarlierDecode) {
    SprotoType::Package h(Bytes{0x02, 0x00, 0x04, 0x00, 0x10, 0x00});
    ASSERT_TRUE(h.HasSession());
    h.init(Bytes{0x01, 0x00, 0x04, 0x00});
    EXPECT_FALSE(h.HasSession());
    EXPECT_EQ(h.session(), 0);
}

// Each group of 8 bytes becomes a bit map, lowest bit for the first byte, followed by its non-zero
// bytes. Non-zero bytes at 0, 4 and 6 give 0x51. A full group starts a run instead: 0xFF, the
// number of groups less one, then the groups unchanged, zeros included.
TEST_F(SprotoTest, ZeroPackingMatchesHandPackedBytes) {
    struct Row {
        const char* name;
        Bytes plain, packed;
    };
    Bytes thirty(30, 0x8A);
    Bytes runOf30(34, 0x8A);
    runOf30[0] = 0xFF;
    runOf30[1] = 0x03;
    runOf30[32] = 0x00;
    runOf30[33] = 0x00;
    const Row rows[] = {
        {"bit maps", {0x08, 0, 0, 0, 0x03, 0, 0x02, 0, 0x19, 0, 0, 0, 0xAA, 0x01, 0, 0}, {0x51, 0x08, 0x03, 0x02, 0x31, 0x19, 0xAA, 0x01}},
        {"all zero group", {0, 0, 0, 0, 0, 0, 0, 0}, {0x00}},
        {"short last group padded", {0x01, 0x00, 0x04}, {0x05, 0x01, 0x04}},
        // 3 full groups and a last one of 6 non-zero bytes: one run of 4 groups.
        {"run with padded tail", thirty, runOf30},
        {"run ends at a group with 5 non-zero", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 0, 0, 0},
         {0xFF, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x1F, 1, 2, 3, 4, 5}},
        {"seven non-zero alone is no run", {1, 2, 3, 4, 5, 6, 7, 0}, {0x7F, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Pack(r.plain), r.packed);
        Bytes padded = r.plain;
        // Packing drops the original length, so unpacking yields whole groups: 3 bytes come back
        // as 8.
        padded.resize((padded.size() + 7) / 8 * 8, 0);
        EXPECT_EQ(Unpack(r.packed), padded);
    }
}

// The run count is one byte holding groups less one, so 0xFF is the longest run and group 257
// needs a marker of its own.
TEST_F(SprotoTest, RunStopsAt256Groups) {
    Bytes plain(257 * 8, 0x11);
    Bytes packed = Pack(plain);
    ASSERT_EQ(packed.size(), 2 + 256 * 8 + 2 + 8u);
    EXPECT_EQ(packed[0], 0xFF);
    EXPECT_EQ(packed[1], 0xFF);  // 256 groups
    EXPECT_EQ(packed[2 + 256 * 8], 0xFF);
    EXPECT_EQ(packed[2 + 256 * 8 + 1], 0x00);  // then a run of 1
    EXPECT_EQ(Unpack(packed), plain);
}

TEST_F(SprotoTest, PackingAndUnpackingErrorsCarryTheirTexts) {
    SprotoPack p;
    Bytes plain(16, 0x01);
    Bytes small(10);
    // Two full groups need 2 + 16 = 18 bytes. The text reports the size needed, not the 10
    // available.
    EXPECT_THAT([&] { p.pack(plain, small, 16); }, ThrowsExactly<Exception>("packing error, return size=18"));
    EXPECT_THAT([&] { Unpack(Bytes{0x00, 0x00}, 8); }, ThrowsExactly<Exception>("unpacking error, return size=16"));
    struct Row {
        const char* name;
        Bytes packed;
    };
    const Row bad[] = {
        {"bit map without its bytes", {0x03, 0x01}},
        {"run marker alone", {0xFF}},
        {"run shorter than its count", {0xFF, 0x00, 1, 2, 3}},
        {"second run group missing", {0xFF, 0x01, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& r : bad) {
        SCOPED_TRACE(r.name);
        EXPECT_THAT([&] { Unpack(r.packed); }, ThrowsExactly<Exception>("invalid unpack stream."));
    }
}

// The 24 bytes pack to 4 + 10 + 2 = 16. Writing the first 8 output bytes lands on input that has
// not been read yet, as only 4 were consumed, so unpack must not lose that input when both
// arguments are the same buffer.
TEST_F(SprotoTest, UnpackWorksInPlace) {
    Bytes plain{0x08, 0, 0, 0, 0x03, 0, 0x02, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 9};
    Bytes packed = Pack(plain);
    Bytes buf(64, 0xEE);
    std::copy(packed.begin(), packed.end(), buf.begin());
    SprotoPack p;
    int n = p.unpack(buf, buf, static_cast<int>(packed.size()));
    ASSERT_EQ(n, 24);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), plain);
}

TEST_F(SprotoTest, PackUnpackRoundTripsRandomBodies) {
    // The fixed seed gives the same bodies on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        Bytes plain(rng() % 600);
        // Drawn per body, so that some are mostly zeros and exercise bit maps while others are
        // dense enough for runs. Lengths start at 0, which covers empty input.
        int zeroPercent = static_cast<int>(rng() % 100);
        for (auto& b : plain) b = static_cast<int>(rng() % 100) < zeroPercent ? 0 : static_cast<std::uint8_t>(1 + rng() % 255);
        Bytes padded = plain;
        padded.resize((padded.size() + 7) / 8 * 8, 0);
        ASSERT_EQ(Unpack(Pack(plain)), padded);
    }
}
