/*
 * Converts fixed-point shapes to float and stores them as coloured lines and points. Polygons,
 * segments and transform axes go through AddLine, circles through AddCircle, which itself adds
 * lines. Values flow one way, from the simulation to the drawer, so float rounding can't reach the
 * physics. Colours serve as the raw 32-bit key under which the target groups its lines.
 */
#include "physics/bridge/debug_drawer.h"

#include <cmath>

#include "platform/base/errors.h"

namespace Ostrel {

namespace {
Corvane::Platform::Vector2 ToFloat(Physics2D::FixedVector2 v) { return {v.x.ToFloat(), v.y.ToFloat()}; }
}  // namespace

// Each step is 2 pi / 16, or 22.5 degrees. Both ends use the same formula, so a segment starts
// where the previous one ended.
void EngineDrawer::AddCircle(uint32_t argb, Vector2 centre, float radius) {
    const float step = 6.28318531f / kCircleSegments;
    for (int i = 0; i < kCircleSegments; ++i) {
        const float a = step * static_cast<float>(i), b = step * static_cast<float>(i + 1);
        AddLine(argb, {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)},
                {centre.x + radius * std::cos(b), centre.y + radius * std::sin(b)});
    }
}

// The pointer is checked once here and not owned: the target must outlive the drawer.
BoxDrawer::BoxDrawer(EngineDrawer* target) : m_target(target) {
    if (target == nullptr) throw Corvane::Platform::NullReferenceException("target");
}

void BoxDrawer::DrawPolygon(const FixedVector2* vertices, int vertexCount, Color color) {
    for (int i = 0; i < vertexCount; ++i) {
        // The modulo closes the outline: with 4 vertices the last line runs from index 3 to 0.
        m_target->AddLine(static_cast<uint32_t>(color.Value), ToFloat(vertices[i]), ToFloat(vertices[(i + 1) % vertexCount]));
    }
}

void BoxDrawer::DrawSolidPolygon(const FixedVector2* vertices, int vertexCount, Color color) {
    DrawPolygon(vertices, vertexCount, color);
}

void BoxDrawer::DrawCircle(FixedVector2 center, Fixed radius, Color color) {
    m_target->AddCircle(static_cast<uint32_t>(color.Value), ToFloat(center), radius.ToFloat());
}

void BoxDrawer::DrawSolidCircle(FixedVector2 center, Fixed radius, FixedVector2 axis, Color color) {
    DrawCircle(center, radius, color);
    // The extra radius makes rotation visible: centre (1, 1), radius 2 and axis (0, 1) draw a line
    // to (1, 3).
    DrawSegment(center, center + FixedVector2(radius * axis.x, radius * axis.y), color);
}

void BoxDrawer::DrawSegment(FixedVector2 p1, FixedVector2 p2, Color color) {
    m_target->AddLine(static_cast<uint32_t>(color.Value), ToFloat(p1), ToFloat(p2));
}

void BoxDrawer::DrawTransform(const Physics2D::Common::Transform& xf) {
    const FixedVector2 p = xf.Position;
    // The local x axis is red and y green; at 90 degrees red points along (0, 1) and green along
    // (-1, 0).
    DrawSegment(p, p + FixedVector2(xf.Rotation.Cos, xf.Rotation.Sin), Color::FromArgb(255, 255, 0, 0));
    DrawSegment(p, p + FixedVector2(-xf.Rotation.Sin, xf.Rotation.Cos), Color::FromArgb(255, 0, 255, 0));
}

// The size is ignored, since the target stores bare positions.
void BoxDrawer::DrawPoint(FixedVector2 p, Fixed, Color color) { m_target->AddPoint(static_cast<uint32_t>(color.Value), ToFloat(p)); }

}  // namespace Ostrel
