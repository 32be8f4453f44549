/*
 * Produces random numbers from one shared xorshift state of four words. The float draws and the
 * built-in integer ranges all go through NextUInt, which moves that state one step, so a sequence
 * depends on the seed and on which calls were made since. An installed source answers both integer
 * ranges before the state is touched, while the float draws keep using the generator. The reset
 * hook restores the start-up seed and removes the source.
 */
#include "platform/random/random.h"

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {

struct State {
    std::uint32_t x = 0, y = 0, z = 0, w = 0;
};

// Each word is derived from the one before it, so the state is never all zero, which xorshift
// could not leave: seed 0 still gives y = 1.
constexpr State Seeded(std::uint32_t seed) {
    State s{};
    s.x = seed;
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    return s;
}

// Fixed start-up seed, so runs repeat unless the game seeds itself.
constexpr std::uint32_t kDefaultSeed = 0x2545F491u;
constinit State g_state = Seeded(kDefaultSeed);
Random::IntRangeSource& Source() {
    static Random::IntRangeSource s;
    return s;
}
const bool kReset = RegisterResetHook([] {
    g_state = Seeded(kDefaultSeed);
    Source() = nullptr;
});

}  // namespace

void Random::InitState(std::int32_t seed) { g_state = Seeded(static_cast<std::uint32_t>(seed)); }

std::uint32_t Random::NextUInt() {
    std::uint32_t t = g_state.x ^ (g_state.x << 11);
    g_state.x = g_state.y;
    g_state.y = g_state.z;
    g_state.z = g_state.w;
    g_state.w = g_state.w ^ (g_state.w >> 19) ^ t ^ (t >> 8);
    return g_state.w;
}

void Random::SetIntRangeSource(IntRangeSource source) { Source() = std::move(source); }

std::int64_t Random::Range(std::int64_t min, std::int64_t max) {
    if (auto& s = Source()) return s(min, max);
    // Equal ends take no draw, so the sequence does not advance, and the remainder below never
    // divides by zero.
    if (min == max) return min;
    std::uint64_t r = (static_cast<std::uint64_t>(NextUInt()) << 32) | NextUInt();
    // Spans are computed in unsigned arithmetic, which cannot overflow.
    if (min < max) return static_cast<std::int64_t>(static_cast<std::uint64_t>(min) + r % (static_cast<std::uint64_t>(max) - static_cast<std::uint64_t>(min)));
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(min) - r % (static_cast<std::uint64_t>(min) - static_cast<std::uint64_t>(max)));
}

std::int32_t Random::Range(std::int32_t min, std::int32_t max) {
    if (auto& s = Source()) return static_cast<std::int32_t>(s(min, max));
    if (min == max) return min;
    std::uint32_t r = NextUInt();
    if (min < max) {
        // Widened to 64 bits because the full int range spans 4294967295, which fits the unsigned
        // span but not an int.
        std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(min) + r % span);
    }
    // The reversed range counts down from min: Range(5, 2) has span 3 and gives 5, 4 or 3.
    std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(min) - max);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(min) - r % span);
}

float Random::Value() {
    // Keeps 23 bits and divides by their largest value, 8388607, so both 0 and 1 can come out.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float min, float max) {
    float t = Value();
    float span = max - min;
    float scaled = t * span;
    return min + scaled;
}

Vector2 Random::InsideUnitCircle() {
    // Points in the square but outside the circle are thrown away, which keeps the rest evenly
    // spread. Each try costs two draws, so the number of steps taken varies.
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        float xx = x * x;
        float yy = y * y;
        if (xx + yy <= 1.0f) return {x, y};
    }
}

}  // namespace Corvane::Platform
