// Lines captured into the per-start log file per second, against a raw loop of
// write calls of the same line lengths on a file in the same folder, with 1
// and 8 threads. The summary at the end prints capture / raw for each count.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "logging/t_logger.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "resources/path_manager.h"
#include "testing/temp_folder.h"

using namespace Corvane::Runtime;
namespace fs = std::filesystem;

namespace {

// Message lengths cycled through, as short and long engine lines mix.
const std::array<std::size_t, 4> kLengths = {24, 60, 120, 240};
// "[System][Log][yyyy-MM-dd HH:mm:ss fff] " in front of a captured message, "\n" after it.
constexpr std::size_t kCaptureOverhead = 39 + 1;

std::optional<Corvane::Testing::TempFolder> g_folder;

const fs::path& Folder() {
    if (!g_folder) g_folder.emplace("log_bench");
    return g_folder->Path();
}

std::shared_ptr<TLogger> g_logger;
int g_rawFd = -1;

void StartLogger(const benchmark::State&) {
    Corvane::Platform::ResetAllStatics();
    g_folder.emplace("log_bench");
    PathManager::SetDownloadDataPath(Folder().string());
    g_logger = std::make_shared<TLogger>();
    g_logger->Active();
}

void StopLogger(const benchmark::State&) {
    g_logger->Release();
    g_logger.reset();
    g_folder.reset();
}

void OpenRaw(const benchmark::State&) {
    g_rawFd = ::open((Folder() / "raw.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void CloseRaw(const benchmark::State&) {
    ::close(g_rawFd);
    g_rawFd = -1;
    g_folder.reset();
}

std::array<std::string, 4> Messages() {
    std::array<std::string, 4> m;
    for (std::size_t i = 0; i < kLengths.size(); ++i) m[i] = std::string(kLengths[i], 'a' + static_cast<char>(i));
    return m;
}

void BM_CaptureLines(benchmark::State& state) {
    const auto messages = Messages();
    std::size_t i = 0;
    for (auto _ : state) {
        Corvane::Platform::Console::Log(messages[i]);
        i = (i + 1) % messages.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawWrites(benchmark::State& state) {
    std::array<std::string, 4> lines;
    for (std::size_t k = 0; k < kLengths.size(); ++k) lines[k] = std::string(kLengths[k] + kCaptureOverhead - 1, 'r') + "\n";
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(::write(g_rawFd, lines[i].data(), lines[i].size()));
        i = (i + 1) % lines.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_CaptureLines)->Setup(StartLogger)->Teardown(StopLogger)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_RawWrites)->Setup(OpenRaw)->Teardown(CloseRaw)->Threads(1)->Threads(8)->UseRealTime();

// Collects items per second per benchmark and thread count for the summary.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            auto it = r.counters.find("items_per_second");
            if (it == r.counters.end()) continue;
            const std::string name = r.benchmark_name();
            const bool capture = name.find("BM_CaptureLines") != std::string::npos;
            rates[{capture, static_cast<int>(r.threads)}] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::pair<bool, int>, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int threads : {1, 8}) {
        auto c = reporter.rates.find({true, threads});
        auto r = reporter.rates.find({false, threads});
        if (c == reporter.rates.end() || r == reporter.rates.end() || r->second <= 0) continue;
        std::printf("threads %d: captured %.0f lines/s, raw writes %.0f lines/s, raw / captured = %.2f\n", threads,
                    c->second, r->second, r->second / c->second);
    }
    benchmark::Shutdown();
    return 0;
}
