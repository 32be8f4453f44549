/*
 * Turns 2D queries into calls on the 3D navigation mesh and projects the answers back. The points
 * are lifted with ProjectPointTo3D, NavMesh does the search, and a failed query hands back an
 * empty result instead of leftovers. CalculatePath works on one shared static path object, which
 * it clears after reading the corners.
 */
#include "helpers/engine/nav_mesh_2d.h"

#include "platform/base/array_pool.h"
#include "platform/base/statics.h"

using namespace Corvane::Platform;

namespace {

// Integer world units per world unit.
constexpr float kWorldUnits = 10000.0f;

NavMeshHit2D To2D(const NavMeshHit& h) {
    return {NavMeshUtils2D::ProjectTo2D(h.position), NavMeshUtils2D::ProjectTo2D(h.normal), h.distance, h.mask, h.hit};
}

}  // namespace

NavMeshPath& NavMesh2D::mashPath() {
    static NavMeshPath path;
    return path;
}

bool NavMesh2D::Raycast(Vector2 sourcePosition, Vector2 targetPosition, NavMeshHit2D& hit, int areaMask) {
    NavMeshHit h;
    const bool r = NavMesh::Raycast(NavMeshUtils2D::ProjectPointTo3D(sourcePosition),
                                    NavMeshUtils2D::ProjectPointTo3D(targetPosition), h, areaMask);
    // The contents of h count when r is true; a miss resets hit, so values from a caller's earlier
    // query do not survive.
    hit = r ? To2D(h) : NavMeshHit2D{};
    return r;
}

bool NavMesh2D::SamplePosition(Vector2 sourcePosition, NavMeshHit2D& hit, float maxDistance, int areaMask) {
    NavMeshHit h;
    const bool r = NavMesh::SamplePosition(NavMeshUtils2D::ProjectPointTo3D(sourcePosition), h, maxDistance, areaMask);
    hit = r ? To2D(h) : NavMeshHit2D{};
    return r;
}

bool NavMesh2D::CalculatePath(Vector2 sourcePosition, Vector2 targetPosition, std::vector<int>& road) {
    road.clear();
    NavMeshPath& path = mashPath();
    if (!NavMesh::CalculatePath(NavMeshUtils2D::ProjectPointTo3D(sourcePosition),
                                NavMeshUtils2D::ProjectPointTo3D(targetPosition), AllAreas, path))
        return false;
    auto& pool = ArrayPool<Vector3>::Shared();
    std::vector<Vector3> corners = pool.Rent(kMaxCorners);
    const int n = path.GetCornersNonAlloc(std::span<Vector3>(corners.data(), kMaxCorners));
    // Corner 0 is the start, so the loop begins at 1. Mesh z becomes the second number of each
    // pair: a corner at (3, 0, 4) adds 30000 and 40000.
    for (int i = 1; i < n; ++i) {
        road.push_back(SaturatingTruncate(corners[i].x * kWorldUnits));
        road.push_back(SaturatingTruncate(corners[i].z * kWorldUnits));
    }
    pool.Return(std::move(corners));
    path.ClearCorners();
    return true;
}
