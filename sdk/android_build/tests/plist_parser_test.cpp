/*
 * Checks PlistParser in both directions, mostly on documents held in memory. The read tests cover
 * document order, repeated keys, text made of several pieces, unsupported input and external
 * entities. The write tests compare the whole output text, show that a refused value leaves an
 * existing file alone, and send numbers through a file and back. Doc, ExpectError and Keys are the
 * helpers they share.
 */
#include "sdk/android_build/plist_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/base/errors.h"

namespace fs = std::filesystem;
using Corvane::Platform::Value;
using Drav::DravSDK::PlistDict;
using Drav::DravSDK::PlistList;
using Drav::DravSDK::PlistParser;

namespace {

// Puts the body directly under a plist root, so a test only spells out the value. Cases about the
// root element itself are written without it.
std::string Doc(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + std::string(body) + "</plist>";
}

// Expects an error of exactly type E with exactly this text.
template <class E, class F>
void ExpectError(F&& f, const std::string& text) {
    // The handler also catches types derived from E, so typeid then compares the dynamic type and
    // a more specific error fails the check. An error unrelated to E leaves the helper and fails
    // the test through the framework.
    try {
        f();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const E& e) {
        EXPECT_EQ(typeid(e), typeid(E));
        EXPECT_EQ(std::string(e.what()), text);
    }
}

// Iteration follows the dictionary's own order, which lets the tests compare key order with a
// plain vector.
std::vector<std::string> Keys(const PlistDict& d) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : d) keys.push_back(k);
    return keys;
}

// The keys start with z before a, so a dictionary that sorted its keys would fail here. The
// integer 42 and the real 1.5 are expected as texts, and the escaped ampersand as a single
// character.
TEST(PlistParserRead, ValuesKeepDocumentOrderAndNumbersStayText) {
    Value v = PlistParser::Parse(Doc(
        "<dict><key>z</key><integer>42</integer><key>a</key><real>1.5</real>"
        "<key>s</key><string>x &amp; y</string><key>t</key><true/><key>f</key><false/>"
        "<key>list</key><array><string>1</string><dict><key>k</key><string>v</string></dict></array></dict>"));
    const auto& d = v.Get<PlistDict>();
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"z", "a", "s", "t", "f", "list"}));
    EXPECT_EQ(d.Find("z")->Get<std::string>(), "42");
    EXPECT_EQ(d.Find("a")->Get<std::string>(), "1.5");
    EXPECT_EQ(d.Find("s")->Get<std::string>(), "x & y");
    EXPECT_TRUE(d.Find("t")->Get<bool>());
    EXPECT_FALSE(d.Find("f")->Get<bool>());
    const auto& list = d.Find("list")->Get<PlistList>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Get<std::string>(), "1");
    EXPECT_EQ(list[1].Get<PlistDict>().Find("k")->Get<std::string>(), "v");
}

// Reading a=1, b=2, a=3 gives the keys a, b with a holding "3": the later value lands in the first
// key's place.
TEST(PlistParserRead, RepeatedKeyKeepsItsPlaceAndTakesTheLaterValue) {
    const auto d = PlistParser::Parse(Doc("<dict><key>a</key><string>1</string><key>b</key><string>2</string>"
                                          "<key>a</key><string>3</string></dict>"))
                       .Get<PlistDict>();
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.Find("a")->Get<std::string>(), "3");
}

TEST(PlistParserRead, TextJoinsEveryPieceAndSkipsCommentsAndInstructions) {
    // The key is "k" and "ey" around a comment, giving "key". The value joins "a", the CDATA text
    // "<b>" and "c", and the processing instruction between them adds nothing.
    const auto d =
        PlistParser::Parse(Doc("<dict><key>k<!-- no -->ey</key><string>a<![CDATA[<b>]]><?pi x?>c</string></dict>"))
            .Get<PlistDict>();
    // A fatal check, because the next line dereferences the pointer Find returns.
    ASSERT_NE(d.Find("key"), nullptr);
    EXPECT_EQ(d.Find("key")->Get<std::string>(), "a<b>c");
}

TEST(PlistParserRead, RootArrayReadsAsAList) {
    const auto list = PlistParser::Parse(Doc("<array><true/><string>x</string></array>")).Get<PlistList>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Get<std::string>(), "x");
}

// The table holds well-formed XML that is not a supported list, and each case must raise the base
// Exception itself. The one-key dictionary has an odd child count, so its last key has no partner.
TEST(PlistParserRead, UnsupportedDocumentsFailWithTheirMessages) {
    struct Case {
        const char* why;
        std::string doc;
        const char* message;
    } cases[] = {
        {"date value", Doc("<dict><key>d</key><date>2020-01-01T00:00:00Z</date></dict>"),
         "Format unsupported, Parser update needed"},
        {"data value", Doc("<array><data>AAAA</data></array>"), "Format unsupported, Parser update needed"},
        {"root is not plist", "<dict><key>a</key><string>b</string></dict>", "Format unsupported."},
        {"plist with neither dict nor array", Doc("<string>x</string>"), "Format unsupported."},
        {"odd number of dictionary children", Doc("<dict><key>a</key></dict>"),
         "Format unsupported, a dictionary key has no value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ExpectError<Corvane::Platform::Exception>([&] { PlistParser::Parse(c.doc); }, c.message);
    }
    // Here the tags are never closed, so the input is not XML at all and the error type is
    // FormatException.
    EXPECT_THROW(PlistParser::Parse("<plist><dict>"), Corvane::Platform::FormatException);
}

TEST(PlistParserRead, ExternalEntitiesAreNeverExpanded) {
    char tmpl[] = "/tmp/corvane_plist_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path dir = tmpl;
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before Read opens the document that refers to it.
    std::ofstream(dir / "secret.txt") << "TOPSECRET";
    std::ofstream(dir / "x.plist") << "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY xxe SYSTEM \"file://"
                                   << (dir / "secret.txt").string()
                                   << "\">]>\n<plist><dict><key>k</key><string>&xxe;</string></dict></plist>";
    // The entity points at a file that does exist, so expanding it would bring its text into the
    // value. Only the absence of that text is checked, not what stands in its place.
    std::string text = PlistParser::Read(dir / "x.plist").Get<PlistDict>().Find("k")->Get<std::string>();
    fs::remove_all(dir);
    EXPECT_EQ(text.find("TOPSECRET"), std::string::npos) << text;
}

// Compares the complete text: tab indentation by depth, keys in the order they were set, and "<"
// escaped in a string.
TEST(PlistParserWrite, WritesTheStandardDocument) {
    PlistDict inner;
    inner.Set("n", std::int32_t{-7});
    PlistDict d;
    d.Set("name", std::string("a<b"));
    d.Set("on", true);
    // 0.1f must print as 0.1, although its exact value is slightly larger and would show as
    // 0.10000000149 when widened to double.
    d.Set("ratio", 0.1f);
    // The smallest int32_t, -2147483648, checks the end of the range where negating the value
    // would overflow.
    d.Set("items", PlistList{Value(std::int32_t{std::numeric_limits<std::int32_t>::min()}), Value(false)});
    d.Set("inner", inner);
    EXPECT_EQ(PlistParser::ToText(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "\t<dict>\n"
              "\t\t<key>name</key>\n\t\t<string>a&lt;b</string>\n"
              "\t\t<key>on</key>\n\t\t<true />\n"
              "\t\t<key>ratio</key>\n\t\t<real>0.1</real>\n"
              "\t\t<key>items</key>\n\t\t<array>\n\t\t\t<integer>-2147483648</integer>\n\t\t\t<false />\n\t\t</array>\n"
              "\t\t<key>inner</key>\n\t\t<dict>\n\t\t\t<key>n</key>\n\t\t\t<integer>-7</integer>\n\t\t</dict>\n"
              "\t</dict>\n"
              "</plist>\n");
}

// The whole dictionary has to be checked before the file is opened, or the old contents would be
// lost when the error comes.
TEST(PlistParserWrite, RejectedTypesWriteNothing) {
    char tmpl[] = "/tmp/corvane_plist_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "out.plist";
    std::ofstream(file) << "old";
    struct Case {
        const char* why;
        Value value;
        const char* message;
    } cases[] = {
        {"64-bit integer", Value(std::int64_t{1}), "Unexpected type: System.Int64"},
        {"64-bit float", Value(1.0), "Unexpected type: System.Double"},
        {"null", Value(), "Unexpected type: null"},
        {"nested in a list", Value(PlistList{Value(std::string("ok")), Value(std::uint32_t{1})}),
         "Unexpected type: System.UInt32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PlistDict d;
        // An acceptable entry comes before the refused one, so a writer that saved as it went
        // would already have changed the file by the time it failed.
        d.Set("fine", std::string("x"));
        d.Set("bad", c.value);
        ExpectError<Corvane::Platform::Exception>([&] { PlistParser::Write(d, file); }, c.message);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "old");
    }
    fs::remove_all(tmpl);
}

// Types do not survive the trip: the integer 12 and the float 2.5 come back as the texts "12" and
// "2.5". The folder can go before the checks because the dictionary read back is held in memory.
TEST(PlistParserWrite, WrittenNumbersReadBackAsText) {
    char tmpl[] = "/tmp/corvane_plist_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    fs::path file = fs::path(tmpl) / "out.plist";
    PlistDict d;
    d.Set("i", std::int32_t{12});
    d.Set("r", 2.5f);
    PlistParser::Write(d, file);
    const auto back = PlistParser::Read(file).Get<PlistDict>();
    fs::remove_all(tmpl);
    EXPECT_EQ(back.Find("i")->Get<std::string>(), "12");
    EXPECT_EQ(back.Find("r")->Get<std::string>(), "2.5");
}

}  // namespace
