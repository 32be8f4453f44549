// EdgeShape: a segment Vertex1-Vertex2; a one-sided edge also has ghost
// vertices Vertex0 and Vertex3 for smooth collision along chains, and collides
// only on its right side (normal (e.y, -e.x)).
#pragma once

#include "physics/collision/shapes/shape.h"

namespace Ostrel::Physics2D::Collision::Shapes {

class EdgeShape final : public Shape {
public:
    EdgeShape() : Shape(ShapeType::Edge, Settings::PolygonRadius) {}

    FixedVector2 Vertex1;
    FixedVector2 Vertex2;
    FixedVector2 Vertex0;
    FixedVector2 Vertex3;
    bool OneSided = false;

    void SetOneSided(FixedVector2 v0, FixedVector2 v1, FixedVector2 v2, FixedVector2 v3);
    void SetTwoSided(FixedVector2 v1, FixedVector2 v2);

    std::shared_ptr<Shape> Clone() const override;
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform&, const FixedVector2&) const override { return false; }
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const override;
    void ComputeMass(MassData& massData, Fixed density) const override;
};

}  // namespace Ostrel::Physics2D::Collision::Shapes
