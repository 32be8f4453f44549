/*
 * Implements a single line segment that can collide from one side or both. The ray test works in
 * the segment's own frame and turns only the resulting normal back to world space, while the box
 * is built from transformed end points. Vertex0 and Vertex3 are stored and cloned here but affect
 * none of these computations.
 */
#include "physics/collision/shapes/edge_shape.h"

namespace Ostrel::Physics2D::Collision::Shapes {

using Common::MathUtils;

void EdgeShape::SetOneSided(FixedVector2 v0, FixedVector2 v1, FixedVector2 v2, FixedVector2 v3) {
    Vertex0 = v0;
    Vertex1 = v1;
    Vertex2 = v2;
    Vertex3 = v3;
    OneSided = true;
}

// Vertex0 and Vertex3 keep their earlier values.
void EdgeShape::SetTwoSided(FixedVector2 v1, FixedVector2 v2) {
    Vertex1 = v1;
    Vertex2 = v2;
    OneSided = false;
}

std::shared_ptr<Shape> EdgeShape::Clone() const {
    auto clone = std::make_shared<EdgeShape>();
    clone->m_radius = m_radius;
    clone->Vertex0 = Vertex0;
    clone->Vertex1 = Vertex1;
    clone->Vertex2 = Vertex2;
    clone->Vertex3 = Vertex3;
    clone->OneSided = OneSided;
    return clone;
}

bool EdgeShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& xf, int) const {
    output = RayCastOutput();
    // Put the ray into the edge's frame.
    const FixedVector2 p1 = MathUtils::MulT(xf.Rotation, input.P1 - xf.Position);
    const FixedVector2 p2 = MathUtils::MulT(xf.Rotation, input.P2 - xf.Position);
    const FixedVector2 d = p2 - p1;
    const FixedVector2 e = Vertex2 - Vertex1;
    // The normal points to the right of the direction from Vertex1 to Vertex2: an edge along +x
    // has normal (0, -1).
    const FixedVector2 normal = FixedVector2::Normalize({e.y, -e.x});

    // q = p1 + t * d, dot(normal, q - v1) = 0
    const Fixed numerator = FixedVector2::Dot(normal, Vertex1 - p1);
    // A positive numerator means the ray starts behind the edge, on the side away from the normal.
    if (OneSided && numerator > Fixed(0)) return false;
    const Fixed denominator = FixedVector2::Dot(normal, d);
    // A ray parallel to the edge never hits, even when it lies along it, and the division below
    // needs a nonzero denominator.
    if (Abs(denominator) < Settings::Epsilon) return false;
    const Fixed t = numerator / denominator;
    if (t < Fixed(0) || input.MaxFraction < t) return false;
    const FixedVector2 q = p1 + t * d;

    // q = v1 + s * r
    const FixedVector2 r = Vertex2 - Vertex1;
    const Fixed rr = FixedVector2::Dot(r, r);
    if (Abs(rr) < Settings::Epsilon) return false;
    // s is the position along the segment, 0 at Vertex1 and 1 at Vertex2, both ends included. For
    // the edge (0, 0) to (4, 0) and a ray from (1, -2) to (1, 2), t = 0.5, q = (1, 0) and s =
    // 0.25.
    const Fixed s = FixedVector2::Dot(q - Vertex1, r) / rr;
    if (s < Fixed(0) || Fixed(1) < s) return false;

    output.Fraction = t;
    output.Normal = MathUtils::Mul(xf.Rotation, normal);
    // A two-sided edge hit from behind flips the normal so that it faces the ray's start.
    if (numerator > Fixed(0)) output.Normal = -output.Normal;
    return true;
}

void EdgeShape::ComputeAABB(AABB& aabb, const Transform& transform, int) const {
    const FixedVector2 v1 = MathUtils::Mul(transform, Vertex1);
    const FixedVector2 v2 = MathUtils::Mul(transform, Vertex2);
    const FixedVector2 r(m_radius, m_radius);
    aabb.LowerBound = FixedVector2::Min(v1, v2) - r;
    aabb.UpperBound = FixedVector2::Max(v1, v2) + r;
}

void EdgeShape::ComputeMass(MassData& massData, Fixed) const {
    massData.Mass = Fixed(0);
    // The midpoint is in the body frame and is set even though the mass is zero.
    massData.Center = Fixed::Half() * (Vertex1 + Vertex2);
    massData.RotationInertia = Fixed(0);
}

}  // namespace Ostrel::Physics2D::Collision::Shapes
