// Debug drawing: BoxDrawer turns the world's drawing primitives into float
// line segments (circles as 16-segment polylines) and hands them to an
// EngineDrawer, which keeps lines and points per colour until Clear().
//
//   auto lines = go->AddComponent<EngineDrawer>();
//   BoxDrawer drawer(lines.operator->());  drawer.SetFlags(DrawFlag::DrawShape);
//   world.SetDebugDraw(&drawer);  world.DebugDraw();
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "physics/common/drawer.h"
#include "platform/scene/scene_object.h"

namespace Ostrel {

class EngineDrawer : public Corvane::Platform::Component {
public:
    using Vector2 = Corvane::Platform::Vector2;
    using Segment = std::pair<Vector2, Vector2>;

    void AddLine(uint32_t argb, Vector2 a, Vector2 b) { m_lines[argb].push_back({a, b}); }
    void AddPoint(uint32_t argb, Vector2 p) { m_points[argb].push_back(p); }
    // A circle as a closed polyline of kCircleSegments lines.
    void AddCircle(uint32_t argb, Vector2 centre, float radius);
    static constexpr int kCircleSegments = 16;
    // Colour (ARGB) to its lines or points, in the order they came.
    const std::map<uint32_t, std::vector<Segment>>& Lines() const { return m_lines; }
    const std::map<uint32_t, std::vector<Vector2>>& Points() const { return m_points; }
    void Clear() {
        m_lines.clear();
        m_points.clear();
    }
    bool WantsFrameCalls() const override { return false; }

private:
    std::map<uint32_t, std::vector<Segment>> m_lines;
    std::map<uint32_t, std::vector<Vector2>> m_points;
};

class BoxDrawer : public Physics2D::Common::IDrawer {
public:
    using Color = Physics2D::Common::Color;
    using DrawFlag = Physics2D::Common::DrawFlag;
    using FixedVector2 = Physics2D::FixedVector2;
    using Fixed = Physics2D::Fixed;
    static constexpr int kCircleSegments = EngineDrawer::kCircleSegments;

    // NullReferenceException for a null target.
    explicit BoxDrawer(EngineDrawer* target);

    DrawFlag Flags() const override { return m_flags; }
    void SetFlags(DrawFlag flags) override { m_flags = flags; }
    void DrawPolygon(const FixedVector2* vertices, int vertexCount, Color color) override;
    void DrawSolidPolygon(const FixedVector2* vertices, int vertexCount, Color color) override;
    void DrawCircle(FixedVector2 center, Fixed radius, Color color) override;
    void DrawSolidCircle(FixedVector2 center, Fixed radius, FixedVector2 axis, Color color) override;
    void DrawSegment(FixedVector2 p1, FixedVector2 p2, Color color) override;
    void DrawTransform(const Physics2D::Common::Transform& xf) override;
    void DrawPoint(FixedVector2 p, Fixed size, Color color) override;

private:
    EngineDrawer* m_target;
    DrawFlag m_flags{};
};

}  // namespace Ostrel
