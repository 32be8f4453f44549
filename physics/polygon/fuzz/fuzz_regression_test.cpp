// Runs every saved fuzz input through the entry function, so that inputs that
// once crashed or hung (and the seed corpus) stay covered by the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "physics/polygon/fuzz/fuzz_entries.h"

TEST(PolygonFuzzCorpus, Outline) {
    const std::filesystem::path dir(POLYGON_FUZZ_CORPUS);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        SCOPED_TRACE(f.path().filename().string());
        std::ifstream in(f.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(PolygonFuzz::FuzzOutline(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}
