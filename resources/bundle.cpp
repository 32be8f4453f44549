/*
 * Loads a bundle in up to two attempts and recycles its record afterwards. Load resolves the path,
 * then opens an application file directly or reads a downloaded one into memory; if that yields
 * nothing, it tries once more with bytes from ResourceFileAccess. Exceptions from these steps
 * become warnings, so callers recognise failure by an empty assetBundle. Unload clears that
 * pointer and returns the record to Pool.
 */
#include "resources/bundle.h"

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/asset.h"
#include "resources/file_helper.h"
#include "resources/logger.h"
#include "resources/path_manager.h"
#include "resources/res_utility.h"
#include "resources/resource_file_access.h"

namespace Corvane::Runtime {

std::vector<std::shared_ptr<Bundle>> Bundle::Pool;

namespace {
const bool kReset = Platform::RegisterResetHook([] { Bundle::Pool.clear(); });
constexpr auto kOffsetBundle = static_cast<std::size_t>(ResUtility::offsetBundle);
}  // namespace

void Bundle::Load() {
    using Platform::Console;
    const std::string relative = ResUtility::resPath + "/" + PathManager::PlatformName() + "/" + path();
    std::string actual = relative;
    // Reported only on failure: 1 means the second attempt found no bytes, 2 that its bytes gave
    // no bundle, 3 that resolving the path or the second attempt threw.
    int state = 0;
    bool resolved = false;
    ResourceLocation where;
    try {
        // A bundle name from the manifest that climbs out of the resource folder is refused here.
        where = PathManager::Locate(relative);
        actual = where.path;
        resolved = true;
    } catch (const std::exception& e) {
        // With resolved still false both attempts are skipped, and the error below shows the
        // relative path.
        Console::LogWarning(e.what());
        state = 3;
    }
    if (resolved && where.isAppPath) {
        assetBundle = Platform::AssetBundle::LoadFromFile(actual, kOffsetBundle);
    } else if (resolved) {
        // A downloaded file can shrink under a mapping: it is read, bounded by the bundle limit.
        try {
            // An empty result or an exception here is not final; the second attempt follows.
            if (auto bytes = FileHelper::ReadInside(where.root, relative, FileKind::Bundle))
                assetBundle = Platform::AssetBundle::LoadFromMemory(std::move(*bytes), kOffsetBundle, actual);
        } catch (const std::exception& e) {
            Console::LogWarning(e.what());
        }
    }
    if (resolved && !assetBundle) {
        try {
            ByteArray bytes = ResourceFileAccess::LoadByteFile(relative);
            if (!bytes) {
                state = 1;
            } else {
                // With the 89-byte prefix, 88 bytes throw and end as state 3, 89 bytes pass an
                // empty span, and 90 bytes leave one byte of content.
                if (bytes->size() < kOffsetBundle)
                    throw Platform::ArgumentException("The bundle file " + relative + " holds " +
                                                      std::to_string(bytes->size()) +
                                                      " bytes, fewer than its " + std::to_string(kOffsetBundle) + "-byte prefix.");
                if (bytes->size() > kOffsetBundle)
                    assetBundle = Platform::AssetBundle::LoadFromMemory(std::move(*bytes), kOffsetBundle, "(memory)");
                else
                    assetBundle = Platform::AssetBundle::LoadFromMemory(std::span<const std::uint8_t>{});
                if (assetBundle) Console::LogWarning("Bundle loadFromMemory success! path= " + actual);
                // Set even when no bundle came out, which tells unusable bytes from absent ones.
                state = 2;
            }
        } catch (const std::exception& e) {
            Console::LogWarning(e.what());
            state = 3;
        }
    }
    // Each call that gets here adds to exactly one of the two totals.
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
        // A reused record must start empty, because Load takes a non-null assetBundle as success.
        assetBundle.reset();
        ++Asset::Totals.bundlesUnloaded;
    }
    Loadable::Unload();
    // A record that failed to load is pooled as well. shared_from_this requires that a shared_ptr
    // already owns it.
    Pool.push_back(std::static_pointer_cast<Bundle>(shared_from_this()));
}

}  // namespace Corvane::Runtime
