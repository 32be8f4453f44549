// Code-file decryption against a plain copy of the same 16 MiB and against a
// plain C decryption of the same algorithm, and script
// pack indexing of 10,000 scripts against reading the pack file. Each pair
// runs in this one process; the paired benchmarks print both rates and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <unordered_map>

#include "loading/lua_cache.h"
#include "loading/bench/xxtea_reference.h"
#include "loading/xxtea.h"
#include "testing/temp_folder.h"

using Corvane::Runtime::Bytes;
using Corvane::Runtime::LuaCache;
using Corvane::Runtime::XXTEA;

namespace {

constexpr std::size_t kCodeSize = 16u << 20;
const std::string_view kKey = "BenchKey0123456789";

const Bytes& EncryptedCode() {
    static Bytes enc = [] {
        Bytes plain(kCodeSize);
        std::mt19937 rng(1);
        for (auto& b : plain) b = static_cast<std::uint8_t>(rng());
        return XXTEA::Encrypt(plain, kKey);
    }();
    return enc;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_DecryptCodeFile(benchmark::State& state) {
    const Bytes& enc = EncryptedCode();
    for (auto _ : state) benchmark::DoNotOptimize(XXTEA::Decrypt(enc, kKey));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * enc.size()));
}
BENCHMARK(BM_DecryptCodeFile)->Unit(benchmark::kMillisecond);

void BM_CopyCodeFile(benchmark::State& state) {
    const Bytes& enc = EncryptedCode();
    for (auto _ : state) {
        Bytes copy(enc.size());
        std::memcpy(copy.data(), enc.data(), enc.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * enc.size()));
}
BENCHMARK(BM_CopyCodeFile)->Unit(benchmark::kMillisecond);

// Both sides in every iteration: MB/s of each and how many times slower decryption is.
void BM_DecryptVersusCopy(benchmark::State& state) {
    const Bytes& enc = EncryptedCode();
    double decrypt = 0, copy = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto plain = XXTEA::Decrypt(enc, kKey);
        auto t1 = std::chrono::steady_clock::now();
        Bytes c(enc.size());
        std::memcpy(c.data(), enc.data(), enc.size());
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain);
        benchmark::DoNotOptimize(c.data());
        decrypt += Seconds(t1 - t0);
        copy += Seconds(t2 - t1);
    }
    const double mb = static_cast<double>(enc.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["decrypt_MBps"] = mb / decrypt;
    state.counters["copy_MBps"] = mb / copy;
    state.counters["decrypt_over_copy"] = decrypt / copy;
}
BENCHMARK(BM_DecryptVersusCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// CPU time of this thread, so that other work on a shared machine does not
// count against either side.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The runtime's decryption against a plain C one of the same algorithm and
// packing, alternating in every iteration; goal: decrypt_over_reference <= 1.1.
void BM_DecryptVersusReference(benchmark::State& state) {
    const Bytes& enc = EncryptedCode();
    std::uint8_t key[16] = {};
    std::memcpy(key, kKey.data(), std::min<std::size_t>(16, kKey.size()));
    double runtime = 0, reference = 0;
    bool runtimeFirst = true;
    for (auto _ : state) {
        // Which side runs first alternates, so neither inherits the other's freed pages.
        std::optional<Bytes> plain;
        std::uint8_t* out = nullptr;
        std::size_t n = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runtimeSide = (side == 0) == runtimeFirst;
            const double t0 = ThreadSeconds();
            if (runtimeSide)
                plain = XXTEA::Decrypt(enc, kKey);
            else
                out = xxtea_reference_decrypt(enc.data(), enc.size(), key, &n);
            const double took = ThreadSeconds() - t0;
            (runtimeSide ? runtime : reference) += took;
        }
        runtimeFirst = !runtimeFirst;
        if (!plain || !out || n != plain->size() || std::memcmp(plain->data(), out, n) != 0)
            state.SkipWithError("the two decryptions differ");
        benchmark::DoNotOptimize(plain);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    const double mb = static_cast<double>(enc.size()) * static_cast<double>(state.iterations()) / 1e6;
    state.counters["decrypt_MBps"] = mb / runtime;
    state.counters["reference_MBps"] = mb / reference;
    state.counters["decrypt_over_reference"] = runtime / reference;
}
BENCHMARK(BM_DecryptVersusReference)->Unit(benchmark::kMillisecond)->Iterations(10);

struct PackFile {
    Corvane::Testing::TempFolder temp{"loading_bench"};
    std::filesystem::path path;
    PackFile() {
        Bytes out(4, 0);
        std::mt19937 rng(2);
        auto put32 = [&](std::uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        };
        for (int i = 0; i < 10000; ++i) {
            std::string name = "game/module_" + std::to_string(i / 100) + "/script_" + std::to_string(i) + ".lua";
            out.push_back(static_cast<std::uint8_t>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
            std::uint32_t len = 200 + rng() % 1800;
            put32(len);
            for (std::uint32_t k = 0; k < len; ++k) out.push_back(static_cast<std::uint8_t>('a' + k % 26));
        }
        path = temp / "pack.bytes";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                                    static_cast<std::streamsize>(out.size()));
    }
    Bytes Read() const {
        // As the loader reads a plain file: size, then one read.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        Bytes out(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
        return out;
    }
};

const PackFile& Pack() {
    static PackFile p;
    return p;
}

// The cache's own index, as one indexing run builds it.
std::size_t Index(const std::shared_ptr<const Bytes>& pack) {
    LuaCache::PackIndex index;
    index.AddPack(pack);
    return index.Size();
}

void BM_ReadPackFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Pack().Read());
}
BENCHMARK(BM_ReadPackFile)->Unit(benchmark::kMicrosecond);

void BM_IndexPack(benchmark::State& state) {
    auto pack = std::make_shared<const Bytes>(Pack().Read());
    for (auto _ : state) benchmark::DoNotOptimize(Index(pack));
    state.counters["scripts"] = static_cast<double>(Index(pack));
}
BENCHMARK(BM_IndexPack)->Unit(benchmark::kMicrosecond);

// Indexing must cost less than the read it follows.
void BM_IndexVersusRead(benchmark::State& state) {
    double read = 0, index = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto pack = std::make_shared<const Bytes>(Pack().Read());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Index(pack));
        auto t2 = std::chrono::steady_clock::now();
        read += Seconds(t1 - t0);
        index += Seconds(t2 - t1);
    }
    state.counters["read_ms"] = read * 1e3 / static_cast<double>(state.iterations());
    state.counters["index_ms"] = index * 1e3 / static_cast<double>(state.iterations());
    state.counters["index_over_read"] = index / read;
}
BENCHMARK(BM_IndexVersusRead)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
