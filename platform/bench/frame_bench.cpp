// A whole frame of the loop with N updating components (a fixed step, the
// update and the late update each frame) against a bare loop making the same
// virtual calls on the same components, with heap allocations counted.
// The counting allocator below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_object.h"

namespace {
std::atomic<long long> g_allocs{0};
}

void* operator new(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace Corvane::Platform;

constexpr float kStep = 0.02f;

class Spinner : public Component {
public:
    long long n = 0;
    void FixedUpdate() override { benchmark::DoNotOptimize(++n); }
    void Update() override { benchmark::DoNotOptimize(++n); }
    void LateUpdate() override { benchmark::DoNotOptimize(++n); }
};

// N objects with one Spinner each (and their transforms), started.
std::vector<Component*> MakeScene(int n) {
    ResetAllStatics();
    Clock::SetFixedDeltaTime(kStep);
    std::vector<Component*> spinners;
    for (int i = 0; i < n; ++i) spinners.push_back(SceneObject::Create("S")->AddComponent<Spinner>().Get());
    FrameLoop::Step(kStep);
    FrameLoop::Step(kStep);
    return spinners;
}

template <class Body>
void CountedLoop(benchmark::State& state, Body&& body) {
    const long long start = g_allocs.load();
    for (auto _ : state) body();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocs.load() - start), benchmark::Counter::kAvgIterations);
}

void BM_Frame(benchmark::State& state) {
    std::vector<Component*> spinners = MakeScene(static_cast<int>(state.range(0)));
    CountedLoop(state, [] { FrameLoop::Step(kStep); });
    if (static_cast<Spinner*>(spinners.front())->n == 0) state.SkipWithError("the components were not updated");
    ResetAllStatics();
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(10000);

// The same three virtual calls per component per frame, and nothing else.
void BM_BareLoop(benchmark::State& state) {
    std::vector<Component*> spinners = MakeScene(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(spinners.data());
    CountedLoop(state, [&] {
        for (Component* c : spinners) c->FixedUpdate();
        for (Component* c : spinners) c->Update();
        for (Component* c : spinners) c->LateUpdate();
    });
    ResetAllStatics();
}
BENCHMARK(BM_BareLoop)->Arg(100)->Arg(10000);

// Prints each frame's time as a ratio of the bare loop's (goal: within 5).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* n : {"100", "10000"}) {
            const std::string frame = std::string("BM_Frame/") + n, bare = std::string("BM_BareLoop/") + n;
            if (!times.count(frame) || !times.count(bare) || times[bare] <= 0) continue;
            std::printf("frame / bare loop of the same virtual calls, %s components: %.2f (goal 5)\n", n,
                        times[frame] / times[bare]);
        }
    }

private:
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
