// Triangulate: one entry to every convex decomposition, and the check that
// keeps only pieces a polygon shape accepts.
//
//   auto pieces = Triangulate::ConvexPartition(outline, TriangulationAlgorithm::Bayazit);
//   for (auto& p : pieces) fixtureShape.Set(p);
//
// Stateless. ConvexPartition throws ArgumentOutOfRangeException (parameter
// "algorithm") for an unknown algorithm and passes on the decomposers' errors.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

enum class TriangulationAlgorithm : int32_t {
    Earclip = 0,
    Bayazit = 1,
    Flipcode = 2,
    Seidel = 3,
    SeidelTrapezoids = 4,
    Delauny = 5,
};

class Triangulate {
public:
    // Fewer than 4 vertices: the input as the only piece. Bayazit and Flipcode
    // get a counter-clockwise copy, Earclip a clockwise one; Seidel takes
    // tolerance as its shear. With discardAndFixInvalid, pieces failing
    // ValidatePolygon are dropped (last to first).
    static std::vector<Vertices> ConvexPartition(const Vertices& vertices, TriangulationAlgorithm algorithm,
                                                 bool discardAndFixInvalid = true,
                                                 Fixed tolerance = Fixed(1) / Fixed(1000));
    // True when the piece can become a polygon shape. A clockwise piece is
    // reversed in place; a non-convex one is judged by its gift-wrap hull (one
    // attempt; the piece itself stays as it is).
    static bool ValidatePolygon(Vertices& polygon);
};

}  // namespace Ostrel::Physics2D::Common
