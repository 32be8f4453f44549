/*
 * Runs the asset and bundle caches against files written to a ResourceTree, and checks the
 * Logger's formatting on its own at the end. The fixture resets the process statics, installs a
 * clock that the test moves by hand, makes ProbeAsset the record class and starts the Updater.
 * Cache tests then write a manifest and bundles, call Versions::Initialize, and load and release
 * assets. Releases only queue a record; the unloading happens inside Frame, so checks stand on
 * both sides of it.
 */
#include "resources/asset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"
#include "resources/auto_release_asset.h"
#include "resources/logger.h"
#include "resources/resource_clock.h"
#include "resources/resource_file_access.h"
#include "resources/tests/fixtures.h"
#include "resources/updater.h"
#include "resources/versions.h"

namespace Corvane::Runtime {
namespace {

using namespace Testing;
using Platform::AssetBundle;
using Platform::DataAsset;
using Platform::LogType;
using Platform::TypeOf;

// A record that reports its unloads and can make each one cost clock time.
class ProbeAsset : public BundledAsset {
public:
    // Static, so one hook sees every record the creator makes. They capture locals of a test body,
    // which is why Restart and TearDown clear them.
    static inline std::function<void(ProbeAsset&)> onUnload, afterUnload;
    // onUnload still sees the path and the loaded bundles. By the time afterUnload runs, the base
    // has released the bundles.
    void Unload() override {
        if (onUnload) onUnload(*this);
        BundledAsset::Unload();
        if (afterUnload) afterUnload(*this);
    }
};

class AssetCacheTest : public ::testing::Test {
protected:
    void SetUp() override { Restart(); }
    // A clean process with fresh resource folders.
    void Restart() {
        // Has to come first, because it also drops the clock source that is installed below.
        Platform::ResetAllStatics();
        ProbeAsset::onUnload = {};
        ProbeAsset::afterUnload = {};
        // Destroys the old tree before the new one is built. Assignment alone would build the new
        // tree first and run the old destructor last.
        tree.reset();
        tree = std::make_unique<ResourceTree>();
        ResourceClock::SetSource([this] { return now; });
        BundledAsset::SetCreator([] { return std::make_shared<ProbeAsset>(); });
        // Restart also runs in the middle of a test, so the lines logged by the round before must
        // go.
        errors.clear();
        warnings.clear();
        Platform::Console::AddThreadedListener([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
            if (t == LogType::Warning) warnings.push_back(m);
        });
        Updater::OnStartup();
    }
    void TearDown() override {
        ProbeAsset::onUnload = {};
        ProbeAsset::afterUnload = {};
        // The clock source and the listener capture this fixture, so the statics are reset while
        // its members still exist.
        Platform::ResetAllStatics();
        tree.reset();
    }
    // The step does not move `now`, so waits in the unload queue depend on the test's clock alone.
    void Frame() { Platform::FrameLoop::Step(1.0f / 60); }

    // "Assets/UI/Logo.txt" in "ui", which needs "common"; "Assets/C/Font.txt" in "common".
    void StandardContent() {
        // The parts are the version, the assets with their bundle index, the bundles with their
        // size, and each bundle's dependency indexes: {1} makes "ui" need "common". The sizes 10
        // and 20 are less than the 89-byte prefix alone, so they are not the real file sizes.
        tree->WriteRes("manifest.bytes",
                       ManifestBytes({"1", {{"Assets/UI/Logo.txt", 0}, {"Assets/C/Font.txt", 1}},
                                      {{"ui", 10}, {"common", 20}}, {{1}, {}}}));
        tree->WriteRes("ui", BundleFileBytes({{"Assets/UI/Logo.txt", "data", "logo"}}));
        tree->WriteRes("common", BundleFileBytes({{"Assets/C/Font.txt", "data", "font"}}));
        Versions::Initialize();
    }
    static std::string Text(const std::shared_ptr<BundledAsset>& r) {
        auto d = r->asset.As<DataAsset>();
        return d ? std::string(d->Text()) : "<none>";
    }
    static std::int32_t BundleCount(const std::string& name) {
        // -1 means not cached. A cached bundle can have the count 0 while it waits in the queue.
        auto it = Asset::BundleCache.find(name);
        return it == Asset::BundleCache.end() ? -1 : it->second->ReferenceCount();
    }
    static std::vector<std::string> QueuedPaths() {
        std::vector<std::string> out;
        for (auto& o : Asset::Unused) out.push_back(o->path());
        return out;
    }

    // What ResourceClock returns. It stands still until a test changes it, and Restart does not
    // set it back.
    double now = 100.0;
    std::unique_ptr<ResourceTree> tree;
    std::vector<std::string> errors, warnings;
};

TEST_F(AssetCacheTest, LoadsAreCountedAndUnloadGoesAssetFirstThenItsBundles) {
    StandardContent();
    auto r1 = Asset::Load("Assets/UI/Logo.txt", TypeOf<DataAsset>());
    auto r2 = Asset::Load("Assets/UI/Logo.txt", TypeOf<DataAsset>());
    ASSERT_EQ(r1, r2);
    EXPECT_EQ(r1->ReferenceCount(), 2);
    EXPECT_EQ(Text(r1), "logo");
    EXPECT_EQ(r1->type(), TypeOf<DataAsset>());
    ASSERT_EQ(r1->Dependencies().size(), 2u);
    EXPECT_EQ(r1->Dependencies()[0]->path(), "ui");
    EXPECT_EQ(r1->Dependencies()[1]->path(), "common");
    // The asset holds each bundle once, however often it is loaded itself: two loads, one
    // reference.
    EXPECT_EQ(BundleCount("ui"), 1);
    EXPECT_EQ(BundleCount("common"), 1);
    // A second handle to the loaded object, to show later that the unload destroys the object and
    // does not just clear the record.
    Platform::Ref<Platform::EngineObject> handle = r1->asset;

    Asset::ReleaseBundledAsset("Assets/UI/Logo.txt");
    EXPECT_EQ(r1->ReferenceCount(), 1);
    EXPECT_TRUE(Asset::Unused.empty());
    // Gives the last release a time of its own, so 101.5 cannot be mistaken for the load time 100.
    now = 101.5;
    Asset::ReleaseBundledAsset("Assets/UI/Logo.txt");
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"Assets/UI/Logo.txt"}));
    EXPECT_EQ(r1->unusedTime, 101.5);

    std::vector<std::string> seen;
    ProbeAsset::onUnload = [&](ProbeAsset& a) {
        // Both bundles are still loaded when the asset goes.
        seen.push_back(a.path() + " bundles=" + std::to_string(AssetBundle::LoadedCount()));
    };
    // One frame does it all: the asset's unload releases its two bundles, they join the queue, and
    // the same pass reaches them because no waiting time is set.
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"Assets/UI/Logo.txt bundles=2"}));
    EXPECT_TRUE(Asset::Cache.empty());
    EXPECT_TRUE(Asset::BundleCache.empty());
    EXPECT_TRUE(Asset::Unused.empty());
    EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
    EXPECT_FALSE(handle);
    // r1 still points to the record, which has been cleared and put into the pool.
    EXPECT_EQ(r1->path(), "");
    EXPECT_FALSE(r1->asset);
    EXPECT_EQ(r1->unusedTime, Loadable::kInUse);
    EXPECT_EQ(Asset::Totals.assetsUnloaded, 1u);
    EXPECT_EQ(Asset::Totals.bundlesUnloaded, 2u);
    ASSERT_EQ(BundledAsset::Pool.size(), 1u);
    EXPECT_EQ(Bundle::Pool.size(), 2u);

    // The next load of any path reuses the pooled record.
    auto r3 = Asset::Load("Assets/C/Font.txt", nullptr);
    EXPECT_EQ(r3, r1);
    EXPECT_EQ(Text(r3), "font");
    EXPECT_TRUE(BundledAsset::Pool.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetCacheTest, BundlesFollowTheAssetInQueueOrder) {
    StandardContent();
    Asset::Load("Assets/UI/Logo.txt", nullptr);
    std::vector<std::string> queueAfterAssetUnload;
    // Looks at the queue between the asset's unload and the bundles' turn. The asset's own entry
    // is already gone by then.
    ProbeAsset::afterUnload = [&](ProbeAsset&) { queueAfterAssetUnload = QueuedPaths(); };
    Asset::ReleaseBundledAsset("Assets/UI/Logo.txt");
    Frame();
    // Own bundle first, then the bundles it needs; both went in the same frame.
    EXPECT_EQ(queueAfterAssetUnload, (std::vector<std::string>{"ui", "common"}));
    EXPECT_TRUE(Asset::BundleCache.empty());
}

TEST_F(AssetCacheTest, RetainBeforeItsTurnCancelsTheUnload) {
    StandardContent();
    auto r = Asset::Load("Assets/UI/Logo.txt", nullptr);
    r->Release();
    ASSERT_EQ(Asset::Unused.size(), 1u);
    // Brings the count from 0 back to 1 while the record is still queued.
    Asset::Load("Assets/UI/Logo.txt", nullptr);
    Frame();
    EXPECT_TRUE(Asset::Unused.empty());  // dropped from the queue at its turn
    EXPECT_EQ(Asset::Cache.at("Assets/UI/Logo.txt"), r);
    EXPECT_EQ(Text(r), "logo");
    EXPECT_EQ(Asset::Totals.assetsUnloaded, 0u);
    // Dropped from the queue means it can be queued again.
    r->Release();
    EXPECT_EQ(Asset::Unused.size(), 1u);
    Frame();
    EXPECT_TRUE(Asset::Cache.empty());
}

TEST_F(AssetCacheTest, WaitUnloadTimeHoldsTheHeadAndEverythingBehindIt) {
    StandardContent();
    // A record may go once it has been unused for 5 seconds, and the pass stops at the first one
    // that may not.
    Loadable::WaitUnloadTime = 5;
    auto logo = Asset::Load("Assets/UI/Logo.txt", nullptr);
    auto font = Asset::Load("Assets/C/Font.txt", nullptr);
    now = 100;
    logo->Release();      // queued first
    now = 101;
    font->Release();      // queued behind it
    now = 103;
    // Retain and Release restart the wait but do not move the record in the queue.
    logo->Retain();
    now = 104;
    logo->Release();      // still at the head, unused since 104
    now = 106.5;          // font waited long enough, logo not
    Frame();
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"Assets/UI/Logo.txt", "Assets/C/Font.txt"}));
    // Now logo has waited 5.25 s and font 8.25 s, so both go in one frame.
    now = 109.25;
    Frame();
    EXPECT_EQ(Asset::Totals.assetsUnloaded, 2u);
    EXPECT_TRUE(Asset::Cache.empty());
    // The bundles were queued at 109.25 and wait their own 5 seconds.
    EXPECT_EQ(QueuedPaths(), (std::vector<std::string>{"ui", "common"}));
    // 4.75 s is too short, while exactly 5 s at 114.25 is enough. Quarters are exact in a double,
    // so the comparison at the limit does not depend on rounding.
    now = 114.0;
    Frame();
    EXPECT_EQ(Asset::BundleCache.size(), 2u);
    now = 114.25;
    Frame();
    EXPECT_TRUE(Asset::BundleCache.empty());
}

// Pins the float-time fault: a float time since start-up cannot tell 1 ms apart after 10 hours.
TEST_F(AssetCacheTest, WaitingTimeKeepsMillisecondsAfterTenHours) {
    StandardContent();
    Loadable::WaitUnloadTime = 0.001;
    now = 36000.0;
    Asset::Load("Assets/C/Font.txt", nullptr)->Release();
    // A wait of 0.5 ms is too short and 1.5 ms is enough. Floats near 36000 lie 1/256 s apart,
    // about 3.9 ms, so both times would round to 36000 and the record would not go.
    now = 36000.0005;
    Frame();
    EXPECT_EQ(Asset::Cache.size(), 1u);
    now = 36000.0015;
    Frame();
    EXPECT_TRUE(Asset::Cache.empty());
}

TEST_F(AssetCacheTest, BudgetStopsUnloadingOnceUsedUp) {
    // With an empty manifest the five paths have no bundles, so each asset is a single queue entry
    // and nothing joins behind it.
    tree->WriteRes("manifest.bytes", ManifestBytes({}));
    Versions::Initialize();
    Frame();  // the Updater's Start takes the 2 ms slice
    ASSERT_EQ(Updater::maxUpdateTimeSlice(), 0.002);
    for (int i = 0; i < 5; ++i) Asset::Load("Assets/n" + std::to_string(i), nullptr)->Release();
    ProbeAsset::onUnload = [&](ProbeAsset&) { now += 0.001; };  // each unload costs 1 ms
    std::vector<std::size_t> left;
    for (int f = 0; f < 4; ++f) {
        Frame();
        left.push_back(Asset::Unused.size());
    }
    // 0 ms and 1 ms into the frame are inside the budget, 2 ms is not.
    EXPECT_EQ(left, (std::vector<std::size_t>{3, 1, 0, 0}));
    EXPECT_TRUE(Asset::Cache.empty());
}

TEST_F(AssetCacheTest, FailedBundlesLogTheirState) {
    const std::string res = ResourceTree::ResFolder();
    const std::string dl = "<download>/" + res;
    const std::string app = "<builtin>/" + res;
    // A good bundle for the memory fallback, used by the last case only.
    const Bytes valid = BundleFileBytes({{"Assets/a", "data", "A"}});
    // The sizes 88 and 89 lie on either side of the bundle prefix: 88 bytes give state 3, and 89
    // bytes, a whole prefix with no data behind it, give state 2. No file at all gives state 1 and
    // names the built-in path, the last place searched.
    struct Case {
        const char* name;
        Bytes file;  // empty: no file
        bool injectValidBytes;
        std::string error;    // last error line, empty when the bundle loads
        std::string warning;  // last warning line
    } cases[] = {
        {"no file anywhere", {}, false, "Bundle loading failed! path= " + app + "b state=1", ""},
        {"88 bytes", Bytes(88, 7), false, "Bundle loading failed! path= " + dl + "b state=3",
         "The bundle file " + res + "b holds 88 bytes, fewer than its 89-byte prefix."},
        {"89 bytes", Bytes(89, 7), false, "Bundle loading failed! path= " + dl + "b state=2", ""},
        {"broken file, good memory copy", Bytes(100, 7), true, "",
         "Bundle loadFromMemory success! path= " + dl + "b"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The expected texts hold tokens because Restart makes a new tree for each case, and its
        // root is known only afterwards.
        auto real = [&](std::string s) {
            for (auto [token, dir] : {std::pair{"<download>", "download"}, std::pair{"<builtin>", "builtin"}})
                if (auto at = s.find(token); at != std::string::npos)
                    s.replace(at, std::strlen(token), (tree->root / dir).string());
            return s;
        };
        tree->WriteRes("manifest.bytes", ManifestBytes({"1", {{"Assets/a", 0}}, {{"b", 0}}, {{}}}));
        Versions::Initialize();
        if (!c.file.empty()) tree->WriteRes("b", c.file);
        // The file on disk is no usable bundle and this reader ignores its path, so the load can
        // succeed only through the memory fallback.
        if (c.injectValidBytes) ResourceFileAccess::SetByteFileLoader([&](const std::string&) { return valid; });
        auto r = Asset::Load("Assets/a", nullptr);
        EXPECT_EQ(Asset::Totals.bundlesFailed, c.error.empty() ? 0u : 1u);
        if (c.error.empty()) {
            EXPECT_EQ(Text(r), "A");
        } else {
            EXPECT_FALSE(r->asset);
            ASSERT_FALSE(errors.empty());
            EXPECT_EQ(errors.back(), real(c.error));
        }
        if (!c.warning.empty()) {
            ASSERT_FALSE(warnings.empty());
            EXPECT_EQ(warnings.back(), real(c.warning));
        }
        // Loaded or failed, the bundle stays cached with the asset's one reference.
        EXPECT_EQ(BundleCount("b"), 1);
    }
}

TEST_F(AssetCacheTest, MissingBundleStaysCachedWithEveryReference) {
    Logger::Loggable = true;
    tree->WriteRes("manifest.bytes", ManifestBytes({}));
    Versions::Initialize();
    EXPECT_EQ(Asset::LoadBundle("nope"), nullptr);
    EXPECT_EQ(Asset::LoadBundle("nope"), nullptr);
    // Both calls returned null and still counted, so a failed bundle gathers references like a
    // loaded one.
    EXPECT_EQ(BundleCount("nope"), 2);
    EXPECT_EQ(Asset::Totals.bundlesFailed, 1u);  // one attempt only
    // The warning comes with every call, although loading was tried just once.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "assets bundle not found: nope"), 2);
}

TEST_F(AssetCacheTest, BundleNameLeavingTheResourceFolderFailsThatBundle) {
    tree->WriteRes("manifest.bytes", ManifestBytes({"1", {{"Assets/a", 0}}, {{"../../../outside", 0}}, {{}}}));
    // A good bundle file, so that broken data cannot be the cause of the failure.
    tree->Write("outside", BundleFileBytes({{"Assets/a", "data", "A"}}));
    Versions::Initialize();
    auto r = Asset::Load("Assets/a", nullptr);
    EXPECT_FALSE(r->asset);
    ASSERT_FALSE(errors.empty());
    // The message holds the relative path, not a full one as in the cases above: no folder was
    // chosen for this name.
    EXPECT_EQ(errors.back(), "Bundle loading failed! path= " + ResourceTree::ResFolder() + "../../../outside state=3");
}

TEST_F(AssetCacheTest, UnknownPathsAndMissingDependencies) {
    // The manifest lists "gone", but no file is written for it. That differs from the asset paths
    // below, which the manifest does not know at all.
    tree->WriteRes("manifest.bytes",
                   ManifestBytes({"1", {{"Assets/UI/Logo.txt", 0}}, {{"ui", 0}, {"gone", 0}}, {{1}, {}}}));
    tree->WriteRes("ui", BundleFileBytes({{"Assets/UI/Logo.txt", "data", "logo"}}));
    Versions::Initialize();

    // Silent while Loggable is off; braces in the path are not a format.
    auto quiet = Asset::Load("Assets/{0}.txt", nullptr);
    EXPECT_FALSE(quiet->asset);
    EXPECT_TRUE(warnings.empty());
    Logger::Loggable = true;
    auto loud = Asset::Load("Assets/x.txt", nullptr);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "找不到资源所在的AssetBundle！！！path=Assets/x.txt，可能是打包时没包括进去"}));
    // An unknown path still gets a cached record, with no asset and no dependencies.
    EXPECT_EQ(Asset::Cache.count("Assets/x.txt"), 1u);
    EXPECT_TRUE(loud->Dependencies().empty());

    auto logo = Asset::Load("Assets/UI/Logo.txt", nullptr);
    EXPECT_EQ(Text(logo), "logo");
    ASSERT_EQ(logo->Dependencies().size(), 2u);
    // The failed bundle leaves a null in its place, so code that walks the list has to check each
    // entry. The asset still loads, because its own bundle is good.
    EXPECT_EQ(logo->Dependencies()[1], nullptr);
    EXPECT_EQ(BundleCount("gone"), 1);
    logo->Release();
    Frame();
    EXPECT_EQ(Asset::BundleCache.count("ui"), 0u);
    EXPECT_EQ(BundleCount("gone"), 1);  // a failed bundle keeps its references
}

TEST_F(AssetCacheTest, ReleaseAtZeroOnlyWarns) {
    StandardContent();
    Logger::Loggable = true;
    auto r = Asset::Load("Assets/UI/Logo.txt", nullptr);
    r->Release();
    // The count is already 0: it does not become -1, and the record is not queued a second time.
    r->Release();
    EXPECT_EQ(r->ReferenceCount(), 0);
    EXPECT_EQ(Asset::Unused.size(), 1u);
    // Two releases, one warning: the ordinary release logs none even with Loggable on.
    EXPECT_EQ(warnings, (std::vector<std::string>{"Release ProbeAsset Logo.txt."}));
    Asset::ReleaseBundledAsset("Assets/not/cached");  // nothing to release
    EXPECT_EQ(warnings.size(), 1u);
}

// Pins the eviction fault: unloading a stale record must not drop the live one cached under its path.
TEST_F(AssetCacheTest, UnloadNeverEvictsAnotherRecordOfTheSamePath) {
    StandardContent();
    auto stale = Asset::Load("Assets/UI/Logo.txt", nullptr);
    // Clear empties the caches without unloading, so the path can have two records: this one
    // outside the cache and the next one inside.
    Versions::Clear();
    auto live = Asset::Load("Assets/UI/Logo.txt", nullptr);
    ASSERT_NE(stale, live);
    // Kept to compare the record itself later; finding some bundle named "ui" would not prove that
    // it is the same one.
    auto liveBundle = Asset::BundleCache.at("ui");
    stale->Release();
    Frame();
    EXPECT_EQ(Asset::Totals.assetsUnloaded, 1u);
    // Each record loaded its own "ui" and "common", so two of the four loaded bundles go.
    EXPECT_EQ(Asset::Totals.bundlesUnloaded, 2u);  // the stale record's own bundles
    ASSERT_EQ(Asset::Cache.count("Assets/UI/Logo.txt"), 1u);
    EXPECT_EQ(Asset::Cache.at("Assets/UI/Logo.txt"), live);
    EXPECT_EQ(Asset::BundleCache.at("ui"), liveBundle);
    EXPECT_EQ(Text(live), "logo");
}

TEST_F(AssetCacheTest, ClearCacheForgetsWithoutUnloading) {
    StandardContent();
    auto r = Asset::Load("Assets/UI/Logo.txt", nullptr);
    // Queued first, so that Clear has a pending unload to forget.
    r->Release();
    Versions::Clear();
    EXPECT_TRUE(Asset::Cache.empty() && Asset::BundleCache.empty() && Asset::Unused.empty());
    EXPECT_EQ(AssetBundle::LoadedCount(), 2u);
    EXPECT_EQ(Text(r), "logo");
    // The queue is empty, so this frame has nothing to unload and the forgotten bundles stay
    // loaded.
    Frame();
    EXPECT_EQ(AssetBundle::LoadedCount(), 2u);
}

TEST_F(AssetCacheTest, AutoReleaseAssetReleasesOneReference) {
    StandardContent();
    auto r = Asset::Load("Assets/UI/Logo.txt", nullptr);
    Asset::Load("Assets/UI/Logo.txt", nullptr);
    auto go = Platform::SceneObject::Create("Holder");
    // "UI/Logo.txt" gets "Assets/" put in front, while the full path given next is kept as it is.
    // Both components therefore stand for the same record.
    auto c = go->AddComponent<AutoReleaseAsset>()->Setup("UI/Logo.txt");
    EXPECT_EQ(c->Path(), "Assets/UI/Logo.txt");
    EXPECT_EQ(go->AddComponent<AutoReleaseAsset>()->Setup("Assets/UI/Logo.txt")->Path(), "Assets/UI/Logo.txt");
    // A component without Setup has no path and must release nothing when it is destroyed: the
    // count stays 2.
    auto empty = Platform::SceneObject::Create("Empty");
    empty->AddComponent<AutoReleaseAsset>();
    Platform::SceneObject::Destroy(empty);
    Frame();
    EXPECT_EQ(r->ReferenceCount(), 2);
    Platform::SceneObject::Destroy(go);  // two components: two references
    Frame();
    EXPECT_EQ(r->ReferenceCount(), 0);
    // One more frame gives the queued record its turn, wherever in the last frame the components
    // were destroyed.
    Frame();
    EXPECT_TRUE(Asset::Cache.empty());
}

TEST_F(AssetCacheTest, UpdaterIsCreatedOnceAndSurvivesSceneLoads) {
    // SetUp has already made an Updater, so this call must not add another.
    Updater::OnStartup();
    auto all = Platform::SceneObject::FindObjectsOfType<Updater>(true);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->GetSceneObject()->Name(), "Updater");
    EXPECT_EQ(all[0]->GetSceneObject()->SceneHandle(), Platform::SceneObject::kPersistentScene);
    // The slice is 0 until the component's Start has run, which takes the first frame.
    EXPECT_EQ(Updater::maxUpdateTimeSlice(), 0.0);
    Frame();
    EXPECT_EQ(Updater::maxUpdateTimeSlice(), 0.002);

    Restart();
    // Removes the Updater that Restart made, so that only the startup hook can bring one back.
    Platform::SceneObject::DestroyImmediate(Platform::SceneObject::Find("Updater"));
    Updater::InstallStartupHook();
    Platform::SceneManager::SetBuildList({{"A", [] {}}, {"B", [] {}}});
    Platform::SceneManager::LoadScene("A");
    // LoadScene has only asked for the scene so far; the hook has not run yet.
    EXPECT_TRUE(Platform::SceneObject::FindObjectsOfType<Updater>(true).empty());
    Frame();
    Platform::SceneManager::LoadScene("B");
    Frame();
    // Two scenes were loaded and there is exactly one Updater.
    EXPECT_EQ(Platform::SceneObject::FindObjectsOfType<Updater>(true).size(), 1u);
}

// Random loads, releases and frames against a model of the counts.
TEST_F(AssetCacheTest, MatchesASimpleModelOverRandomOperations) {
    // Six assets over three bundles; bundle 0 needs 1, bundle 1 needs 2.
    const std::vector<std::string> paths = {"Assets/a0", "Assets/a1", "Assets/b0", "Assets/b1", "Assets/c0", "Assets/c1"};
    // A bundle's direct needs only: the assets of "a" hold "a" and "b" but not "c", although "b"
    // needs "c". Dependencies are not followed further.
    const std::vector<std::vector<std::string>> bundlesOf = {
        {"a", "b"}, {"a", "b"}, {"b", "c"}, {"b", "c"}, {"c"}, {"c"}};
    ManifestLayout layout{"1", {}, {{"a", 0}, {"b", 0}, {"c", 0}}, {{1}, {2}, {}}};
    // i / 2 puts a0 and a1 into bundle 0, b0 and b1 into bundle 1, and c0 and c1 into bundle 2.
    for (std::size_t i = 0; i < paths.size(); ++i) layout.assets.push_back({paths[i], static_cast<int>(i / 2)});
    tree->WriteRes("manifest.bytes", ManifestBytes(layout));
    for (std::string b : {"a", "b", "c"}) {
        std::vector<BundleItem> items;
        // Character 7 is the first after "Assets/", which is the bundle's letter. Each asset's
        // text is its own path, so a load that returns the wrong asset shows at once.
        for (auto& p : paths)
            if (p[7] == b[0]) items.push_back({p, "data", p});
        tree->WriteRes(b, BundleFileBytes(items));
    }
    Versions::Initialize();

    std::map<std::string, int> count;  // model: references per cached path
    // The seed is fixed and the standard defines the generator's output, so a failing step can be
    // repeated.
    std::mt19937 rng(12345);
    for (int step = 0; step < 3000; ++step) {
        const std::string& p = paths[rng() % paths.size()];
        switch (rng() % 3) {
            case 0: {
                auto r = Asset::Load(p, nullptr);
                ASSERT_EQ(Text(r), p);
                ++count[p];
                break;
            }
            case 1:
                Asset::ReleaseBundledAsset(p);
                // Releasing a path that is not cached, or has the count 0, changes nothing in the
                // cache, and so nothing in the model.
                if (count.count(p) && count[p] > 0) --count[p];
                break;
            default: {
                Frame();
                // Unused paths leave the model only here, because the cache keeps them until a
                // frame runs.
                std::erase_if(count, [](auto& kv) { return kv.second == 0; });
                std::set<std::string> cached, bundles;
                std::map<std::string, int> bundleRefs;
                for (auto& [path, n] : count) {
                    cached.insert(path);
                    for (auto& b : bundlesOf[static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin())]) {
                        bundles.insert(b);
                        // Counts the cached assets that list the bundle, not their loads: with a0
                        // loaded three times and b0 once, "b" has two references.
                        ++bundleRefs[b];
                    }
                }
                std::set<std::string> actual, actualBundles;
                for (auto& [path, r] : Asset::Cache) {
                    actual.insert(path);
                    ASSERT_EQ(r->ReferenceCount(), count[path]) << path;
                }
                for (auto& [name, b] : Asset::BundleCache) {
                    actualBundles.insert(name);
                    ASSERT_EQ(b->ReferenceCount(), bundleRefs[name]) << name;
                }
                ASSERT_EQ(actual, cached);
                ASSERT_EQ(actualBundles, bundles);
                // The clock stands still, so no frame runs out of budget and a single one has to
                // clear the queue.
                ASSERT_TRUE(Asset::Unused.empty());
                ASSERT_EQ(AssetBundle::LoadedCount(), bundles.size());
            }
        }
    }
}

TEST(ResourceLogger, CompositeFormatting) {
    // Doubled braces come out single and shield what stands between them: with the argument x,
    // "{{0}} {0}" gives "{0} x". An index without an argument, an unpaired brace and a placeholder
    // that is not a number must throw.
    struct Row {
        const char* name;
        const char* format;
        std::vector<std::string> args;
        const char* out;  // null: FormatException
    } rows[] = {
        {"plain", "Release {0} {1}.", {"Bundle", "ui"}, "Release Bundle ui."},
        {"repeat and order", "{1}{0}{1}", {"a", "b"}, "bab"},
        {"escaped braces", "{{0}} {0}", {"x"}, "{0} x"},
        {"missing argument", "{2}", {"a"}, nullptr},
        {"unclosed", "{0", {"a"}, nullptr},
        {"stray close", "a}b", {}, nullptr},
        {"not a number", "{x}", {"a"}, nullptr},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.out) {
            EXPECT_EQ(Logger::Format(r.format, r.args), r.out);
        } else {
            EXPECT_THROW(Logger::Format(r.format, r.args), Platform::FormatException);
        }
    }
}

}  // namespace
}  // namespace Corvane::Runtime
