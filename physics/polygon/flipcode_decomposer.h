// FlipcodeDecomposer: the classic ear-cutting triangulation (Snip tests a
// candidate ear for area and for vertices inside it). Returns counter-clockwise
// triangles; an outline it cannot cut (self-crossing, degenerate) gives an
// empty list rather than a partial one.
//
//   auto triangles = FlipcodeDecomposer::ConvexPartition(outline);
//
// Stateless; nothing throws.
#pragma once

#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class FlipcodeDecomposer {
public:
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices);
    // p inside or on the counter-clockwise triangle abc.
    static bool InsideTriangle(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, const FixedVector2& p);

private:
    static bool Snip(const Vertices& contour, int u, int v, int w, int n, const std::vector<int>& V);
};

}  // namespace Ostrel::Physics2D::Common
