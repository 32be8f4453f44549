// SeidelDecomposer: triangulation by Seidel's trapezoidation. The outline's
// edges go into a trapezoidal map with its search structure in a fixed random
// order; the trapezoids inside the outline split it into monotone mountains,
// which are cut into triangles. The input is sheared by x' = x + sheer * y
// first so that fewer points share a vertical; ties left after that are
// broken by y, as if the shear were infinitesimal.
//
//   auto triangles  = SeidelDecomposer::ConvexPartition(outline, Fixed::FromDouble(0.001));
//   auto trapezoids = SeidelDecomposer::ConvexPartitionTrapezoid(outline, Fixed::FromDouble(0.001));
//
// Stateless; the map lives in per-call storage. Throws InvalidOperationException
// ("Invalid polygon for trapezoidation") when the outline crosses itself in a
// way the map cannot hold; fewer than 3 vertices give an empty list.
#pragma once

#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class SeidelDecomposer {
public:
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices, Fixed sheer);
    static std::vector<Vertices> ConvexPartitionTrapezoid(const Vertices& vertices, Fixed sheer);
};

}  // namespace Ostrel::Physics2D::Common
