// CDTDecomposer: constrained Delaunay triangulation of an outline and its
// Holes by the advancing-front sweep. Every outline and hole edge is kept;
// every other edge passes the empty-circumcircle test. Returns counter-
// clockwise triangles covering the outline minus its holes (n + 2h - 2 of
// them for n corners and h holes); an outline without area gives none.
//
//   Vertices outline = ...;  outline.Holes.push_back(hole);
//   auto triangles = CDTDecomposer::ConvexPartition(outline);
//
// Stateless; per-call storage. Throws InvalidOperationException
// ("Intersecting Constraints") for crossing edges, PointOnEdgeException for
// a corner on another edge, ArgumentOutOfRangeException for coordinates
// beyond +-2^28.
#pragma once

#include <vector>

#include "physics/polygon/triangulation_types.h"
#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class CDTDecomposer {
public:
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices);
};

}  // namespace Ostrel::Physics2D::Common
