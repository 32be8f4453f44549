// The synchronous asset layer: assets by path and bundles by name, cached with
// reference counts; objects whose count falls to 0 wait in a queue that the
// Updater component unloads under a per-frame budget.
//
//   auto rec = Asset::Load("Assets/UI/Logo.png", TypeOf<ImageAsset>());  // one reference
//   Asset::ReleaseBundledAsset("Assets/UI/Logo.png");                     // queued at 0
//
// Main thread only. Nothing here throws for a missing asset or bundle: the
// record stays cached with an empty asset and a warning goes through Logger.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "resources/bundle.h"
#include "resources/bundled_asset.h"
#include "resources/manifest.h"

namespace Corvane::Runtime {

class Asset {
public:
    static StringMap<std::shared_ptr<BundledAsset>> Cache;
    static StringMap<std::shared_ptr<Bundle>> BundleCache;
    // Objects whose count fell to 0, oldest first, each at most once.
    static std::deque<std::shared_ptr<Loadable>> Unused;

    // The cached or newly loaded record, with one more reference. Never null.
    static std::shared_ptr<BundledAsset> Load(std::string_view path, const Platform::TypeInfo* type);
    static void ReleaseBundledAsset(std::string_view path);
    // The bundle with one more reference, or null when it could not be loaded
    // (the failed record stays cached and keeps the reference).
    static std::shared_ptr<Bundle> LoadBundle(std::string_view assetBundleName);
    // Unloads queued objects until the queue is empty or Updater::busy().
    static void UnloadUnusedBundles();
    static void AddUnused(const std::shared_ptr<Loadable>& bundle);
    // Forgets every cached record and the queue without unloading anything.
    static void ClearCache();

    // Totals since start-up, for a run's summary.
    struct Counters {
        std::uint64_t assetsLoaded = 0;    // records whose asset was found
        std::uint64_t assetsMissing = 0;   // records left without an asset
        std::uint64_t assetsUnloaded = 0;  // records unloaded from the queue
        std::uint64_t bundlesLoaded = 0;
        std::uint64_t bundlesFailed = 0;
        std::uint64_t bundlesUnloaded = 0;
    };
    static Counters Totals;
};

}  // namespace Corvane::Runtime
