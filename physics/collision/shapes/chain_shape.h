// ChainShape: a chain (or closed loop) of one-sided segments; each segment is
// one child, seen by the contacts as an EdgeShape with ghost vertices.
//
//   ChainShape ground;  ground.CreateChain(points, n, prev, next);
//   EdgeShape e;  ground.GetChildEdge(e, 0);
//
// An empty or cleared chain has no vertices, Count 0 and no children.
// Vertices indexes outside the array raise IndexOutOfRangeException.
#pragma once

#include <span>

#include "physics/collision/shapes/edge_shape.h"
#include "physics/common/checked_array.h"

namespace Ostrel::Physics2D::Collision::Shapes {

class ChainShape final : public Shape {
public:
    ChainShape() : Shape(ShapeType::Chain, Settings::PolygonRadius) {}

    int32_t Count = 0;
    FixedVector2 PrevVertex;
    FixedVector2 NextVertex;
    Common::CheckedList<FixedVector2> Vertices;  // empty when the chain is empty

    // count -1 means all of vertices; fewer than 3 vertices leave the chain unchanged.
    void CreateLoop(std::span<const FixedVector2> vertices, int count = -1);
    // Throws ArgumentOutOfRangeException when count is negative or exceeds vertices.
    void CreateChain(std::span<const FixedVector2> vertices, int count, FixedVector2 prevVertex,
                     FixedVector2 nextVertex);
    void Clear();
    void GetChildEdge(EdgeShape& edge, int index) const;

    std::shared_ptr<Shape> Clone() const override;
    int GetChildCount() const override { return Vertices.empty() || Count < 1 ? 0 : Count - 1; }
    bool TestPoint(const Transform&, const FixedVector2&) const override { return false; }
    bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                 int childIndex) const override;
    void ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const override;
    void ComputeMass(MassData& massData, Fixed density) const override;
};

}  // namespace Ostrel::Physics2D::Collision::Shapes
