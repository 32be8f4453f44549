#include "resources/bundle.h"

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/asset.h"
#include "resources/logger.h"
#include "resources/resource_file_access.h"

namespace Corvane::Runtime {

std::vector<std::shared_ptr<Bundle>> Bundle::Pool;

namespace {
const bool kReset = Platform::RegisterResetHook([] { Bundle::Pool.clear(); });
// Bytes in front of the engine bundle data in every bundle file.
constexpr std::size_t kOffsetBundle = 89;
}  // namespace

void Bundle::Load() {
    using Platform::Console;
    const std::string relative = "Res/" + ResourceFileAccess::PlatformName() + "/" + path();
    bool builtIn = false;
    const std::string actual = ResourceFileAccess::GetActualPath(relative, builtIn);
    assetBundle = Platform::AssetBundle::LoadFromFile(actual, kOffsetBundle);
    int state = 0;
    if (!assetBundle) {
        try {
            ByteArray bytes = ResourceFileAccess::LoadByteFile(relative);
            if (!bytes) {
                state = 1;
            } else {
                if (bytes->size() < kOffsetBundle)
                    throw Platform::ArgumentException("The bundle file " + relative + " holds " +
                                                      std::to_string(bytes->size()) +
                                                      " bytes, fewer than its 89-byte prefix.");
                std::vector<std::uint8_t> data(bytes->begin() + kOffsetBundle, bytes->end());
                assetBundle = Platform::AssetBundle::LoadFromMemory(data);
                if (assetBundle) Console::LogWarning("Bundle loadFromMemory success! path= " + actual);
                state = 2;
            }
        } catch (const std::exception& e) {
            Console::LogWarning(e.what());
            state = 3;
        }
    }
    if (!assetBundle) {
        ++Asset::Totals.bundlesFailed;
        Logger::E("Bundle loading failed! path= {0} state={1}", actual, state);
    } else {
        ++Asset::Totals.bundlesLoaded;
    }
}

void Bundle::Unload() {
    if (assetBundle) {
        assetBundle->Unload();
        assetBundle.reset();
        ++Asset::Totals.bundlesUnloaded;
    }
    Loadable::Unload();
    Pool.push_back(std::static_pointer_cast<Bundle>(shared_from_this()));
}

}  // namespace Corvane::Runtime
