/*
 * Loads one asset out of its bundle and returns the record for reuse. Load asks for each bundle
 * named for the path and fetches the asset from entry 0; Unload releases those bundles, clears the
 * fields and puts the record in Pool. A reset hook restores the static state.
 */
#include "resources/bundled_asset.h"

#include "platform/base/statics.h"
#include "resources/asset.h"
#include "resources/bundle.h"
#include "resources/logger.h"
#include "resources/versions.h"

namespace Corvane::Runtime {

std::vector<std::shared_ptr<BundledAsset>> BundledAsset::Pool;

namespace {
BundledAsset::CreatorFn DefaultCreator() {
    return [] { return std::make_shared<BundledAsset>(); };
}
BundledAsset::CreatorFn s_creator = DefaultCreator();
BundledAsset::ReleaseFn s_releaseFunc;
const bool kReset = Platform::RegisterResetHook([] {
    BundledAsset::Pool.clear();
    s_creator = DefaultCreator();
    s_releaseFunc = {};
});
}  // namespace

const BundledAsset::CreatorFn& BundledAsset::Creator() { return s_creator; }
// A null function puts the default back, so Creator() never returns an empty function.
void BundledAsset::SetCreator(CreatorFn creator) { s_creator = creator ? std::move(creator) : DefaultCreator(); }
const BundledAsset::ReleaseFn& BundledAsset::ReleaseFunc() { return s_releaseFunc; }
void BundledAsset::SetReleaseFunc(ReleaseFn fn) { s_releaseFunc = std::move(fn); }

void BundledAsset::Load() {
    const BundleNames* names = nullptr;
    if (!Versions::GetDependencies(path(), names)) {
        // The path goes in as an argument, so a brace in it is printed instead of parsed as a
        // placeholder.
        Logger::W("{0}", "找不到资源所在的AssetBundle！！！path=" + path() + "，可能是打包时没包括进去");
        ++Asset::Totals.assetsMissing;
        return;
    }
    for (const auto& name : *names) dependencies.push_back(Asset::LoadBundle(name));
    // If the own bundle is null or has no assetBundle, asset stays empty and counts as missing;
    // the other bundles stay referenced until Unload.
    if (!dependencies.empty() && dependencies[0] && dependencies[0]->assetBundle)
        asset = dependencies[0]->assetBundle->LoadAsset(path(), m_type);
    if (asset) ++Asset::Totals.assetsLoaded;
    else ++Asset::Totals.assetsMissing;
}

void BundledAsset::Unload() {
    // The object itself goes with its bundle.
    for (auto& b : dependencies)
        if (b) b->Release();
    dependencies.clear();
    asset.Reset();
    m_type = nullptr;
    Loadable::Unload();
    Pool.push_back(std::static_pointer_cast<BundledAsset>(shared_from_this()));
}

}  // namespace Corvane::Runtime
