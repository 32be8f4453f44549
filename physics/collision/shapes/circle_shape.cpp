/*
 * Places the circle's centre in the world with the body transform, then answers point, ray and box
 * queries there. Mass data stays in the body frame.
 */
#include "physics/collision/shapes/circle_shape.h"

namespace Ostrel::Physics2D::Collision::Shapes {

using Common::MathUtils;

std::shared_ptr<Shape> CircleShape::Clone() const {
    auto clone = std::make_shared<CircleShape>();
    clone->m_radius = m_radius;
    clone->Position = Position;
    clone->Vertices = Vertices;
    return clone;
}

bool CircleShape::TestPoint(const Transform& transform, const FixedVector2& point) const {
    const FixedVector2 center = transform.Position + MathUtils::Mul(transform.Rotation, Position);
    const FixedVector2 d = point - center;
    // Comparing squares avoids a square root; a point exactly on the rim counts as inside.
    return FixedVector2::Dot(d, d) <= m_radius * m_radius;
}

bool CircleShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform, int) const {
    output = RayCastOutput();
    const FixedVector2 position = transform.Position + MathUtils::Mul(transform.Rotation, Position);
    const FixedVector2 s = input.P1 - position;
    const Fixed b = FixedVector2::Dot(s, s) - m_radius * m_radius;
    const FixedVector2 d = input.P2 - input.P1;
    const Fixed c = FixedVector2::Dot(s, d);
    const Fixed rr = FixedVector2::Dot(d, d);
    const Fixed sigma = c * c - rr * b;
    // A negative sigma means the line misses the circle. The rr test rejects a ray too short to
    // divide by.
    if (sigma < Fixed(0) || rr < Settings::Epsilon) return false;
    // This is the nearer root, still scaled by rr. With radius 1 at the origin and a ray from (-3,
    // 0) to (1, 0), b = 8, c = -12, rr = 16 and sigma = 16, so a = 8 and the fraction is 0.5. A
    // start inside the circle makes a negative and reports no hit.
    Fixed a = -(c + Sqrt(sigma));
    if (Fixed(0) <= a && a <= input.MaxFraction * rr) {
        a = a / rr;
        output.Fraction = a;
        output.Normal = FixedVector2::Normalize(s + a * d);
        return true;
    }
    return false;
}

void CircleShape::ComputeAABB(AABB& aabb, const Transform& transform, int) const {
    const FixedVector2 p = MathUtils::MulPoint(transform, Position);
    aabb.LowerBound = {p.x - m_radius, p.y - m_radius};
    aabb.UpperBound = {p.x + m_radius, p.y + m_radius};
}

void CircleShape::ComputeMass(MassData& massData, Fixed density) const {
    massData.Mass = density * Settings::Pi * m_radius * m_radius;
    massData.Center = Position;
    // The second term shifts the inertia from the circle's centre to the body origin.
    massData.RotationInertia =
        massData.Mass * ((Fixed::Half() * m_radius * m_radius) + FixedVector2::Dot(Position, Position));
}

}  // namespace Ostrel::Physics2D::Collision::Shapes
