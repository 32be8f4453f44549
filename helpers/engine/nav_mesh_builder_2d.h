// The direct build of a navigation mesh from 2D walkable polygons: the
// obstacles are grown and the walkable outline shrunk by the agent radius
// (round joins), what is left is cut into tiles, triangulated with its holes
// and written as Detour tiles on the x-z plane. With a power-of-two cell
// size and corners on the cell grid every vertex is exact.
//
//   NavMeshBuildSettings2D s;  s.agentRadius = 0.5f;
//   NavMesh::SetData(NavMeshBuilder2D::Build({outline}, {hole}, s));
//
// Points are rounded to the cell grid. A mesh wider than one tile (65535
// cells at most per tile) gets more tiles. The builder keeps the walkable
// region so that carving obstacles can rebuild the tiles they touch. Main
// thread only. Throws ArgumentException for a cell size that is not a power
// of two (2^-16 to 2^8), a radius below 0 or a tile size out of range.
#pragma once

#include <memory>
#include <vector>

#include "physics/clip/clip_engine.h"
#include "platform/nav/nav_mesh.h"
#include "platform/scene/math_types.h"

struct NavMeshBuildSettings2D {
    float cellSize = 1.0f / 128;
    float agentRadius = 0;
    int tileCells = 32768;
    int area = 0;
};

class NavMeshBuilder2D : public Corvane::Platform::NavMeshTileSource {
public:
    using Polygon = std::vector<Corvane::Platform::Vector2>;

    static std::shared_ptr<Corvane::Platform::NavMeshData> Build(const std::vector<Polygon>& walkable,
                                                                 const std::vector<Polygon>& obstacles,
                                                                 const NavMeshBuildSettings2D& settings);

    NavMeshBuilder2D(const std::vector<Polygon>& walkable, const std::vector<Polygon>& obstacles,
                     const NavMeshBuildSettings2D& settings);
    Corvane::Platform::NavMeshLayout Layout() const { return m_layout; }
    std::vector<unsigned char> BuildTile(const Corvane::Platform::NavMeshLayout& layout, int tx, int tz,
                                         std::span<const Corvane::Platform::NavMeshCarve> carves) override;

    // The polygon tile of (tx, tz) before it is written (for drawing and tests).
    Corvane::Platform::NavMeshPolygonTile Triangulate(int tx, int tz,
                                                      std::span<const Corvane::Platform::NavMeshCarve> carves) const;

private:
    Ostrel::Path ToCells(const Polygon& p) const;
    NavMeshBuildSettings2D m_settings;
    int m_shift = 0;  // cell size 2^-m_shift
    Ostrel::Paths m_region;
    Ostrel::cInt m_originX = 0, m_originY = 0;  // in cells
    Corvane::Platform::NavMeshLayout m_layout;
};
