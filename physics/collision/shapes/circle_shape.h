// CircleShape: a disc of Radius around Position (body frame).
#pragma once

#include <array>

#include "physics/collision/shapes/shape.h"

namespace Ostrel::Physics2D::Collision::Shapes {

class CircleShape final : public Shape {
public:
    CircleShape() : Shape(ShapeType::Circle, Fixed(0)) {}

    FixedVector2 Position;
    // Support point array of the interface; DistanceProxy::Set keeps its own copy of Position.
    std::array<FixedVector2, 1> Vertices{};

    std::shared_ptr<Shape> Clone() const override;
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform& transform, const FixedVector2& point) const override;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const override;
    void ComputeMass(MassData& massData, Fixed density) const override;
};

}  // namespace Ostrel::Physics2D::Collision::Shapes
