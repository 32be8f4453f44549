/*
 * Pins results and exception texts of the byte, XOR, marshal, JSON, MD5, path and rectangle
 * helpers. ThrowsExactly compares type and message, so rewording an error breaks a test here. Byte
 * arrays go in by pointer, with nullptr standing for a missing one. The DPI and marshal tests use
 * the UtilityTest fixture because they change process-wide state, and the JSON test adds its Point
 * converter to a process-wide table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "helpers/int_rect.h"
#include "helpers/utility_byte.h"
#include "helpers/utility_encryption.h"
#include "helpers/utility_json.h"
#include "helpers/utility_marshal.h"
#include "helpers/utility_md5.h"
#include "helpers/utility_path.h"
#include "helpers/tests/test_support.h"
#include "testing/throws.h"

using namespace Corvane;
using namespace Corvane::Runtime::Utility;
using Platform::Value;
using B = std::vector<std::uint8_t>;
using Corvane::Testing::ThrowsExactly;

namespace {

// Copies the characters without a terminator, so "abc" is hashed as three bytes.
B Bytes(const std::string& s) { return B(s.begin(), s.end()); }

}  // namespace

// The DPI test needs the DPI unset when it starts, and the block test expects exactly 4096 after
// its first request, so neither tolerates state left behind by an earlier test.
class UtilityTest : public HelpersTest::Clean {};

TEST(Md5, Rfc1321Vectors) {
    // The lengths matter. The 62-character row has no space left in a 64-byte MD5 block for the
    // marker byte and the 8-byte length (62 + 9 = 71), so its padding spills into a second block;
    // the 80-character row has data in two blocks.
    struct Row {
        const char* in;
        const char* hex;
    } rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    Corvane::Testing::TempFolder tmp;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        // The name is reused, so a row passes only if the previous row's content is gone.
        tmp.Write("f", r.in);
        EXPECT_EQ(MD5::GetFileMD5(tmp.Str("f")), r.hex);
    }
    // The in-memory form answers Base64 of the digest where the file form answers hex: bytes 90 01
    // 50 become "kAFQ".
    EXPECT_EQ(MD5::ComputeHash(Bytes("abc")), "kAFQmDzST7DWlj99KOF/cg==");
}

TEST(Md5, MissingFileLogsAndAnswersNone) {
    // Set up before the call so that the line logged during it is seen. The whole list is
    // compared, so an additional error line would fail too.
    HelpersTest::ErrorLines errors;
    EXPECT_EQ(MD5::GetFileMD5("/nonexistent/x.bin"), std::nullopt);
    EXPECT_EQ(errors.Lines(), std::vector<std::string>{"File does not exist: /nonexistent/x.bin"});
}

TEST(Converter, ByteLayoutsAndBounds) {
    // Values are copied in the machine's own order, low byte first here: 1.0f is 0x3F800000 and
    // comes out as 00 00 80 3F. These rows would fail on a big-endian machine.
    EXPECT_EQ(Converter::GetBytes(std::int32_t{1}), (B{1, 0, 0, 0}));
    EXPECT_EQ(Converter::GetBytes(1.0f), (B{0, 0, 0x80, 0x3F}));
    EXPECT_EQ(Converter::GetBytes(1.0), (B{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Converter::GetBytes(char16_t{0x4E2D}), (B{0x2D, 0x4E}));
    EXPECT_EQ(Converter::GetBytes(true), (B{1}));
    B buf(8);
    // -2 is 0xFFFFFFFE and fills indexes 4 to 7; the four zeros before it show that nothing ahead
    // of the start index is touched.
    Converter::GetBytes(std::int32_t{-2}, &buf, 4);
    EXPECT_EQ(buf, (B{0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Converter::GetInt32(&buf, 4), -2);
    EXPECT_EQ(Converter::GetUInt16(&buf, 6), 0xFFFF);
    // Four bytes from index 7 would end at 11 in a buffer of 8. The int64 read below misses by a
    // single byte: 1 + 8 = 9.
    EXPECT_THAT([&] { Converter::GetBytes(std::int32_t{1}, &buf, 7); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
    EXPECT_THAT([&] { Converter::GetBytes(std::int32_t{1}, &buf, -1); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
    EXPECT_THAT([&] { Converter::GetBytes(std::int32_t{1}, nullptr, 0); }, ThrowsExactly<Platform::Exception>("Buffer is invalid."));
    EXPECT_THAT([&] { Converter::GetInt64(&buf, 1); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
    EXPECT_THAT([&] { Converter::GetString(&buf, 6, 3); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
    EXPECT_THAT([&] { Converter::GetBytes(std::optional<std::string>(), Encoding::UTF8()); }, ThrowsExactly<Platform::Exception>("Value is invalid."));
    EXPECT_THAT([&] { Converter::GetBytes(std::string("a"), nullptr); }, ThrowsExactly<Platform::Exception>("Encoding is invalid."));
    // Strings hold UTF-8, so C3 A9 is one character, U+00E9, and UTF-16 stores it as E9 00.
    B text = Converter::GetBytes(std::string("h\xC3\xA9"), Encoding::Unicode());
    EXPECT_EQ(text, (B{'h', 0, 0xE9, 0}));
    EXPECT_EQ(Converter::GetString(&text, Encoding::Unicode()), "h\xC3\xA9");
}

TEST_F(UtilityTest, ScreenConversionsNeedTheDpi) {
    // Has to run before SetScreenDpi, while the DPI is still 0.
    EXPECT_THAT([] { Converter::GetCentimetersFromPixels(100); }, ThrowsExactly<Platform::Exception>("You must set screen DPI first."));
    // 254 makes the numbers round: 2.54 * 100 / 254 = 1 cm, and 2 inches are 508 pixels.
    Converter::SetScreenDpi(254);
    EXPECT_FLOAT_EQ(Converter::GetCentimetersFromPixels(100), 1.0f);
    EXPECT_FLOAT_EQ(Converter::GetPixelsFromInches(2), 508.0f);
}

TEST(ByteText, GetBuffer) {
    B b{1, 2, 255};
    EXPECT_EQ(Byte::GetBuffer(&b), "[1,2,255]");
    EXPECT_EQ(Byte::GetBuffer(&b, 0), "[") << "kept: a zero length gives the bracket alone";
    // Three arguments mean offset then length, while two mean a length from index 0.
    EXPECT_EQ(Byte::GetBuffer(&b, 1, 2), "[2,255]");
    EXPECT_THAT([&] { Byte::GetBuffer(&b, 2, 2); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
}

TEST(Encryption, XorIsAnInvolutionWithAbsoluteCodePositions) {
    B code{1, 1};
    B b{1, 2, 3};
    auto x = Encryption::GetXorBytes(&b, &code);
    // 1^1 = 0, 2^1 = 3 and 3^1 = 2; applying the same code again below restores the input.
    EXPECT_EQ(*x, (B{0, 3, 2}));
    EXPECT_EQ(b, (B{1, 2, 3})) << "the argument is left";
    EXPECT_EQ(*Encryption::GetXorBytes(&*x, &code), b);

    B six{0, 0, 0, 0, 0, 0}, key{10, 20, 30};
    // The key index follows the array index, not the start of the range: index 2 takes key[2] = 30
    // and index 3 wraps to key[0] = 10. Restarting the key at the range would give 10, 20.
    Encryption::GetSelfXorBytes(&six, 2, 2, &key);
    EXPECT_EQ(six, (B{0, 0, 30, 10, 0, 0}));

    // Long runs with a code length that does not divide the block.
    std::vector<std::uint8_t> big(10000), k7{3, 5, 7, 11, 13, 17, 19};
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
    // For a 7-byte code the kernel repeats a 4144-byte pattern, so 9000 bytes cross two pattern
    // ends and finish with 712. A phase slip at either end would show in the loop below, which
    // also checks the untouched bytes before 5 and from 9005 on.
    auto y = *Encryption::GetXorBytes(&big, 5, 9000, &k7);
    for (std::size_t i = 0; i < big.size(); ++i) {
        std::uint8_t want = i >= 5 && i < 9005 ? big[i] ^ k7[i % 7] : big[i];
        ASSERT_EQ(y[i], want) << i;
    }

    B quick(300, 0xAA);
    auto q = *Encryption::GetQuickXorBytes(&quick, &key);
    // The last covered index takes key[219 % 3] = 10, which turns AA into A0. A key byte of 0 here
    // would hide the change.
    EXPECT_NE(q[219], 0xAA);
    EXPECT_EQ(q[220], 0xAA) << "only the first 220 bytes";
    // One byte short of the quick length, which is an error rather than a shorter run.
    B shortOne(219);
    EXPECT_THAT([&] { Encryption::GetQuickSelfXorBytes(&shortOne, &key); }, ThrowsExactly<Platform::Exception>("Start index or length is invalid."));
    EXPECT_THAT([&] { Encryption::GetSelfXorBytes(&six, nullptr); }, ThrowsExactly<Platform::Exception>("Code is invalid."));
    // An empty code is told apart from a missing one by its message.
    B emptyCode;
    EXPECT_THAT([&] { Encryption::GetSelfXorBytes(&six, &emptyCode); }, ThrowsExactly<Platform::Exception>("Code length is invalid."));
    EXPECT_THAT([&] { Encryption::GetSelfXorBytes(&six, 4, 3, &key); }, ThrowsExactly<Platform::Exception>("Start index or length is invalid."));
    // Missing bytes answer none instead of throwing, unlike a missing code.
    EXPECT_EQ(Encryption::GetXorBytes(nullptr, &key), std::nullopt);
}

TEST_F(UtilityTest, MarshalBlockGrowsInSteps) {
    // Sizes round up to steps of 4096: 1 gives 4096, and 5000 gives 8192.
    Marshal::EnsureCachedHGlobalSize(1);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 4096);
    auto* block = Marshal::CachedHGlobal();
    // 4000 still fits, so the block must stay where it is and pointers to it remain good. After
    // the growth below the address is not compared, since the block may move.
    Marshal::EnsureCachedHGlobalSize(4000);
    EXPECT_EQ(Marshal::CachedHGlobal(), block);
    Marshal::EnsureCachedHGlobalSize(5000);
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 8192);
    EXPECT_THAT([] { Marshal::EnsureCachedHGlobalSize(-1); }, ThrowsExactly<Platform::Exception>("Ensure size is invalid."));
    Marshal::FreeCachedHGlobal();
    EXPECT_EQ(Marshal::CachedHGlobalSize(), 0);
}

TEST_F(UtilityTest, MarshalCopiesTheSmallerSizeAndZeroFills) {
    struct Pair {
        std::int32_t a, b;
    };
    Pair p{0x01020304, 0x05060708};
    EXPECT_EQ(Marshal::StructureToBytes(p), (B{4, 3, 2, 1, 8, 7, 6, 5}));
    // A size below the structure's 8 bytes cuts it off, leaving just the first field; a size of 10
    // adds two zero bytes.
    EXPECT_EQ(Marshal::StructureToBytes(p, 4), (B{4, 3, 2, 1}));
    EXPECT_EQ(Marshal::StructureToBytes(p, 10), (B{4, 3, 2, 1, 8, 7, 6, 5, 0, 0}));
    B four{9, 0, 0, 0};
    // The explicit size 4 allows a buffer shorter than the structure. Without it, as tested
    // further down, the full 8 bytes are required.
    Pair back = Marshal::BytesToStructure<Pair>(4, &four);
    EXPECT_EQ(back.a, 9);
    EXPECT_EQ(back.b, 0) << "the rest of the structure is zero";
    B result(6);
    EXPECT_THAT([&] { Marshal::StructureToBytes(p, &result, 0); }, ThrowsExactly<Platform::Exception>("Result length is not enough."));
    EXPECT_THAT([&] { Marshal::StructureToBytes(p, nullptr, 0); }, ThrowsExactly<Platform::Exception>("Result is invalid."));
    // Six bytes are too few for the structure as well, so this also pins that the start index is
    // tested before the length.
    EXPECT_THAT([&] { Marshal::StructureToBytes(p, &result, -1); }, ThrowsExactly<Platform::Exception>("Start index is invalid."));
    EXPECT_THAT([&] { Marshal::BytesToStructure<Pair>(&four); }, ThrowsExactly<Platform::Exception>("Buffer length is not enough."));
    EXPECT_THAT([&] { Marshal::BytesToStructure<Pair>(-1, &four); }, ThrowsExactly<Platform::Exception>("Structure size is invalid."));
}

namespace {
// Its converters sit in the same namespace because nlohmann finds them by argument-dependent
// lookup. Reading default-constructs a Point before filling it.
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
// nlohmann turns a list of pairs that begin with a string into an object, not an array.
void to_json(nlohmann::json& j, const Point& p) { j = {{"x", p.x}, {"y", p.y}}; }
// Uses at, which throws on a missing key; members other than x and y are ignored.
void from_json(const nlohmann::json& j, Point& p) {
    p.x = j.at("x").get<int>();
    p.y = j.at("y").get<int>();
}
}  // namespace

TEST(Json, ConvertersByTypeNotByInput) {
    Json::RegisterConverter<Point>();
    EXPECT_EQ(Json::ToJson(Value(Point{1, 2})), R"({"x":1,"y":2})");
    // Member order does not matter, and "$type" is just an unread member: the type comes from the
    // template argument.
    EXPECT_EQ(Json::ToObject<Point>(R"({"y":5,"x":4,"$type":"Evil"})"), (Point{4, 5}));
    // Mixed kinds, with a nested array, go through the untyped reader: 1 becomes an int64, 2.5 a
    // double and null a Value that holds nothing.
    ObjectArray arr = Json::ToObject<ObjectArray>(R"([1, 2.5, "a", null, [true]])");
    ASSERT_EQ(arr.size(), 5u);
    EXPECT_EQ(arr[0].Get<std::int64_t>(), 1);
    EXPECT_EQ(arr[1].Get<double>(), 2.5);
    EXPECT_FALSE(arr[3].HasValue());
    EXPECT_EQ(Json::ToJson(Value(arr)), R"([1,2.5,"a",null,[true]])");
    // This message arrives bare, without the "Can not convert" wrapping given to errors during
    // conversion.
    EXPECT_THAT([] { Json::ToObject(nullptr, "1"); }, ThrowsExactly<Platform::Exception>("Object type is invalid."));
    struct Unknown {};
    // The inner message ends in its own full stop, hence the two stops around the closing quote.
    // TypeNameOf builds the expected name because its spelling varies between compilers.
    EXPECT_THAT([] { Json::ToJson(Value(Unknown{})); }, ThrowsExactly<Platform::Exception>("Can not convert to JSON with exception 'No JSON converter for type '" + TypeNameOf(typeid(Unknown)) +
                    "'.'."));
    try {
        Json::ToObject<int>("{");
        ADD_FAILURE();
    } catch (const Platform::Exception& e) {
        // The rest of the message is the parser's wording, so only the prefix is pinned; rfind
        // from position 0 is a starts-with test.
        EXPECT_EQ(std::string(e.what()).rfind("Can not convert to object with exception '", 0), 0u) << e.what();
    }
}

TEST(UtilityPath, RemotePaths) {
    // A drive path needs three slashes in front, while a rooted path brings the third itself.
    EXPECT_EQ(Path::GetRemotePath(std::string("D:\\data\\a.txt")), "file:///D:/data/a.txt");
    EXPECT_EQ(Path::GetRemotePath(std::string("/sdcard/a.txt")), "file:///sdcard/a.txt");
    EXPECT_EQ(Path::GetRemotePath(std::string("http://x/a")), "http://x/a");
    EXPECT_EQ(Path::GetRegularPath(std::nullopt), std::nullopt);
}

TEST(UtilityPath, RemoveEmptyDirectoryKeepsFilesAndLinks) {
    Corvane::Testing::TempFolder tmp, outside;
    HelpersTest::fs::create_directories(tmp.Path() / "a/b/c");
    HelpersTest::fs::create_directories(tmp.Path() / "a/d");
    // Holds nothing but nested empty directories, so the top one goes as well.
    EXPECT_TRUE(Path::RemoveEmptyDirectory(tmp.Str("a")));
    EXPECT_FALSE(HelpersTest::fs::exists(tmp.Path() / "a"));

    HelpersTest::fs::create_directories(tmp.Path() / "x/empty");
    tmp.Write("x/full/f.txt", "1");
    HelpersTest::fs::create_directory_symlink(outside.Path(), tmp.Path() / "x/link");
    // False reports that x itself remains, even though its empty child was removed.
    EXPECT_FALSE(Path::RemoveEmptyDirectory(tmp.Str("x")));
    EXPECT_FALSE(HelpersTest::fs::exists(tmp.Path() / "x/empty")) << "empty parts go";
    EXPECT_TRUE(HelpersTest::fs::exists(tmp.Path() / "x/full/f.txt"));
    // The link's target is an empty directory, so a walk through the link would have deleted it.
    EXPECT_TRUE(HelpersTest::fs::exists(outside.Path())) << "a link is not walked";
    EXPECT_FALSE(Path::RemoveEmptyDirectory(tmp.Str("none")));
    EXPECT_THAT([] { Path::RemoveEmptyDirectory(std::string("")); }, ThrowsExactly<Platform::Exception>("Directory name is invalid."));
}

TEST(IntRect, Table) {
    IntRect r;
    r.Clear();
    EXPECT_EQ(r.Width(), 1) << "the cleared width wraps to 1";
    // The first point after Clear becomes both corners, so the width falls to 0 and the rectangle
    // still counts as empty.
    r.AddPoint(3, 4);
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    EXPECT_TRUE(r.Empty());
    r.AddPoint(5, 9);
    EXPECT_EQ(r, IntRect(3, 4, 5, 9));
    // Top is the larger y and Left the smaller x.
    EXPECT_EQ(r.Top(), 9);
    EXPECT_EQ(r.Left(), 3);

    IntRect box(0, 0, 10, 10);
    // The results are computed in this initializer, while box is still 0, 0, 10, 10; Expand and
    // Offset change it later.
    struct Row {
        const char* why;
        bool got, want;
    } rows[] = {
        {"inclusive corner", box.ContainsInclusive(10, 0), true},
        {"strict corner", box.Contains(10, 0), false},
        {"strict inside", box.Contains(5, 5), true},
        {"touching edges do not intersect", box.Intersects(IntRect(10, 0, 20, 10)), false},
        {"overlap intersects", box.Intersects(IntRect(9, 9, 20, 20)), true},
        {"strictly inside rect", box.Contains(IntRect(1, 1, 9, 9)), true},
        {"shared edge is not strictly inside", box.Contains(IntRect(0, 1, 9, 9)), false},
        {"equal by origin and size", IntRect(1, 1, 3, 3).Equals(IntRect(1, 1, 3, 3)), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(row.got, row.want);
    }
    // Moves both sides of an axis outwards, so the width grows by 4 and the height by 2. Offset
    // then shifts the corners and keeps the size.
    box.Expand(2, 1);
    EXPECT_EQ(box, IntRect(-2, -1, 12, 11));
    box.Offset(1, 1);
    EXPECT_EQ(box, IntRect(-1, 0, 13, 12));
    // Pins equal hashes for equal rectangles, not a particular hash value.
    EXPECT_EQ(IntRect(0, 0, 1, 1).GetHashCode(), IntRect(0, 0, 1, 1).GetHashCode());
}
