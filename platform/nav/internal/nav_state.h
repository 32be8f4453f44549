// The navigation service's process-wide state, shared by the mesh queries,
// the crowd stage and the components.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"

namespace Corvane::Platform::NavDetail {

constexpr int kMaxPathPolys = 8192;
constexpr int kMaxCrowdAgents = 1024;
constexpr float kMaxAgentRadius = 2.0f;

struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

struct NavState {
    std::shared_ptr<NavMeshData> data;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshObstacle*> obstacles;
    // Footprints of carving obstacles that went away, still cut into tiles.
    std::vector<NavMeshCarve> uncarve;
    bool hooked = false;
    // Scratch of the queries, sized once.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> straight = std::vector<float>(NavMesh::kMaxPathCorners * 3);
    std::vector<unsigned char> cornerFlags = std::vector<unsigned char>(NavMesh::kMaxPathCorners);
    std::vector<dtPolyRef> cornerPolys = std::vector<dtPolyRef>(NavMesh::kMaxPathCorners);
};

NavState& S();
// Subscribes the navigation stage to the frame loop once.
void EnsureHooked();
// The filter over the given area mask.
const dtQueryFilter& FilterFor(int areaMask);
// The nearest polygon within the service's half extents; 0 when none.
dtPolyRef Nearest(Vector3 p, float* nearest, bool* over = nullptr);
// Corridor corners of a crowd agent into the scratch buffer; returns count.
int AgentCorners(int crowdIndex, float* out, int maxCorners);

inline void ToDt(Vector3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline Vector3 FromDt(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace Corvane::Platform::NavDetail
