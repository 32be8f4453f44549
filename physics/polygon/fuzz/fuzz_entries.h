// Entry function of the polygon fuzz target, shared by the libFuzzer program
// and the corpus replay test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace PolygonFuzz {

// Input: byte 0 picks the algorithm (low 3 bits) and the hole flag (bit 3:
// the second half of the points becomes a hole for the Delaunay and ear
// triangulations and the clip outline of the first half);
// byte 1 the coordinate form (0: one signed byte per coordinate, 1: two
// bytes in 1/256 units, 2: eight raw Fixed bytes); the rest are x, y pairs.
// Always returns 0; a crash, hang or unexpected exception type is the finding.
int FuzzOutline(const std::uint8_t* data, std::size_t size);

}  // namespace PolygonFuzz
