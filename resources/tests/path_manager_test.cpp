/*
 * Checks where resource files are looked for: first the download folder, then the asset packs in
 * the order they were added, and last the built-in folder. The tests set the folders through
 * PathManager or Application, lay out real files in a TempFolder and compare the path and the flag
 * that GetActualPath gives back. The last two cover the refusals, for a download folder that is
 * not set and for names that lead out of their folder. PathManager and Application are
 * process-wide, so the fixture resets all statics around each test.
 */
#include "resources/path_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/app/application.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/package/path_guard.h"
#include "resources/res_utility.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

using namespace Corvane::Runtime;
using Corvane::Platform::Application;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::RuntimePlatform;
using Corvane::Testing::TempFolder;
using Corvane::Testing::ThrowsExactly;
namespace fs = std::filesystem;

namespace {

class PathManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
};

TEST_F(PathManagerTest, ResUtilityNamesAndPlatforms) {
    EXPECT_EQ(ResUtility::dllPath, "Dll");
    EXPECT_EQ(ResUtility::resPath, "Res");
    EXPECT_EQ(ResUtility::luaPath, "Src");
    EXPECT_EQ(ResUtility::audioPath, "Audio/GeneratedSoundBanks");
    EXPECT_EQ(ResUtility::logPath, "Log");
    EXPECT_EQ(ResUtility::offsetBundle, 89);
    EXPECT_TRUE(ResUtility::popLocalFrame);
    struct Row {
        RuntimePlatform platform;
        const char* name;
    } rows[] = {
        {RuntimePlatform::Android, "Android"},      {RuntimePlatform::WindowsPlayer, "Windows"},
        {RuntimePlatform::IPhonePlayer, "iOS"},     {RuntimePlatform::OSXPlayer, "MacOS"},
        {RuntimePlatform::WebGLPlayer, "WebGL"},    {RuntimePlatform::LinuxPlayer, "Unsupported"},
        {RuntimePlatform::WindowsEditor, "Unsupported"}, {RuntimePlatform::OSXEditor, "Unsupported"},
    };
    // Platforms without a resource folder of their own, the editors and the Linux player among
    // them, all report "Unsupported", which then also serves as a folder name.
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        Application::SetPlatform(r.platform);
        EXPECT_EQ(ResUtility::GetPlatformName(), r.name);
    }
}

// The folders are taken from the application at first use, so the player can set them before.
TEST_F(PathManagerTest, FoldersComeFromTheApplicationAtFirstUse) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    Application::SetPersistentDataPath("/data/persist");
    Application::SetStreamingAssetsPath("/app/streaming");
    // The Application values must be set before these calls, since the first use takes the folders
    // over and keeps them.
    EXPECT_EQ(PathManager::PlatformName(), "Windows");
    EXPECT_EQ(PathManager::DownloadDataPath(), "/data/persist");
    EXPECT_EQ(PathManager::PlayerDataPath(), "/app/streaming");
    EXPECT_TRUE(PathManager::AssetPackPaths().empty());
    // Later changes of the application do not move the folders.
    Application::SetPersistentDataPath("/elsewhere");
    EXPECT_EQ(PathManager::GetDownloadDataPath("a/b.txt"), "/data/persist/a/b.txt");
    // An empty name still gets the separator, so the result is the folder with a slash at the end.
    EXPECT_EQ(PathManager::GetPlayerDataPath(""), "/app/streaming/");
    // The manifest of the Windows player is looked for under "Res/Windows".
    bool isApp = false;
    // Nothing exists under the persistent folder, so the lookup falls through to the built-in
    // folder and sets the flag.
    EXPECT_EQ(PathManager::GetActualPath("Res/" + PathManager::PlatformName() + "/manifest.bytes", isApp),
              "/app/streaming/Res/Windows/manifest.bytes");
    EXPECT_TRUE(isApp);
}

TEST_F(PathManagerTest, AddAssetPackKeepsOrderWithoutRepeats) {
    PathManager::AddAssetPack("/p/one");
    PathManager::AddAssetPack("/p/two");
    PathManager::AddAssetPack("/p/one");
    PathManager::AddAssetPack("/p/One");  // texts compare exactly
    EXPECT_EQ(PathManager::AssetPackPaths(), (std::vector<std::string>{"/p/one", "/p/two", "/p/One"}));
}

// Each file is placed so that one step of the order decides. Its content is never read; only the
// chosen path and the flag are compared.
TEST_F(PathManagerTest, ResolutionOrderDownloadThenPacksThenBuiltIn) {
    TempFolder t("order");
    PathManager::SetDownloadDataPath(t.Str("dl"));
    PathManager::SetPlayerDataPath(t.Str("app"));
    PathManager::AddAssetPack(t.Str("pack1"));
    PathManager::AddAssetPack(t.Str("pack2") + "/");  // a trailing separator is not doubled
    t.Write("dl/both.txt", "d");
    t.Write("pack1/both.txt", "1");
    t.Write("pack1/packs.txt", "1");
    t.Write("pack2/packs.txt", "2");
    t.Write("pack2/second.txt", "2");
    t.Write("app/builtin.txt", "a");
    // The same name exists as a folder in the download folder and as a file in the second pack. A
    // check for mere existence would stop at the folder.
    fs::create_directories(t.Str("dl/folder.txt"));  // a folder is not a plain file
    t.Write("pack2/folder.txt", "2");

    struct Row {
        const char* file;
        std::string expected;
        bool isApp;
        const char* why;
    } rows[] = {
        {"both.txt", t.Str("dl") + "/both.txt", false, "download beats a pack"},
        {"packs.txt", t.Str("pack1") + "/packs.txt", false, "first pack beats the second"},
        {"second.txt", t.Str("pack2") + "/second.txt", false, "only in the second pack"},
        {"folder.txt", t.Str("pack2") + "/folder.txt", false, "download folder of that name skipped"},
        {"builtin.txt", t.Str("app") + "/builtin.txt", true, "built in"},
        {"nowhere.txt", t.Str("app") + "/nowhere.txt", true, "missing everywhere: built-in path, untested"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        // Starts as the opposite of the expected value, so a lookup that forgets to write the flag
        // fails.
        bool isApp = !r.isApp;
        EXPECT_EQ(PathManager::GetActualPath(r.file, isApp), r.expected);
        EXPECT_EQ(isApp, r.isApp);
        // The overload without the flag must choose the same path.
        EXPECT_EQ(PathManager::GetActualPath(r.file), r.expected);
    }
}

// With an empty download folder "etc/hostname" became "/etc/hostname" and the
// containment check let it through.
TEST_F(PathManagerTest, AnUnsetDownloadFolderIsRefused) {
    // One name would hit a system file if it were joined to an empty root, the other is an
    // ordinary relative name. Both must be refused, since the missing folder is the error and not
    // the name.
    for (const char* file : {"etc/hostname", "keep.txt"}) {
        SCOPED_TRACE(file);
        PathManager::SetDownloadDataPath("");
        EXPECT_THAT([&] { PathManager::GetActualPath(file); },
                    Corvane::Testing::ThrowsExactly<Corvane::Platform::InvalidOperationException>(
                        "The download folder is not set: no file can be looked up."));
    }
    // The guard refuses an empty root on its own, so other callers do not depend on the check in
    // PathManager. The first form answers false, the second throws.
    EXPECT_FALSE(Corvane::Platform::PathGuard::ResolvesInside("", "/etc/hostname"));
    EXPECT_FALSE(Corvane::Platform::PathGuard::ResolvesInside("", "keep.txt"));
    EXPECT_THROW(Corvane::Platform::PathGuard::ResolveInside("", "etc/hostname", "file"),
                 Corvane::Platform::ArgumentException);
}

TEST_F(PathManagerTest, PathsOutOfTheirFolderAreRefused) {
    TempFolder t("escape");
    PathManager::SetDownloadDataPath(t.Str("dl"));
    PathManager::SetPlayerDataPath(t.Str("app"));
    PathManager::AddAssetPack(t.Str("pack"));
    // The file really exists outside the folders, so the refusals below come from leaving the
    // folder and not from a missing target.
    t.Write("secret.txt", "s");
    t.Write("dl/keep.txt", "k");
    fs::create_directories(t.Str("pack"));
    fs::create_symlink(t.Str("secret.txt"), t.Str("dl/linked.txt"));
    // The link points at the temporary folder itself, so "up/secret.txt" reaches the secret file
    // through a pack without a single ".." in the name. A check on the text alone would miss it.
    fs::create_directory_symlink(t.Str(), t.Str("pack/up"));
    struct Row {
        const char* file;
        const char* why;
    } rows[] = {
        {"../secret.txt", "parent"},
        {"Res/../../secret.txt", "climbs out later"},
        {"/etc/passwd", "absolute"},
        {"linked.txt", "download link to a file outside"},
        {"up/secret.txt", "pack link to a folder outside"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        // Starts as true and must be false after the throw, so the flag is cleared before the path
        // is refused.
        bool isApp = true;
        EXPECT_THAT([&] { PathManager::GetActualPath(r.file, isApp); },
                    ThrowsExactly<ArgumentException>(std::string("Path escapes its root directory: ") + r.file, "file"));
        EXPECT_FALSE(isApp);
    }
    // Creates the folder "Res", which has to exist for the system to follow "Res/..". The name
    // then stays inside the download folder and is accepted, and the path comes back as written,
    // without being shortened to "keep.txt".
    t.Write("dl/Res/other.txt", "o");
    EXPECT_EQ(PathManager::GetActualPath("Res/../keep.txt"), t.Str("dl") + "/Res/../keep.txt");
}

}  // namespace
