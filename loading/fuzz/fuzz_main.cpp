// Runs a fuzz target over the files and folders given, for builds without
// libFuzzer: every seed of the corpus is replayed as a regression check.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
int RunFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}
}  // namespace

int main(int argc, char** argv) {
    int runs = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p = argv[i];
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) runs += RunFile(e.path());
        } else {
            runs += RunFile(p);
        }
    }
    // Inputs of every small length, so an empty corpus still checks something.
    std::vector<std::uint8_t> ramp;
    for (int n = 0; n < 64; ++n) {
        LLVMFuzzerTestOneInput(ramp.data(), ramp.size());
        ramp.push_back(static_cast<std::uint8_t>(n * 37 + 11));
        ++runs;
    }
    std::printf("%d inputs ran\n", runs);
    return 0;
}
