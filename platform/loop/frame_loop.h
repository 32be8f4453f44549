// The engine's frame loop. One Step runs one frame:
//   engine messages, pending scene load, Start of new components, fixed steps, Update,
//   routines, navigation, LateUpdate, rendering, end-of-frame routines, deferred destruction.
// Tests call Step with a chosen step; the player calls RunRealTime.
//
//   FrameLoop::Step(1.0f / 60);
//   FrameLoop::Quit();   // application quit: OnApplicationQuit, then everything is destroyed
//
// Main thread only. Exceptions of callbacks and routines are written to the
// console at exception level; the loop goes on.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/delegate.h"

namespace Corvane::Platform {

class FrameLoop {
public:
    static void Step(float unscaledDelta);
    // Steps the given count of frames of equal length.
    static void StepFrames(int frames, float unscaledDelta);

    // Runs frames paced by the wall clock until a frame count or a time in
    // seconds is reached (0 means no limit) or quit is requested. Returns frames run.
    static std::int64_t RunRealTime(std::int64_t maxFrames, double maxSeconds, int targetFps = 60);

    // Application quit: OnApplicationQuit on every component, then every object is destroyed.
    static void Quit();
    static void RequestQuit();
    static bool QuitRequested();

    // Called in the rendering slot of every frame.
    static MulticastDelegate<void()>& RenderHooks();
    // Called in the navigation slot of every frame, between Update and LateUpdate.
    static MulticastDelegate<void()>& NavigationHooks();
};

}  // namespace Corvane::Platform
