#include "logging/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "logging/tests/log_test_support.h"

using namespace Corvane::Runtime;
using namespace Corvane::Runtime::Testing;
namespace fs = std::filesystem;

namespace {

class FileWriterTest : public LoggerFixture {};

TEST_F(FileWriterTest, BlankTextsWriteNothing) {
    FileWriter w;
    ASSERT_TRUE(w.OpenFile((root / "a.log").string()));
    // Unicode white space counts too: no-break space, ideographic space, line separator.
    for (const char* blank : {"", " ", "\t\r\n", "\v\f ", "\u00A0", " \u3000\u2028\u0085"}) {
        SCOPED_TRACE(testing::PrintToString(blank));
        w.Write(blank);
    }
    EXPECT_EQ(ReadFile(root / "a.log"), "");
    w.Write(" x ");
    // Written through at once, before any close.
    EXPECT_EQ(ReadFile(root / "a.log"), " x \n");
    // Text, not white space: a zero-width space, a lone continuation byte, a cut sequence.
    for (const char* text : {"\u200B", "\x80", "\xE3\x80"}) {
        SCOPED_TRACE(testing::PrintToString(text));
        w.Write(text);
    }
    EXPECT_EQ(ReadFile(root / "a.log"), " x \n\u200B\n\x80\n\xE3\x80\n");
}

TEST_F(FileWriterTest, OpenTruncatesAndRefusesLinksAndMissingFolders) {
    std::ofstream(root / "old.log") << "previous run";
    FileWriter w;
    ASSERT_TRUE(w.OpenFile((root / "old.log").string()));
    EXPECT_EQ(ReadFile(root / "old.log"), "");
    std::ofstream(root / "target") << "t";
    fs::create_symlink(root / "target", root / "link.log");
    EXPECT_FALSE(w.OpenFile((root / "link.log").string()));
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(ReadFile(root / "target"), "t");
    EXPECT_FALSE(w.OpenFile((root / "no" / "such.log").string()));
    // Without a writer everything is a no-op.
    w.Write("x");
    w.Flush();
    w.Shutdown();
}

// /dev/full accepts the open and fails every write with "no space left".
TEST_F(FileWriterTest, FailedDiskWriteStopsTheWriter) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    FileWriter w;
    ASSERT_TRUE(w.OpenFile("/dev/full"));
    EXPECT_TRUE(w.IsOpen());
    w.Write("lost");
    EXPECT_FALSE(w.IsOpen());
    w.Write("later");
    w.Flush();
    EXPECT_FALSE(w.IsOpen());
}

}  // namespace
