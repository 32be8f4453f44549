#include "resources/auto_release_asset.h"

#include "platform/base/type_registry.h"
#include "resources/asset.h"
#include "resources/manifest.h"

namespace Corvane::Runtime {

CORVANE_REGISTER_TYPE(AutoReleaseAsset, "Corvane.Runtime.AutoReleaseAsset", Platform::Component)

Platform::Ref<AutoReleaseAsset> AutoReleaseAsset::Setup(std::string_view path) {
    m_path = WithAssetsPrefix(path);
    return Platform::Ref<AutoReleaseAsset>(SharedAs<AutoReleaseAsset>());
}

void AutoReleaseAsset::OnDestroy() {
    // What the asset utility's UnLoad does: the path is normalised already.
    if (!m_path.empty()) Asset::ReleaseBundledAsset(WithAssetsPrefix(m_path));
}

}  // namespace Corvane::Runtime
