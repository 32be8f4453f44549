// The engine clock as frame logic reads it. The frame loop advances it by the
// step it is given: tests pass a chosen step, the player passes measured time,
// so nothing here reads the wall clock.
//
//   float dt = Clock::DeltaTime();  Clock::SetTimeScale(0.5f);
//
// Main thread only, except RealtimeSinceStartup (atomic, any thread).
#pragma once

#include <cstdint>

namespace Corvane::Platform {

class Clock {
public:
    // Scaled time of the current frame (the fixed step inside fixed updates).
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    // Negative scales are refused (kept as they were).
    static void SetTimeScale(float scale);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    // Cap on one frame's scaled step for the fixed-step catch-up.
    static float MaximumDeltaTime();
    static void SetMaximumDeltaTime(float step);
    // Scaled time at the start of the frame.
    static double Time();
    static double UnscaledTime();
    // Unscaled time since start-up, advancing with every frame step.
    static double RealtimeSinceStartup();
    static float RealtimeSinceStartupF() { return static_cast<float>(RealtimeSinceStartup()); }
    // Frames begun so far; the first frame sees 1.
    static std::int64_t FrameCount();
    static bool InFixedStep();

    // Frame loop only.
    struct Internal {
        static void BeginFrame(float unscaledDelta);
        static void BeginFixedStep();
        static void EndFixedStep();
    };
};

}  // namespace Corvane::Platform
