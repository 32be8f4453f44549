// Framework core figures: pool against make_shared, event send against a
// direct std::function call, and the per-frame cost of state machines, frame
// timers and frame-hook listeners, with heap allocations counted.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "core/fsm_manager.h"
#include "core/game_event.h"
#include "core/memory_pool.h"
#include "core/mono_utility.h"
#include "core/timer_mgr.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "testing/bench_support.h"

namespace {

using namespace Corvane::Runtime;
using Corvane::Testing::CountedLoop;

// The pool run and the make_shared run both use this type, so their ratio compares how the object
// is obtained and given up, not what it holds.
struct Item : IMemory {
    int payload[8] = {};
    void Clear() override { payload[0] = 0; }
};

void BM_PoolAcquireRelease(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    MemoryPool::Release(MemoryPool::Acquire<Item>());  // warm: one idle object
    CountedLoop(state, [&] {
        auto item = MemoryPool::Acquire<Item>();
        benchmark::DoNotOptimize(item.get());
        // Giving the object back inside the loop is what keeps the pool warm: each pass can take
        // the one the pass before returned. Without it the loop would measure creation.
        MemoryPool::Release(std::move(item));
    });
}
BENCHMARK(BM_PoolAcquireRelease);

void BM_MakeSharedDrop(benchmark::State& state) {
    CountedLoop(state, [&] {
        auto item = std::make_shared<Item>();
        benchmark::DoNotOptimize(item.get());
    });
}
BENCHMARK(BM_MakeSharedDrop);

// Written through a pointer or directly by the listeners, states and timers below, so their calls
// have an effect outside the measured loop.
int g_sink = 0;

void BM_EventSendOneListener(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    auto bus = MemoryPool::Acquire<GameEvent>();
    int* sink = &g_sink;  // the same listener as the direct call below
    // The id and the argument type must match the Send below: 42 and int. With another id the loop
    // would time a send that reaches no listener.
    bus->AddEventListener<int>(42, [sink](int v) { *sink += v; });
    int v = 0;
    CountedLoop(state, [&] {
        bus->Send(42, ++v);
        // Makes the compiler treat memory as read here, so the additions to g_sink cannot be
        // merged across passes.
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_EventSendOneListener);

void BM_DirectStdFunctionCall(benchmark::State& state) {
    int* sink = &g_sink;
    std::function<void(int)> f = [sink](int v) { *sink += v; };
    // Hides the stored callable from the optimizer. Otherwise it could see the lambda behind f and
    // inline it, and the baseline would no longer be an indirect call.
    benchmark::DoNotOptimize(f);
    int v = 0;
    CountedLoop(state, [&] {
        f(++v);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_DirectStdFunctionCall);

// The listener type itself (a comparable delegate) called directly: the part
// of a send that is not the bus.
void BM_DirectDelegateCall(benchmark::State& state) {
    int* sink = &g_sink;
    Corvane::Platform::Delegate<void(int)> d([sink](int v) { *sink += v; });
    benchmark::DoNotOptimize(d);
    int v = 0;
    CountedLoop(state, [&] {
        d(++v);
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_DirectDelegateCall);

struct Owner {};
// With the 0.016 used below, the cast gives 0, so g_sink keeps its value; the hook still reads its
// argument and stays close to the bare cost of a tick.
struct Idle : FsmState<Owner> {
    void OnUpdate(IFsm<Owner>*, float e, float) override { g_sink += static_cast<int>(e); }
};

void BM_FsmTick1000(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    auto mgr = std::make_shared<FsmManager>();
    mgr->Active();
    // Held for the whole run because the machines keep only a weak link to their owner.
    auto owner = std::make_shared<Owner>();
    for (int i = 0; i < 1000; ++i) {
        // Each machine gets its own name, "0" to "999", and its own Idle object, so no state is
        // shared between machines.
        auto fsm = mgr->CreateFsm<Owner>(std::to_string(i), owner, {std::make_shared<Idle>()});
        fsm->Start<Idle>();
    }
    // One tick outside the measurement takes any first-tick work out of the figures.
    mgr->Tick(0.016f, 0.016f);
    CountedLoop(state, [&] { mgr->Tick(0.016f, 0.016f); });
    // Counts machines, not ticks: 10 passes give 10000 items, so the reported rate is per machine.
    state.SetItemsProcessed(state.iterations() * 1000);
    mgr->Destroy();
}
BENCHMARK(BM_FsmTick1000);

void BM_Timers10000(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    TimerMgr mgr;
    // The times run from 0.50 to 1.49 in steps of 0.01, so with ticks of 0.016 the timers come due
    // spread over many ticks instead of all in one. Timer 250, for example, gets 0.5 + 50 * 0.01 =
    // 1.0.
    for (int i = 0; i < 10000; ++i)
        mgr.AddTimer([](const TimerArgs&) { ++g_sink; }, 0.5f + static_cast<float>(i % 100) * 0.01f, true,
                     i % 2 == 0);
    mgr.Tick(0.016f, 0.016f);
    CountedLoop(state, [&] { mgr.Tick(0.016f, 0.016f); });
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Timers10000);

void BM_FrameHookListeners1000(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    for (int i = 0; i < 1000; ++i) MonoUtility::AddUpdateListener(Corvane::Platform::Delegate<void()>([] { ++g_sink; }));
    Corvane::Platform::FrameLoop::Step(0.016f);
    CountedLoop(state, [&] { Corvane::Platform::FrameLoop::Step(0.016f); });
    state.SetItemsProcessed(state.iterations() * 1000);
    // Resets once more after the run so that the 1000 listeners do not stay behind for a later
    // benchmark that steps the same frame loop.
    Corvane::Platform::ResetAllStatics();
}
BENCHMARK(BM_FrameHookListeners1000);

// The frame loop's own cost and allocations, to read the figures above against.
void BM_EmptyFrame(benchmark::State& state) {
    Corvane::Platform::ResetAllStatics();
    Corvane::Platform::FrameLoop::Step(0.016f);
    CountedLoop(state, [&] { Corvane::Platform::FrameLoop::Step(0.016f); });
}
BENCHMARK(BM_EmptyFrame);

}  // namespace

// The two ratios the framework promises, from the runs above.
int main(int argc, char** argv) {
    // Each entry is a label, then the benchmark above the line and the one below it. The names are
    // those BENCHMARK registers, so renaming a function means changing its text here too.
    return Corvane::Testing::RunWithRatios(
        argc, argv,
        {{"pool acquire+release / make_shared+drop", "BM_PoolAcquireRelease", "BM_MakeSharedDrop"},
         {"event send / direct std::function call", "BM_EventSendOneListener", "BM_DirectStdFunctionCall"},
         {"delegate call / direct std::function call", "BM_DirectDelegateCall", "BM_DirectStdFunctionCall"}});
}
