// CDTDecomposer: constrained Delaunay triangulation of an outline and its
// Holes. Every outline and hole edge is kept; every other edge passes the
// empty-circumcircle test. Returns counter-clockwise triangles covering the
// outline minus its holes (n + 2h - 2 of them for n corners and h holes).
//
//   Vertices outline = ...;  outline.Holes.push_back(hole);
//   auto triangles = CDTDecomposer::ConvexPartition(outline);
//
// Stateless; per-call storage. Throws what SeidelDecomposer throws for a
// crossing outline.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

// What a triangulation is asked to honour, and the turn of three points.
enum class TriangulationMode : int32_t { Unconstrained = 0, Constrained = 1, Polygon = 2 };
enum class Orientation : int32_t { CW = 0, CCW = 1, Collinear = 2 };

class CDTDecomposer {
public:
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices);
};

}  // namespace Ostrel::Physics2D::Common
