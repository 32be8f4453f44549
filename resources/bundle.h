// One engine asset bundle of the bundle layer, loaded from "Res/<platform>/"
// + its name behind the 89-byte prefix, with a memory fallback.
//
//   auto b = Asset::LoadBundle("ui.bundle");   // null when it could not be loaded
//
// Records are made by Asset and recycled through Pool. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "resources/loadable.h"

namespace Corvane::Runtime {

class Bundle : public Loadable {
public:
    std::shared_ptr<Platform::AssetBundle> assetBundle;

    // Unloaded records for reuse.
    static std::vector<std::shared_ptr<Bundle>> Pool;

    void Load() override;
    void Unload() override;
};

}  // namespace Corvane::Runtime
