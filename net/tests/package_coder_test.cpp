/*
 * Pins the wire format of the two coders byte by byte, along with their errors and buffer use. A
 * frame is a two-byte big-endian length and a body; PackageCoder's body is a zero-packed header
 * with type and session followed by the message, while LuaPackageCoder passes the body through as
 * it is. Outgoing tests read the send buffer back, and incoming ones write frames into the
 * fixture's ring and unpack one per call. Decoded objects are pooled, so several tests release a
 * message and check that the next one inherits nothing.
 */
#include "net/package_coder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_pool.h"
#include "net/protocol.h"
#include "net/sproto_pack.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

using Corvane::Platform::Exception;
using Corvane::Runtime::LuaPackageCoder;
using Corvane::Runtime::PackageCoder;
using SprotoType::PackMsg;
using Wirefold::Tcp::BlockBuffer;
using Wirefold::Tcp::BlockBuffer2;

namespace {

using Corvane::Testing::ThrowsExactly;

using Bytes = std::vector<std::uint8_t>;

// Index is the number of bytes written so far, so this copies exactly the finished part of the
// buffer.
Bytes Held(BlockBuffer2<std::uint8_t>& b) { return Bytes(b.Buffer(), b.Buffer() + b.Index()); }

class PackageCoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        // The protocol is set up again after the reset, before any test makes the coder look up a
        // type or tag.
        Protocol::Instance();
    }
    Bytes Typed(Sproto::SprotoTypeBase& msg, std::int64_t session) {
        BlockBuffer2<std::uint8_t> send(65536);
        PackMsg m;
        m.Session = session;
        // Built from an empty owner, this pointer refers to msg without owning it, so nothing
        // tries to delete the caller's object. It is valid only while msg lives, which covers the
        // Pack call.
        m.Data = std::shared_ptr<Sproto::SprotoTypeBase>(std::shared_ptr<void>(), &msg);
        coder.Pack(m, send);
        return Held(send);
    }
    // Unpacks one frame at most; bytes after it stay in the ring for the next call.
    PackMsg Receive(const Bytes& wire) {
        ring.WriteAtEnd(wire);
        return coder.Unpack(ring);
    }
    PackageCoder coder;
    BlockBuffer<std::uint8_t> ring{65536};
};

// Server replies, zero-packed by hand from header + message.
const Bytes kVersionReplySession3{0x00, 0x0D, 0x55, 0x02, 0xD2, 0x08, 0x03, 0x54, 0x03,
                                  0x0C, 0x03, 0x1C, 0x31, 0x2E, 0x32};  // {104, 3} {"1.2", notice 5}
// Mask 05 puts 01 and D2 at positions 0 and 2, giving 01 00 D2 00: one field with the value 210.
// Small integers are stored as (v + 1) * 2, so the tag is 210 / 2 - 1 = 104.
const Bytes kVersionReplyNoSession{0x00, 0x03, 0x05, 0x01, 0xD2};       // {104} {}

}  // namespace

TEST_F(PackageCoderTest, RawMessagesAreFramedWithABigEndianLength) {
    BlockBuffer2<std::uint8_t> send(65536);
    Bytes five{1, 2, 3, 4, 5};
    coder.Pack(five, 5, send);
    EXPECT_EQ(Held(send), (Bytes{0x00, 0x05, 1, 2, 3, 4, 5}));

    BlockBuffer2<std::uint8_t> send300(65536);
    Bytes body(300, 0x42);
    coder.Pack(body, 300, send300);
    // 300 is 0x012C, so the length bytes are 01 and 2C, and the frame is 300 + 2 bytes long. A
    // body under 256 bytes would not show the byte order of a length with both bytes in use.
    ASSERT_EQ(send300.Index(), 302);
    EXPECT_EQ(send300.Buffer()[0], 0x01);
    EXPECT_EQ(send300.Buffer()[1], 0x2C);
}

// The two length bytes count toward the capacity: 65534 + 2 fills the buffer exactly, and 65535 +
// 2 is one byte too many. A refused frame leaves Index at 0, so no partial header is left behind
// to be sent.
TEST_F(PackageCoderTest, FrameMustFitTheSendBufferWhole) {
    BlockBuffer2<std::uint8_t> send(65536);
    Bytes fits(65534, 1);
    coder.Pack(fits, 65534, send);
    EXPECT_EQ(send.Index(), 65536);

    BlockBuffer2<std::uint8_t> empty(65536);
    Bytes tooBig(65535, 1);
    EXPECT_THAT([&] { coder.Pack(tooBig, 65535, empty); }, ThrowsExactly<Exception>("buffer full, make a larger buffer"));
    EXPECT_EQ(empty.Index(), 0);
    EXPECT_THAT([&] { coder.Pack(Bytes{}, 0, empty); }, ThrowsExactly<Exception>("data null or empty"));
    // The stated length must lie within the source: 3 exceeds its two bytes, and -1 is negative.
    EXPECT_THAT([&] { coder.Pack(Bytes{1, 2}, 3, empty); }, ThrowsExactly<Exception>("sourceLength error"));
    EXPECT_THAT([&] { coder.Pack(Bytes{1, 2}, -1, empty); }, ThrowsExactly<Exception>("sourceLength error"));
}

// Fault pinned: a body of exactly 65,536 bytes, which no send buffer of the
// standard size can take, was refused with the 16-bit guard's text instead of
// the buffer's; that guard still stops longer bodies a larger buffer would take.
TEST_F(PackageCoderTest, BodiesBeyondTheBufferOrTheLengthFieldAreRefused) {
    Protocol::Instance();
    // A version request whose header and message pack to exactly 65,536 bytes.
    SprotoType::C2S_versionInfo::request big;
    int packedSize = 0;
    // The packed size depends on how zeros and runs fall into 8-byte groups, so the string length
    // is found by trial. The loop ends with big still holding the text that gave the wanted size.
    for (int n = 65000; n < 66000 && packedSize != 65536; ++n) {
        big.SetGameVersion(std::string(static_cast<std::size_t>(n), 'v'));
        Sproto::SprotoStream s;
        SprotoType::Package h;
        h.SetType(103);
        int plain = h.encode(s);
        plain += big.encode(s);
        Bytes packed(static_cast<std::size_t>(plain) * 2);
        packedSize = Sproto::SprotoPack().pack(std::span<const std::uint8_t>(s.Buffer(), static_cast<std::size_t>(plain)),
                                               packed, plain);
    }
    // Without an exact hit the next check would test some other size, so the test stops here.
    ASSERT_EQ(packedSize, 65536);
    BlockBuffer2<std::uint8_t> send(65536);
    PackMsg m;
    m.Data = std::shared_ptr<Sproto::SprotoTypeBase>(std::shared_ptr<void>(), &big);
    EXPECT_THAT([&] { coder.Pack(m, send); }, ThrowsExactly<Exception>("buffer full, make a larger buffer"));
    EXPECT_EQ(send.Index(), 0);

    BlockBuffer2<std::uint8_t> large(1 << 17);
    // The buffer has room for 70002 bytes, but a two-byte length cannot express more than 65535,
    // so here the length field is the limit.
    Bytes body(70000, 1);
    EXPECT_THAT([&] { coder.Pack(body, 70000, large); }, ThrowsExactly<Exception>("frame body too large, length=70000"));
    EXPECT_EQ(large.Index(), 0);
}

// Integers this small sit in the field itself as (v + 1) * 2, so type 1 becomes 4 and session 7
// becomes 16, or 0x10. Sessions 0 and -3 give the same bytes, because neither is written.
TEST_F(PackageCoderTest, TypedMessagesCarryTypeAndOnlyPositiveSessions) {
    SprotoType::C2S_heartBeat::request hb;
    // {type 1} {} = 01 00 04 00 00 00 -> 05 01 04
    EXPECT_EQ(Typed(hb, 0), (Bytes{0x00, 0x03, 0x05, 0x01, 0x04}));
    // {type 1, session 7} {} = 02 00 04 00 10 00 00 00 -> 15 02 04 10
    EXPECT_EQ(Typed(hb, 7), (Bytes{0x00, 0x04, 0x15, 0x02, 0x04, 0x10}));
    EXPECT_EQ(Typed(hb, -3), (Bytes{0x00, 0x03, 0x05, 0x01, 0x04}));
}

TEST_F(PackageCoderTest, VersionRequestBytes) {
    SprotoType::C2S_versionInfo::request req;
    req.SetOpenId("a");
    req.SetChannelName("bc");
    req.SetGameVersion("1.0");
    // The body is 16 bytes. Its first group unpacks to 01 00 D0 00 03 00 00 00: a header with type
    // 103, since 208 / 2 - 1 = 103, then a message of three fields. Their values are 0, which
    // means that the data follows as blocks, each a four-byte length and the text: 1 and "a", 2
    // and "bc", 3 and "1.0".
    EXPECT_EQ(Typed(req, 0), (Bytes{0x00, 0x10, 0x15, 0x01, 0xD0, 0x03, 0x10, 0x01, 0xE3, 0x61, 0x02, 0x62, 0x63, 0x03,
                                    0x38, 0x31, 0x2E, 0x30}));
}

TEST_F(PackageCoderTest, TypeMissingFromTheTableIsTheCallersError) {
    // Package is the header type and is not registered as a message, so there is no tag to write
    // for it.
    SprotoType::Package notAMessage;
    EXPECT_THROW(Typed(notAMessage, 0), Corvane::Platform::KeyNotFoundException);
}

TEST_F(PackageCoderTest, RepliesDecodeAsTheirTagsResponseType) {
    PackMsg m = Receive(kVersionReplySession3);
    EXPECT_EQ(m.Tag, 104);
    EXPECT_EQ(m.Session, 3);
    auto* rsp = dynamic_cast<SprotoType::S2C_versionInfo::response*>(m.Data.get());
    ASSERT_NE(rsp, nullptr);
    EXPECT_EQ(rsp->gameVersion(), "1.2");
    EXPECT_EQ(rsp->versionNotice(), 5);
    // The message's second field value is 3; an odd value skips unset fields, so this one stays
    // absent instead of becoming an empty string.
    EXPECT_FALSE(rsp->HasResVersion());
    coder.ReleaseMsg(m);

    // The pooled header last carried session 3; it must not leak into this one.
    PackMsg n = Receive(kVersionReplyNoSession);
    EXPECT_EQ(n.Tag, 104);
    EXPECT_EQ(n.Session, 0);
    EXPECT_EQ(ring.ReadableBytes(), 0);
}

TEST_F(PackageCoderTest, LargeIntegersAndRunsDecode) {
    struct Row {
        const char* name;
        Bytes wire;
        std::int64_t session, notice;
        std::string url;
    };
    // 0x7fff is the smallest value that no longer fits in a field, as (32767 + 1) * 2 = 65536
    // needs 17 bits, so it moves to a data block. In the second row FF 00 copies one group of 8
    // bytes and FF 01 copies two; the url is the 4 letters before that run and 14 in it.
    const Row rows[] = {
        // {104, 9} {notice 0x7fff as a 4-byte block}; its 0xFF byte is data, not a run.
        {"4-byte integer", {0x00, 0x0B, 0x55, 0x02, 0xD2, 0x14, 0x02, 0x11, 0x05, 0x04, 0x03, 0xFF, 0x7F}, 9, 0x7fff, ""},
        // {104} {notice 8 bytes, url 18 bytes}: two runs, the second extended by a group of 6 non-zero.
        {"8-byte integer and runs",
         {0x00, 0x29, 0x55, 0x01, 0xD2, 0x03, 0x05, 0x10, 0x08, 0xFF, 0x00, 0x08, 0x07, 0x06, 0x05,
          0x04, 0x03, 0x02, 0x01, 0xF1, 0x12, 0x41, 0x42, 0x43, 0x44, 0xFF, 0x01, 0x45, 0x46, 0x47,
          0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x00, 0x00},
         0,
         0x0102030405060708LL,
         "ABCDEFGHIJKLMNOPQR"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        PackMsg m = Receive(r.wire);
        EXPECT_EQ(m.Tag, 104);
        EXPECT_EQ(m.Session, r.session);
        auto* rsp = dynamic_cast<SprotoType::S2C_versionInfo::response*>(m.Data.get());
        ASSERT_NE(rsp, nullptr);
        EXPECT_EQ(rsp->versionNotice(), r.notice);
        EXPECT_EQ(rsp->appStoreUrl(), r.url);
        EXPECT_EQ(rsp->HasAppStoreUrl(), !r.url.empty());
        coder.ReleaseMsg(m);
    }
}

// Tag 103 is known but has no response type, so the tag is still reported and only the data is
// null. An unknown tag throws instead.
TEST_F(PackageCoderTest, TagWithoutResponseTypeGivesNoData) {
    PackMsg m = Receive(Bytes{0x00, 0x03, 0x05, 0x01, 0xD0});  // {103} {}
    EXPECT_EQ(m.Tag, 103);
    EXPECT_EQ(m.Data, nullptr);
    PackMsg hb = Receive(Bytes{0x00, 0x03, 0x05, 0x01, 0x04});  // {1} {} -> heartbeat response
    EXPECT_EQ(hb.Tag, 1);
    EXPECT_NE(dynamic_cast<SprotoType::C2S_heartBeat::response*>(hb.Data.get()), nullptr);
}

TEST_F(PackageCoderTest, MalformedBodiesFailAfterTheFrameIsConsumed) {
    struct Row {
        const char* name;
        Bytes wire;
        ::testing::Matcher<const std::function<void()>&> error;
    };
    // A zero mask byte stands for 8 zero bytes, so 8193 of them unpack to 65544, while 8192 would
    // give 65536. The length bytes 20 01 are 8193.
    Bytes zeros(2 + 8193, 0x00);  // 8193 empty groups unpack to 65544 bytes
    zeros[0] = 0x20;
    zeros[1] = 0x01;
    // Tag byte 0x70 means 112 / 2 - 1 = 55. In the second row mask 03 promises two bytes and one
    // follows. In the third the header claims three fields, all 0, whose data blocks are not
    // there.
    const Row rows[] = {
        {"tag not in the table", {0x00, 0x03, 0x05, 0x01, 0x70},
         ThrowsExactly<Corvane::Platform::KeyNotFoundException>("The given key was not present in the dictionary.")},
        {"bad zero-packing", {0x00, 0x02, 0x03, 0x01}, ThrowsExactly<Exception>("invalid unpack stream.")},
        {"header cut short", {0x00, 0x02, 0x01, 0x03}, ThrowsExactly<Exception>("invalid sproto message.")},
        {"unpacks too large", zeros, ThrowsExactly<Exception>("unpacking error, return size=65544")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ring.ResetIndex();
        ring.WriteAtEnd(r.wire);
        // The matcher in Row is typed for std::function, so the lambda is wrapped to match it.
        EXPECT_THAT(std::function<void()>([&] { coder.Unpack(ring); }), r.error);
        // The bad frame is gone even though Unpack threw, so a caller that goes on reads the next
        // frame and not the same one again.
        EXPECT_EQ(ring.ReadableBytes(), 0);
    }
}

// Tag 0 reports that no message is ready. One byte is not yet a length, and 9 body bytes of 10 are
// not yet a frame; both stay in the ring so that later bytes can complete them.
TEST_F(PackageCoderTest, IncompleteFramesConsumeNothing) {
    ring.WriteAtEnd(Bytes{0x00});
    PackMsg m = coder.Unpack(ring);
    EXPECT_EQ(m.Tag, 0);
    EXPECT_EQ(ring.ReadableBytes(), 1);

    ring.ResetIndex();
    Bytes nine(11, 0x01);
    nine[0] = 0x00;
    nine[1] = 0x0A;  // announces 10, 9 follow
    ring.WriteAtEnd(nine);
    EXPECT_EQ(coder.Unpack(ring).Tag, 0);
    EXPECT_EQ(ring.ReadableBytes(), 11);
}

// A frame of 65 bytes could never be complete in a ring of 64, so waiting for more would stall
// forever. The error comes as soon as the length is readable.
TEST_F(PackageCoderTest, HeaderAnnouncingMoreThanTheRingCanHoldIsAnError) {
    BlockBuffer<std::uint8_t> small(64);
    small.WriteAtEnd(Bytes{0x00, 0x3F});  // 63 + 2 > 64
    EXPECT_THAT([&] { coder.Unpack(small); }, ThrowsExactly<Exception>("frame too large for the receive buffer, length=63"));
}

TEST_F(PackageCoderTest, TwoFramesComeOutInOrderAndZeroLengthIsConsumed) {
    ring.WriteAtEnd(Bytes{0x00, 0x00});
    ring.WriteAtEnd(kVersionReplySession3);
    ring.WriteAtEnd(kVersionReplyNoSession);
    PackMsg empty = coder.Unpack(ring);
    EXPECT_EQ(empty.Tag, 0);
    EXPECT_EQ(empty.Session, 0);
    // The empty frame took its two length bytes, leaving 15 + 5 = 20. Its tag is 0, as when no
    // frame is ready, so only the drop in readable bytes tells the two apart.
    EXPECT_EQ(ring.ReadableBytes(), static_cast<int>(kVersionReplySession3.size() + kVersionReplyNoSession.size()));
    EXPECT_EQ(coder.Unpack(ring).Session, 3);
    EXPECT_EQ(coder.Unpack(ring).Session, 0);
    EXPECT_EQ(coder.Unpack(ring).Tag, 0);
}

TEST_F(PackageCoderTest, RawCoderHandsOutRentedBodies) {
    LuaPackageCoder raw;
    ring.WriteAtEnd(Bytes{0x00, 0x03, 7, 8, 9, 0x00, 0x00});
    PackMsg m = raw.Unpack(ring);
    // The largest int marks a raw message, which keeps it apart from tag 0. An empty raw frame
    // carries the mark too, with Length 0, so here it differs from no frame at all.
    EXPECT_EQ(m.Tag, 2147483647);
    EXPECT_EQ(m.Session, 2147483647);
    EXPECT_EQ(m.Length, 3);
    // A rented array may be longer than the body, so only the first Length bytes count.
    ASSERT_GE(m.Bytes.size(), 3u);
    EXPECT_EQ(Bytes(m.Bytes.begin(), m.Bytes.begin() + 3), (Bytes{7, 8, 9}));
    EXPECT_EQ(m.Data, nullptr);
    raw.ReleaseMsg(m);

    PackMsg zero = raw.Unpack(ring);
    EXPECT_EQ(zero.Tag, 2147483647);
    EXPECT_EQ(zero.Length, 0);
    EXPECT_EQ(raw.Unpack(ring).Tag, 0);
}

TEST_F(PackageCoderTest, ReleaseReturnsDecodedMessagesToThePool) {
    PackMsg m = Receive(kVersionReplySession3);
    auto* first = m.Data.get();
    coder.ReleaseMsg(m);
    // Clearing the record makes sure that it no longer refers to the object when the next frame
    // asks for one.
    m = PackMsg{};
    PackMsg n = Receive(kVersionReplySession3);
    EXPECT_EQ(n.Data.get(), first);  // the same object, reused
    auto* rsp = dynamic_cast<SprotoType::S2C_versionInfo::response*>(n.Data.get());
    EXPECT_EQ(rsp->gameVersion(), "1.2");
    // While a record still holds it, the next frame of its tag gets another
    // object, and a reused object keeps nothing of the frame before.
    PackMsg other = Receive(Bytes{0x00, 0x03, 0x05, 0x01, 0xD2});  // {104} {}
    ASSERT_NE(other.Data.get(), first);
    // The release order matters to the check below: the object handed back first is the one
    // expected next.
    coder.ReleaseMsg(n);
    coder.ReleaseMsg(other);
    PackMsg again = Receive(Bytes{0x00, 0x03, 0x05, 0x01, 0xD2});
    ASSERT_EQ(again.Data.get(), first);
    EXPECT_FALSE(dynamic_cast<SprotoType::S2C_versionInfo::response*>(again.Data.get())->HasGameVersion());
}

TEST_F(PackageCoderTest, NetworkByteHelpers) {
    const std::uint8_t be[] = {0x12, 0x34};
    // The first byte is the high one: 0x12 * 256 + 0x34 = 18 * 256 + 52 = 4660.
    EXPECT_EQ(PackageCoder::ToUInt16_ByNetworkBytes(be, 0), 4660);
    std::uint8_t out[2] = {};
    PackageCoder::GetBytes_Network(4660, out);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
}
