// Runs every saved fuzz input through the clipping engine's fuzz entry, so that inputs
// that once failed (and the seed corpus) stay covered by the ordinary tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "physics/clip/fuzz/fuzz_clip_entry.h"

TEST(ClipFuzzCorpus, Replays) {
    const std::filesystem::path dir(CLIP_FUZZ_CORPUS);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        SCOPED_TRACE(f.path().filename().string());
        std::ifstream in(f.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Ostrel::ClipFuzz::FuzzClip(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}
