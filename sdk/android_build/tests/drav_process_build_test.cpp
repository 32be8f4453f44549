/*
 * Checks the post-processing of an exported Android project against real files in a temporary
 * folder. The fixture lays out a game source folder and an export tree with stale copies in it,
 * and each fixture test changes one thing, runs Build or SetupLauncherGradle and compares the
 * resulting bytes. The Gradle rewrite is also compared with an awk program that states the same
 * rule separately. HasText needs no files, so its table runs outside the fixture.
 */
#include "sdk/android_build/drav_process_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/errors.h"

namespace fs = std::filesystem;
using Drav::DravSDK::DravProcessBuild;

namespace {

// Binary mode keeps CR, LF and NUL bytes as they are on disk. A file that cannot be opened reads
// as an empty string, so a missing file shows up as a content mismatch and not as an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file and takes the length from the view, so NUL bytes inside the contents are
// written too. The parent folder must exist already, because a stream does not create folders.
void WriteAll(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The rewrite as five lines of awk: an independent statement of the rule.
std::string AwkRewrite(const fs::path& input) {
    // The record separator takes CRLF, LF and lone CR as line ends, while print ends each line
    // with LF, so "a\rb" comes out as "a\nb\n". The application rule stands first and next skips
    // the rules after it. \047 is a single quote in octal, needed because the program itself sits
    // inside single quotes for the shell.
    std::string cmd =
        "awk 'BEGIN { RS = \"\\r\\n|\\n|\\r\" }\n"
        "/apply plugin/ && /com\\.android\\.application/ { print \"apply plugin: \\047com.android.application\\047\"; "
        "print \"apply plugin: \\047com.google.gms.google-services\\047\"; print \"apply plugin: "
        "\\047zelvogames.zlsdk-service\\047\"; next }\n"
        "/apply plugin/ && /com\\.google\\.gms\\.google-services/ { next }\n"
        "/apply plugin/ && /zelvogames\\.zlsdk-service/ { next }\n"
        "{ print }' '" + input.string() + "'";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    // Without a pipe the marker text is returned, which makes the comparison in the calling test
    // fail visibly.
    if (!p) return "<awk failed>";
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    // The pieces were appended by byte count, so invalid UTF-8 and NUL bytes from the input
    // survive into the expected text.
    return out;
}

// Gives each test its own tree: root_/game holds the sources and root_/export the project.
// Everything lives below root_, so one remove_all clears it.
class DravProcessBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/corvane_android_build_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        src_ = DravProcessBuild::SourceFolder(root_ / "game");
        project_ = root_ / "export";
        fs::create_directories(src_);
        fs::create_directories(project_ / "launcher");
        fs::create_directories(Assets());
        // Distinct contents, with bytes a text copy would mangle.
        sources_ = {{"google-services.json", std::string("{\"g\":1}\r\n\0\xff", 11)},
                    {"drav-services.json", "{\"drav\":2}"},
                    {"RKSDK.json", "{\"rk\":3}\n"},
                    {"IronSourceConfig.json", "{\"iron\":4}\n\n"}};
        // The first entry is built with an explicit length, 7 characters of JSON plus CR, LF, NUL
        // and 0xFF making 11, because a plain literal would stop at the NUL.
        for (const auto& [name, bytes] : sources_) WriteAll(src_ / name, bytes);
        // Three destinations start with old contents, while IronSourceConfig.json has none, so a
        // full build covers both replacing a file and creating one.
        WriteAll(project_ / "launcher" / "google-services.json", "stale");
        WriteAll(project_ / "launcher" / "drav-services.json", "stale");
        WriteAll(Assets() / "RKSDK.json", "stale");
        WriteAll(Gradle(), "apply plugin: 'com.android.application'\ndependencies {}\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Assets() const { return project_ / "kilnLibrary" / "src" / "main" / "assets"; }
    fs::path Gradle() const { return project_ / "launcher" / "build.gradle"; }
    // Two of the names belong beside the launcher's build.gradle; the other names go to the
    // library's assets folder.
    fs::path Destination(const std::string& name) const {
        return name == "google-services.json" || name == "drav-services.json" ? project_ / "launcher" / name
                                                                              : Assets() / name;
    }

    fs::path root_, src_, project_;
    // File name and contents, in a fixed order: the tests refer to entries 0, 1 and 3 by index, so
    // a new entry belongs at the end.
    std::vector<std::pair<std::string, std::string>> sources_;
};

TEST_F(DravProcessBuildTest, BuildCopiesEveryFileByteForByteOverStaleCopies) {
    DravProcessBuild::Build(project_, root_ / "game");
    for (const auto& [name, bytes] : sources_) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadAll(Destination(name)), bytes);
    }
    // The application line is replaced by the whole apply_plugin text, which brings no line end of
    // its own, and the dependencies line after it stays.
    EXPECT_EQ(ReadAll(Gradle()), std::string(DravProcessBuild::apply_plugin) + "\ndependencies {}\n");
}

// A source that is gone takes its stale destination with it, and the remaining files are still
// copied.
TEST_F(DravProcessBuildTest, MissingSourceRemovesItsDestination) {
    fs::remove(src_ / "drav-services.json");
    DravProcessBuild::Build(project_, root_ / "game");
    EXPECT_FALSE(fs::exists(project_ / "launcher" / "drav-services.json"));
    EXPECT_EQ(ReadAll(project_ / "launcher" / "google-services.json"), sources_[0].second);
}

TEST_F(DravProcessBuildTest, SourcesAreReadRelativeToTheWorkingFolderByDefault) {
    fs::path before = fs::current_path();
    fs::current_path(root_ / "game");
    // The working folder belongs to the whole process, so it is restored on both paths; otherwise
    // TearDown would delete the folder that later tests run in.
    try {
        DravProcessBuild::Build(project_);
    } catch (...) {
        fs::current_path(before);
        throw;
    }
    fs::current_path(before);
    EXPECT_EQ(ReadAll(Assets() / "IronSourceConfig.json"), sources_[3].second);
}

// A copy that cannot be made must not cost the old file (deleting first did).
TEST_F(DravProcessBuildTest, FailedCopyKeepsTheOldDestination) {
    // A folder under the source's name exists but cannot be copied as a file, which forces the
    // copy to fail after the source has been found.
    fs::remove(src_ / "google-services.json");
    fs::create_directory(src_ / "google-services.json");
    EXPECT_THROW(DravProcessBuild::Build(project_, root_ / "game"), Corvane::Platform::IOException);
    EXPECT_EQ(ReadAll(project_ / "launcher" / "google-services.json"), "stale");
    for (const auto& entry : fs::directory_iterator(project_ / "launcher"))
        EXPECT_NE(entry.path().filename().string().front(), '.') << "temporary file left: " << entry.path();
}

// Fixes the order of the build: launcher files first, then assets, then the Gradle file. The error
// comes at the first asset, so the launcher copies are new while build.gradle is untouched.
TEST_F(DravProcessBuildTest, WithoutTheAssetsFolderBuildFailsAfterTheLauncherFiles) {
    fs::remove_all(project_ / "kilnLibrary");
    const std::string gradleBefore = ReadAll(Gradle());
    try {
        DravProcessBuild::Build(project_, root_ / "game");
        FAIL() << "no error";
    } catch (const Corvane::Platform::IOException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Could not find a part of the path '" + (Assets() / "RKSDK.json").string() + "'.");
    }
    EXPECT_EQ(ReadAll(project_ / "launcher" / "google-services.json"), sources_[0].second);
    EXPECT_EQ(ReadAll(project_ / "launcher" / "drav-services.json"), sources_[1].second);
    EXPECT_EQ(ReadAll(Gradle()), gradleBefore);
}

// Each input is rewritten twice. One application line becomes three plugin lines and old services
// lines are dropped, so a second pass finds the same three lines and must give the same bytes.
TEST_F(DravProcessBuildTest, GradleRewriteMatchesTheAwkRuleAndIsStable) {
    const std::string app = "apply plugin: 'com.android.application'";
    const std::string gms = "apply plugin: 'com.google.gms.google-services'";
    const std::string svc = "apply plugin: 'zelvogames.zlsdk-service'";
    struct Case {
        const char* name;
        std::string input;
    } cases[] = {
        {"plain LF", app + "\nandroid {\n}\n"},
        {"CRLF endings", app + "\r\nandroid {\r\n}\r\n"},
        {"CR endings, no final terminator", "a\r" + app + "\rb"},
        {"no application line: services lines go, nothing added", gms + "\nx\n" + svc + "\n"},
        {"plugins already present", app + "\n" + gms + "\n" + svc + "\nandroid {}\n"},
        {"block twice", app + "\n" + gms + "\n" + svc + "\n" + app + "\n" + gms + "\n" + svc + "\n"},
        {"empty lines kept", "\n\n" + app + "\n\n"},
        {"invalid UTF-8 kept as bytes", "x\xff\xfe\n" + app + "\n"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(Gradle(), c.input);
        // The expected text has to be computed first, since SetupLauncherGradle overwrites the
        // file awk reads.
        const std::string expected = AwkRewrite(Gradle());
        DravProcessBuild::SetupLauncherGradle(project_);
        const std::string once = ReadAll(Gradle());
        EXPECT_EQ(once, expected);
        DravProcessBuild::SetupLauncherGradle(project_);
        EXPECT_EQ(ReadAll(Gradle()), once);
    }
}

// The three bytes EF BB BF open the file on a line that is not rewritten, and they must come back
// once, at the very start.
TEST_F(DravProcessBuildTest, ByteOrderMarkIsKept) {
    WriteAll(Gradle(), "\xEF\xBB\xBF// top\napply plugin: 'com.android.application'\n");
    DravProcessBuild::SetupLauncherGradle(project_);
    EXPECT_EQ(ReadAll(Gradle()), "\xEF\xBB\xBF// top\n" + std::string(DravProcessBuild::apply_plugin) + "\n");
}

// Every entry must match for HasText to be true, so an empty list is true. An entry starting with
// "regex:" is searched as a pattern, which is why "^plugin" fails on a line that begins with
// "apply".
TEST(DravProcessBuildHasText, EntriesAreSubstringsOrRegexSearches) {
    struct Case {
        const char* why;
        std::vector<std::string_view> texts;
        bool expected;
    } cases[] = {
        {"no entries", {}, true},
        {"every substring present", {"apply plugin", "application"}, true},
        {"case matters", {"Apply plugin"}, false},
        {"the first miss decides", {"nope", "apply"}, false},
        {"regex searches anywhere", {"regex:plug[a-z]+:"}, true},
        {"regex anchors hold", {"regex:^plugin"}, false},
        {"regex mixed with text", {"regex:'com\\.android\\.\\w+'", "apply"}, true},
        {"a regex prefix inside text is plain text", {"x regex:"}, false},
    };
    const std::string_view line = "apply plugin: 'com.android.application'";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DravProcessBuild::HasText(line, c.texts), c.expected);
    }
    // The pattern left after the prefix is a lone open parenthesis, and the error must arrive as
    // the platform's ArgumentException.
    const std::string_view bad[] = {"regex:("};
    EXPECT_THROW(DravProcessBuild::HasText(line, bad), Corvane::Platform::ArgumentException);
}

}  // namespace
