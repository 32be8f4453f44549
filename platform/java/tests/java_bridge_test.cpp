// The recording backend against the bridge contract, and the text and
// descriptor helpers every backend uses. (The JNI backend runs the same
// contract in the SDK's JVM test program: a JVM stays out of this one.)
#include <gtest/gtest.h>

#include "platform/base/statics.h"
#include "platform/java/java_recording_bridge.h"
#include "platform/java/java_signature.h"
#include "platform/java/java_text.h"
#include "platform/java/tests/java_bridge_contract.h"
#include "testing/throws.h"

namespace {

using namespace Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

// The traits for the contract. Make() registers the same name that MissingClass() returns, because
// the recording bridge has to be told which class to treat as absent.
struct RecordingBackend {
    static std::shared_ptr<JavaBridge> Make() {
        auto java = std::make_shared<RecordingJavaBridge>();
        java->SetMissingClass(MissingClass());
        return java;
    }
    static std::string MissingClass() { return "com.example.Missing"; }
};
}  // namespace
namespace Corvane::Platform::Testing {
// Stands in the suite's own namespace because the macro refers to names the suite's macros
// generated there; the leading :: reaches back to the traits type outside it.
INSTANTIATE_TYPED_TEST_SUITE_P(Recording, JavaBridgeContract, ::RecordingBackend);
}  // namespace Corvane::Platform::Testing
namespace {

TEST(JavaText, ConvertsEveryPlaneBothWays) {
    struct Case {
        const char* why;
        std::string utf8;
        std::u16string utf16;
    };
    // The pair for F0 9F 98 80 (U+1F600): less 0x10000 leaves 0xF600, whose upper ten bits 0x3D
    // give D83D and lower ten bits 0x200 give DE00. The NUL row passes its length, since a plain
    // literal would end at the NUL.
    const Case cases[] = {
        {"ascii", "ab", u"ab"},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE4\xB8\x8D", u"\u4E0D"},
        {"four bytes become a surrogate pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"an embedded NUL stays", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

TEST(JavaText, RefusesBadUtf8AndRepairsLoneSurrogates) {
    // In order: two overlong forms, an encoded surrogate, a value past U+10FFFF, a stray
    // continuation byte, a cut-off sequence and a five-byte form.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE4\xB8",
                            "\xF8\x88\x80\x80\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_THAT([&] { Utf8ToUtf16(bad); }, ThrowsExactly<FormatException>("A text for Java is not valid UTF-8."));
    }
    // Java strings may hold unpaired surrogates: a high one at the end, a low one alone, two highs.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D)}), "a\xEF\xBF\xBD");
    // The literal is split because a hex escape takes every hex digit that follows, so "\xBDb"
    // would read the b as part of the escape.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDE00), u'b'}), "\xEF\xBF\xBD" "b");
    // The first high surrogate becomes U+FFFD alone; the second must still be tried as the start
    // of a pair, or the valid character after it would be lost.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}),
              "\xEF\xBF\xBD\xF0\x9F\x98\x80");
}

TEST(JavaSignature, SplitsDescriptors) {
    // Each parameter keeps its whole descriptor, so "[J" and "[[Ljava/lang/Object;" count as one
    // parameter each, brackets included.
    JavaSignature s = JavaSignature::OfMethod("(ILjava/lang/String;[J[[Ljava/lang/Object;D)Landroid/os/VibrationEffect;");
    EXPECT_EQ(s.params, (std::vector<std::string>{"I", "Ljava/lang/String;", "[J", "[[Ljava/lang/Object;", "D"}));
    EXPECT_EQ(s.result, "Landroid/os/VibrationEffect;");
    EXPECT_EQ(JavaSignature::OfMethod("()V").params.size(), 0u);
    EXPECT_EQ(JavaSignature::OfField("[Ljava/lang/String;"), "[Ljava/lang/String;");
    // In order: no result, void as a parameter, text after the result, no closing parenthesis, an
    // empty class name, an array without an element type, no opening parenthesis.
    for (const char* bad : {"()", "(V)V", "()VV", "(I", "(L;)V", "([)V", ")V"}) {
        SCOPED_TRACE(bad);
        EXPECT_THAT([&] { JavaSignature::OfMethod(bad); }, ThrowsExactly<ArgumentException>(testing::_, "descriptor"));
    }
    // V is valid only as a method's result, so a field can't have it.
    EXPECT_THAT([&] { JavaSignature::OfField("V"); }, ThrowsExactly<ArgumentException>(testing::_, "descriptor"));
}

TEST(RecordingJavaBridge, RecordsThreadsAndFrames) {
    ResetAllStatics();
    RecordingJavaBridge java;
    java.AttachCurrentThread();
    java.PushLocalFrame();
    java.PopLocalFrame();
    java.DetachCurrentThread();
    std::vector<RecordingJavaBridge::CallKind> kinds;
    // Compares kinds in call order and in full, so an extra or missing record fails as well.
    for (const auto& r : java.Calls()) kinds.push_back(r.Kind);
    using K = RecordingJavaBridge::CallKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::AttachCurrentThread, K::PushLocalFrame, K::PopLocalFrame, K::DetachCurrentThread}));
}

}  // namespace
