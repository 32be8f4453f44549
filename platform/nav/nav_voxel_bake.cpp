/*
 * Turns a triangle soup into Detour navigation tiles by way of Recast. The constructor checks the
 * input and takes its bounds, Layout cuts those bounds into an x-z grid, and Bake hands both to
 * NavMeshData with the bake object as tile source. BuildTile then produces one tile's bytes from
 * the kept triangles and the current carves, storing no result in the object. Its stages must run
 * in order, as each reads what the last one wrote, and an empty vector stands both for a failed
 * stage and for a tile with nothing walkable.
 */
#include "platform/nav/nav_voxel_bake.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>

#include "platform/base/errors.h"

namespace Corvane::Platform {

namespace {

// Scope guard for Recast objects: the matching free function runs on the early returns in
// BuildTile as well as at its end. Copying is deleted because two owners would free the same
// pointer twice.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    explicit Owned(T* v) : p(v) {}
    ~Owned() { Free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T& operator*() const { return *p; }
};

}  // namespace

NavMeshVoxelBake::NavMeshVoxelBake(std::vector<float> verts, std::vector<int> tris, const NavMeshBakeSettings& settings)
    : m_verts(std::move(verts)), m_tris(std::move(tris)), m_settings(settings) {
    // The members are checked, not the parameters, which were emptied by the moves above. Nine
    // floats are the three vertices of the smallest possible triangle.
    if (m_verts.size() < 9 || m_verts.size() % 3 != 0 || m_tris.empty() || m_tris.size() % 3 != 0)
        throw ArgumentException("a bake needs whole triangles", "tris");
    const int nv = static_cast<int>(m_verts.size() / 3);
    for (int i : m_tris)
        if (i < 0 || i >= nv) throw ArgumentException("triangle index outside the vertices", "tris");
    // Written as !(x > 0) so that a NaN is refused too; x <= 0 would let it through into the
    // divisions by cell size.
    if (!(settings.cellSize > 0) || !(settings.cellHeight > 0) || settings.tileCells <= 0)
        throw ArgumentException("cell sizes must be positive", "settings");
    rcCalcBounds(m_verts.data(), nv, m_bmin, m_bmax);
}

NavMeshLayout NavMeshVoxelBake::Layout() const {
    NavMeshLayout L;
    L.originX = m_bmin[0];
    L.originZ = m_bmin[2];
    L.cellSize = m_settings.cellSize;
    L.tileCells = m_settings.tileCells;
    const float size = L.TileSize();
    // Rounded up so that a partly covered last tile is kept: with a size of 25.6, a width of 20
    // gives 1 tile and 30 gives 2. The minimum of 1 covers geometry with no extent along an axis,
    // such as an upright wall.
    L.tilesX = std::max(1, static_cast<int>(std::ceil((m_bmax[0] - m_bmin[0]) / size)));
    L.tilesZ = std::max(1, static_cast<int>(std::ceil((m_bmax[2] - m_bmin[2]) / size)));
    L.agentRadius = m_settings.agentRadius;
    L.agentHeight = m_settings.agentHeight;
    return L;
}

std::shared_ptr<NavMeshData> NavMeshVoxelBake::Bake(std::vector<float> verts, std::vector<int> tris,
                                                    const NavMeshBakeSettings& settings) {
    auto bake = std::make_shared<NavMeshVoxelBake>(std::move(verts), std::move(tris), settings);
    // Taken before the call below, since arguments have no fixed order and the moved pointer could
    // already be empty when Layout ran.
    const NavMeshLayout layout = bake->Layout();
    return NavMeshData::Create(layout, std::move(bake));
}

std::vector<unsigned char> NavMeshVoxelBake::BuildTile(const NavMeshLayout& layout, int tx, int tz,
                                                       std::span<const NavMeshCarve> carves) {
    const NavMeshBakeSettings& s = m_settings;
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast wants these limits in whole cells. Height and radius round up and climb rounds down,
    // so rounding never grants the agent more than its settings. The defaults give 20 cells of
    // height, 4 of climb and 5 of radius.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is also the most vertices per polygon that Detour accepts in a tile.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileCells;
    // The tile is voxelised with a margin so that erosion and regions at its edge see the
    // neighbouring geometry; without it the seam would be eroded like a wall. With a radius of 5
    // cells the border is 8, and a 256-cell tile becomes a 272-cell field.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    const float size = layout.TileSize();
    cfg.bmin[0] = layout.originX + static_cast<float>(tx) * size - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[1] = m_bmin[1];
    cfg.bmin[2] = layout.originZ + static_cast<float>(tz) * size - static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = layout.originX + static_cast<float>(tx + 1) * size + static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[1] = m_bmax[1];
    cfg.bmax[2] = layout.originZ + static_cast<float>(tz + 1) * size + static_cast<float>(cfg.borderSize) * cfg.cs;

    const int nv = static_cast<int>(m_verts.size() / 3), nt = static_cast<int>(m_tris.size() / 3);
    Owned<rcHeightfield, rcFreeHeightField> hf(rcAllocHeightfield());
    if (!rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return {};
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
    // Marks just the triangles that face up within the slope limit. The others keep area 0 and are
    // still rasterised, so they block the agent without carrying it.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, m_verts.data(), nv, m_tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, m_verts.data(), nv, m_tris.data(), areas.data(), nt, *hf, cfg.walkableClimb))
        return {};
    // This filter can make low spans walkable again, so it comes before the two that take away
    // ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) return {};
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
    // Carves come after the erosion, which therefore leaves no margin around them, and so they are
    // grown by hand here. They must come before the distance field and regions, which are built
    // from the areas left.
    for (const NavMeshCarve& c : carves) {
        // Grown by the agent radius about its centre, as the erosion grows walls.
        float poly[12];
        float cx = 0, cz = 0;
        for (const Vector3& v : c.corners) cx += v.x * 0.25f, cz += v.z * 0.25f;
        for (int i = 0; i < 4; ++i) {
            const float dx = c.corners[i].x - cx, dz = c.corners[i].z - cz;
            const float len = std::sqrt(dx * dx + dz * dz);
            // The square root of 2 turns a side offset into a corner offset for a square. With
            // radius 0.5 a corner at (1, 1) has length 1.414, k becomes 1.5 and the corner moves
            // to (1.5, 1.5). A corner on the centre has no direction and stays put.
            const float k = len > 0 ? (len + s.agentRadius * 1.41421356f) / len : 1;
            poly[i * 3] = cx + dx * k;
            poly[i * 3 + 1] = 0;
            poly[i * 3 + 2] = cz + dz * k;
        }
        // The height range spans the whole mesh, so a carve cuts all storeys above and below it.
        rcMarkConvexPolyArea(&ctx, poly, 4, m_bmin[1] - 1, m_bmax[1] + 1, RC_NULL_AREA, *chf);
    }
    if (!rcBuildDistanceField(&ctx, *chf)) return {};
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
    if (cset.p->nconts == 0) return {};
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) return {};
    if (pmesh.p->npolys == 0) return {};

    std::vector<unsigned short> flags(static_cast<std::size_t>(pmesh.p->npolys));
    for (int i = 0; i < pmesh.p->npolys; ++i) {
        // Walkable area 63 becomes area 0.
        pmesh.p->areas[i] = 0;
        // Detour's default query filter passes over polygons whose flags are zero, so a nonzero
        // value is needed.
        flags[static_cast<std::size_t>(i)] = 1;
    }
    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = flags.data();
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    // These three go to Detour in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    params.tileY = tz;
    // Recast has already taken the border off these bounds, so they describe the bare tile; those
    // in cfg still include the margin.
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int n = 0;
    if (!dtCreateNavMeshData(&params, &data, &n)) return {};
    // The buffer comes from Detour's allocator, so it is copied out and given back through dtFree.
    std::vector<unsigned char> out(data, data + n);
    dtFree(data);
    return out;
}

}  // namespace Corvane::Platform
