#include "resources/file_helper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/package/package_file_reader.h"
#include "resources/path_manager.h"
#include "testing/temp_folder.h"

using namespace Corvane::Runtime;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::IOException;
using Corvane::Platform::PackageFileReader;
using Corvane::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// Gives a missing file a visible text, so it can't be confused with an empty one.
std::string Str(const std::optional<FileHelper::Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<null>"; }

// Counts what the package is asked, to show the order of the lookups.
class CountingPackage : public PackageFileReader {
public:
    int reads = 0;
    std::string lastPath;

protected:
    // The one name that exists here is not the one DoRead serves, so existence and reading are
    // checked apart.
    bool DoExists(const std::string& rel) override { return rel == "in/app.txt"; }
    std::optional<std::vector<std::uint8_t>> DoRead(const std::string& rel) override {
        ++reads;
        // Recorded before the name is judged, so tests can also inspect lookups that find nothing.
        lastPath = rel;
        if (rel != "Src/data_0.bytes") return std::nullopt;
        return std::vector<std::uint8_t>{'p', 'k', 'g'};
    }
};

class FileHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the two paths are set, as they belong to this test.
        Corvane::Platform::ResetAllStatics();
        PathManager::SetDownloadDataPath(t.Str("dl"));
        PathManager::SetPlayerDataPath(t.Str("app"));
    }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
    TempFolder t{"helper"};
};

TEST_F(FileHelperTest, BuiltInReadAsksAssetPacksThenThePackage) {
    auto pkg = std::make_shared<CountingPackage>();
    FileHelper::SetPackageReader(pkg);
    const std::string builtIn = PathManager::GetPlayerDataPath("Src/data_0.bytes");

    // With no pack added yet, the read goes straight to the package, which sees the name without
    // the player data path.
    EXPECT_EQ(Str(FileHelper::ReadAllBytesInApp(builtIn)), "pkg");
    EXPECT_EQ(pkg->reads, 1);
    EXPECT_EQ(pkg->lastPath, "Src/data_0.bytes");

    PathManager::AddAssetPack(t.Str("pack1"));
    PathManager::AddAssetPack(t.Str("pack2"));
    // pack1 was added first but lacks the file, so the lookup moves on to pack2.
    t.Write("pack2/Src/data_0.bytes", "second pack");
    EXPECT_EQ(Str(FileHelper::ReadAllBytesInApp(builtIn)), "second pack");
    EXPECT_EQ(pkg->reads, 1);  // the package is not asked when a pack has the file
    // Now both packs hold the name, and the one added first wins.
    t.Write("pack1/Src/data_0.bytes", "first pack");
    EXPECT_EQ(Str(FileHelper::ReadAllBytesInPack("Src/data_0.bytes")), "first pack");

    EXPECT_EQ(Str(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Src/none.bytes"))), "<null>");
    EXPECT_EQ(pkg->lastPath, "Src/none.bytes");
    EXPECT_TRUE(FileHelper::ExistsInApp("in/app.txt"));
    EXPECT_FALSE(FileHelper::ExistsInApp("Src/none.bytes"));
}

// Only the leading built-in folder is removed; the same text further on is part of the name.
TEST_F(FileHelperTest, OnlyTheLeadingBuiltInFolderIsRemoved) {
    auto pkg = std::make_shared<CountingPackage>();
    FileHelper::SetPackageReader(pkg);
    const std::string prefix = PathManager::GetPlayerDataPath("");
    // The result is ignored because the package has no such file; only the name it was asked for
    // matters. Removing each occurrence of the prefix would have left "a/b".
    FileHelper::ReadAllBytesInApp(prefix + "a/" + prefix + "b");
    EXPECT_EQ(pkg->lastPath, "a/" + prefix + "b");
}

TEST_F(FileHelperTest, DefaultPackageIsOpenedFromThePlayerDataPath) {
    // No package there yet: everything reads as missing, no error.
    EXPECT_FALSE(FileHelper::ExistsInApp("Res/x.txt"));
    EXPECT_EQ(FileHelper::ReadAllTextInApp("Res/x.txt"), std::nullopt);
    EXPECT_EQ(Str(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Res/x.txt"))), "<null>");
    // The file appears after the failed lookups, and the same calls then find it, so an earlier
    // miss must not be remembered.
    t.Write("app/Res/x.txt", "built in");
    EXPECT_TRUE(FileHelper::ExistsInApp("Res/x.txt"));
    EXPECT_EQ(FileHelper::ReadAllTextInApp("Res/x.txt"), std::optional<std::string>("built in"));
    EXPECT_EQ(Str(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("Res/x.txt"))), "built in");
}

TEST_F(FileHelperTest, OutsideNamesAreRefusedEverywhere) {
    // The target really exists next to the app and pack folders, so the exceptions below can't
    // stem from a missing file.
    t.Write("secret.txt", "s");
    t.Write("app/in.txt", "i");
    PathManager::AddAssetPack(t.Str("pack"));
    fs::create_directories(t.Str("pack"));
    // The name link.txt looks harmless by itself; it is refused because of where the link leads.
    fs::create_symlink(t.Str("secret.txt"), t.Str("pack/link.txt"));
    EXPECT_THROW(FileHelper::ReadAllBytesInApp(PathManager::GetPlayerDataPath("../secret.txt")), ArgumentException);
    EXPECT_THROW(FileHelper::ReadAllBytesInPack("link.txt"), ArgumentException);
    EXPECT_THROW(FileHelper::ExistsInApp("../secret.txt"), ArgumentException);
    EXPECT_THROW(FileHelper::ReadAllTextInApp("/etc/passwd"), ArgumentException);
}

TEST_F(FileHelperTest, ReadAllBytesOfPlainFiles) {
    // The length is given because a plain C string would end at the zero byte.
    t.Write("f.bin", std::string("\x00\xFF", 2));
    EXPECT_EQ(Str(FileHelper::ReadAllBytes(t.Str("f.bin"))), std::string("\x00\xFF", 2));
    EXPECT_EQ(FileHelper::ReadAllBytes(t.Str("none.bin")), std::nullopt);
    fs::create_directories(t.Str("dir"));
    // A missing file gives an empty optional, but a path that exists and is a folder throws.
    EXPECT_THROW(FileHelper::ReadAllBytes(t.Str("dir")), IOException);
}

TEST_F(FileHelperTest, CopyFolderCopiesTheTreeAndOverwrites) {
    t.Write("src/a.txt", "a");
    t.Write("src/sub/deep/b.txt", "b");
    // An empty folder has no file that would cause its creation, so it must be copied in its own
    // right.
    fs::create_directories(t.Str("src/empty"));
    t.Write("dst/a.txt", "old");
    t.Write("dst/keep.txt", "k");
    FileHelper::CopyFolder(t.Str("src"), t.Str("dst"));
    EXPECT_EQ(t.Read("dst/a.txt"), "a");
    EXPECT_EQ(t.Read("dst/sub/deep/b.txt"), "b");
    EXPECT_TRUE(fs::is_directory(t.Str("dst/empty")));
    // Copying merges into the destination: a.txt is replaced, while a file absent from the source
    // stays.
    EXPECT_EQ(t.Read("dst/keep.txt"), "k");
}

TEST_F(FileHelperTest, CopyFolderNamesStayBelowTheDestination) {
    // A source given with a trailing slash, and a name that repeats the source text.
    t.Write("s/x/s/y.txt", "y");
    FileHelper::CopyFolder(t.Str("s") + "/", t.Str("d"));
    EXPECT_EQ(t.Read("d/x/s/y.txt"), "y");
    // If the separator were lost when joining, "d" and "x/s/y.txt" would give "dx/s/y.txt".
    EXPECT_FALSE(fs::exists(t.Str("dx")));
    // Backslashes in the folder texts are turned into slashes.
    FileHelper::CopyFolder(t.Str("s"), t.Str() + "\\e");
    EXPECT_EQ(t.Read("e/x/s/y.txt"), "y");
}

TEST_F(FileHelperTest, CopyFolderRefusesLinksOut) {
    t.Write("secret.txt", "s");
    t.Write("src/a.txt", "a");
    fs::create_symlink(t.Str("secret.txt"), t.Str("src/out.txt"));
    EXPECT_THROW(FileHelper::CopyFolder(t.Str("src"), t.Str("dst")), ArgumentException);
    // Only the link's target is checked; whether a.txt was copied before the exception is left
    // open.
    EXPECT_FALSE(fs::exists(t.Str("dst/out.txt")));
    // A missing source folder is an error, unlike a missing file in ReadAllBytes.
    EXPECT_THROW(FileHelper::CopyFolder(t.Str("none"), t.Str("dst2")), IOException);
}

}  // namespace
