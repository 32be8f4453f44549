// Convex hulls of point sets as counter-clockwise Vertices, collinear boundary
// points dropped. GiftWrap suits any points (and returns an input of at most 3
// points unchanged), ChainHull sorts by x then y (monotone chain), Melkman
// needs a simple polyline and runs in linear time.
//
//   Vertices hull = ChainHull::GetConvexHull(points);
//
// Stateless; nothing throws.
#pragma once

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class GiftWrap {
public:
    static Vertices GetConvexHull(const Vertices& vertices);
};

class ChainHull {
public:
    static Vertices GetConvexHull(const Vertices& vertices);
};

class Melkman {
public:
    static Vertices GetConvexHull(const Vertices& vertices);
};

}  // namespace Ostrel::Physics2D::Common
