// The download folder is outside input: a copy of the sample content is put
// there and damaged the way whoever controls that folder could, one row at a
// time. Every row says what must happen instead of a crash, a hang, a file
// used although refused, or a file outside the folder touched.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "loading/code_settings.h"
#include "loading/crypto.h"
#include "loading/hot_update_loader.h"
#include "loading/tests/test_support.h"
#include "loading/utility_asset.h"
#include "loading/utility_assembly.h"
#include "loading/xxtea.h"
#include "logging/log_to_file.h"
#include "platform/base/statics.h"
#include "platform/bundle/bundle_assets.h"
#include "resources/asset.h"
#include "resources/bundled_asset.h"
#include "resources/path_manager.h"
#include "resources/resource_limits.h"
#include "resources/versions.h"
#include "samples/game/sample_game.h"
#include "testing/poll.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
namespace P = Corvane::Platform;

namespace {

// The folder name repeats the platform name given to PathManager in SetUp; the two have to stay
// equal.
const std::string kDll = "Dll/Unsupported/";

// Reads the file unchanged, line ends included. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh copy of the sample content as the download folder, an empty
// application package, and the sample's public key.
class HostileDownload : public ::testing::Test {
public:
    // The reset comes first because it would wipe the paths, keys and switches set after it.
    // Calling emplace again drops the previous folders, so a second SetUp starts from undamaged
    // content.
    void SetUp() override {
        P::ResetAllStatics();
        dirs.emplace();
        fs::copy(Corvane::Sample::SampleGame::ContentDir(), dirs->download, fs::copy_options::recursive);
        fs::create_directories(dirs->root / "outside");
        dirs->Apply();
        PathManager::SetPlatformName("Unsupported");
        CodeSettings::SetCodeFileKey(ReadText(CORVANE_SAMPLE_KEY_FILE));
        CodeSettings::SetSignaturePublicKey(Crypto::FromHex(ReadText(CORVANE_SAMPLE_PUBLIC_KEY_FILE)));
        CodeSettings::SetSignatureCheck(true);
        console.emplace();
    }
    // Workers are joined before the console capture and the statics go away, since a running
    // worker could still use both.
    void TearDown() override {
        HotUpdateLoader::JoinWorkers();
        console.reset();
        P::ResetAllStatics();
    }
    fs::path Dl(const std::string& rel) const { return dirs->download / rel; }
    fs::path Outside(const std::string& rel) const { return dirs->root / "outside" / rel; }
    // Copies the signature along with the file, so the pair still matches byte for byte and just
    // the path named in the signature is wrong.
    void Replace(const std::string& from, const std::string& to) const {
        fs::copy_file(Dl(from), Dl(to), fs::copy_options::overwrite_existing);
        fs::copy_file(Dl(from + ".sig"), Dl(to + ".sig"), fs::copy_options::overwrite_existing);
    }
    // Moves the file to the outside folder and leaves a link under its old name. The bytes read
    // through the link are unchanged, so a refusal can come only from where the link leads. The
    // original is removed first because a link cannot be created over an existing file.
    void LinkOut(const std::string& rel) const {
        fs::copy_file(Dl(rel), Outside(fs::path(rel).filename().string()), fs::copy_options::overwrite_existing);
        fs::remove(Dl(rel));
        fs::create_symlink(Outside(fs::path(rel).filename().string()), Dl(rel));
    }
    // Counts lines, not occurrences: a line holding the text twice adds 1. An empty text matches
    // every line, so it is no use as a check.
    int Logged(const std::string& part) {
        int n = 0;
        for (auto& l : console->Lines()) n += l.text.find(part) != std::string::npos;
        return n;
    }

    // Both are optional so that SetUp and TearDown can rebuild them between the rows of one test.
    std::optional<ContentDirs> dirs;
    std::optional<ConsoleCapture> console;
};

bool WaitForAotLoaded() {
    return Corvane::Testing::PollUntil([] { return HotUpdateLoader::IsAOTLoaded(); });
}

// Each row damages a fresh copy in one way, then loads one file twice: the first load shows
// whether the copy is used, the second that a refusal is not reported again.
TEST_F(HostileDownload, SignedFilesAreBoundToTheirPathVersionAndBytes) {
    struct Row {
        const char* why;
        std::function<void(HostileDownload&)> damage;
        std::string file;        // the file then loaded through the signature check
        bool used;               // whether the downloaded copy is used
        std::string logged;      // part of the one refusal line
    } rows[] = {
        {"intact copy", [](HostileDownload&) {}, "Src/data_0.bytes", true, ""},
        {"a signed pack renamed into another pack's place",
         [](HostileDownload& t) { t.Replace("Src/data_1.bytes", "Src/data_0.bytes"); }, "Src/data_0.bytes", false,
         "signed for another path ('Src/data_1.bytes')"},
        {"one metadata image renamed as another",
         [](HostileDownload& t) { t.Replace(kDll + "Corvane.Meta.Tasks.bytes", kDll + "Corvane.Meta.Base.bytes"); },
         kDll + "Corvane.Meta.Base.bytes", false, "signed for another path"},
        {"an older signed version",
         [](HostileDownload&) { CodeSettings::SetMinimumContentVersion(2); }, kDll + "Corvane.Procedure.bytes", false,
         "signed for content version 1, older than 2"},
        {"bytes changed after signing",
         [](HostileDownload& t) {
             // Flips the lowest bit of the last byte. Length, path and signature file stay as they
             // were, so only a comparison of the content can notice.
             Bytes b = ReadFile(t.Dl("Src/data_2.bytes"));
             b.back() ^= 1;
             WriteFile(t.Dl("Src/data_2.bytes"), b);
         },
         "Src/data_2.bytes", false, "content differs from its signature"},
        {"a plain signature over the bytes only",
         [](HostileDownload& t) {
             // The signature file now holds a bare signature with no path or version in it, so it
             // is refused for its form.
             WriteFile(t.Dl("Src/data_3.bytes.sig"), Crypto::SignEd25519(Bytes(32, 1), ReadFile(t.Dl("Src/data_3.bytes"))));
         },
         "Src/data_3.bytes", false, "malformed signature statement"},
        {"a signature file linked out of the folder",
         [](HostileDownload& t) { t.LinkOut("Src/data_4.bytes.sig"); }, "Src/data_4.bytes", false,
         "Path escapes its root directory: Src/data_4.bytes.sig"},
        {"a code file linked out of the folder",
         [](HostileDownload& t) { t.LinkOut(kDll + "Corvane.Procedure.bytes"); }, kDll + "Corvane.Procedure.bytes",
         false, "Path escapes its root directory"},
        {"a code file over its size limit",
         [](HostileDownload&) { ResourceLimits::SetMaxBytes(FileKind::Code, 1000); }, kDll + "Corvane.Procedure.bytes",
         false, "more than the limit of 1000 for code files"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        // The test framework has already run SetUp once and will run TearDown at the end. Calling
        // them here in the opposite order keeps the pairs balanced and stops limits or switches
        // set by one row from reaching the next.
        TearDown();
        SetUp();
        r.damage(*this);
        // rfind with position 0 tests for a leading "Src/". The kind selects the size limit, so
        // the row that lowers the limit for code files works only if its "Dll/" path is loaded as
        // Code.
        const FileKind kind = r.file.rfind("Src/", 0) == 0 ? FileKind::ScriptPack : FileKind::Code;
        std::optional<Bytes> got;
        // A refusal has to arrive as an empty result; an exception fails the row.
        ASSERT_NO_THROW(got = Utility::Asset::LoadVerifiedByteFile(r.file, kind));
        EXPECT_EQ(got.has_value(), r.used);
        if (r.used) {
            EXPECT_EQ(*got, ReadFile(Dl(r.file)));
        }
        // Refused copies count as missing, and are reported once.
        ASSERT_NO_THROW(Utility::Asset::LoadVerifiedByteFile(r.file, kind));
        // Two loads were made, yet a refused file gives 1 line and not 2; a used file gives 0.
        EXPECT_EQ(Logged("Ignored file"), r.used ? 0 : 1);
        if (!r.used) {
            EXPECT_EQ(Logged(r.logged), 1);
        }
    }
}

// Every row has to reach the loaded state, whether the fault is in the list itself or in an image
// it names.
TEST_F(HostileDownload, CodeListFaultsNeverHangTheBoot) {
    struct Row {
        const char* why;
        std::function<void(HostileDownload&)> damage;
        std::string logged;
    } rows[] = {
        {"the list linked out of the folder",
         [](HostileDownload& t) { t.LinkOut(kDll + "HotUpdateAssemblyManifest.json"); },
         "Path escapes its root directory: " + kDll + "HotUpdateAssemblyManifest.json"},
        {"the list over its size limit",
         [](HostileDownload&) { ResourceLimits::SetMaxBytes(FileKind::CodeList, 4); }, "for code lists"},
        {"climbing and absolute names",
         [](HostileDownload& t) {
             WriteText(t.Dl(kDll + "HotUpdateAssemblyManifest.json"), R"(["../../../x", "/etc/passwd", "a\u0000b"])");
         },
         "the name leaves the code folder"},
        {"a linked image among good ones",
         [](HostileDownload& t) { t.LinkOut(kDll + "Corvane.Meta.Tasks.bytes"); }, "Path escapes its root directory"},
        {"a truncated image with the signature check off",
         [](HostileDownload& t) {
             // With the check on, the altered image would be refused for its signature and never
             // reach the image loader, which is what this row tests.
             CodeSettings::SetSignatureCheck(false);
             const std::string key = CodeSettings::CodeFileKey();
             const fs::path file = t.Dl(kDll + "Corvane.Meta.Tasks.bytes");
             // The cut is made on the decrypted image, which is then encrypted again with the same
             // key. Decryption therefore succeeds and the fault shows up only when the image is
             // loaded.
             Bytes image = *XXTEA::Decrypt(ReadFile(file), std::string_view(key));
             // Keeps the first 6144 bytes. The image has to be longer than that, or resize would
             // pad it instead of cutting it.
             image.resize(0x1800);  // the later loaded segments are cut off
             WriteFile(file, XXTEA::Encrypt(image, std::string_view(key)));
         },
         "load Corvane.Meta.Tasks ret:BAD_IMAGE_FORMAT"},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.why);
        TearDown();
        SetUp();
        r.damage(*this);
        ASSERT_NO_THROW(HotUpdateLoader::LoadAOT());
        ASSERT_TRUE(WaitForAotLoaded());
        // Joined before counting, so that no worker is still adding lines.
        HotUpdateLoader::JoinWorkers();
        // At least one, because a row can cause several matching lines: the one with bad names
        // lists three of them.
        EXPECT_GE(Logged(r.logged), 1);
    }
}

TEST_F(HostileDownload, EachRefusedNameIsLoggedOnceAndTheRestStillLoads) {
    // "../up" is listed twice on purpose, to show that the repeat adds no second line.
    WriteText(Dl(kDll + "HotUpdateAssemblyManifest.json"),
              R"(["Corvane.Meta.Base", "../up", "/abs", "a\u0000b", "../up", "Corvane.Meta.Tasks"])");
    LinkOut(kDll + "Corvane.Meta.Tasks.bytes");
    HotUpdateLoader::LoadAOT();
    ASSERT_TRUE(WaitForAotLoaded());
    HotUpdateLoader::JoinWorkers();
    EXPECT_EQ(Logged("Ignored file '../up': the name leaves the code folder"), 1);
    EXPECT_EQ(Logged("Ignored file '/abs': the name leaves the code folder"), 1);
    // The zero byte is expected in the log as the four visible characters \x00, so it cannot cut
    // the line short.
    EXPECT_EQ(Logged("Ignored file 'a\\x00b': the name leaves the code folder"), 1);
    EXPECT_EQ(Logged("Ignored file 'Dll/Unsupported/Corvane.Meta.Tasks.bytes': Path escapes its root directory"), 1);
    // The loop went on past the linked image to the good one and finished.
    EXPECT_EQ(Logged("[App::LoadMetadataForAotAssembly] load complete"), 1);
    // Holds when there is no result line for this image, or when each one says ALREADY_LOADED; any
    // other result makes the counts differ.
    EXPECT_EQ(Logged("load Corvane.Meta.Base ret:"), Logged("load Corvane.Meta.Base ret:ALREADY_LOADED"));
}

TEST_F(HostileDownload, BundlesAreReadWithinTheirLimitAndNeverMapped) {
    Versions::Initialize();
    ASSERT_TRUE(Versions::Manifest);
    // A mapped file that shrinks under the mapping would kill the process here.
    auto title = Asset::Load("Assets/Sample/UI/Title.txt", P::TypeOf<P::DataAsset>());
    ASSERT_TRUE(title->asset);
    // Emptied after the title has loaded, so the logo has to come from bytes already in memory.
    fs::resize_file(Dl("Res/Unsupported/sample_ui"), 0);
    auto logo = Asset::Load("Assets/Sample/UI/Logo.png", P::TypeOf<P::ImageAsset>());
    ASSERT_TRUE(logo->asset);

    // A huge sparse bundle is refused by its size, before any of it is read.
    fs::resize_file(Dl("Res/Unsupported/sample_prefabs"), 3ull << 30);
    // ru_maxrss is a peak that does not fall again, so the difference also shows memory that was
    // taken and released during the load.
    struct rusage before {};
    getrusage(RUSAGE_SELF, &before);
    auto banner = Asset::Load("Assets/Sample/Prefabs/Banner.prefab", nullptr);
    struct rusage after {};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_FALSE(banner->asset);
    // The full text, with the bundle limit of 256 MiB, matches one line. The shorter text below
    // matches that line and the fallback's refusal, hence 2.
    EXPECT_EQ(Logged("holds 3221225472 bytes, more than the limit of 268435456 for bundles."), 1);
    EXPECT_EQ(Logged("holds 3221225472 bytes, more than the limit of"), 2);  // the fallback read is refused too
    // 64 * 1024 kilobytes is 64 MiB, far below the 3 GiB that reading the whole file would take.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
}

TEST_F(HostileDownload, LogFolderThatIsALinkIsRefusedAndItsTargetKept) {
    // Day folders with a file in each: had logging followed the link and cleared old days, these
    // files would be gone.
    for (const char* day : {"2020_01_01", "2020_01_02", "2020_01_03", "2020_01_04"}) {
        fs::create_directories(Outside(std::string("home/") + day));
        WriteText(Outside(std::string("home/") + day + "/precious.txt"), "x");
    }
    // The link cannot be created while something exists at that path; remove_all accepts a missing
    // folder.
    fs::remove_all(Dl("Logs"));
    fs::create_directory_symlink(Outside("home"), Dl("Logs"));
    LogToFile f;
    // All three calls run against the refused folder and have to return normally. The empty path
    // afterwards shows that no log file was chosen.
    f.Init();
    f.Write("line");
    f.DeInit();
    EXPECT_EQ(f.CurrentLogPath(), "");
    for (const char* day : {"2020_01_01", "2020_01_02", "2020_01_03", "2020_01_04"})
        EXPECT_EQ(ReadText(Outside(std::string("home/") + day + "/precious.txt")), "x") << day;
    EXPECT_EQ(Logged("The log folder " + Dl("Logs").string() + " is a symbolic link"), 1);
}

}  // namespace
