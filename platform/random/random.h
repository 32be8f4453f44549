// The engine's seeded random numbers (xorshift128).
//
//   Random::InitState(42);  int d = Random::Range(1, 7);  float f = Random::Range(0.0f, 1.0f);
//
// Main thread only. The same seed gives the same sequence on every run.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene/math_types.h"

namespace Corvane::Platform {

class Random {
public:
    static void InitState(std::int32_t seed);
    // min inclusive, max exclusive; min when equal; (max, min] when max < min.
    static std::int32_t Range(std::int32_t min, std::int32_t max);
    // The same rule over 64-bit ends.
    static std::int64_t Range(std::int64_t min, std::int64_t max);
    // Both ends inclusive.
    static float Range(float min, float max);
    // Uniform in [0, 1].
    static float Value();
    // A point inside (or on) the unit circle.
    static Vector2 InsideUnitCircle();
    static std::uint32_t NextUInt();

    // Replaces what both integer ranges draw (a test's scripted values, say);
    // the source is called as source(min, max) and its answer returned as is.
    // An empty source, or a reset of the statics, restores the generator.
    using IntRangeSource = std::function<std::int64_t(std::int64_t min, std::int64_t max)>;
    static void SetIntRangeSource(IntRangeSource source);
};

}  // namespace Corvane::Platform
