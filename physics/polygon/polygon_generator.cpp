/*
 * Produces repeatable test outlines and point sets from one shared 64-bit state, g_state. A draw
 * runs from NextUInt64 through NextFixed to a fraction, which the shape functions scale into
 * radii, angles or coordinates; Polar turns radius and angle into a point. Because the state is
 * shared, a shape depends on the seed and on the draws made before it, while UniformGrid draws
 * nothing.
 */
#include "physics/polygon/polygon_generator.h"

#include <algorithm>

#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Common {

namespace {
uint64_t g_state = 0;
// The constant exists for its initialiser, which registers the hook during static initialisation.
[[maybe_unused]] const bool kResetRegistered = Corvane::Platform::RegisterResetHook([] { g_state = 0; });

FixedVector2 Polar(Fixed radius, Fixed angle) {
    return {radius * FixedMath::Cos(angle), radius * FixedMath::Sin(angle)};
}
}  // namespace

void PolygonRandom::Seed(uint64_t seed) { g_state = seed; }

uint64_t PolygonRandom::NextUInt64() {
    // The odd step takes the state through all 2^64 values before it repeats; the lines below
    // scramble only a copy.
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Fixed PolygonRandom::NextFixed() { return Fixed::FromRaw(static_cast<int64_t>(NextUInt64() >> 32)); }

Vertices PolygonGenerator::RandomCircleSweep(Fixed scale, int vertexCount) {
    Vertices v;
    if (vertexCount < 1) return v;
    const Fixed twoPi = Fixed(2) * Settings::Pi;
    const Fixed half = Fixed::Half() * scale;
    for (int i = 0; i < vertexCount; ++i) {
        const Fixed angle = twoPi * Fixed(i) / Fixed(vertexCount);
        // The radius stays above zero for a positive scale: with scale 10, a draw of 0.5 gives
        // 7.5.
        const Fixed radius = half + half * PolygonRandom::NextFixed();
        v.push_back(Polar(radius, angle));
    }
    return v;
}

Vertices PolygonGenerator::RandomCircleSweep2(Fixed scale, int vertexCount) {
    Vertices v;
    if (vertexCount < 1) return v;
    const Fixed twoPi = Fixed(2) * Settings::Pi;
    std::vector<Fixed> angles(vertexCount);
    for (Fixed& a : angles) a = twoPi * PolygonRandom::NextFixed();
    std::sort(angles.begin(), angles.end());
    // Equal angles would put two vertices on one ray: keep the first.
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    // Radii are drawn after the repeats are gone, so a dropped angle uses up no radius draw.
    const Fixed half = Fixed::Half() * scale;
    for (const Fixed a : angles) v.push_back(Polar(half + half * PolygonRandom::NextFixed(), a));
    return v;
}

Vertices PointGenerator::UniformDistribution(int n, Fixed scale) {
    Vertices v;
    for (int i = 0; i < n; ++i) {
        // Separate statements fix the order of the draws, x before y; as arguments of one call
        // their order would be unspecified.
        const Fixed x = scale * (Fixed(2) * PolygonRandom::NextFixed() - Fixed(1));
        const Fixed y = scale * (Fixed(2) * PolygonRandom::NextFixed() - Fixed(1));
        v.emplace_back(x, y);
    }
    return v;
}

Vertices PointGenerator::UniformGrid(int n, Fixed scale) {
    Vertices v;
    if (n < 1) return v;
    int side = 1;
    while (side * side < n) ++side;
    // For n = 5 side is 3 and step equals scale: three points in the first row, two in the second.
    // A side of 1 would divide by zero.
    const Fixed step = side > 1 ? Fixed(2) * scale / Fixed(side - 1) : Fixed(0);
    for (int i = 0; i < n; ++i) {
        const int row = i / side, col = i % side;
        v.emplace_back(-scale + step * Fixed(col), -scale + step * Fixed(row));
    }
    return v;
}

}  // namespace Ostrel::Physics2D::Common
