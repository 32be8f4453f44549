/*
 * Keeps one record for each asset path and bundle name and hands it out with a reference added. A
 * miss takes a record from the pool, or makes one, then loads it and enters it in its table.
 * Records put in the Unused queue stay in their table until UnloadUnusedBundles reaches them, so a
 * new request can still revive them.
 */
#include "resources/asset.h"

#include "platform/base/statics.h"
#include "resources/logger.h"
#include "resources/updater.h"

namespace Corvane::Runtime {

StringMap<std::shared_ptr<BundledAsset>> Asset::Cache;
StringMap<std::shared_ptr<Bundle>> Asset::BundleCache;
std::deque<std::shared_ptr<Loadable>> Asset::Unused;
Asset::Counters Asset::Totals;

namespace {
const bool kReset = Platform::RegisterResetHook([] {
    Asset::ClearCache();
    Asset::Totals = {};
});

// Drops the table entry of path only when it is this very object.
template <class Table>
void EraseIfSame(Table& table, const std::string& path, const Loadable* obj) {
    auto it = table.find(path);
    // An asset and a bundle may share a path, and a record that outlived ClearCache may have a
    // successor under its path; comparing pointers spares the other object.
    if (it != table.end() && it->second.get() == obj) table.erase(it);
}
}  // namespace

std::shared_ptr<BundledAsset> Asset::Load(std::string_view path, const Platform::TypeInfo* type) {
    std::shared_ptr<BundledAsset> rec;
    if (auto it = Cache.find(path); it != Cache.end()) {
        rec = it->second;
    } else {
        if (!BundledAsset::Pool.empty()) {
            rec = std::move(BundledAsset::Pool.back());
            BundledAsset::Pool.pop_back();
        } else {
            rec = BundledAsset::Creator()();
        }
        rec->SetPath(std::string(path));
        rec->m_type = type;
        rec->Load();
        // Entered only after Load returns, so an exception there leaves no half-loaded entry.
        Cache.emplace(std::string(path), rec);
    }
    rec->Retain();
    return rec;
}

void Asset::ReleaseBundledAsset(std::string_view path) {
    if (auto it = Cache.find(path); it != Cache.end()) it->second->Release();
}

std::shared_ptr<Bundle> Asset::LoadBundle(std::string_view assetBundleName) {
    std::shared_ptr<Bundle> b;
    if (auto it = BundleCache.find(assetBundleName); it != BundleCache.end()) {
        b = it->second;
    } else {
        if (!Bundle::Pool.empty()) {
            b = std::move(Bundle::Pool.back());
            Bundle::Pool.pop_back();
        } else {
            b = std::make_shared<Bundle>();
        }
        b->SetPath(std::string(assetBundleName));
        b->Load();
        BundleCache.emplace(std::string(assetBundleName), b);
    }
    b->Retain();
    // A failed name is not loaded again while its record is cached: later calls find the record,
    // warn and return null.
    if (!b->assetBundle) {
        Logger::W("{0}", "assets bundle not found: " + std::string(assetBundleName));
        return nullptr;
    }
    return b;
}

void Asset::UnloadUnusedBundles() {
    while (!Unused.empty() && !Updater::busy()) {
        // This copy keeps the object alive once the queue and the tables let go of it.
        std::shared_ptr<Loadable> head = Unused.front();
        if (head->IsUsing()) {
            Unused.pop_front();
            head->m_queued = false;
            continue;
        }
        // The head keeps its place, so everything behind it waits for a later call too.
        if (!head->CanUnload()) break;
        Unused.pop_front();
        head->m_queued = false;
        // Must come before Unload, which puts a bundle in the pool: an entry left behind would
        // point to a record reused under another path.
        EraseIfSame(Cache, head->path(), head.get());
        EraseIfSame(BundleCache, head->path(), head.get());
        const bool isAsset = dynamic_cast<BundledAsset*>(head.get()) != nullptr;
        head->Unload();
        // Bundles are counted in Bundle::Unload instead.
        if (isAsset) ++Totals.assetsUnloaded;
    }
}

void Asset::AddUnused(const std::shared_ptr<Loadable>& bundle) {
    if (bundle->m_queued) return;
    bundle->m_queued = true;
    Unused.push_back(bundle);
}

void Asset::ClearCache() {
    Cache.clear();
    BundleCache.clear();
    // A record still held elsewhere would otherwise keep its flag, and AddUnused would refuse it
    // from then on.
    for (auto& o : Unused) o->m_queued = false;
    Unused.clear();
}

}  // namespace Corvane::Runtime
