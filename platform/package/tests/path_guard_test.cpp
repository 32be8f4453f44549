/*
 * Tests containment in two stages. A table of path strings goes through IsContained, which must
 * judge them by their parts alone, and then a real folder with links goes through ResolveInside,
 * which must also notice when a link leads out of the root.
 */
#include "platform/package/path_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/errors.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

namespace fs = std::filesystem;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::PathGuard;
using Corvane::Testing::ThrowsExactly;

TEST(PathGuard, LexicalContainment) {
    // The deciding rule is that the depth may never fall below the root at any step: "a/b/../../c"
    // goes 1, 2, 1, 0, 1 and passes, while "a/../../x" goes 1, 0, -1 and fails. Only a part that
    // is exactly ".." climbs, so "..x" is a plain name.
    struct Row {
        const char* path;
        bool contained;
        const char* why;
    } rows[] = {
        {"Res/Android/manifest.bytes", true, "plain relative"},
        {"", true, "the root itself"},
        {"./a/./b", true, "dots stay"},
        {"a/../b", true, "climbs back down inside"},
        {"a/b/../../c", true, "returns to the root level"},
        {"..", false, "the parent"},
        {"../x", false, "starts above"},
        {"a/../../x", false, "climbs above later"},
        {"a\\..\\..\\x", false, "backslash separators count"},
        {"/etc/passwd", false, "absolute"},
        {"\\share\\x", false, "rooted with backslash"},
        {"C:/x", false, "drive letter"},
        {"..x/y", true, "a name that starts with two dots"},
        {"a/..b", true, "a name that ends with dots"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(PathGuard::IsContained(r.path), r.contained) << r.path;
    }
}

TEST(PathGuard, ResolveInsideFollowsLinksToCheckThem) {
    Corvane::Testing::TempFolder temp("guard");
    const fs::path& dir = temp.Path();
    fs::create_directories(dir / "root" / "sub");
    std::ofstream(dir / "secret") << "x";
    fs::create_symlink(dir / "secret", dir / "root" / "out");
    fs::create_directory_symlink(dir / "root" / "sub", dir / "root" / "in");
    const std::string root = (dir / "root").string();

    // The file does not exist yet, so resolving must work for paths that are about to be created.
    EXPECT_EQ(PathGuard::ResolveInside(root, "sub/new.txt", "file"), root + "/sub/new.txt");
    // The result keeps the link name "in" and is not rewritten to its target "sub".
    EXPECT_EQ(PathGuard::ResolveInside(root, "in/x", "file"), root + "/in/x");
    // "out" is lexically inside, so this refusal depends on following the link. The third argument
    // comes back as the parameter name of the exception.
    EXPECT_THAT([&] { PathGuard::ResolveInside(root, "out", "file"); },
                ThrowsExactly<ArgumentException>("Path escapes its root directory: out", "file"));
    EXPECT_THROW(PathGuard::ResolveInside(root, "../secret", "file"), ArgumentException);
}
