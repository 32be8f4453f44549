// Runs a fuzz target's entry function over every file of its committed corpus
// folder (seeds and inputs that once failed), as a regression test.
//
//   TEST(FuzzCorpus, Manifest) { Testing::RunFuzzCorpus(dir / "manifest", CorvaneFuzzManifest); }
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Corvane::Testing {

inline void RunFuzzCorpus(const std::filesystem::path& dir, int (*target)(const std::uint8_t*, std::size_t)) {
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream f(entry.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(target(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0) << "an empty corpus tests nothing";
}

}  // namespace Corvane::Testing
