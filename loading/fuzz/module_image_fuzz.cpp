// Module images of arbitrary bytes: the check never reads outside them, and
// an image it accepts has every program header inside the image.
#include <elf.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "loading/module_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Corvane::Runtime;
    ModuleImageInfo info;
    if (ModuleLoader::Inspect({data, size}, info) != LoadImageErrorCode::OK) return 0;
    Elf64_Ehdr eh;
    std::memcpy(&eh, data, sizeof eh);
    for (std::size_t i = 0; i < eh.e_phnum; ++i) {
        Elf64_Phdr ph;
        std::memcpy(&ph, data + eh.e_phoff + i * sizeof ph, sizeof ph);
        if (ph.p_offset > size || ph.p_filesz > size - ph.p_offset) std::abort();
    }
    return 0;
}
