// libFuzzer target: FuzzOutline.
#include "physics/polygon/fuzz/fuzz_entries.h"

// Hands each libFuzzer input unchanged to PolygonFuzz::FuzzOutline and returns its result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return PolygonFuzz::FuzzOutline(data, size);
}
