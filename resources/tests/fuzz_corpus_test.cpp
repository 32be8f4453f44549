// The fuzz targets' corpus (seeds and every input that once failed) as
// regression cases, for builds without a fuzzing compiler.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#define CORVANE_FUZZ_NO_MAIN
#include "resources/fuzz/fuzz_bundle_container.cpp"
#include "resources/fuzz/fuzz_manifest.cpp"

namespace {

// The corpus folder is found from `__FILE__`: two levels up from this source, then fuzz/corpus and
// the name. The source tree must therefore still be reachable when the test runs.
void RunCorpus(const char* name, int (*target)(const std::uint8_t*, std::size_t)) {
    const auto dir = std::filesystem::path(__FILE__).parent_path().parent_path() / "fuzz" / "corpus" / name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream f(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(target(bytes.data(), bytes.size()), 0);
        ++files;
    }
    // An empty folder would otherwise pass without having run the target once.
    EXPECT_GT(files, 0);
}

TEST(FuzzCorpus, ManifestReader) { RunCorpus("manifest", CorvaneFuzzManifest); }
TEST(FuzzCorpus, BundleContainer) { RunCorpus("bundle", CorvaneFuzzBundleContainer); }

}  // namespace
