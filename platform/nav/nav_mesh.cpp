/*
 * Builds Detour tiles from convex polygons, joins them into one mesh, and answers nearest-point,
 * ray-cast and path queries on the active mesh. Create sizes the mesh for the tile grid and fills
 * it through RebuildTile, which asks the tile source for bytes; WritePolygonTile can produce such
 * bytes. The queries snap their points to the mesh, then fill a caller-owned hit or path. They
 * share one state object with its filter and scratch buffers, so each query overwrites what the
 * previous one left there.
 */
#include "platform/nav/nav_mesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/nav/internal/nav_state.h"

namespace Corvane::Platform {

namespace NavDetail {

// A function-local static is built on first use, so the reset hook below can be registered during
// static initialization without depending on the order of other globals.
NavState& S() {
    static NavState s;
    return s;
}

namespace {
// The crowd is dropped before the mesh data it moves over. Clearing hooked lets the next
// EnsureHooked subscribe Step again.
const bool kReset = RegisterResetHook([] {
    auto& s = S();
    s.crowd.reset();
    s.data.reset();
    s.agents.clear();
    s.obstacles.clear();
    s.uncarve.clear();
    s.hooked = false;
});
}  // namespace

// The flag keeps this to one subscription however often it is called; a second one would step the
// crowd twice per frame.
void EnsureHooked() {
    auto& s = S();
    if (s.hooked) return;
    s.hooked = true;
    FrameLoop::NavigationHooks() += Delegate<void()>([] { NavMesh::Internal::Step(Clock::DeltaTime()); });
}

// Returns the one shared filter, so a later call changes the mask behind any reference still held.
// Bit n of the mask admits area n because WritePolygonTile gives each polygon the flag 1 << area:
// mask 5 admits areas 0 and 2, and AllAreas (-1) becomes 0xffff.
const dtQueryFilter& FilterFor(int areaMask) {
    auto& f = S().filter;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    f.setExcludeFlags(0);
    return f;
}

// Returns 0 when there is no mesh or no polygon within the query box. It resets the shared filter
// to all areas, so a filter reference obtained earlier loses its mask.
dtPolyRef Nearest(Vector3 p, float* nearest, bool* over) {
    auto& s = S();
    if (!s.data) return 0;
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {NavMesh::kQueryHalfExtent, NavMesh::kQueryHalfHeight, NavMesh::kQueryHalfExtent};
    dtPolyRef ref = 0;
    bool isOver = false;
    s.data->Query()->findNearestPoly(center, ext, &FilterFor(NavMesh::AllAreas), &ref, nearest, &isOver);
    if (over) *over = ref != 0 && isOver;
    return ref;
}

}  // namespace NavDetail

using namespace NavDetail;

// A short span truncates the path: with 5 corners and room for 3, the first 3 are copied and 3 is
// returned.
int NavMeshPath::GetCornersNonAlloc(std::span<Vector3> out) const {
    const std::size_t n = std::min(out.size(), m_corners.size());
    std::copy_n(m_corners.begin(), n, out.begin());
    return static_cast<int>(n);
}

namespace {

// Smallest number of bits whose power of two is at least v: 1 gives 0, 5 gives 3, 8 gives 3.
int BitsFor(unsigned v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

// The side of the tile an edge lies on, as Detour's builder numbers portals
// (0 x-, 1 z+, 2 x+, 3 z-), or -1.
int BorderSide(std::uint16_t ax, std::uint16_t az, std::uint16_t bx, std::uint16_t bz, int cells) {
    if (ax == 0 && bx == 0) return 0;
    if (az == cells && bz == cells) return 1;
    if (ax == cells && bx == cells) return 2;
    if (az == 0 && bz == 0) return 3;
    return -1;
}

}  // namespace

// Works in two passes: the first checks and reverses the polygons and records each directed edge,
// the second looks up neighbours. They cannot be merged, since a neighbour may come later in the
// table.
std::vector<unsigned char> WritePolygonTile(const NavMeshLayout& layout, int tx, int tz,
                                            const NavMeshPolygonTile& tile) {
    constexpr int nvp = NavMeshPolygonTile::kMaxVerts;
    const int npolys = tile.PolyCount();
    if (npolys == 0) return {};
    const int nverts = static_cast<int>(tile.verts.size() / 2);
    if (tile.polys.size() != static_cast<std::size_t>(npolys) * nvp)
        throw ArgumentException("polygon table does not match the area table", "tile");

    std::vector<std::uint16_t> verts(static_cast<std::size_t>(nverts) * 3);
    for (int i = 0; i < nverts; ++i) {
        verts[i * 3] = tile.verts[i * 2];
        verts[i * 3 + 1] = 0;
        verts[i * 3 + 2] = tile.verts[i * 2 + 1];
    }
    // Detour wants polygons clockwise with z up: the given order is reversed.
    std::vector<std::uint16_t> order(static_cast<std::size_t>(npolys) * nvp, NavMeshPolygonTile::kNone);
    // Each polygon takes 2 * nvp slots, vertex indices first and then one neighbour per edge. With
    // nvp 6, polygon 1 has its vertices from slot 12 and its neighbours from slot 18.
    std::vector<std::uint16_t> polys(static_cast<std::size_t>(npolys) * nvp * 2, NavMeshPolygonTile::kNone);
    std::map<std::pair<int, int>, int> open;  // directed edge -> polygon
    std::vector<int> counts(npolys);
    for (int p = 0; p < npolys; ++p) {
        int n = 0;
        while (n < nvp && tile.polys[p * nvp + n] != NavMeshPolygonTile::kNone) {
            if (tile.polys[p * nvp + n] >= nverts) throw ArgumentException("vertex index outside the tile", "tile");
            ++n;
        }
        if (n < 3) throw ArgumentException("a polygon needs 3 vertices", "tile");
        counts[p] = n;
        // A polygon given as 0, 1, 2, 3 is stored as 3, 2, 1, 0.
        for (int e = 0; e < n; ++e) order[p * nvp + e] = tile.polys[p * nvp + (n - 1 - e)];
        for (int e = 0; e < n; ++e) {
            polys[p * nvp * 2 + e] = order[p * nvp + e];
            open[{order[p * nvp + e], order[p * nvp + (e + 1) % n]}] = p;
        }
    }
    const int cells = layout.tileCells;
    for (int p = 0; p < npolys; ++p) {
        for (int e = 0; e < counts[p]; ++e) {
            const int a = order[p * nvp + e];
            const int b = order[p * nvp + (e + 1) % counts[p]];
            std::uint16_t& nei = polys[p * nvp * 2 + nvp + e];
            // Neighbours run along a shared edge in opposite directions, so the polygon across a-b
            // recorded b-a. The match is by vertex index: two vertices with equal coordinates but
            // different indices do not connect.
            if (auto it = open.find({b, a}); it != open.end()) {
                nei = static_cast<std::uint16_t>(it->second);
                continue;
            }
            const int side = BorderSide(tile.verts[a * 2], tile.verts[a * 2 + 1], tile.verts[b * 2],
                                        tile.verts[b * 2 + 1], cells);
            // The high bit marks a portal and the low bits its side. An edge that is neither
            // shared nor on the border keeps kNone, which Detour reads as a solid wall.
            if (side >= 0) nei = static_cast<std::uint16_t>(0x8000 | side);
        }
    }
    std::vector<std::uint16_t> flags(npolys);
    // One flag bit per area, the counterpart of the mask in FilterFor: area 3 gets flag 8.
    for (int p = 0; p < npolys; ++p) flags[p] = static_cast<std::uint16_t>(1u << (tile.areas[p] & 15));

    dtNavMeshCreateParams params{};
    params.verts = verts.data();
    params.vertCount = nverts;
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = tile.areas.data();
    params.polyCount = npolys;
    params.nvp = nvp;
    params.tileX = tx;
    params.tileY = tz;
    const float size = layout.TileSize();
    // With the default layout a tile is 32768 / 128 = 256 units wide, so tile 2 starts 512 units
    // from the origin.
    params.bmin[0] = layout.originX + static_cast<float>(tx) * size;
    params.bmin[1] = 0;
    params.bmin[2] = layout.originZ + static_cast<float>(tz) * size;
    params.bmax[0] = params.bmin[0] + size;
    params.bmax[1] = 1;
    params.bmax[2] = params.bmin[2] + size;
    params.walkableHeight = layout.agentHeight;
    params.walkableRadius = layout.agentRadius;
    params.walkableClimb = 0.5f;
    params.cs = layout.cellSize;
    params.ch = layout.cellSize;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size_ = 0;
    if (!dtCreateNavMeshData(&params, &data, &size_)) throw ArgumentException("Detour refused the tile", "tile");
    // Detour allocated the buffer, so it is copied out and released with dtFree.
    std::vector<unsigned char> out(data, data + size_);
    dtFree(data);
    return out;
}

std::shared_ptr<NavMeshData> NavMeshData::Create(const NavMeshLayout& layout,
                                                 std::shared_ptr<NavMeshTileSource> source) {
    // The negated test also rejects a NaN cell size. The limit of 65535 lets a vertex on the
    // tile's far border still fit in 16 bits.
    if (!(layout.cellSize > 0) || layout.tileCells <= 0 || layout.tileCells > 65535)
        throw ArgumentException("cell size and tile cells out of range", "layout");
    if (layout.tilesX <= 0 || layout.tilesZ <= 0) throw ArgumentException("a mesh needs a tile", "layout");
    if (!source) throw ArgumentNullException("source");
    // Multiplied in 64 bits, since the product of two large counts would overflow an int before
    // the limit is checked.
    const long long tiles = static_cast<long long>(layout.tilesX) * layout.tilesZ;
    if (tiles > (1 << 16)) throw ArgumentException("too many tiles", "layout");
    const int tileBits = BitsFor(static_cast<unsigned>(tiles));

    // Held by the shared pointer from here on, so a throw below still frees the mesh through the
    // destructor.
    std::shared_ptr<NavMeshData> d(new NavMeshData());
    d->m_layout = layout;
    d->m_source = std::move(source);
    d->m_mesh = dtAllocNavMesh();
    dtNavMeshParams p{};
    p.orig[0] = layout.originX;
    p.orig[1] = 0;
    p.orig[2] = layout.originZ;
    p.tileWidth = layout.TileSize();
    p.tileHeight = layout.TileSize();
    p.maxTiles = 1 << tileBits;
    // Tile and polygon indices share 22 bits, leaving 10 of a 32-bit reference for the salt, the
    // fewest Detour accepts. Six tiles need 3 bits, giving 8 tile slots and 524288 polygons per
    // tile; 65536 tiles leave only 64 polygons each.
    p.maxPolys = 1 << (22 - tileBits);
    if (dtStatusFailed(d->m_mesh->init(&p))) throw ArgumentException("Detour refused the layout", "layout");
    for (int tz = 0; tz < layout.tilesZ; ++tz)
        for (int tx = 0; tx < layout.tilesX; ++tx) d->RebuildTile(tx, tz, {});
    d->m_query = dtAllocNavMeshQuery();
    if (dtStatusFailed(d->m_query->init(d->m_mesh, 65535))) throw ArgumentException("Detour query", "layout");
    return d;
}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first. Both calls accept null, which covers a
    // Create that failed halfway.
    dtFreeNavMeshQuery(m_query);
    dtFreeNavMesh(m_mesh);
}

int NavMeshData::PolygonCount() const {
    int n = 0;
    const dtNavMesh* mesh = m_mesh;
    // Slots without a tile have a null header and are skipped.
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* t = mesh->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

bool NavMeshData::RebuildTile(int tx, int tz, std::span<const NavMeshCarve> carves) {
    // Detour refuses a tile at an occupied place, so the old one must go first. Polygon references
    // into it become invalid, and the place stays empty if the source throws, returns nothing or
    // Detour refuses the new data.
    if (dtPolyRef old = m_mesh->getTileRefAt(tx, tz, 0)) m_mesh->removeTile(old, nullptr, nullptr);
    std::vector<unsigned char> bytes = m_source->BuildTile(m_layout, tx, tz, carves);
    if (bytes.empty()) return true;
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which releases it with dtFree, so it must
    // come from dtAlloc. If addTile fails, ownership stays here.
    auto* data = static_cast<unsigned char*>(dtAlloc(bytes.size(), DT_ALLOC_PERM));
    std::copy(bytes.begin(), bytes.end(), data);
    if (dtStatusFailed(m_mesh->addTile(data, static_cast<int>(bytes.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

const std::shared_ptr<NavMeshData>& NavMesh::Data() { return S().data; }

bool NavMesh::Raycast(Vector3 sourcePosition, Vector3 targetPosition, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    auto& s = S();
    if (!s.data) return false;
    const dtQueryFilter& filter = FilterFor(areaMask);
    float start[3];
    bool over = false;
    const float center[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
    const float ext[3] = {kQueryHalfExtent, kQueryHalfHeight, kQueryHalfExtent};
    dtPolyRef ref = 0;
    s.data->Query()->findNearestPoly(center, ext, &filter, &ref, start, &over);
    // Snapping may find a polygon beside the source; the cast goes on only if the source is
    // vertically over it.
    if (!ref || !over) return false;
    const float end[3] = {targetPosition.x, start[1], targetPosition.z};
    dtRaycastHit rh{};
    rh.path = s.polys.data();
    rh.maxPath = kMaxPathPolys;
    if (dtStatusFailed(s.data->Query()->raycast(ref, start, end, &filter, 0, &rh))) return false;
    // Detour reports FLT_MAX when the ray reaches the target unobstructed; hit is still in its
    // cleared state then.
    if (rh.t == FLT_MAX || rh.pathCount == 0) return false;
    // t is the fraction of the way to the wall: from x = 0 towards x = 10, t = 0.4 puts the hit at
    // x = 4.
    const float t = std::min(rh.t, 1.0f);
    hit.position = {start[0] + (end[0] - start[0]) * t, start[1], start[2] + (end[2] - start[2]) * t};
    hit.normal = FromDt(rh.hitNormal);
    const float dx = hit.position.x - start[0], dz = hit.position.z - start[2];
    hit.distance = std::sqrt(dx * dx + dz * dz);
    unsigned char area = 0;
    // The last polygon visited is the one the ray stopped in, so the mask names the area on the
    // near side of the boundary.
    s.data->Detour()->getPolyArea(rh.path[rh.pathCount - 1], &area);
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool NavMesh::SamplePosition(Vector3 sourcePosition, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = NavMeshHit{};
    auto& s = S();
    if (!s.data || !(maxDistance >= 0)) return false;
    const float center[3] = {sourcePosition.x, sourcePosition.y, sourcePosition.z};
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    s.data->Query()->findNearestPoly(center, ext, &FilterFor(areaMask), &ref, nearest, nullptr);
    if (!ref) return false;
    const float d = dtVdist(center, nearest);
    // The search box reaches further at its corners than maxDistance. With 2, a point offset by
    // (2, 0, 2) is in the box but about 2.83 away, so it is rejected.
    if (d > maxDistance) return false;
    unsigned char area = 0;
    s.data->Detour()->getPolyArea(ref, &area);
    hit.position = FromDt(nearest);
    hit.normal = {0, 1, 0};
    hit.distance = d;
    hit.mask = 1 << area;
    hit.hit = true;
    return true;
}

bool NavMesh::CalculatePath(Vector3 sourcePosition, Vector3 targetPosition, int areaMask, NavMeshPath& path) {
    auto& s = S();
    path.ClearCorners();
    if (!s.data) return false;
    const dtQueryFilter& filter = FilterFor(areaMask);
    dtNavMeshQuery* q = s.data->Query();
    const float ext[3] = {kQueryHalfExtent, kQueryHalfHeight, kQueryHalfExtent};
    float a[3], b[3], sa[3], sb[3];
    ToDt(sourcePosition, a);
    ToDt(targetPosition, b);
    dtPolyRef ra = 0, rb = 0;
    q->findNearestPoly(a, ext, &filter, &ra, sa);
    q->findNearestPoly(b, ext, &filter, &rb, sb);
    if (!ra || !rb) return false;
    int npolys = 0;
    const dtStatus st = q->findPath(ra, rb, sa, sb, &filter, s.polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // When the target is out of reach, findPath ends at the polygon it found closest to it. The
    // end point is then moved onto that polygon so the corners finish inside the corridor.
    const bool partial = s.polys[npolys - 1] != rb;
    if (partial) q->closestPointOnPoly(s.polys[npolys - 1], sb, sb, nullptr);
    int ncorners = 0;
    // Pulls the polygon corridor into a straight-line path that bends only where needed, writing
    // three floats per corner into the shared buffer.
    q->findStraightPath(sa, sb, s.polys.data(), npolys, s.straight.data(), nullptr, nullptr, &ncorners,
                        kMaxPathCorners);
    auto& corners = path.MutableCorners();
    corners.resize(static_cast<std::size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) corners[i] = FromDt(&s.straight[i * 3]);
    path.SetStatus(partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete);
    return true;
}

}  // namespace Corvane::Platform
