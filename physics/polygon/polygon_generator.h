// Seeded test shapes and point sets. Both generators draw from one process-wide
// source (splitmix64, seed 0 at start-up and after ResetAllStatics), mapped to
// Fixed by taking the top 32 bits as the fraction, so a seed gives the same
// shapes on every build.
//
//   PolygonGenerator::Seed(7);
//   Vertices star = PolygonGenerator::RandomCircleSweep(Fixed(10), 40);
//
// Main thread only. A vertex or point count below 1 gives an empty result.
#pragma once

#include <cstdint>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class PolygonRandom {
public:
    static void Seed(uint64_t seed);
    static uint64_t NextUInt64();
    // Uniform in [0, 1): raw value = the top 32 bits of the next draw.
    static Fixed NextFixed();
};

class PolygonGenerator {
public:
    static void Seed(uint64_t seed) { PolygonRandom::Seed(seed); }
    // A star-shaped outline: vertexCount evenly spaced angles, radius in [scale / 2, scale).
    static Vertices RandomCircleSweep(Fixed scale, int vertexCount);
    // A star-shaped outline with random angle steps too (sorted angles in [0, 2 pi)).
    static Vertices RandomCircleSweep2(Fixed scale, int vertexCount);
};

class PointGenerator {
public:
    // n points uniform in the square [-scale, scale)^2.
    static Vertices UniformDistribution(int n, Fixed scale);
    // A ceil(sqrt n) by ceil(sqrt n) grid over [-scale, scale], its first n points row by row.
    static Vertices UniformGrid(int n, Fixed scale);
};

}  // namespace Ostrel::Physics2D::Common
