// Ear clipping, shared by the ear triangulation and the ear-clipping
// decomposition: convex, reflex and ear vertex lists over a ring of
// counter-clockwise points; exact orientation. Internal to the polygon tools.
#pragma once

#include <array>
#include <vector>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common::Detail {

// Triangles as index triples into points, counter-clockwise. Vertices on a
// straight line between their neighbours leave without a triangle when no
// ear remains. Throws Exception("Can't triangulate your polygon.") when no ear
// and no such vertex is left.
std::vector<std::array<int, 3>> EarClip(const std::vector<FixedVector2>& points);

}  // namespace Ostrel::Physics2D::Common::Detail
