/*
 * Counts heap allocations by replacing the program's global operator new, and runs the benchmarks
 * through a console reporter that also remembers their times. The times gather in a map by
 * benchmark name as runs are reported, and the ratios are worked out from it at the end, after the
 * normal output.
 */
#include "testing/bench_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>

namespace {
std::atomic<long long> g_allocs{0};
}  // namespace

// Counting replacements of the global allocation functions. GCC cannot see
// that these new and delete are a matched pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory here, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace Corvane::Testing {

long long AllocationCount() { return g_allocs.load(std::memory_order_relaxed); }

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<BenchRatio> ratios) : m_ratios(std::move(ratios)) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // A name that is reported again replaces its earlier time.
        for (const Run& r : runs) m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const BenchRatio& r : m_ratios) {
            auto a = m_times.find(r.numerator), b = m_times.find(r.denominator);
            // A pair with a name that did not run or a zero denominator is skipped; times of 30
            // and 20 print 1.50.
            if (a == m_times.end() || b == m_times.end() || b->second <= 0) continue;
            std::printf("%s: %.2f\n", r.label.c_str(), a->second / b->second);
        }
    }

private:
    std::vector<BenchRatio> m_ratios;
    std::map<std::string, double> m_times;
};

}  // namespace

int RunWithRatios(int argc, char** argv, std::vector<BenchRatio> ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace Corvane::Testing
