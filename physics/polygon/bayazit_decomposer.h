// BayazitDecomposer: splits a simple polygon into convex pieces of at most
// Settings::MaxPolygonVertices vertices at its reflex vertices (Bayazit's
// decomposition), then drops collinear vertices of every piece. This is the
// path that turns game outlines into polygon shapes; its arithmetic and tie
// rules are fixed so every build cuts an outline the same way.
//
//   Vertices outline = ...;
//   std::vector<Vertices> pieces = BayazitDecomposer::ConvexPartition(outline);   // outline is now CCW
//
// Modifies the caller's list (ForceCounterClockWise). Stateless otherwise; nothing throws.
#pragma once

#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class BayazitDecomposer {
public:
    static std::vector<Vertices> ConvexPartition(Vertices& vertices);
};

}  // namespace Ostrel::Physics2D::Common
