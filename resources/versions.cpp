/*
 * Holds the one manifest of the process and answers path lookups from it. Initialize loads the
 * file through ManifestAsset and swaps the result in; until then lookups report the path as
 * unknown.
 */
#include "resources/versions.h"

#include <filesystem>

#include "platform/base/statics.h"
#include "resources/asset.h"
#include "resources/manifest_asset.h"
#include "resources/path_manager.h"

namespace Corvane::Runtime {

std::shared_ptr<Manifest> Versions::Manifest;
bool Versions::isBuiltIn = false;
bool Versions::SimulationMode = false;

namespace {
const bool kReset = Platform::RegisterResetHook([] {
    Versions::Manifest.reset();
    Versions::isBuiltIn = false;
    Versions::SimulationMode = false;
});
}  // namespace

void Versions::Initialize() {
    auto file = ManifestAsset::Creator()("manifest.bytes");
    file->Load();
    // Reached only when Load did not throw, so a bad file leaves both the manifest and the flag as
    // they were.
    Manifest = file->asset();
    isBuiltIn = file->isBuiltIn;
}

bool Versions::Contains(std::string_view assetPath) { return Manifest && Manifest->Contains(assetPath); }

bool Versions::GetDependencies(std::string_view assetPath, const BundleNames*& dependencies) {
    dependencies = nullptr;
    if (!Manifest || !Manifest->Contains(assetPath)) return false;
    // Contains also accepts a path without "Assets/", but the manifest's own GetDependencies needs
    // the stored form.
    dependencies = &Manifest->GetDependencies(WithAssetsPrefix(assetPath));
    return true;
}

void Versions::Clear() { Asset::ClearCache(); }

void Versions::ClearDownload() {
    for (const char* name : {"Src", "Audio", "Res", "Dll"}) {
        try {
            const std::filesystem::path dir = PathManager::GetDownloadDataPath(name);
            // A missing folder is simply skipped.
            if (std::filesystem::is_directory(dir)) std::filesystem::remove_all(dir);
        } catch (...) {
            // One folder's failure does not stop the others.
        }
    }
}

}  // namespace Corvane::Runtime
