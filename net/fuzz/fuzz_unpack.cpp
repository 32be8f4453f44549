// libFuzzer target: FuzzUnpack.
#include "net/fuzz/fuzz_entries.h"

// C linkage lets the libFuzzer runtime find this function by its plain name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return NetFuzz::FuzzUnpack(data, size);
}
