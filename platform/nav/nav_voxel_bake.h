// The voxel bake of general 3D geometry into a navigation mesh: triangles
// are rasterised per tile, the walkable surface (up to a slope) is shrunk by
// the agent radius and traced into convex polygons, as the engine's offline
// bake does. Walkable triangles face up (+y): a triangle counter-clockwise
// in 2D (x, y) mapped to (x, 0, y) faces down and must be given reversed.
//
//   NavMeshBakeSettings s;  s.agentRadius = 0.5f;
//   NavMesh::SetData(NavMeshVoxelBake::Bake(verts, tris, s));
//
// The bake keeps its input so that carving obstacles can rebuild tiles.
// Main thread only (one tile at a time).
#pragma once

#include <memory>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace Corvane::Platform {

struct NavMeshBakeSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
    float agentHeight = 2.0f;
    float agentRadius = 0.5f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    int tileCells = 256;
};

class NavMeshVoxelBake : public NavMeshTileSource {
public:
    // verts: x, y, z per vertex; tris: three indices per triangle. Throws
    // ArgumentException for an index outside verts or no geometry.
    static std::shared_ptr<NavMeshData> Bake(std::vector<float> verts, std::vector<int> tris,
                                             const NavMeshBakeSettings& settings);

    NavMeshVoxelBake(std::vector<float> verts, std::vector<int> tris, const NavMeshBakeSettings& settings);
    NavMeshLayout Layout() const;
    std::vector<unsigned char> BuildTile(const NavMeshLayout& layout, int tx, int tz,
                                         std::span<const NavMeshCarve> carves) override;

private:
    std::vector<float> m_verts;
    std::vector<int> m_tris;
    NavMeshBakeSettings m_settings;
    float m_bmin[3]{}, m_bmax[3]{};
};

}  // namespace Corvane::Platform
