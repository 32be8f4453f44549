// LineTools: distances and intersections of points, segments and infinite
// lines in Fixed arithmetic. Lines count as parallel when the determinant is
// below Settings::Epsilon. Stateless; nothing throws.
//
//   FixedVector2 hit;
//   if (LineTools::LineIntersect(a0, a1, b0, b1, hit)) ...   // two segments
#pragma once

#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class LineTools {
public:
    static Fixed DistanceBetweenPointAndLineSegment(const FixedVector2& point, const FixedVector2& start,
                                                    const FixedVector2& end);
    // Segments crossing strictly inside both; a shared end point is no crossing.
    static bool LineIntersect2(const FixedVector2& a0, const FixedVector2& a1, const FixedVector2& b0,
                               const FixedVector2& b1, FixedVector2& point);
    // Infinite lines through p1 p2 and q1 q2; zero when parallel.
    static FixedVector2 LineIntersect(const FixedVector2& p1, const FixedVector2& p2, const FixedVector2& q1,
                                      const FixedVector2& q2);
    // A segment side counts its end points (0 <= t <= 1); a line side is unbounded.
    static bool LineIntersect(const FixedVector2& point1, const FixedVector2& point2, const FixedVector2& point3,
                              const FixedVector2& point4, bool firstIsSegment, bool secondIsSegment,
                              FixedVector2& intersectionPoint);
    static bool LineIntersect(const FixedVector2& point1, const FixedVector2& point2, const FixedVector2& point3,
                              const FixedVector2& point4, FixedVector2& intersectionPoint);
    static std::vector<FixedVector2> LineSegmentVerticesIntersect(const FixedVector2& point1,
                                                                  const FixedVector2& point2,
                                                                  const Vertices& vertices);
    static std::vector<FixedVector2> LineSegmentAABBIntersect(const FixedVector2& point1, const FixedVector2& point2,
                                                              const Collision::AABB& aabb);
};

}  // namespace Ostrel::Physics2D::Common
