// Fixed arithmetic against the same operations on double, in one process; the
// end prints each Fixed-to-double time ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/fixed/fixed_math.h"
#include "testing/bench_support.h"

namespace {

using Corvane::Platform::Fixed;
using Corvane::Platform::FixedMath;

// Must stay a power of two, because the loops wrap their index with a mask: (4095 + 1) & 4095 is
// 0.
constexpr size_t kN = 4096;

// Each Fixed operand is converted from the double at the same index, so both sides work on the
// same numbers up to rounding. The range starts at 0.001, which keeps divisors away from zero and
// square roots on positive input.
struct Inputs {
    std::vector<Fixed> fa, fb;
    std::vector<double> da, db;
    Inputs() {
        std::mt19937_64 rng(1);
        std::uniform_real_distribution<double> u(0.001, 1000.0);
        for (size_t i = 0; i < kN; ++i) {
            const double a = u(rng), b = u(rng);
            da.push_back(a);
            db.push_back(b);
            fa.push_back(Fixed::FromDouble(a));
            fb.push_back(Fixed::FromDouble(b));
        }
    }
};
const Inputs& In() {
    // Built on the first call and then shared. The runners call In() before their timed loop, so
    // the set-up is not measured.
    static const Inputs in;
    return in;
}

template <class F>
void RunFixed(benchmark::State& state, F op) {
    // The operation is a template parameter, so the compiler can inline it and the loop need not
    // pay for an indirect call. DoNotOptimize keeps the unused result from being removed.
    const Inputs& in = In();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(in.fa[i], in.fb[i]));
        i = (i + 1) & (kN - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

template <class F>
void RunDouble(benchmark::State& state, F op) {
    // Has to mirror RunFixed step for step, since the ratios compare the two loops with their
    // overhead included.
    const Inputs& in = In();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(op(in.da[i], in.db[i]));
        i = (i + 1) & (kN - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FixedMul(benchmark::State& s) { RunFixed(s, [](Fixed a, Fixed b) { return a * b; }); }
void BM_DoubleMul(benchmark::State& s) { RunDouble(s, [](double a, double b) { return a * b; }); }
void BM_FixedDiv(benchmark::State& s) { RunFixed(s, [](Fixed a, Fixed b) { return a / b; }); }
void BM_DoubleDiv(benchmark::State& s) { RunDouble(s, [](double a, double b) { return a / b; }); }
void BM_FixedSqrt(benchmark::State& s) { RunFixed(s, [](Fixed a, Fixed) { return Sqrt(a); }); }
void BM_DoubleSqrt(benchmark::State& s) { RunDouble(s, [](double a, double) { return std::sqrt(a); }); }
// Inputs reach 1000 radians, about 159 turns, so the cost of reducing large angles is part of the
// result.
void BM_FixedSin(benchmark::State& s) { RunFixed(s, [](Fixed a, Fixed) { return FixedMath::Sin(a); }); }
void BM_DoubleSin(benchmark::State& s) { RunDouble(s, [](double a, double) { return std::sin(a); }); }
void BM_FixedAtan2(benchmark::State& s) {
    // Subtracting 500 moves the inputs to about -500 to 500, so all four quadrants occur: 200 and
    // 900 become -300 and 400. BM_DoubleAtan2 needs the same shift.
    RunFixed(s, [](Fixed a, Fixed b) { return FixedMath::Atan2(a - Fixed(500), b - Fixed(500)); });
}
void BM_DoubleAtan2(benchmark::State& s) {
    RunDouble(s, [](double a, double b) { return std::atan2(a - 500.0, b - 500.0); });
}

BENCHMARK(BM_FixedMul);
BENCHMARK(BM_DoubleMul);
BENCHMARK(BM_FixedDiv);
BENCHMARK(BM_DoubleDiv);
BENCHMARK(BM_FixedSqrt);
BENCHMARK(BM_DoubleSqrt);
BENCHMARK(BM_FixedSin);
BENCHMARK(BM_DoubleSin);
BENCHMARK(BM_FixedAtan2);
BENCHMARK(BM_DoubleAtan2);

}  // namespace

int main(int argc, char** argv) {
    using Corvane::Testing::BenchRatio;
    // The last two strings of each entry are the names under which BENCHMARK registers the
    // functions above, so renaming a function means changing its entry too.
    return Corvane::Testing::RunWithRatios(
        argc, argv,
        {BenchRatio{"Fixed/double time ratio, Mul", "BM_FixedMul", "BM_DoubleMul"},
         BenchRatio{"Fixed/double time ratio, Div (goal <= 3)", "BM_FixedDiv", "BM_DoubleDiv"},
         BenchRatio{"Fixed/double time ratio, Sqrt (goal <= 3)", "BM_FixedSqrt", "BM_DoubleSqrt"},
         BenchRatio{"Fixed/double time ratio, Sin", "BM_FixedSin", "BM_DoubleSin"},
         BenchRatio{"Fixed/double time ratio, Atan2", "BM_FixedAtan2", "BM_DoubleAtan2"}});
}
