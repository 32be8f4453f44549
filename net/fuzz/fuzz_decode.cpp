// libFuzzer target: FuzzDecode.
#include "net/fuzz/fuzz_entries.h"

// libFuzzer calls this once per input and lends data for that call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return NetFuzz::FuzzDecode(data, size);
}
