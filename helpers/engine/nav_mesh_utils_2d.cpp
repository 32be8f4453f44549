/*
 * Measures 2D colliders for the navigation code: scales laid out on the x-z plane with height 1,
 * and world bounds on the x-y plane. Bounds does the main work, and AdjustMinMax widens a given
 * range by it. SaturatingTruncate converts floats to int without leaving the int range.
 */
#include "helpers/engine/nav_mesh_utils_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Corvane::Platform;

namespace {

Vector3 LocalScaleOf(const Component& co) {
    auto t = co.GetTransform();
    return t ? t->LocalScale() : Vector3::One();
}

}  // namespace

Vector3 NavMeshUtils2D::ScaleFromBoxCollider2D(const BoxCollider2D& co) {
    const Vector3 s = LocalScaleOf(co);
    return {s.x * co.size.x, 1, s.y * co.size.y};
}

// The scale covers the diameter: radius 0.5 at a local scale of 2 gives 2.
Vector3 NavMeshUtils2D::ScaleFromCircleCollider2D(const CircleCollider2D& co) {
    const Vector3 s = LocalScaleOf(co);
    return {s.x * 2 * co.radius, 1, s.y * 2 * co.radius};
}

Vector3 NavMeshUtils2D::ScaleFromPolygonCollider2D(const PolygonCollider2D& co) {
    return ScaleFromEdgeCollider2D(co);
}

Vector3 NavMeshUtils2D::ScaleFromEdgeCollider2D(const Collider2D& co) {
    const Vector3 s = LocalScaleOf(co);
    return {s.x, 1, s.y};
}

std::array<Vector2, 2> NavMeshUtils2D::AdjustMinMax(const Collider2D& co, Vector2 min, Vector2 max) {
    const Bounds2D b = Bounds(co);
    return {Vector2{std::min(min.x, b.min.x), std::min(min.y, b.min.y)},
            Vector2{std::max(max.x, b.max.x), std::max(max.y, b.max.y)}};
}

Bounds2D NavMeshUtils2D::Bounds(const Collider2D& co) {
    auto t = co.GetTransform();
    // Starts inverted, with min above max, so the first point added sets both. If no point is
    // added it stays inverted, which the check near the end detects.
    Bounds2D b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
               {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};
    auto add = [&](Vector2 local) {
        const Vector3 w = t ? t->TransformPoint({local.x, local.y, 0}) : Vector3{local.x, local.y, 0};
        b.min = {std::min(b.min.x, w.x), std::min(b.min.y, w.y)};
        b.max = {std::max(b.max.x, w.x), std::max(b.max.y, w.y)};
    };
    if (auto* box = dynamic_cast<const BoxCollider2D*>(&co)) {
        const Vector2 h{box->size.x * 0.5f, box->size.y * 0.5f};
        for (Vector2 k : {Vector2{-1, -1}, Vector2{1, -1}, Vector2{1, 1}, Vector2{-1, 1}})
            add({co.offset.x + k.x * h.x, co.offset.y + k.y * h.y});
    } else if (auto* circle = dynamic_cast<const CircleCollider2D*>(&co)) {
        const Vector3 c = t ? t->TransformPoint({co.offset.x, co.offset.y, 0}) : Vector3{co.offset.x, co.offset.y, 0};
        const Vector3 s = t ? t->LossyScale() : Vector3::One();
        // The larger axis decides, and fabs handles mirrored objects: radius 0.5 at scale (-3, 2)
        // gives 1.5.
        const float r = circle->radius * std::max(std::fabs(s.x), std::fabs(s.y));
        b = {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
    } else if (auto* poly = dynamic_cast<const PolygonCollider2D*>(&co)) {
        for (const auto& path : poly->paths)
            for (Vector2 p : path) add(p + co.offset);
    }
    // Reached by a polygon without points or a collider type not handled above; the result is a
    // single point at the object's position.
    if (b.min.x > b.max.x) {
        const Vector3 c = t ? t->Position() : Vector3{};
        b = {{c.x, c.y}, {c.x, c.y}};
    }
    return b;
}

int SaturatingTruncate(float v) {
    if (std::isnan(v)) return 0;
    // The limit is 2^31, which a float holds exactly, unlike the largest int. Casting a value
    // outside the range is undefined, so 3e9 returns the maximum here before the cast.
    if (v >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
