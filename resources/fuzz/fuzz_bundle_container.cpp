// Fuzz target: the bundle container index and the decoding of every asset
// it names (data, PNG images, scene-object templates).
#include <cstddef>
#include <cstdint>

#include "platform/base/errors.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/console/console.h"

int CorvaneFuzzBundleContainer(const std::uint8_t* data, std::size_t size) {
    using namespace Corvane::Platform;
    static const bool quiet = [] {
        Console::SetSink({});
        return true;
    }();
    (void)quiet;
    try {
        BundleIndex::Parse({data, size});
    } catch (const Exception&) {
        return 0;
    }
    auto bundle = AssetBundle::LoadFromMemory({data, size});
    if (!bundle) return 0;
    for (auto& name : bundle->GetAllAssetNames()) bundle->LoadAsset(name);
    bundle->Unload();
    return 0;
}

#ifndef CORVANE_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return CorvaneFuzzBundleContainer(data, size);
}
#endif
