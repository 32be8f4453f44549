// Path, ray-cast and position queries of the navigation mesh with 2D
// arguments: points (x, y) are queried at (x, 0, y) on the mesh.
//
//   std::vector<int> road;
//   if (NavMesh2D::CalculatePath({0, 0}, {3, 4}, road)) ...   // road == {30000, 40000}
//
// Main thread only (CalculatePath reuses one static path).
#pragma once

#include <vector>

#include "helpers/engine/nav_mesh_utils_2d.h"
#include "platform/nav/nav_mesh.h"

class NavMesh2D {
public:
    static constexpr int AllAreas = -1;
    static constexpr float ProjectedObjectY = 0.5f;
    // Corners CalculatePath reads at most, the start corner among them.
    static constexpr int kMaxCorners = 64;

    // True when a mesh boundary stops the cast before the target, with hit
    // filled; false with every field of hit zero otherwise (a source off the
    // mesh included).
    static bool Raycast(Corvane::Platform::Vector2 sourcePosition, Corvane::Platform::Vector2 targetPosition,
                        NavMeshHit2D& hit, int areaMask);
    static bool SamplePosition(Corvane::Platform::Vector2 sourcePosition, NavMeshHit2D& hit, float maxDistance,
                               int areaMask);
    // road receives x, y pairs in 1/10000 (truncated toward zero, saturating)
    // of the path's corners after the start, from at most 64 corners: a
    // longer path is cut short and still succeeds, as does a partial one.
    // False with road empty when no path is found.
    static bool CalculatePath(Corvane::Platform::Vector2 sourcePosition, Corvane::Platform::Vector2 targetPosition,
                              std::vector<int>& road);

    // The one reusable path of CalculatePath.
    static Corvane::Platform::NavMeshPath& mashPath();
};
