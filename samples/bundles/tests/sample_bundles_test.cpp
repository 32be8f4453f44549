// The sample bundles as built into the sample content load and unload through
// the bundle layer.
#include <gtest/gtest.h>

#include "platform/base/statics.h"
#include "platform/bundle/bundle_assets.h"
#include "platform/loop/frame_loop.h"
#include "resources/asset.h"
#include "resources/path_manager.h"
#include "resources/resource_clock.h"
#include "resources/updater.h"
#include "resources/versions.h"

namespace Corvane::Runtime {
namespace {

TEST(SampleBundles, LoadAndUnloadEveryAsset) {
    Platform::ResetAllStatics();
    // The download folder must not be empty, since path lookup refuses an unset one. The sample
    // content itself is served as the built-in folder.
    PathManager::SetDownloadDataPath(CORVANE_SAMPLE_CONTENT_DIR "/no-download");
    PathManager::SetPlayerDataPath(CORVANE_SAMPLE_CONTENT_DIR);
    PathManager::SetPlatformName("Unsupported");
    // The clock stands still at 0, so no time ever passes against the updater's budget and the
    // unloading below cannot be cut short on a slow machine.
    ResourceClock::SetSource([] { return 0.0; });
    // Creates the component whose frame update does the unloading. Without it the released bundles
    // would stay in the cache.
    Updater::OnStartup();
    Versions::Initialize();
    ASSERT_TRUE(Versions::Manifest);
    EXPECT_EQ(Versions::Manifest->version, "1.0.0");

    auto banner = Asset::Load("Assets/Sample/Prefabs/Banner.prefab", Platform::TypeOf<Platform::SceneTemplate>());
    auto logo = Asset::Load("Assets/Sample/UI/Logo.png", Platform::TypeOf<Platform::ImageAsset>());
    auto title = Asset::Load("Assets/Sample/UI/Title.txt", Platform::TypeOf<Platform::DataAsset>());
    ASSERT_TRUE(banner->asset && logo->asset && title->asset);
    EXPECT_EQ(logo->asset.As<Platform::ImageAsset>()->Width(), 16);
    EXPECT_EQ(title->asset.As<Platform::DataAsset>()->Text(), "Corvane Sample\n");
    auto go = banner->asset.As<Platform::SceneTemplate>()->Instantiate();
    EXPECT_EQ(go->GetTransform()->ChildCount(), 2);
    // The three assets come from three different bundles.
    EXPECT_EQ(Asset::BundleCache.size(), 3u);

    for (auto* r : {&banner, &logo, &title}) (*r)->Release();
    // Release alone does not empty the caches; the frames stepped here let the updater work
    // through the released assets and their bundles.
    Platform::FrameLoop::StepFrames(2, 1.0f / 60);
    EXPECT_TRUE(Asset::Cache.empty());
    EXPECT_TRUE(Asset::BundleCache.empty());
    EXPECT_EQ(Asset::Totals.bundlesLoaded, 3u);
    EXPECT_EQ(Asset::Totals.bundlesUnloaded, 3u);
    EXPECT_TRUE(go);  // instantiated objects outlive their bundle
    Platform::ResetAllStatics();
}

}  // namespace
}  // namespace Corvane::Runtime
