/*
 * Builds convex polygons in fixed-point arithmetic and answers geometric queries on them. Set and
 * the SetAsBox overloads write Count, Vertices, Normals and Centroid as one consistent group, and
 * the queries rely on its winding and outward normals without rechecking them. Point and ray tests
 * bring the input into the polygon's frame, while the bounding box takes the vertices out to the
 * world. Centroid and mass both cut the polygon into a fan of triangles around vertex 0. Count
 * starts at 0, so fill the shape before querying it.
 */
#include "physics/collision/shapes/polygon_shape.h"

#include <array>

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Collision::Shapes {

using Common::MathUtils;

namespace {
[[noreturn]] void ThrowInvalidPolygon() { throw Corvane::Platform::InvalidOperationException("Invalid polygon shape"); }
}  // namespace

void PolygonShape::Set(std::span<const FixedVector2> vertices, int count) {
    if (count == -1) count = static_cast<int>(vertices.size());
    if (count < 3) {
        SetAsBox(Fixed(1), Fixed(1));
        return;
    }
    // Points past the 64th are dropped, not refused: a count of 100 uses the first 64.
    const int n = count < MaxPolygonVertices ? count : MaxPolygonVertices;

    // Weld points closer than half the linear slop; kept points keep input order.
    std::array<FixedVector2, MaxPolygonVertices> ps{};
    int tempCount = 0;
    const Fixed halfSlop = Fixed::Half() * Settings::LinearSlop;
    const Fixed weldSq = halfSlop * halfSlop;
    // Tested after the cap and before the first read, so a count of 5 with only 4 points throws
    // here.
    if (static_cast<size_t>(n) > vertices.size()) throw Corvane::Platform::IndexOutOfRangeException();
    for (int i = 0; i < n; ++i) {
        const FixedVector2 v = vertices[static_cast<size_t>(i)];
        bool unique = true;
        // Compares only with points already kept, so of a close group the first in input order
        // survives.
        for (int j = 0; j < tempCount; ++j) {
            if (FixedVector2::DistanceSquared(v, ps[static_cast<size_t>(j)]) < weldSq) {
                unique = false;
                break;
            }
        }
        if (unique) ps[static_cast<size_t>(tempCount++)] = v;
    }
    if (tempCount < 3) ThrowInvalidPolygon();

    // Gift wrapping from the rightmost point (lowest y on ties).
    int i0 = 0;
    // An extreme point is sure to be a hull corner, which the walk needs as its start. Taking the
    // lowest y on ties avoids starting in the middle of a vertical side.
    Fixed x0 = ps[0].x;
    for (int i = 1; i < tempCount; ++i) {
        const Fixed x = ps[static_cast<size_t>(i)].x;
        if (x > x0 || (x == x0 && ps[static_cast<size_t>(i)].y < ps[static_cast<size_t>(i0)].y)) {
            i0 = i;
            x0 = x;
        }
    }
    std::array<int, MaxPolygonVertices> hull{};
    int m = 0;
    int ih = i0;
    for (;;) {
        // A hull has at most as many points as the input; a walk that would
        // exceed that is broken (wrapped arithmetic), not a polygon.
        if (m == tempCount) ThrowInvalidPolygon();
        hull[static_cast<size_t>(m)] = ih;
        // Candidate 0 may be the current corner itself; the ie == ih test below then swaps in the
        // next point, so r is not measured from a corner to itself.
        int ie = 0;
        for (int j = 1; j < tempCount; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            const FixedVector2 r = ps[static_cast<size_t>(ie)] - ps[static_cast<size_t>(hull[static_cast<size_t>(m)])];
            const FixedVector2 v = ps[static_cast<size_t>(j)] - ps[static_cast<size_t>(hull[static_cast<size_t>(m)])];
            const Fixed c = MathUtils::Cross(r, v);
            // A negative cross product puts j clockwise of the candidate edge, so j replaces it.
            // Once every point has been tried, none lies to the right of the edge, which makes the
            // hull counter-clockwise.
            if (c < Fixed(0)) ie = j;
            // On a tie in direction the farther point wins, which drops points in the middle of a
            // side. From (1,0), with candidates (1,1) and (1,2), the cross product is 0 and 4 > 1,
            // so (1,2) is taken.
            if (c == Fixed(0) && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    // Points on one line end here: (0,0), (1,0), (2,0) give a walk from (2,0) to (0,0) and back,
    // so m is 2.
    if (m < 3) ThrowInvalidPolygon();

    // Members are first written here, after the validity checks, so a rejected point set leaves
    // the previous polygon in place.
    Count = m;
    for (int i = 0; i < m; ++i) Vertices[i] = ps[static_cast<size_t>(hull[static_cast<size_t>(i)])];
    for (int i = 0; i < m; ++i) {
        const int i2 = i + 1 < m ? i + 1 : 0;
        const FixedVector2 edge = Vertices[i2] - Vertices[i];
        // For a counter-clockwise polygon the edge turned clockwise points outward: a bottom edge
        // (2,0) gives (0,-2), normalized to (0,-1).
        Normals[i] = FixedVector2::Normalize(MathUtils::Cross(edge, Fixed(1)));
    }
    Centroid = ComputeCentroid(std::span<const FixedVector2>(Vertices.data(), static_cast<size_t>(m)), m);
}

// hx and hy are half extents, so (1,1) makes a 2 x 2 box around the origin. The normals are
// constants and point outward only for positive extents.
void PolygonShape::SetAsBox(Fixed hx, Fixed hy) {
    Count = 4;
    Vertices[0] = {-hx, -hy};
    Vertices[1] = {hx, -hy};
    Vertices[2] = {hx, hy};
    Vertices[3] = {-hx, hy};
    Normals[0] = {Fixed(0), -Fixed(1)};
    Normals[1] = {Fixed(1), Fixed(0)};
    Normals[2] = {Fixed(0), Fixed(1)};
    Normals[3] = {-Fixed(1), Fixed(0)};
    Centroid = FixedVector2();
}

void PolygonShape::SetAsBox(Fixed hx, Fixed hy, FixedVector2 center, Fixed angle) {
    SetAsBox(hx, hy);
    // The box is centred on the origin, so the transform carries its centroid exactly to center.
    Centroid = center;
    const Transform xf(center, angle);
    for (int i = 0; i < Count; ++i) {
        Vertices[i] = MathUtils::Mul(xf, Vertices[i]);
        // Normals are directions: they take the rotation but not the translation.
        Normals[i] = MathUtils::Mul(xf.Rotation, Normals[i]);
    }
}

// Averages the triangle centroids weighted by signed area. For (0,0), (2,0), (2,2), (0,2) two
// triangles of area 2 add up to c = (4,4), and dividing by the area 4 gives (1,1). The first and
// last turns of the loop have a zero edge and add nothing.
FixedVector2 PolygonShape::ComputeCentroid(std::span<const FixedVector2> vs, int count) {
    if (count < 0 || static_cast<size_t>(count) > vs.size()) throw Corvane::Platform::IndexOutOfRangeException();
    if (count == 0) return FixedVector2();
    FixedVector2 c;
    Fixed area(0);
    const FixedVector2 s = vs[0];
    const Fixed inv3 = Fixed(1) / Fixed(3);
    for (int i = 0; i < count; ++i) {
        const FixedVector2 p1 = vs[0] - s;
        const FixedVector2 p2 = vs[static_cast<size_t>(i)] - s;
        const FixedVector2 p3 = (i + 1 < count ? vs[static_cast<size_t>(i + 1)] : vs[0]) - s;
        const FixedVector2 e1 = p2 - p1;
        const FixedVector2 e2 = p3 - p1;
        const Fixed D = MathUtils::Cross(e1, e2);
        const Fixed triangleArea = Fixed::Half() * D;
        area += triangleArea;
        c += (triangleArea * inv3) * (p1 + p2 + p3);
    }
    // Needs a nonzero total area. The sum was taken relative to vertex 0, so s is added back.
    return (Fixed(1) / area) * c + s;
}

// The arrays are copied by value, so changing the clone does not touch this shape.
std::shared_ptr<Shape> PolygonShape::Clone() const {
    auto clone = std::make_shared<PolygonShape>();
    clone->m_radius = m_radius;
    clone->Centroid = Centroid;
    clone->Count = Count;
    clone->Vertices = Vertices;
    clone->Normals = Normals;
    return clone;
}

// The point is inside unless it lies in front of some face; a point exactly on an edge counts as
// inside. The radius plays no part.
bool PolygonShape::TestPoint(const Transform& xf, const FixedVector2& point) const {
    const FixedVector2 pLocal = MathUtils::MulT(xf.Rotation, point - xf.Position);
    for (int i = 0; i < Count; ++i) {
        if (FixedVector2::Dot(Normals[i], pLocal - Vertices[i]) > Fixed(0)) return false;
    }
    return true;
}

// Clips the segment against each face's half-plane, keeping the part inside as [lower, upper]. For
// the 2 x 2 box and a ray from (-3,0) to (3,0), the right face sets upper to 4/6 and the left face
// sets lower to -2/-6, so the hit is at 1/3.
bool PolygonShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf, int) const {
    output = RayCastOutput();
    const FixedVector2 p1 = MathUtils::MulT(xf.Rotation, input.P1 - xf.Position);
    const FixedVector2 p2 = MathUtils::MulT(xf.Rotation, input.P2 - xf.Position);
    const FixedVector2 d = p2 - p1;
    Fixed lower(0);
    Fixed upper = input.MaxFraction;
    int index = -1;
    for (int i = 0; i < Count; ++i) {
        // p = p1 + a * d; dot(normal, p - v) = 0; dot(normal, p1 - v) + a * dot(normal, d) = 0
        const Fixed numerator = FixedVector2::Dot(Normals[i], Vertices[i] - p1);
        const Fixed denominator = FixedVector2::Dot(Normals[i], d);
        if (denominator == Fixed(0)) {
            // The ray runs parallel to this face and starts in front of it, so it cannot enter.
            if (numerator < Fixed(0)) return false;
        } else if (denominator < Fixed(0) && numerator < lower * denominator) {
            // The face is being entered. Since the denominator is negative, the multiplied test
            // above means numerator / denominator > lower, without dividing first.
            lower = numerator / denominator;
            index = i;
        } else if (denominator > Fixed(0) && numerator < upper * denominator) {
            upper = numerator / denominator;
        }
        if (upper < lower) return false;
    }
    // index stays -1 when no face was entered from outside, so a ray starting inside the polygon
    // reports no hit.
    if (index >= 0) {
        output.Fraction = lower;
        output.Normal = MathUtils::Mul(xf.Rotation, Normals[index]);
        return true;
    }
    return false;
}

void PolygonShape::ComputeAABB(AABB& aabb, const Transform& transform, int) const {
    FixedVector2 lower = MathUtils::Mul(transform, Vertices[0]);
    FixedVector2 upper = lower;
    for (int i = 1; i < Count; ++i) {
        const FixedVector2 v = MathUtils::Mul(transform, Vertices[i]);
        lower = FixedVector2::Min(lower, v);
        upper = FixedVector2::Max(upper, v);
    }
    const FixedVector2 r(m_radius, m_radius);
    aabb.LowerBound = lower - r;
    aabb.UpperBound = upper + r;
}

void PolygonShape::ComputeMass(MassData& massData, Fixed density) const {
    FixedVector2 center;
    Fixed area(0);
    Fixed I(0);
    const FixedVector2 s = Vertices[0];
    const Fixed inv3 = Fixed(1) / Fixed(3);
    const Fixed quarter = FixedConstants::Point25;  // raw 0x40000001, as the engine builds 0.25
    for (int i = 0; i < Count; ++i) {
        const FixedVector2 e1 = Vertices[i] - s;
        const FixedVector2 e2 = (i + 1 < Count ? Vertices[i + 1] : Vertices[0]) - s;
        const Fixed D = MathUtils::Cross(e1, e2);
        const Fixed triangleArea = Fixed::Half() * D;
        area += triangleArea;
        center += (triangleArea * inv3) * (e1 + e2);
        const Fixed ex1 = e1.x, ey1 = e1.y;
        const Fixed ex2 = e2.x, ey2 = e2.y;
        const Fixed intx2 = ex1 * ex1 + ex2 * ex1 + ex2 * ex2;
        const Fixed inty2 = ey1 * ey1 + ey2 * ey1 + ey2 * ey2;
        // The triangle's second moment about vertex 0, still without density.
        I += ((quarter * inv3) * D) * (intx2 + inty2);
    }
    massData.Mass = density * area;
    center = center * (Fixed(1) / area);
    massData.Center = center + s;
    massData.RotationInertia = density * I;
    // Moves the inertia from vertex 0 to the shape origin by the parallel axis theorem: subtract
    // mass times the squared centre offset from vertex 0, add it for the offset from the origin.
    // For the 2 x 2 box at density 1 that is 32/3 - 4 * 2 + 0 = 8/3.
    massData.RotationInertia +=
        massData.Mass * (FixedVector2::Dot(massData.Center, massData.Center) - FixedVector2::Dot(center, center));
}

// Checks that no vertex lies to the right of any edge, in quadratic time. Collinear vertices pass,
// as only a negative cross product fails.
bool PolygonShape::Validate() const {
    for (int i = 0; i < Count; ++i) {
        const int i1 = i;
        const int i2 = i < Count - 1 ? i1 + 1 : 0;
        const FixedVector2 p = Vertices[i1];
        const FixedVector2 e = Vertices[i2] - p;
        for (int j = 0; j < Count; ++j) {
            if (j == i1 || j == i2) continue;
            if (MathUtils::Cross(e, Vertices[j] - p) < Fixed(0)) return false;
        }
    }
    return true;
}

std::vector<FixedVector2> PolygonShapeExtensions::GetVertices(const PolygonShape& shape) {
    return std::vector<FixedVector2>(shape.Vertices.data(), shape.Vertices.data() + shape.Count);
}

}  // namespace Ostrel::Physics2D::Collision::Shapes
