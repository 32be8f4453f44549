/*
 * Runs the engine one frame at a time: Step carries the delta it is given through message
 * delivery, scene loading, the component phases, the hooks and both routine passes, in a fixed
 * order. RunRealTime only measures time, calls Step and sleeps, so a paced frame does the same
 * work as a hand-stepped one. The quit flags, leftover fixed time and hook lists live in one state
 * object, which the reset hook replaces whole.
 */
#include "platform/loop/frame_loop.h"

#include <chrono>
#include <thread>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/java/engine_messages.h"
#include "platform/loop/clock.h"
#include "platform/loop/routine.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {
namespace {
struct LoopState {
    bool quitRequested = false;
    bool quitDone = false;
    // Scaled time not yet used up by fixed steps; a remainder shorter than one step carries over
    // to the next frame.
    double fixedAccumulator = 0;
    MulticastDelegate<void()> render;
    MulticastDelegate<void()> navigation;
};
LoopState& L() {
    static LoopState l;
    return l;
}
const bool kReset = RegisterResetHook([] {
    Routines::Internal::Clear();
    L() = LoopState{};
});
}  // namespace

void FrameLoop::Step(float unscaledDelta) {
    auto& l = L();
    // The clock moves first, because the phases and the routine waits below read the new frame's
    // time and count.
    Clock::Internal::BeginFrame(unscaledDelta);
    Console::Internal::DeliverPending();
    EngineMessages::Pump();
    SceneManager::Internal::ApplyPendingLoad();
    World::Internal::StartPending();

    l.fixedAccumulator += Clock::DeltaTime();
    const double fixed = Clock::FixedDeltaTime();
    // With a fixed step of 0.25 and frames of 0.375, the first frame runs one step and keeps
    // 0.125; the second reaches 0.5, runs two and keeps 0.
    while (l.fixedAccumulator >= fixed) {
        l.fixedAccumulator -= fixed;
        Clock::Internal::BeginFixedStep();
        World::Internal::RunPhase(World::Internal::Phase::FixedUpdate);
        Clock::Internal::EndFixedStep();
    }

    World::Internal::RunPhase(World::Internal::Phase::Update);
    Routines::Internal::RunFramePass();
    // A std::exception from a hook is logged here so that LateUpdate and the rest of the frame
    // still run.
    try {
        l.navigation.Invoke();
    } catch (const std::exception& e) {
        Console::LogException(e);
    }
    World::Internal::RunPhase(World::Internal::Phase::LateUpdate);
    try {
        l.render.Invoke();
    } catch (const std::exception& e) {
        Console::LogException(e);
    }
    Routines::Internal::RunEndOfFramePass();
    World::Internal::DestroyPending();
}

void FrameLoop::StepFrames(int frames, float unscaledDelta) {
    for (int i = 0; i < frames; ++i) Step(unscaledDelta);
}

std::int64_t FrameLoop::RunRealTime(std::int64_t maxFrames, double maxSeconds, int targetFps) {
    using clock = std::chrono::steady_clock;
    const auto frameLength = std::chrono::duration<double>(1.0 / (targetFps > 0 ? targetFps : 60));
    auto start = clock::now();
    auto last = start;
    std::int64_t frames = 0;
    while (!QuitRequested()) {
        if (maxFrames > 0 && frames >= maxFrames) break;
        if (maxSeconds > 0 && std::chrono::duration<double>(clock::now() - start).count() >= maxSeconds) break;
        auto now = clock::now();
        // The first frame has no predecessor to measure from, so it steps by zero.
        float dt = frames == 0 ? 0.0f : static_cast<float>(std::chrono::duration<double>(now - last).count());
        last = now;
        Step(dt);
        ++frames;
        // Counted from the start of the frame, so the time spent in Step is part of the frame
        // length; after a slow frame the sleep returns at once.
        auto next = now + std::chrono::duration_cast<clock::duration>(frameLength);
        std::this_thread::sleep_until(next);
    }
    return frames;
}

void FrameLoop::Quit() {
    auto& l = L();
    if (l.quitDone) return;
    // Set before the callbacks run, so a Quit called from OnApplicationQuit returns at once.
    l.quitDone = true;
    l.quitRequested = true;
    World::Internal::RunPhase(World::Internal::Phase::ApplicationQuit);
    World::Internal::DestroyPending();
    World::Internal::DestroyScene(World::Internal::kAll);
    Routines::Internal::Clear();
}

void FrameLoop::RequestQuit() { L().quitRequested = true; }
bool FrameLoop::QuitRequested() { return L().quitRequested; }
MulticastDelegate<void()>& FrameLoop::RenderHooks() { return L().render; }
MulticastDelegate<void()>& FrameLoop::NavigationHooks() { return L().navigation; }

}  // namespace Corvane::Platform
