// An asset loaded from its bundle, holding one reference on that bundle and on
// every bundle it needs while it is loaded.
//
//   auto rec = Asset::Load("Assets/UI/Logo.png", TypeOf<ImageAsset>());
//   if (auto img = rec->asset.As<ImageAsset>()) ...;   rec->Release();
//
// Records are made by Creator and recycled through Pool. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/type_registry.h"
#include "platform/scene/scene_object.h"
#include "resources/loadable.h"

namespace Corvane::Runtime {

class Bundle;

class BundledAsset : public Loadable {
public:
    using CreatorFn = std::function<std::shared_ptr<BundledAsset>()>;
    using ReleaseFn = std::function<void(const Platform::Ref<Platform::EngineObject>&)>;

    // The requested asset type (null: any engine object).
    const Platform::TypeInfo* type() const noexcept { return m_type; }
    // The loaded engine object, or none.
    Platform::Ref<Platform::EngineObject> asset;

    // Entry 0 is the own bundle, then the bundles it needs; null for a bundle that failed.
    const std::vector<std::shared_ptr<Bundle>>& Dependencies() const noexcept { return dependencies; }

    void Load() override;
    void Unload() override;

    static const CreatorFn& Creator();
    static void SetCreator(CreatorFn creator);
    static const ReleaseFn& ReleaseFunc();
    static void SetReleaseFunc(ReleaseFn fn);
    // Unloaded records for reuse.
    static std::vector<std::shared_ptr<BundledAsset>> Pool;

private:
    friend class Asset;
    std::vector<std::shared_ptr<Bundle>> dependencies;
    const Platform::TypeInfo* m_type = nullptr;
};

}  // namespace Corvane::Runtime
