/*
 * Measures point-to-segment distance and finds crossings of lines, segments, outlines and boxes in
 * Fixed arithmetic. The intersection methods differ in what they accept: LineIntersect2 wants a
 * crossing strictly inside both segments, the LineIntersect that returns a point works on infinite
 * lines, and the one with flags limits each input to its segment on request, end points included.
 * The outline and box queries are built on that last one.
 */
#include "physics/polygon/line_tools.h"

namespace Ostrel::Physics2D::Common {

using Corvane::Platform::Abs;
using Corvane::Platform::Max;
using Corvane::Platform::Min;

Fixed LineTools::DistanceBetweenPointAndLineSegment(const FixedVector2& point, const FixedVector2& start,
                                                    const FixedVector2& end) {
    // Equal ends would make c2 zero and the division below impossible.
    if (start == end) return FixedVector2::Distance(point, start);
    const FixedVector2 v = end - start;
    const FixedVector2 w = point - start;
    const Fixed c1 = FixedVector2::Dot(w, v);
    // c1 / c2 is the position of the projection along the segment; at or beyond either end, that
    // end is nearest. For (0,0)-(4,0) and point (1,3), c1 = 4 and c2 = 16 give b = 0.25, the foot
    // (1,0) and distance 3.
    if (c1 <= Fixed(0)) return FixedVector2::Distance(point, start);
    const Fixed c2 = FixedVector2::Dot(v, v);
    if (c2 <= c1) return FixedVector2::Distance(point, end);
    const Fixed b = c1 / c2;
    const FixedVector2 onLine = start + b * v;
    return FixedVector2::Distance(point, onLine);
}

bool LineTools::LineIntersect2(const FixedVector2& a0, const FixedVector2& a1, const FixedVector2& b0,
                               const FixedVector2& b1, FixedVector2& point) {
    // Cleared before the inputs are read, so point must not refer to one of them.
    point = FixedVector2();
    if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1) return false;
    const Fixed x1 = a0.x, y1 = a0.y, x2 = a1.x, y2 = a1.y;
    const Fixed x3 = b0.x, y3 = b0.y, x4 = b1.x, y4 = b1.y;
    // Segments whose bounding boxes are apart cannot cross; boxes that just touch go on to the
    // full test.
    if (Max(x1, x2) < Min(x3, x4) || Max(x3, x4) < Min(x1, x2)) return false;
    if (Max(y1, y2) < Min(y3, y4) || Max(y3, y4) < Min(y1, y2)) return false;
    Fixed ua = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
    Fixed ub = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
    const Fixed denom = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    if (Abs(denom) < Settings::Epsilon) return false;
    ua /= denom;
    ub /= denom;
    // For (0,0)-(4,4) and (0,4)-(4,0), ua = ub = -16 / -32 = 0.5, which gives (2,2). A fraction of
    // exactly 0 or 1 is refused.
    if (Fixed(0) < ua && ua < Fixed(1) && Fixed(0) < ub && ub < Fixed(1)) {
        point = FixedVector2(x1 + ua * (x2 - x1), y1 + ua * (y2 - y1));
        return true;
    }
    return false;
}

FixedVector2 LineTools::LineIntersect(const FixedVector2& p1, const FixedVector2& p2, const FixedVector2& q1,
                                      const FixedVector2& q2) {
    // Writes each line as a * x + b * y = c and solves the pair by Cramer's rule. Lines
    // (0,0)-(2,2) and (0,2)-(2,0) give det = -8 and the point (1,1).
    const Fixed a1 = p2.y - p1.y;
    const Fixed b1 = p1.x - p2.x;
    const Fixed c1 = a1 * p1.x + b1 * p1.y;
    const Fixed a2 = q2.y - q1.y;
    const Fixed b2 = q1.x - q2.x;
    const Fixed c2 = a2 * q1.x + b2 * q1.y;
    const Fixed det = a1 * b2 - a2 * b1;
    // Parallel or nearly parallel lines yield the zero vector.
    if (MathUtils::FPEquals(det, Fixed(0))) return FixedVector2();
    return FixedVector2((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
}

bool LineTools::LineIntersect(const FixedVector2& point1, const FixedVector2& point2, const FixedVector2& point3,
                              const FixedVector2& point4, bool firstIsSegment, bool secondIsSegment,
                              FixedVector2& intersectionPoint) {
    intersectionPoint = FixedVector2();
    const Fixed a = point4.y - point3.y;
    const Fixed b = point2.x - point1.x;
    const Fixed c = point4.x - point3.x;
    const Fixed d = point2.y - point1.y;
    const Fixed denom = a * b - c * d;
    if (denom >= -Settings::Epsilon && denom <= Settings::Epsilon) return false;
    const Fixed e = point1.y - point3.y;
    const Fixed f = point1.x - point3.x;
    const Fixed oneOverDenom = Fixed::One() / denom;
    // ua is the fraction along the first line and ub along the second. Without its flag, a
    // fraction may take any value, so that input acts as an infinite line.
    Fixed ua = c * e - a * f;
    ua *= oneOverDenom;
    if (firstIsSegment && (ua < Fixed(0) || ua > Fixed(1))) return false;
    Fixed ub = b * e - d * f;
    ub *= oneOverDenom;
    if (secondIsSegment && (ub < Fixed(0) || ub > Fixed(1))) return false;
    intersectionPoint = FixedVector2(point1.x + ua * b, point1.y + ua * d);
    return true;
}

bool LineTools::LineIntersect(const FixedVector2& point1, const FixedVector2& point2, const FixedVector2& point3,
                              const FixedVector2& point4, FixedVector2& intersectionPoint) {
    return LineIntersect(point1, point2, point3, point4, true, true, intersectionPoint);
}

std::vector<FixedVector2> LineTools::LineSegmentVerticesIntersect(const FixedVector2& point1,
                                                                  const FixedVector2& point2,
                                                                  const Vertices& vertices) {
    std::vector<FixedVector2> result;
    // Points come in edge order, not by distance from point1. Since end points count, a crossing
    // at a corner can be listed once for each of its two edges.
    for (int i = 0; i < vertices.Count(); ++i) {
        FixedVector2 point;
        if (LineIntersect(vertices[i], vertices.NextVertex(i), point1, point2, true, true, point))
            result.push_back(point);
    }
    return result;
}

std::vector<FixedVector2> LineTools::LineSegmentAABBIntersect(const FixedVector2& point1, const FixedVector2& point2,
                                                              const Collision::AABB& aabb) {
    // Only the four sides are tested, so a segment wholly inside the box gives an empty list. From
    // (-1,-1) to (3,3) across the box (0,0)-(2,2), both corners hit appear twice.
    const Vertices box{aabb.LowerBound,
                       FixedVector2(aabb.UpperBound.x, aabb.LowerBound.y),
                       aabb.UpperBound,
                       FixedVector2(aabb.LowerBound.x, aabb.UpperBound.y)};
    return LineSegmentVerticesIntersect(point1, point2, box);
}

}  // namespace Ostrel::Physics2D::Common
