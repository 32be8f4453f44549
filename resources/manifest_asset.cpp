/*
 * Turns a manifest file name into a parsed Manifest. The replaceable creator makes an object that
 * holds the name; Load then builds the relative path, lets PathManager choose the copy, reads it
 * and hands the bytes to the parser.
 */
#include "resources/manifest_asset.h"

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/file_helper.h"
#include "resources/path_manager.h"
#include "resources/res_utility.h"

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
// An empty function brings back the default creator, so Creator() can be called without a check.
void ManifestAsset::SetCreator(CreatorFn creator) { s_creator = creator ? std::move(creator) : DefaultCreator(); }

void ManifestAsset::Load() {
    const std::string relative = ResUtility::resPath + "/" + PathManager::PlatformName() + "/" + path();
    const ResourceLocation where = PathManager::Locate(relative);
    isBuiltIn = where.isAppPath;
    auto bytes = isBuiltIn ? FileHelper::ReadAllBytesInApp(where.path)
                           : FileHelper::ReadInside(where.root, relative, FileKind::Manifest);
    // A failed read leaves asset() as it was, though isBuiltIn already tells of this lookup.
    if (!bytes) {
        Platform::Console::LogError("Manifest data is null");
        return;
    }
    auto m = std::make_shared<Manifest>();
    m_asset = m;
    // Moving picks the overload that keeps the buffer, so the manifest's string views point into
    // it without a copy.
    m->LoadFromBinary(std::move(*bytes));
}

}  // namespace Corvane::Runtime
