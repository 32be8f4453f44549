// The 2D world (x right, y up) on the navigation service's horizontal x-z
// plane: the projections both ways, the 2D hit and path results, and the
// scale of polygon clipping in the navigation layer.
//
//   Vector3 onMesh = NavMeshUtils2D::ProjectPointTo3D({3, 4});   // (3, 0, 4)
//   Vector2 back = NavMeshUtils2D::ProjectTo2D(onMesh);         // (3, 4)
//
// All static and pure; these types live in the global namespace.
#pragma once

#include <array>
#include <vector>

#include "platform/nav/nav_mesh.h"
#include "platform/scene/colliders2d.h"
#include "platform/scene/math_types.h"

struct NavMeshHit2D {
    Corvane::Platform::Vector2 position{};
    Corvane::Platform::Vector2 normal{};
    float distance = 0;
    int mask = 0;
    bool hit = false;
};

class NavMeshPath2D {
public:
    std::vector<Corvane::Platform::Vector2> corners;
    Corvane::Platform::NavMeshPathStatus status = Corvane::Platform::NavMeshPathStatus::PathInvalid;
};

class ClipHelper {
public:
    // World units to the integer coordinates of polygon clipping (1/10000).
    static inline float multiplier = 10000;
};

// An axis-aligned box in world x-y.
struct Bounds2D {
    Corvane::Platform::Vector2 min{};
    Corvane::Platform::Vector2 max{};
    Corvane::Platform::Vector2 Extents() const { return {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f}; }
};

class NavMeshUtils2D {
public:
    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;

    static Vector2 ProjectTo2D(Vector3 v) { return {v.x, v.z}; }
    static Vector3 ProjectPointTo3D(Vector2 v) { return {v.x, 0, v.y}; }
    static Vector3 ProjectObjectTo3D(Vector2 v) { return {v.x, 0.5f, v.y}; }
    static Vector3 RotationTo3D(Vector3 euler) { return {0, -euler.z, 0}; }
    static Vector3 ScaleTo3D(Vector2 v) { return {v.x, 1, v.y}; }
    static Vector3 ScaleFromBoxCollider2D(const Corvane::Platform::BoxCollider2D& co);
    static Vector3 ScaleFromCircleCollider2D(const Corvane::Platform::CircleCollider2D& co);
    static Vector3 ScaleFromPolygonCollider2D(const Corvane::Platform::PolygonCollider2D& co);
    static Vector3 ScaleFromEdgeCollider2D(const Corvane::Platform::Collider2D& co);
    // {(min of the box and the collider's bounds), (max of both)}.
    static std::array<Vector2, 2> AdjustMinMax(const Corvane::Platform::Collider2D& co, Vector2 min, Vector2 max);

    // The collider's world bounds through its object's transform.
    static Bounds2D Bounds(const Corvane::Platform::Collider2D& co);
};

// v truncated toward zero to an int; out of range saturates, NaN gives 0.
int SaturatingTruncate(float v);
