// IDrawer: the debug-drawing interface, implemented outside the engine core.
// Slot order is part of the interface.
#pragma once

#include <cstdint>

#include "physics/common/color.h"
#include "physics/common/transform.h"

namespace Ostrel::Physics2D::Common {

// Each flag is a separate bit, so sets are built with the operators below: DrawShape | DrawAABB is
// 5.
enum class DrawFlag : uint32_t {
    DrawShape = 1,
    DrawJoint = 2,
    DrawAABB = 4,
    DrawPair = 8,
    DrawCenterOfMass = 16,
    DrawContactPoint = 32,
};
constexpr DrawFlag operator|(DrawFlag a, DrawFlag b) {
    return static_cast<DrawFlag>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
// The result is still a DrawFlag, which does not convert to bool, so compare it with DrawFlag{}.
// With flags 5, testing DrawJoint gives 4 & 0-style masking only after a cast; the plain result is
// 0.
constexpr DrawFlag operator&(DrawFlag a, DrawFlag b) {
    return static_cast<DrawFlag>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

// A method inserted between others shifts the slots after it, so implementers must be rebuilt.
class IDrawer {
public:
    virtual ~IDrawer() = default;
    virtual DrawFlag Flags() const = 0;
    virtual void SetFlags(DrawFlag flags) = 0;
    // The pointer carries no length, so vertexCount must match the vertices behind it.
    virtual void DrawPolygon(const FixedVector2* vertices, int vertexCount, Color color) = 0;
    virtual void DrawSolidPolygon(const FixedVector2* vertices, int vertexCount, Color color) = 0;
    virtual void DrawCircle(FixedVector2 center, Fixed radius, Color color) = 0;
    virtual void DrawSolidCircle(FixedVector2 center, Fixed radius, FixedVector2 axis, Color color) = 0;
    virtual void DrawSegment(FixedVector2 p1, FixedVector2 p2, Color color) = 0;
    virtual void DrawTransform(const Transform& xf) = 0;
    virtual void DrawPoint(FixedVector2 p, Fixed size, Color color) = 0;
};

}  // namespace Ostrel::Physics2D::Common
