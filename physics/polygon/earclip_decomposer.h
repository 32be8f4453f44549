// EarclipDecomposer: triangulates a simple polygon by ear clipping (pinch
// points, where the outline touches itself at one vertex, are split apart
// first) and merges neighbouring triangles into convex pieces of at most
// Settings::MaxPolygonVertices vertices. Takes a clockwise outline, as
// Triangulate::ConvexPartition hands it; returns counter-clockwise pieces.
//
//   auto pieces = EarclipDecomposer::ConvexPartition(clockwiseOutline, tolerance);
//
// Stateless. Throws Exception("Can't triangulate your polygon.") when no ear is found.
#pragma once

#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class EarclipDecomposer {
public:
    // Vertices collinear with their neighbours within tolerance (on twice the
    // triangle area) are dropped before clipping.
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices, Fixed tolerance);
};

}  // namespace Ostrel::Physics2D::Common
