// A whole frame of the loop with N updating components (a fixed step, the
// update and the late update each frame) against a bare loop making the same
// virtual calls on the same components, with heap allocations counted.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "testing/bench_support.h"

namespace {
using namespace Corvane::Platform;
using Corvane::Testing::CountedLoop;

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

void BM_Frame(benchmark::State& state) {
    std::vector<Component*> spinners = MakeScene(static_cast<int>(state.range(0)));
    CountedLoop(state, [] { FrameLoop::Step(kStep); }, "allocs/frame");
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
    }, "allocs/frame");
    ResetAllStatics();
}
BENCHMARK(BM_BareLoop)->Arg(100)->Arg(10000);

}  // namespace

// Each frame's time as a ratio of the bare loop's (goal: within 5).
int main(int argc, char** argv) {
    return Corvane::Testing::RunWithRatios(
        argc, argv,
        {{"frame / bare loop of the same virtual calls, 100 components (goal 5)", "BM_Frame/100", "BM_BareLoop/100"},
         {"frame / bare loop of the same virtual calls, 10000 components (goal 5)", "BM_Frame/10000",
          "BM_BareLoop/10000"}});
}
