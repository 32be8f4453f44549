// World step benchmarks: pyramids, piles of circles in a container, a chain
// and bullets against thin walls, stepped at 1/60 s with 8 velocity and 3
// position iterations. Each case prints the mean and 99th-percentile step
// time, heap allocations per measured step and scene facts; pyramids and piles
// also step the same scene in a double-precision peer library (FloatPeer) and
// print the step-time ratio and both sides' touching contacts. The end prints
// the fitted growth exponents of step time against body count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "physics/dynamics/bench/float_peer.h"
#include "physics/dynamics/tools/scene.h"
#include "testing/bench_support.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Dynamics;
using namespace Ostrel::Physics2D::Dynamics::Tools;

const Fixed kDt = Fixed(1) / Fixed(60);

struct Measured {
    double meanUs = 0;
    double medianUs = 0;
    double p99Us = 0;
    double allocsPerStep = 0;
};

// Steps `warmup` times, then measures `steps` single steps.
template <class StepFn>
Measured MeasureSteps(StepFn step, int warmup, int steps) {
    for (int i = 0; i < warmup; ++i) step();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(steps));
    const long long allocs0 = Corvane::Testing::AllocationCount();
    for (int i = 0; i < steps; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const long long allocs = Corvane::Testing::AllocationCount() - allocs0 - 0;
    Measured m;
    double sum = 0;
    for (double t : times) sum += t;
    m.meanUs = sum / static_cast<double>(steps);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    m.medianUs = sorted[sorted.size() / 2];
    m.p99Us = sorted[std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1)];
    m.allocsPerStep = static_cast<double>(allocs) / static_cast<double>(steps);
    return m;
}

Measured Measure(World& world, int warmup, int steps) {
    return MeasureSteps([&world] { world.Step(kDt, 8, 3); }, warmup, steps);
}

int DynamicBodies(const World& world) {
    int n = 0;
    for (const auto& b : world.BodyList) n += b->BodyType() == BodyType::Dynamic ? 1 : 0;
    return n;
}

int AwakeBodies(const World& world) {
    int n = 0;
    for (const auto& b : world.BodyList) n += (b->BodyType() == BodyType::Dynamic && b->IsAwake()) ? 1 : 0;
    return n;
}

// Body count against (mean, median) step time, per scene kind.
struct Point {
    double bodies, meanUs, medianUs, contacts;
};

int TouchingContacts(const World& world) {
    int n = 0;
    for (const Contacts::Contact* c = world.ContactManager->ContactList; c != nullptr; c = c->Next) n += c->IsTouching() ? 1 : 0;
    return n;
}
std::map<std::string, std::vector<Point>>& Series() {
    static std::map<std::string, std::vector<Point>> s;
    return s;
}

void Report(benchmark::State& state, const Measured& m, int bodies) {
    state.counters["bodies"] = bodies;
    state.counters["mean_us"] = m.meanUs;
    state.counters["median_us"] = m.medianUs;
    state.counters["p99_us"] = m.p99Us;
    state.counters["allocs_per_step"] = m.allocsPerStep;
}

// The same scene in the float peer, measured like the world; prints the
// world-to-peer step-time ratio and the peer's touching contacts.
template <class Build>
void ReportPeer(benchmark::State& state, const Measured& ours, Build build, int warmup, int steps, const char* series) {
    World world(FixedVector2(Fixed(0), Fixed(-10)));
    build(world);
    Bench::FloatPeer peer(world, 8);
    const double dt = kDt.ToDouble();
    const Measured m = MeasureSteps([&peer, dt] { peer.Step(dt); }, warmup, steps);
    state.counters["peer_mean_us"] = m.meanUs;
    state.counters["peer_median_us"] = m.medianUs;
    state.counters["ratio_to_peer"] = ours.meanUs / m.meanUs;
    state.counters["median_ratio_to_peer"] = ours.medianUs / m.medianUs;
    const int touching = peer.TouchingContacts();
    state.counters["peer_touching_contacts"] = touching;
    Series()[std::string(series) + " (float peer)"].push_back(
        {static_cast<double>(peer.DynamicBodies()), m.meanUs, m.medianUs, static_cast<double>(touching)});
}

void BM_Pyramid(benchmark::State& state) {
    const int base = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Step time with every box awake (sleep off), so that sizes compare.
        World world(FixedVector2(Fixed(0), Fixed(-10)));
        AddPyramid(world, base, Fixed::Half());
        world.SetAllowSleep(false);
        const int bodies = DynamicBodies(world);
        const Measured m = Measure(world, 30, 120);
        // Settling with sleep on: the step at which the whole pyramid sleeps,
        // and how far the top box moved sideways.
        World settle(FixedVector2(Fixed(0), Fixed(-10)));
        AddPyramid(settle, base, Fixed::Half());
        const FixedVector2 topStart = settle.BodyList.front()->GetPosition();
        int sleptAt = -1;
        for (int i = 0; i < 3000 && sleptAt < 0; ++i) {
            settle.Step(kDt, 8, 3);
            if (AwakeBodies(settle) == 0) sleptAt = i + 1;
        }
        const double topDrift = std::abs((settle.BodyList.front()->GetPosition() - topStart).x.ToDouble());
        Report(state, m, bodies);
        state.counters["asleep_at_step"] = sleptAt;
        state.counters["top_box_x_drift"] = topDrift;
        const int touching = TouchingContacts(world);
        state.counters["touching_contacts"] = touching;
        state.counters["us_per_contact"] = m.meanUs / touching;
        Series()["pyramid"].push_back({static_cast<double>(bodies), m.meanUs, m.medianUs, static_cast<double>(touching)});
        ReportPeer(state, m, [base](World& w) { AddPyramid(w, base, Fixed::Half()); }, 30, 120, "pyramid");
    }
}
BENCHMARK(BM_Pyramid)->Arg(10)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

void RunPile(benchmark::State& state, bool continuous, const char* series) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        World world(FixedVector2(Fixed(0), Fixed(-10)));
        world.ContinuousPhysics = continuous;
        // A container about square for the pile: width grows with the square root of the count.
        const Fixed width = Fixed(std::max(10, static_cast<int>(std::sqrt(static_cast<double>(count)) * 1.6)));
        const auto build = [count, width](World& w) { AddPile(w, count, Fixed::Half(), width); };
        build(world);
        // Every size measured in the same regime: all bodies awake and solved.
        world.SetAllowSleep(false);
        // Measured once the pile has landed and is settling in the container.
        const Measured m = Measure(world, 400, 120);
        const int bodies = DynamicBodies(world);
        Report(state, m, bodies);
        state.counters["awake_after"] = AwakeBodies(world);
        const int touching = TouchingContacts(world);
        state.counters["touching_contacts"] = touching;
        state.counters["us_per_contact"] = m.meanUs / touching;
        Series()[series].push_back({static_cast<double>(bodies), m.meanUs, m.medianUs, static_cast<double>(touching)});
        if (continuous) ReportPeer(state, m, build, 400, 120, series);
    }
}

void BM_Pile(benchmark::State& state) { RunPile(state, true, "pile"); }
// The same piles without continuous collision: the island solve alone.
void BM_PileDiscrete(benchmark::State& state) { RunPile(state, false, "pile without continuous collision"); }
BENCHMARK(BM_PileDiscrete)->Arg(250)->Arg(1000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pile)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Chain(benchmark::State& state) {
    for (auto _ : state) {
        World world(FixedVector2(Fixed(0), Fixed(-10)));
        AddChain(world, 100);
        const Measured m = Measure(world, 30, 300);
        Report(state, m, DynamicBodies(world));
    }
}
BENCHMARK(BM_Chain)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Bullets(benchmark::State& state) {
    for (auto _ : state) {
        World world(FixedVector2(Fixed(0), Fixed(0)));
        AddBullets(world, 200, Fixed(100));
        const Measured m = Measure(world, 0, 240);
        int escaped = 0;
        for (const auto& b : world.BodyList) {
            if (b->BodyType() != BodyType::Dynamic) continue;
            const double x = b->GetPosition().x.ToDouble();
            if (x > 30.0 || x < -30.0) ++escaped;
        }
        Report(state, m, DynamicBodies(world));
        state.counters["tunnelled"] = escaped;
    }
}
BENCHMARK(BM_Bullets)->Iterations(1)->Unit(benchmark::kMillisecond);

// Least-squares slope of log(time) against log(bodies).
double GrowthExponent(const std::vector<Point>& points, bool median, bool perContact) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(points.size());
    for (const Point& p : points) {
        const double x = std::log(perContact ? p.contacts : p.bodies), y = std::log(median ? p.medianUs : p.meanUs);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, points] : Series()) {
        if (points.size() < 2) continue;
        const bool peer = name.find("float peer") != std::string::npos;
        std::printf("growth exponent of step time against body count (%s, %zu sizes): mean %.3f, median %.3f%s\n",
                    name.c_str(), points.size(), GrowthExponent(points, false, false), GrowthExponent(points, true, false),
                    peer ? " (reference)" : " (goal <= 1.2)");
        std::printf("  against touching contacts: mean %.3f, median %.3f\n", GrowthExponent(points, false, true),
                    GrowthExponent(points, true, true));
    }
    return 0;
}
