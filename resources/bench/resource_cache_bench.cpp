// Benchmarks of the bundle layer: manifest load against the file read, the
// cached Load + Release pair, and the budgeted unload queue.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "resources/asset.h"
#include "resources/file_helper.h"
#include "resources/path_manager.h"
#include "resources/resource_clock.h"
#include "resources/updater.h"
#include "resources/versions.h"
#include "testing/temp_folder.h"

namespace {

using namespace Corvane;
using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& s) {
    Put(b, s.size(), 2);
    b.insert(b.end(), s.begin(), s.end());
}

Bytes BigManifest(int assets, int bundles) {
    Bytes b;
    Put(b, 0x00594F4F, 4);
    PutText(b, "1.0.0");
    Put(b, static_cast<std::uint64_t>(assets), 4);
    char buf[96];
    for (int i = 0; i < assets; ++i) {
        std::snprintf(buf, sizeof buf, "Assets/Game/Level%03d/Props/Item%06d.prefab", i % 500, i);
        PutText(b, buf);
        Put(b, static_cast<std::uint64_t>(i % bundles), 4);
    }
    Put(b, static_cast<std::uint64_t>(bundles), 4);
    for (int i = 0; i < bundles; ++i) {
        std::snprintf(buf, sizeof buf, "game/level%03d/props_%05d.bundle", i % 500, i);
        PutText(b, buf);
        Put(b, 123456, 8);
    }
    for (int i = 0; i < bundles; ++i) {
        Put(b, 3, 2);
        for (int k = 1; k <= 3; ++k) Put(b, static_cast<std::uint64_t>((i + k * 977) % bundles), 4);
    }
    return b;
}

Corvane::Testing::TempFolder& Dir() {
    static Corvane::Testing::TempFolder d("res_bench");
    return d;
}

// The raw read(2) of a whole file into a fresh buffer: the reference.
Bytes ReadFile(const std::string& p) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    Bytes out(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return out;
}

const std::string& BigManifestFile() {
    static const std::string path = Dir().Write("big/manifest.bytes", BigManifest(100000, 5000));
    return path;
}

void BM_ManifestFileRead(benchmark::State& state) {
    const auto& path = BigManifestFile();
    for (auto _ : state) benchmark::DoNotOptimize(ReadFile(path));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_ManifestFileRead)->Unit(benchmark::kMillisecond);

void BM_ManifestLoad(benchmark::State& state) {
    const auto& path = BigManifestFile();
    for (auto _ : state) {
        Runtime::Manifest m;
        m.LoadFromBinary(ReadFile(path));
        benchmark::DoNotOptimize(m.assetDict.size());
    }
    state.counters["assets"] = 100000;
    state.counters["bundles"] = 5000;
}
BENCHMARK(BM_ManifestLoad)->Unit(benchmark::kMillisecond);

// CPU time of this thread (the kernel's copy in read(2) included), so that
// other work on a shared machine does not count against either side.
double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The load as ManifestAsset does it (the bounded read of a downloaded file,
// then the parse of the bytes it keeps) against a raw read(2) of the same
// file into a fresh buffer, both in every iteration; goal: load_over_read at most 3.
void BM_ManifestLoadVersusRead(benchmark::State& state) {
    const auto& path = BigManifestFile();
    double load = 0, read = 0;
    for (auto _ : state) {
        // The manifest goes out of scope after the clock stops: its release is not part of loading.
        Runtime::Manifest m;
        const double t0 = ThreadSeconds();
        Bytes raw = ReadFile(path);
        const double t1 = ThreadSeconds();
        m.LoadFromBinary(std::move(*Runtime::FileHelper::ReadInside(Dir().Path().string(), "big/manifest.bytes",
                                                                    Runtime::FileKind::Manifest)));
        const double t2 = ThreadSeconds();
        benchmark::DoNotOptimize(m.assetDict.size());
        benchmark::DoNotOptimize(raw.data());
        read += t1 - t0;
        load += t2 - t1;
    }
    state.counters["read_ms"] = read * 1e3 / static_cast<double>(state.iterations());
    state.counters["load_ms"] = load * 1e3 / static_cast<double>(state.iterations());
    state.counters["load_over_read"] = load / read;
}
BENCHMARK(BM_ManifestLoadVersusRead)->Unit(benchmark::kMillisecond)->Iterations(30);

// One manifest, one bundle holding `count` small data assets.
void SetUpContent(int count) {
    Platform::ResetAllStatics();
    Platform::Console::SetSink({});
    const std::string res = "content/Res/Unsupported/";
    Bytes manifest;
    Put(manifest, 0x00594F4F, 4);
    PutText(manifest, "1");
    Put(manifest, static_cast<std::uint64_t>(count), 4);
    for (int i = 0; i < count; ++i) {
        PutText(manifest, "Assets/A/" + std::to_string(i));
        Put(manifest, 0, 4);
    }
    Put(manifest, 1, 4);
    PutText(manifest, "all");
    Put(manifest, 0, 8);
    Put(manifest, 0, 2);
    Dir().Write(res + "manifest.bytes", manifest);

    Bytes file(89, 0);
    Bytes c = {0x43, 0x56, 0x42, 0x44, 1, 0, 0, 0};
    Put(c, static_cast<std::uint64_t>(count), 4);
    std::uint64_t offset = 12;
    for (int i = 0; i < count; ++i) offset += 2 + ("Assets/A/" + std::to_string(i)).size() + 1 + 4 + 16;
    for (int i = 0; i < count; ++i) {
        PutText(c, "Assets/A/" + std::to_string(i));
        Put(c, 4, 1);
        c.insert(c.end(), {'d', 'a', 't', 'a'});
        Put(c, offset + static_cast<std::uint64_t>(i), 8);
        Put(c, 1, 8);
    }
    c.resize(c.size() + static_cast<std::size_t>(count), 'x');
    file.insert(file.end(), c.begin(), c.end());
    Dir().Write(res + "all", file);

    Runtime::PathManager::SetDownloadDataPath((Dir().Path() / "content").string());
    Runtime::PathManager::SetPlayerDataPath((Dir().Path() / "none").string());
    Runtime::PathManager::SetPlatformName("Unsupported");
    Runtime::Versions::Initialize();
}

void BM_CachedLoadReleasePair(benchmark::State& state) {
    SetUpContent(1);
    const std::string path = "Assets/A/0";
    auto held = Runtime::Asset::Load(path, nullptr);  // keeps the record cached
    for (auto _ : state) {
        auto r = Runtime::Asset::Load(path, nullptr);
        r->Release();
    }
    state.SetItemsProcessed(state.iterations());
    held->Release();
    Platform::ResetAllStatics();
}
BENCHMARK(BM_CachedLoadReleasePair);

void BM_EmptyQueueFrame(benchmark::State& state) {
    Platform::ResetAllStatics();
    Runtime::Updater::SetMaxUpdateTimeSlice(0.002);
    for (auto _ : state) Runtime::Asset::UnloadUnusedBundles();
    Platform::ResetAllStatics();
}
BENCHMARK(BM_EmptyQueueFrame);

// 10,000 queued assets unloaded frame by frame under the 2 ms budget. Their
// bundle is held by one more asset, so each loop step reads the clock exactly
// twice (the budget test, then the wait test) and the readings of a frame are
// start, b1, w1, b2, w2, ..., bn, wn, b(n+1). The step that crossed the budget
// runs from bn to b(n+1); the overshoot past the budget is at most that one step.
void BM_QueueDrainOvershoot(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    static const auto t0 = Clock::now();
    std::vector<double> readings;
    readings.reserve(1 << 16);
    double maxOvershoot = 0, maxCrossingStep = 0, worstRatio = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SetUpContent(10001);
        // Installed before the releases, so that their times and the frames' share one base.
        Runtime::ResourceClock::SetSource([&] {
            double t = std::chrono::duration<double>(Clock::now() - t0).count();
            readings.push_back(t);
            return t;
        });
        Runtime::Updater::OnStartup();
        Platform::FrameLoop::Step(1.0f / 60);  // Start takes the 2 ms slice
        auto held = Runtime::Asset::Load("Assets/A/10000", nullptr);
        for (int i = 0; i < 10000; ++i) Runtime::Asset::Load("Assets/A/" + std::to_string(i), nullptr);
        for (int i = 0; i < 10000; ++i) Runtime::Asset::ReleaseBundledAsset("Assets/A/" + std::to_string(i));
        auto updater = Platform::SceneObject::FindObjectOfType<Runtime::Updater>(true);
        state.ResumeTiming();
        frames = 0;
        while (!Runtime::Asset::Unused.empty()) {
            readings.clear();
            updater->Update();
            ++frames;
            if (readings.size() < 4) continue;
            const double over = readings.back() - readings.front() - Runtime::Updater::maxUpdateTimeSlice();
            if (over <= 0) continue;
            const double crossing = readings.back() - readings[readings.size() - 3];
            maxOvershoot = std::max(maxOvershoot, over);
            maxCrossingStep = std::max(maxCrossingStep, crossing);
            worstRatio = std::max(worstRatio, over / crossing);
        }
        state.PauseTiming();
        held.reset();
        Platform::ResetAllStatics();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["max_overshoot_us"] = maxOvershoot * 1e6;
    state.counters["crossing_unload_us"] = maxCrossingStep * 1e6;
    // Below 1: no frame ran past the budget by more than the one unload that crossed it.
    state.counters["overshoot_per_unload"] = worstRatio;
}
BENCHMARK(BM_QueueDrainOvershoot)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
