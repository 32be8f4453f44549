// Runs every saved fuzz input through its entry function, so that inputs that
// once crashed (and the seed corpus) stay covered by the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "net/fuzz/fuzz_entries.h"

namespace {

void RunCorpus(const char* name, int (*entry)(const std::uint8_t*, std::size_t)) {
    std::filesystem::path dir = std::filesystem::path(NET_FUZZ_CORPUS) / name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (auto& f : std::filesystem::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        SCOPED_TRACE(f.path().filename().string());
        std::ifstream in(f.path(), std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace

TEST(NetFuzzCorpus, Unpack) { RunCorpus("unpack", NetFuzz::FuzzUnpack); }
TEST(NetFuzzCorpus, Decode) { RunCorpus("decode", NetFuzz::FuzzDecode); }
TEST(NetFuzzCorpus, Frames) { RunCorpus("frames", NetFuzz::FuzzFrames); }
