// libFuzzer target: FuzzClip.
#include "physics/clip/fuzz/fuzz_clip_entry.h"

// Forwards to FuzzClip, so the corpus replay runs the same checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return Ostrel::ClipFuzz::FuzzClip(data, size);
}
