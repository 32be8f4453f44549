#include "resources/manifest_asset.h"

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/resource_file_access.h"

namespace Corvane::Runtime {

namespace {
ManifestAsset::CreatorFn DefaultCreator() {
    return [](const std::string& fileName) {
        auto m = std::make_shared<ManifestAsset>();
        m->SetPath(fileName);
        return m;
    };
}
ManifestAsset::CreatorFn s_creator = DefaultCreator();
const bool kReset = Platform::RegisterResetHook([] { s_creator = DefaultCreator(); });
}  // namespace

const ManifestAsset::CreatorFn& ManifestAsset::Creator() { return s_creator; }
void ManifestAsset::SetCreator(CreatorFn creator) { s_creator = creator ? std::move(creator) : DefaultCreator(); }

void ManifestAsset::Load() {
    const std::string relative = "Res/" + ResourceFileAccess::PlatformName() + "/" + path();
    const std::string actual = ResourceFileAccess::GetActualPath(relative, isBuiltIn);
    ByteArray bytes = isBuiltIn ? ResourceFileAccess::ReadAllBytesInApp(actual) : ResourceFileAccess::ReadAllBytes(actual);
    if (!bytes) {
        Platform::Console::LogError("Manifest data is null");
        return;
    }
    auto m = std::make_shared<Manifest>();
    m_asset = m;
    m->LoadFromBinary(*bytes);
}

}  // namespace Corvane::Runtime
