// Benchmark support: heap allocations counted by the program's allocation
// functions, a timed loop that reports them per iteration, and a main that
// prints ratios between benchmarks of the same run.
//
//   CountedLoop(state, [&] { pool.Acquire(); });          // "allocs/iter"
//   int main(int c, char** v) { return RunWithRatios(c, v, {{"a / b", "BM_A", "BM_B"}}); }
//
// A program that calls AllocationCount gets the counting operator new of
// this library; one that does not keeps the standard one.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace Corvane::Testing {

// Allocations through operator new since the program started.
long long AllocationCount();

// Runs the timed loop and reports the allocations made inside it only (set-up
// before it and teardown after it are not counted), per iteration.
template <class Body>
void CountedLoop(benchmark::State& state, Body&& body, const char* counter = "allocs/iter") {
    const long long start = AllocationCount();
    for (auto _ : state) body();
    state.counters[counter] =
        benchmark::Counter(static_cast<double>(AllocationCount() - start), benchmark::Counter::kAvgIterations);
}

struct BenchRatio {
    std::string label;
    std::string numerator;    // benchmark name, "BM_Frame/100"
    std::string denominator;
};

// Runs the benchmarks, then prints "<label>: <time ratio>" for each pair that ran.
int RunWithRatios(int argc, char** argv, std::vector<BenchRatio> ratios);

}  // namespace Corvane::Testing
