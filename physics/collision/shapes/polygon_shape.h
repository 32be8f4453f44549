// PolygonShape: a convex polygon of 3 to 64 counter-clockwise vertices with
// outward unit normals, built by Set (weld, then gift-wrap hull) or SetAsBox.
//
//   PolygonShape box;  box.SetAsBox(Fixed(1), Fixed(2));
//   PolygonShape hull; hull.Set(points);   // throws InvalidOperationException("Invalid polygon shape")
//
// Vertices and Normals index with IndexOutOfRangeException outside 0 .. 63.
#pragma once

#include <span>
#include <vector>

#include "physics/collision/shapes/shape.h"
#include "physics/common/checked_array.h"

namespace Ostrel::Physics2D::Collision::Shapes {

class PolygonShape final : public Shape {
public:
    static constexpr int MaxPolygonVertices = 64;

    PolygonShape() : Shape(ShapeType::Polygon, Settings::PolygonRadius) {}

    Common::CheckedArray<FixedVector2, MaxPolygonVertices> Normals;
    Common::CheckedArray<FixedVector2, MaxPolygonVertices> Vertices;
    FixedVector2 Centroid;
    int32_t Count = 0;

    // count -1 means all of vertices; fewer than 3 makes the 2 x 2 box.
    void Set(std::span<const FixedVector2> vertices, int count = -1);
    void SetAsBox(Fixed hx, Fixed hy);
    void SetAsBox(Fixed hx, Fixed hy, FixedVector2 center, Fixed angle);
    bool Validate() const;
    static FixedVector2 ComputeCentroid(std::span<const FixedVector2> vertices, int count);

    std::shared_ptr<Shape> Clone() const override;
    int GetChildCount() const override { return 1; }
    bool TestPoint(const Transform& transform, const FixedVector2& point) const override;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const override;
    void ComputeMass(MassData& massData, Fixed density) const override;
};

struct PolygonShapeExtensions {
    // A new list with the polygon's first Count vertices.
    static std::vector<FixedVector2> GetVertices(const PolygonShape& shape);
};

}  // namespace Ostrel::Physics2D::Collision::Shapes
