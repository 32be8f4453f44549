// The engine's target frame rate (-1: the platform's default pacing).
//
//   FrameRate::SetTarget(30);
//
// Main thread only. The headless frame loop paces itself; this is the value
// that game code and the player read.
#pragma once

namespace Corvane::Platform {

class FrameRate {
public:
    static int Target();
    static void SetTarget(int framesPerSecond);
};

}  // namespace Corvane::Platform
