// The engine's navigation-mesh service over Detour: one active mesh of tiles
// lying in the horizontal x-z plane (y up), with nearest-point, path,
// straight-path and ray-cast queries, and a crowd that moves the agents (see
// nav_agent.h) in the navigation stage of every frame.
//
//   auto data = NavMeshData::Create(layout, source);   // source builds each tile
//   NavMesh::SetData(data);
//   NavMeshPath path;  if (NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path)) ...
//
// Tiles are Detour tile data. A NavMeshTileSource makes them: the direct
// writer of convex polygons (WritePolygonTile, exact with a power-of-two cell
// size) or the voxel bake (nav_voxel_bake.h). Carving obstacles rebuild the
// tiles they touch through the same source.
//
// Main thread only. Area masks are bit sets over area numbers 0..15.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/scene/math_types.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace Corvane::Platform {

struct NavMeshHit {
    Vector3 position{};
    Vector3 normal{};
    float distance = 0;
    int mask = 0;
    bool hit = false;
};

enum class NavMeshPathStatus : int { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

// A computed path: its corners from start to end and its status. The corner
// store keeps its capacity across calculations.
class NavMeshPath {
public:
    NavMeshPathStatus Status() const { return m_status; }
    const std::vector<Vector3>& Corners() const { return m_corners; }
    // Copies up to out.size() corners; returns how many.
    int GetCornersNonAlloc(std::span<Vector3> out) const;
    void ClearCorners() {
        m_corners.clear();
        m_status = NavMeshPathStatus::PathInvalid;
    }

    // Service only.
    std::vector<Vector3>& MutableCorners() { return m_corners; }
    void SetStatus(NavMeshPathStatus s) { m_status = s; }

private:
    std::vector<Vector3> m_corners;
    NavMeshPathStatus m_status = NavMeshPathStatus::PathInvalid;
};

// The grid of a mesh: tiles of tileCells x tileCells cells of cellSize
// world units, from (originX, originZ). Vertices sit on cell corners.
struct NavMeshLayout {
    float originX = 0;
    float originZ = 0;
    float cellSize = 1.0f / 128;
    int tileCells = 32768;
    int tilesX = 1;
    int tilesZ = 1;
    float agentRadius = 0;
    float agentHeight = 2;

    float TileSize() const { return cellSize * static_cast<float>(tileCells); }
};

// The x-z footprint of a carving obstacle: a convex quadrilateral.
struct NavMeshCarve {
    Vector3 corners[4]{};
};

class NavMeshTileSource {
public:
    virtual ~NavMeshTileSource() = default;
    // Detour tile data for tile (tx, tz) with the carves that overlap it
    // removed; empty when the tile holds no walkable polygon.
    virtual std::vector<unsigned char> BuildTile(const NavMeshLayout& layout, int tx, int tz,
                                                 std::span<const NavMeshCarve> carves) = 0;
};

// Convex polygons of one tile, vertices in cells from the tile's corner.
struct NavMeshPolygonTile {
    static constexpr int kMaxVerts = 6;
    static constexpr std::uint16_t kNone = 0xffff;
    std::vector<std::uint16_t> verts;  // x, z per vertex
    // kMaxVerts indices per polygon, padded with kNone; counter-clockwise
    // when x is right and z is up.
    std::vector<std::uint16_t> polys;
    std::vector<std::uint8_t> areas;  // one per polygon, 0..15
    int PolyCount() const { return static_cast<int>(areas.size()); }
};

// Detour tile data for tile (tx, tz): the neighbours of each edge are found
// from shared vertices, edges on the tile's border become portals to the
// next tile. Empty for a tile without polygons. Throws ArgumentException for
// an index outside the tile's vertices or a polygon of fewer than 3 vertices.
std::vector<unsigned char> WritePolygonTile(const NavMeshLayout& layout, int tx, int tz,
                                            const NavMeshPolygonTile& tile);

class NavMeshData {
public:
    // Builds every tile through the source. Throws ArgumentException for a
    // layout Detour cannot index (cell size not positive, no tiles, too many).
    static std::shared_ptr<NavMeshData> Create(const NavMeshLayout& layout,
                                               std::shared_ptr<NavMeshTileSource> source);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    const NavMeshLayout& Layout() const { return m_layout; }
    int PolygonCount() const;
    // Rebuilds tile (tx, tz) with the given carves; false when Detour refuses it.
    bool RebuildTile(int tx, int tz, std::span<const NavMeshCarve> carves);

    dtNavMesh* Detour() const { return m_mesh; }
    dtNavMeshQuery* Query() const { return m_query; }

private:
    NavMeshData() = default;
    NavMeshLayout m_layout;
    std::shared_ptr<NavMeshTileSource> m_source;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
};

class NavMesh {
public:
    static constexpr int AllAreas = -1;
    // Start and end points of paths and casts are snapped to the mesh within
    // this half extent (x and z; y within kQueryHalfHeight).
    static constexpr float kQueryHalfExtent = 2.0f;
    static constexpr float kQueryHalfHeight = 2.0f;
    // Corners a path keeps at most.
    static constexpr int kMaxPathCorners = 1024;

    // The active mesh (none removes it). Agents are placed on the new mesh.
    static void SetData(std::shared_ptr<NavMeshData> data);
    static const std::shared_ptr<NavMeshData>& Data();

    // Casts along the surface from source towards target. True when a mesh
    // boundary stops it first, with hit filled; false otherwise, and also for
    // a source that is not over the mesh, with hit cleared.
    static bool Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask);
    // The nearest mesh point within maxDistance; false and hit cleared when none.
    static bool SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask);
    // A path from source to target (each snapped to the mesh); partial when the
    // target cannot be reached. False, with the path cleared, when either end is off the mesh.
    static bool CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path);

    struct Internal {
        // The navigation stage of the frame loop: moves the crowd by dt.
        static void Step(float dt);
    };
};

}  // namespace Corvane::Platform
