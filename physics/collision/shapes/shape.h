// Shape: collision geometry in a body's local frame (circle, edge, polygon,
// chain). A shape is owned by one fixture, which supplies its density; it
// answers point tests, ray casts, per-child boxes and mass properties.
//
//   auto circle = std::make_shared<CircleShape>();  circle->SetRadius(Fixed(1));
//   MassData md;  circle->ComputeMass(md, Fixed(2));
//
// One world, one thread. Errors are noted per class.
#pragma once

#include <cstdint>
#include <memory>

#include "physics/collision/aabb.h"
#include "physics/collision/ray_cast.h"
#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Collision::Shapes {

using Common::Transform;

enum class ShapeType : int32_t { Circle = 0, Edge = 1, Polygon = 2, Chain = 3, TypeCount = 4 };

struct MassData {
    Fixed Mass;
    FixedVector2 Center;     // centre of mass in the shape's frame
    Fixed RotationInertia;   // about the shape origin
    friend constexpr bool operator==(const MassData&, const MassData&) = default;
};

class Shape {
public:
    virtual ~Shape() = default;

    Fixed Radius() const { return m_radius; }
    void SetRadius(Fixed radius) { m_radius = radius; }
    Shapes::ShapeType ShapeType() const { return m_shapeType; }

    virtual std::shared_ptr<Shape> Clone() const = 0;
    virtual int GetChildCount() const = 0;
    virtual bool TestPoint(const Transform& transform, const FixedVector2& point) const = 0;
    virtual bool RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                         int childIndex) const = 0;
    virtual void ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const = 0;
    virtual void ComputeMass(MassData& massData, Fixed density) const = 0;

protected:
    Shape(Shapes::ShapeType type, Fixed radius) : m_radius(radius), m_shapeType(type) {}
    Shape(const Shape&) = default;
    Shape& operator=(const Shape&) = default;

    Fixed m_radius;
    Shapes::ShapeType m_shapeType;
};

}  // namespace Ostrel::Physics2D::Collision::Shapes
