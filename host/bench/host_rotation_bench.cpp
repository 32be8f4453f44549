// One frame of the host's singleton rotation with five registry singletons,
// with the heap allocations per frame counted alongside the time.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "host/game.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "testing/bench_support.h"
#include "testing/temp_folder.h"

using namespace Corvane::Runtime;

namespace {
template <int N>
class Service : public TSingleton<Service<N>>, public ISingletonUpdate {
public:
    long long ticks = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
};

void BM_RotationFiveSingletons(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    // The host's logger writes its per-start file under the download folder.
    Corvane::Testing::TempFolder download("host_bench");
    Corvane::Platform::Application::SetPersistentDataPath(download.Str());
    auto host = Corvane::Platform::SceneObject::Create("Game")->AddComponent<Game>();
    Game::AddSingleton<Service<1>>();
    Game::AddSingleton<Service<2>>();
    Game::AddSingleton<Service<3>>();
    Game::AddSingleton<Service<4>>();
    Game::AddSingleton<Service<5>>();
    host->Update();  // warm the ring
    Corvane::Testing::CountedLoop(state, [&] { host->Update(); }, "allocs_per_frame");
    Corvane::Platform::ResetAllStatics();
}
BENCHMARK(BM_RotationFiveSingletons);

class Spinner : public Corvane::Platform::Component {
public:
    long long n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};

// A whole frame of the loop with a hundred updating components and no routines.
void BM_FrameLoopStep(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    for (int i = 0; i < 100; ++i) Corvane::Platform::SceneObject::Create("S")->AddComponent<Spinner>();
    Corvane::Platform::FrameLoop::Step(0.016f);
    Corvane::Platform::FrameLoop::Step(0.016f);
    Corvane::Testing::CountedLoop(state, [] { Corvane::Platform::FrameLoop::Step(0.016f); }, "allocs_per_frame");
    Corvane::Platform::ResetAllStatics();
}
BENCHMARK(BM_FrameLoopStep);
}  // namespace

BENCHMARK_MAIN();
