// Helpers benchmarks, each beside its reference in the same run:
//   MergeSort vs std::stable_sort (reversed comparison) on 10^6 ints,
//   XOR vs memcpy of the same bytes,
//   MD5 of a 256 MiB file vs the md5sum program on the same file,
//   string-id lookups from 1 and 8 threads.
// Figures are printed, never asserted; compare the pairs' rates.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "helpers/array_extensions.h"
#include "helpers/string_id.h"
#include "helpers/utility_encryption.h"
#include "helpers/utility_md5.h"

namespace {

std::vector<int> RandomInts(std::size_t n) {
    // The fixed seed gives both sort benchmarks identical input, which makes their figures
    // comparable.
    std::mt19937 rng(42);
    std::vector<int> v(n);
    for (auto& x : v) x = static_cast<int>(rng());
    return v;
}

void BM_MergeSort(benchmark::State& state) {
    const auto input = RandomInts(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // The sort works in place, so each iteration needs a fresh unsorted copy; otherwise later
        // rounds would measure sorted data. The pause keeps the copy out of the time.
        state.PauseTiming();
        auto v = input;
        state.ResumeTiming();
        // Compares instead of subtracting because these ints span the full range: 2000000000 -
        // (-2000000000) would overflow.
        Corvane::ArrayExtensions::MergeSort(v, [](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MergeSort)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_StableSortReference(benchmark::State& state) {
    const auto input = RandomInts(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto v = input;
        state.ResumeTiming();
        // Greater-than puts the largest first, the same order MergeSort produces with its
        // ascending comparison.
        std::stable_sort(v.begin(), v.end(), [](int a, int b) { return a > b; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StableSortReference)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// 64 * 2^20 = 67108864 bytes, shared by the XOR and memcpy runs so that their rates compare
// directly.
constexpr std::size_t kXorBytes = 64u << 20;

void BM_Xor(benchmark::State& state) {
    std::vector<std::uint8_t> data(kXorBytes, 0x5A), code{1, 2, 3, 4, 5, 6, 7};  // a code length that is no power of 2
    for (auto _ : state) {
        Corvane::Runtime::Utility::Encryption::GetSelfXorBytes(&data, &code);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kXorBytes));
}
BENCHMARK(BM_Xor)->Unit(benchmark::kMillisecond);

void BM_MemcpyReference(benchmark::State& state) {
    std::vector<std::uint8_t> from(kXorBytes, 0x5A), to(kXorBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kXorBytes);
        // Makes the compiler treat the copied bytes as observed, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kXorBytes));
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

// One 256 MiB file for both MD5 sides, removed at exit.
const std::string& Md5File() {
    // Runs once, at the first call, so both MD5 benchmarks read the same file. The stream closes
    // when the initializer returns, so the data is written out before a reader gets the path.
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() /
                         ("corvane_md5_bench_" + std::to_string(::getpid()) + ".bin"))
                            .string();
        std::ofstream out(p, std::ios::binary);
        std::vector<char> block(1 << 20);
        std::mt19937 rng(1);
        for (auto& c : block) c = static_cast<char>(rng());
        for (int i = 0; i < 256; ++i) {
            // 256 blocks of 1 MiB make the 256 MiB. The loop index in the first byte makes each
            // block differ from the others without generating new random data.
            block[0] = static_cast<char>(i);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        std::atexit([] { std::remove(Md5File().c_str()); });
        return p;
    }();
    return path;
}

void BM_Md5File(benchmark::State& state) {
    // Fetched ahead of the loop, so writing the file is not timed.
    const std::string& path = Md5File();
    for (auto _ : state) benchmark::DoNotOptimize(Corvane::Runtime::Utility::MD5::GetFileMD5(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256ll << 20));
}
BENCHMARK(BM_Md5File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Md5sumReference(benchmark::State& state) {
    // The measured time includes starting a shell and the program, not just hashing.
    const std::string cmd = "md5sum " + Md5File() + " > /dev/null";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (256ll << 20));
}
// The hashing happens in a child process, so this thread's CPU time would miss it; wall time
// covers it. Three fixed iterations bound the run, as on the other MD5 side.
BENCHMARK(BM_Md5sumReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_StringIdLookup(benchmark::State& state) {
    // Shared by all threads and filled once. Every text is passed to StringToHash here first, so
    // the timed calls are repeat lookups.
    static std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < 1000; ++i) t.push_back("event_name_" + std::to_string(i));
        for (const auto& s : t) Corvane::StringId::StringToHash(s);
        return t;
    }();
    // Staggers the threads: thread 0 starts at text 0 and thread 7 at text 259, so they do not
    // walk the same texts in step. The modulo wraps the index at 1000.
    std::size_t i = static_cast<std::size_t>(state.thread_index()) * 37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Corvane::StringId::StringToHash(texts[i % texts.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StringIdLookup)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
