// CollisionUtils: contact manifolds per shape pair, segment clipping, point
// states between two manifolds and overlap tests. Pure functions; one world's
// contacts are evaluated on one thread. Nothing allocates.
//
//   Manifold m;
//   CollisionUtils::CollidePolygons(m, boxA, xfA, boxB, xfB);
//   if (m.PointCount > 0) ...
#pragma once

#include "physics/collision/aabb.h"
#include "physics/collision/manifold.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"

namespace Ostrel::Physics2D::Collision {

class GJkProfile;

class CollisionUtils {
public:
    using Manifold = Collider::Manifold;
    using ClipVertex = Collider::ClipVertex;
    using PointState = Collider::PointState;

    static void CollideCircles(Manifold& manifold, const Shapes::CircleShape& circleA, const Transform& xfA,
                               const Shapes::CircleShape& circleB, const Transform& xfB);
    static void CollidePolygonAndCircle(Manifold& manifold, const Shapes::PolygonShape& polygonA, const Transform& xfA,
                                        const Shapes::CircleShape& circleB, const Transform& xfB);
    static void CollideEdgeAndCircle(Manifold& manifold, const Shapes::EdgeShape& edgeA, const Transform& xfA,
                                     const Shapes::CircleShape& circleB, const Transform& xfB);
    // Handles polygons of every size up to Settings::MaxPolygonVertices.
    static void CollideEdgeAndPolygon(Manifold& manifold, const Shapes::EdgeShape& edgeA, const Transform& xfA,
                                      const Shapes::PolygonShape& polygonB, const Transform& xfB);
    static void CollidePolygons(Manifold& manifold, const Shapes::PolygonShape& polyA, const Transform& xfA,
                                const Shapes::PolygonShape& polyB, const Transform& xfB);

    // Sutherland-Hodgman clipping of a segment against the line normal . x = offset.
    static int ClipSegmentToLine(Common::FixedArray2<ClipVertex>& vOut, const Common::FixedArray2<ClipVertex>& vIn,
                                 FixedVector2 normal, Fixed offset, int vertexIndexA);

    static void GetPointStates(Common::FixedArray2<PointState>& state1, Common::FixedArray2<PointState>& state2,
                               const Manifold& manifold1, const Manifold& manifold2);

    // GJK distance with radii and an empty cache; true when below 10 * Epsilon.
    static bool TestOverlap(const Shapes::Shape& shapeA, int indexA, const Shapes::Shape& shapeB, int indexB,
                            const Transform& xfA, const Transform& xfB, GJkProfile* profile = nullptr);
    // The same, also giving the distance and the closest point on shape B.
    static bool TestOverlap(const Shapes::Shape& shapeA, int indexA, const Shapes::Shape& shapeB, int indexB,
                            const Transform& xfA, const Transform& xfB, Fixed& distance, FixedVector2& pos,
                            GJkProfile* profile = nullptr);

    // Touching boxes overlap.
    static constexpr bool TestOverlap(const AABB& a, const AABB& b) {
        const FixedVector2 d1 = b.LowerBound - a.UpperBound;
        const FixedVector2 d2 = a.LowerBound - b.UpperBound;
        if (d1.x > Fixed(0) || d1.y > Fixed(0)) return false;
        if (d2.x > Fixed(0) || d2.y > Fixed(0)) return false;
        return true;
    }
};

}  // namespace Ostrel::Physics2D::Collision
