/*
 * Tests the background loading of metadata images named in a JSON list. The fixture writes
 * encrypted images and the list into a temporary built-in folder, and replaces the metadata loader
 * with a recorder. A test then runs the worker to its end and compares the recorded names, the
 * console lines and the loaded flag. Joining the worker before checking is what makes the results
 * repeatable.
 */
#include "loading/hot_update_loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "loading/code_settings.h"
#include "loading/tests/test_support.h"
#include "loading/xxtea.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
namespace P = Corvane::Platform;

namespace {

const char kKey[] = "MetaTestKey0123456";
const std::string kComplete = "[App::LoadMetadataForAotAssembly] load complete";
// The measured time follows this text and varies, so tests match it as a prefix.
const std::string kCost = "CodeInit LoadMetadata Cost = ";

}  // namespace

class HotUpdateLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because it clears static state, which the folder, key and loader settings
        // below then fill again.
        P::ResetAllStatics();
        dirs.Apply();
        capture.emplace();
        CodeSettings::SetCodeFileKey(kKey);
        // Records each image it is handed; the image's text is its name.
        HotUpdateLoader::SetMetadataLoader([this](std::span<const std::uint8_t> b, HomologousImageMode mode) {
            // The loader runs on a worker thread, so the records shared with the test are guarded.
            std::lock_guard<std::mutex> g(lock);
            std::string name(b.begin(), b.end());
            loaded.push_back(name);
            modes.push_back(mode);
            // Both failing names are recorded before they fail, so they still show up in Loaded().
            if (name == "bad") return LoadImageErrorCode::ABI_MISMATCH;
            if (name == "throws") throw P::InvalidOperationException("image refused");
            return LoadImageErrorCode::OK;
        });
    }
    void TearDown() override { P::ResetAllStatics(); }

    // The decrypted bytes equal the file's base name, which lets the recorder tell images apart.
    // "Unsupported" in the path is what ResourceAccess::PlatformName returns.
    void Image(const std::string& name) {
        WriteFile(dirs.builtIn / ("Dll/Unsupported/" + name + ".bytes"),
                  XXTEA::Encrypt(std::string_view(name), std::string_view(kKey)));
    }
    void Manifest(const std::string& json) { WriteText(dirs.builtIn / "Dll/Unsupported/HotUpdateAssemblyManifest.json", json); }
    // Returns after the worker has ended, so the flag, the log and the records are final when a
    // test reads them.
    void RunWorker() {
        HotUpdateLoader::OnStartGame();
        HotUpdateLoader::JoinWorkers();
    }
    std::vector<std::string> Loaded() {
        std::lock_guard<std::mutex> g(lock);
        return loaded;
    }

    ContentDirs dirs;
    std::optional<ConsoleCapture> capture;  // made after the reset, which drops listeners
    std::mutex lock;
    std::vector<std::string> loaded;
    std::vector<HomologousImageMode> modes;
};

TEST_F(HotUpdateLoaderTest, ListedImagesLoadInReverseOrderInSuperSetMode) {
    for (auto n : {"first", "second", "third"}) Image(n);
    Manifest(R"(["first", "second", "third"])");
    EXPECT_FALSE(HotUpdateLoader::IsAOTLoaded());
    RunWorker();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"third", "second", "first"}));
    // Read without the lock, which is fine once RunWorker has joined the worker.
    for (auto m : modes) EXPECT_EQ(m, HomologousImageMode::SuperSet);
    EXPECT_EQ(capture->Count(kComplete), 1);
    EXPECT_EQ(capture->CountPrefix(kCost), 1);
    EXPECT_TRUE(HotUpdateLoader::IsAOTLoaded());
    for (auto& l : capture->Lines()) EXPECT_EQ(l.text.find(kKey), std::string::npos) << "key in a log line";
}

namespace {
// Linux lists one entry per thread of the process in this directory.
std::size_t ThreadCount() {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}
}  // namespace

// Workers used to be left detached; now each one is joined before shut-down ends.
TEST_F(HotUpdateLoaderTest, WorkersAreJoinedNotLeftRunning) {
    Manifest("[]");
    // Counted before the first start, as the number that must be reached again after the join.
    const std::size_t before = ThreadCount();
    for (int i = 0; i < 4; ++i) HotUpdateLoader::OnStartGame();
    HotUpdateLoader::JoinWorkers();
    // The kernel may list a joined thread for a moment after join returns.
    EXPECT_TRUE(PollUntil([&] { return ThreadCount() == before; })) << ThreadCount() << " threads, " << before
                                                                     << " before";
    EXPECT_EQ(capture->Count(kComplete), 4);
}

// The empty array is the one row that completes. Each broken or missing list gives a single
// warning and no completion or cost line, yet the flag is still raised so that waiting code can go
// on.
TEST_F(HotUpdateLoaderTest, ListOutcomesTable) {
    struct Row {
        const char* name;
        const char* manifest;  // null: no list file
        int complete;
        int warnings;
    };
    const Row rows[] = {
        {"empty array still completes", "[]", 1, 0},
        {"not JSON", "[\"a\",", 0, 1},
        {"not an array", "{\"a\": 1}", 0, 1},
        {"array of numbers", "[1, 2]", 0, 1},
        {"list file missing", nullptr, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        P::ResetAllStatics();
        dirs.Apply();
        // Made after the reset, which drops the fixture's own listener, and anew per row so that
        // counts start at zero.
        ConsoleCapture rowCapture;
        // Removes the list of the row before, or the row without a list would read that one.
        std::filesystem::remove(dirs.builtIn / "Dll/Unsupported/HotUpdateAssemblyManifest.json");
        if (r.manifest) Manifest(r.manifest);
        RunWorker();
        EXPECT_EQ(rowCapture.Count(kComplete), r.complete);
        EXPECT_EQ(rowCapture.CountPrefix(kCost), r.complete);
        int warnings = 0;
        for (auto& l : rowCapture.Lines()) warnings += l.type == P::LogType::Warning;
        EXPECT_EQ(warnings, r.warnings);
        EXPECT_TRUE(HotUpdateLoader::IsAOTLoaded());  // raised in every case
    }
}

TEST_F(HotUpdateLoaderTest, FailuresAreLoggedPerNameAndTheRestStillLoads) {
    for (auto n : {"ok1", "bad", "throws", "ok2"}) Image(n);
    // A file the cipher rejects and a missing one are skipped silently.
    WriteFile(dirs.builtIn / "Dll/Unsupported/garbled.bytes", Bytes{1, 0, 0, 0});
    // Listed backwards, as loading runs from the end: ok1, bad, missing, garbled, throws, ok2.
    Manifest(R"(["ok2", "throws", "garbled", "missing", "bad", "ok1"])");
    RunWorker();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"ok1", "bad", "throws", "ok2"}));
    auto lines = capture->Lines();
    std::vector<std::string> texts;
    // Keeps lines that are not plain log entries, plus the completion line. This drops the cost
    // line, whose text varies.
    for (auto& l : lines)
        if (l.type != P::LogType::Log || l.text == kComplete) texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "[App::LoadMetadataForAotAssembly] load bad ret:ABI_MISMATCH",
                         "[App::LoadMetadataForAotAssembly] load throws exception image refused",
                         kComplete,
                     }));
    // Both failures pass the filter above, but just one of them is logged as an error.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.type == P::LogType::Error; }),
              1);
}

TEST_F(HotUpdateLoaderTest, NamesThatLeaveTheCodeFolderAreNotRead) {
    // From Dll/Unsupported, "../../secret" leads to exactly this file. It is encrypted with the
    // right key, so reading it would put "secret" among the loaded names.
    WriteFile(dirs.builtIn / "secret.bytes", XXTEA::Encrypt(std::string_view("secret"), std::string_view(kKey)));
    Image("fine");
    Manifest(R"(["../../secret", "/etc/passwd", "fine"])");
    RunWorker();
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"fine"}));
    EXPECT_EQ(capture->Count(kComplete), 1);
}

TEST_F(HotUpdateLoaderTest, FlagStaysRaisedWhileASecondWorkerRuns) {
    Manifest("[]");
    RunWorker();
    ASSERT_TRUE(HotUpdateLoader::IsAOTLoaded());
    std::mutex gate;
    // Taken before the worker starts, so the loader cannot return and the check of the flag below
    // happens while the second run is unfinished.
    std::unique_lock<std::mutex> hold(gate);
    Image("slow");
    Manifest(R"(["slow"])");
    HotUpdateLoader::SetMetadataLoader([&](std::span<const std::uint8_t>, HomologousImageMode) {
        std::lock_guard<std::mutex> wait(gate);  // blocks until the test lets go
        return LoadImageErrorCode::OK;
    });
    HotUpdateLoader::OnStartGame();
    EXPECT_TRUE(HotUpdateLoader::IsAOTLoaded());
    // Must come before the join; the worker waits for this mutex and the join would never end.
    hold.unlock();
    HotUpdateLoader::JoinWorkers();
    EXPECT_TRUE(HotUpdateLoader::IsAOTLoaded());
}

TEST_F(HotUpdateLoaderTest, RealSupplementaryImagesGoThroughTheModuleLoader) {
    // Drops the recorder, so that images go to the real module loader.
    HotUpdateLoader::SetMetadataLoader(nullptr);
    WriteFile(dirs.builtIn / "Dll/Unsupported/Meta.Two.bytes",
              XXTEA::Encrypt(ModuleBytes("test_metadata_two"), std::string_view(kKey)));
    WriteFile(dirs.builtIn / "Dll/Unsupported/NotAModule.bytes",
              XXTEA::Encrypt(std::string_view("plain text"), std::string_view(kKey)));
    // Read from the end, the last Meta.Two loads, NotAModule decrypts well but is refused as a
    // module, and the first Meta.Two is the repeat.
    Manifest(R"(["Meta.Two", "NotAModule", "Meta.Two"])");
    RunWorker();
    auto names = ModuleLoader::LoadedMetadataNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Meta.Two"), names.end());
    EXPECT_EQ(capture->Count("[App::LoadMetadataForAotAssembly] load NotAModule ret:BAD_IMAGE_FORMAT"), 1);
    // The second listing of the same image answers "already loaded".
    EXPECT_EQ(capture->Count("[App::LoadMetadataForAotAssembly] load Meta.Two ret:ALREADY_LOADED"), 1);
    EXPECT_EQ(capture->Count(kComplete), 1);
}
