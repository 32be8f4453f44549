// Fuzz target: the binary manifest reader and the lookups after a load,
// complete or not. Only the runtime's own exception family may come out.
#include <cstddef>
#include <cstdint>

#include "platform/base/errors.h"
#include "resources/manifest.h"

int CorvaneFuzzManifest(const std::uint8_t* data, std::size_t size) {
    Corvane::Runtime::Manifest m;
    try {
        m.LoadFromBinary({data, size});
    } catch (const Corvane::Platform::Exception&) {
    }
    for (auto [path, index] : m.assetDict) {
        (void)index;
        try {
            m.Contains(path);
            for (auto& name : m.GetDependencies(path)) (void)name.size();
        } catch (const Corvane::Platform::ArgumentOutOfRangeException&) {
        }
    }
    return 0;
}

#ifndef CORVANE_FUZZ_NO_MAIN
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return CorvaneFuzzManifest(data, size);
}
#endif
