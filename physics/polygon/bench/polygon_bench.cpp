// Polygon tool timings: convex decomposition of 100- and 1,000-vertex
// outlines, and Seidel and the Delaunay triangulation from 10^3 to 10^5
// vertices with the growth exponent fitted over n (log-log least squares;
// 1.0 is linear, the n log n the algorithms promise fits at about 1.1 here).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/polygon_generator.h"
#include "physics/polygon/seidel_decomposer.h"
#include "physics/polygon/triangulate.h"

using namespace Ostrel::Physics2D::Common;
using Corvane::Platform::Fixed;

namespace {

// Seeding with n gives each size its own repeatable outline, so timings of separate runs can be
// compared. The seed has to be set before the sweep that draws from it.
Vertices Outline(int n) {
    PolygonGenerator::Seed(static_cast<uint64_t>(n));
    return PolygonGenerator::RandomCircleSweep(Fixed(100), n);
}

void BM_BayazitPartition(benchmark::State& state) {
    // Built before the loop, so generating the outline is not timed; the other benchmarks do the
    // same.
    const Vertices outline = Outline(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Triangulate::ConvexPartition(outline, TriangulationAlgorithm::Bayazit));
}
BENCHMARK(BM_BayazitPartition)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_EarclipPartition(benchmark::State& state) {
    const Vertices outline = Outline(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Triangulate::ConvexPartition(outline, TriangulationAlgorithm::Earclip));
}
BENCHMARK(BM_EarclipPartition)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Seidel(benchmark::State& state) {
    const Vertices outline = Outline(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(SeidelDecomposer::ConvexPartition(outline, Fixed(1) / Fixed(1000)));
}
// Range gives 1000, 10000 and 100000; 3162 and 31623 are about 10^3.5 and 10^4.5, so the five
// sizes are evenly spaced in log n for the fit.
BENCHMARK(BM_Seidel)->RangeMultiplier(10)->Range(1000, 100000)->Arg(3162)->Arg(31623)->Unit(benchmark::kMillisecond);

void BM_Delaunay(benchmark::State& state) {
    const Vertices outline = Outline(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CDTDecomposer::ConvexPartition(outline));
}
BENCHMARK(BM_Delaunay)->RangeMultiplier(10)->Range(1000, 100000)->Arg(3162)->Arg(31623)->Unit(benchmark::kMillisecond);

// Collects time per iteration by benchmark family and n for the fit.
class FitReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // A name such as BM_Seidel/1000 splits into the family BM_Seidel and n = 1000. Runs
            // without an argument or without iterations carry no usable point and are skipped.
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos || r.iterations == 0) continue;
            samples[name.substr(0, slash)].emplace_back(std::stod(name.substr(slash + 1)), r.GetAdjustedRealTime());
        }
    }
    std::map<std::string, std::vector<std::pair<double, double>>> samples;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FitReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* family : {"BM_Seidel", "BM_Delaunay"}) {
        const auto& s = reporter.samples[family];
        // A command-line filter can leave a family with no samples, and a slope needs at least two
        // points.
        if (s.size() < 2) continue;
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& [n, t] : s) {
            const double x = std::log(n), y = std::log(t);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double k = static_cast<double>(s.size());
        // Slope of the least-squares line through (log n, log t). The time unit only shifts that
        // line, so it does not affect the slope. For n log n, going from 1000 to 100000 multiplies
        // the time by 100 * 5/3, about 167, and log 167 / log 100 is about 1.11.
        const double exponent = (k * sxy - sx * sy) / (k * sxx - sx * sx);
        // The goal is only printed: a higher exponent does not change the exit code.
        std::printf("%s growth exponent over n: %.3f (goal at most 1.2)\n", family, exponent);
    }
    benchmark::Shutdown();
    return 0;
}
