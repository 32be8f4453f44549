/*
 * Keeps the engine's frame time and fixed-step time in one shared state. BeginFrame advances the
 * scaled, unscaled and realtime totals once per call. BeginFixedStep and EndFixedStep bracket a
 * step, and between them DeltaTime and Time answer with the fixed values instead of the frame's. A
 * registered reset hook puts everything back to its defaults.
 */
#include "platform/loop/clock.h"

#include <algorithm>
#include <atomic>

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
struct ClockState {
    float delta = 0, unscaledDelta = 0, timeScale = 1, fixedDelta = 0.02f, maxDelta = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0;
    std::int64_t frames = 0;
    bool inFixed = false;
};
ClockState s;
// Atomic and apart from s, so other threads can read it while a frame begins.
std::atomic<double> s_realtime{0.0};
const bool kReset = RegisterResetHook([] {
    s = ClockState{};
    s_realtime = 0.0;
});
}  // namespace

float Clock::DeltaTime() { return s.inFixed ? s.fixedDelta : s.delta; }
float Clock::UnscaledDeltaTime() { return s.unscaledDelta; }
float Clock::TimeScale() { return s.timeScale; }
void Clock::SetTimeScale(float scale) {
    // Zero is accepted and stops scaled time; negative values and NaN leave the old scale.
    if (scale >= 0) s.timeScale = scale;
}
float Clock::FixedDeltaTime() { return s.fixedDelta; }
void Clock::SetFixedDeltaTime(float step) {
    if (step > 0) s.fixedDelta = step;
}
float Clock::MaximumDeltaTime() { return s.maxDelta; }
void Clock::SetMaximumDeltaTime(float step) {
    if (step > 0) s.maxDelta = step;
}
double Clock::Time() { return s.inFixed ? s.fixedTime : s.time; }
double Clock::UnscaledTime() { return s.unscaledTime; }
double Clock::RealtimeSinceStartup() { return s_realtime.load(std::memory_order_relaxed); }
std::int64_t Clock::FrameCount() { return s.frames; }
bool Clock::InFixedStep() { return s.inFixed; }

void Clock::Internal::BeginFrame(float unscaledDelta) {
    unscaledDelta = std::max(unscaledDelta, 0.0f);
    ++s.frames;
    s.unscaledDelta = unscaledDelta;
    // The cap comes before the scale: a 0.5 s frame at scale 2 with the default cap gives 1/3 * 2,
    // about 0.67, while unscaled time gains the full 0.5.
    s.delta = std::min(unscaledDelta, s.maxDelta) * s.timeScale;
    s.time += s.delta;
    s.unscaledTime += unscaledDelta;
    s_realtime.store(s_realtime.load(std::memory_order_relaxed) + unscaledDelta, std::memory_order_relaxed);
}
void Clock::Internal::BeginFixedStep() {
    s.inFixed = true;
    s.fixedTime += s.fixedDelta;
}
void Clock::Internal::EndFixedStep() { s.inFixed = false; }

}  // namespace Corvane::Platform
