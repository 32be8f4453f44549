/*
 * Builds navigation mesh tiles from 2D polygons using integer cell coordinates. The constructor
 * checks the settings, merges and offsets the polygons into one region, and derives the tile
 * layout from its bounds. BuildTile then clips that region to one tile, subtracts the carves,
 * triangulates the rest and writes it. The region is not changed after construction, so a tile can
 * be rebuilt with other carves at any time.
 */
#include "helpers/engine/nav_mesh_builder_2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "physics/clip/clip_offset.h"
#include "physics/polygon/cdt_decomposer.h"
#include "platform/base/errors.h"

using namespace Corvane::Platform;
using Ostrel::cInt;
using Ostrel::IntPoint;
using Ostrel::Path;
using Ostrel::Paths;
using Ostrel::Physics2D::Common::CDTDecomposer;
using Ostrel::Physics2D::Common::Vertices;

namespace {

// Radius growth (positive) or shrink (negative) of closed paths, round joins.
Paths Offset(const Paths& in, double deltaCells) {
    if (deltaCells == 0) return in;
    Ostrel::ClipOffset o;
    o.AddPaths(in, Ostrel::jtRound, Ostrel::etClosedPolygon);
    Paths out;
    o.Execute(out, deltaCells);
    return out;
}

Paths Boolean(Ostrel::ClipType type, const Paths& subject, const Paths& clip) {
    Ostrel::ClipEngine c;
    c.AddPaths(subject, Ostrel::ptSubject, true);
    if (!clip.empty()) c.AddPaths(clip, Ostrel::ptClip, true);
    Paths out;
    c.Execute(type, out, Ostrel::pftNonZero, Ostrel::pftNonZero);
    return out;
}

}  // namespace

NavMeshBuilder2D::NavMeshBuilder2D(const std::vector<Polygon>& walkable, const std::vector<Polygon>& obstacles,
                                   const NavMeshBuildSettings2D& settings)
    : m_settings(settings) {
    int e = 0;
    // frexp returns a mantissa from 0.5 up to 1, and exactly 0.5 for a power of two. For 1/128 it
    // gives 0.5 and e = -6, so e - 1 is -7 and m_shift becomes 7. The negated comparison also
    // rejects NaN, as does the one for the radius.
    const float m = std::frexp(settings.cellSize, &e);
    if (!(settings.cellSize > 0) || m != 0.5f || e - 1 < -16 || e - 1 > 8)
        throw ArgumentException("cell size must be a power of two", "settings");
    m_shift = 1 - e;
    if (!(settings.agentRadius >= 0)) throw ArgumentException("agent radius below 0", "settings");
    // Vertices are stored as 16-bit cell offsets within their tile, and the far edge lies at
    // tileCells itself, so 65535 is the largest size that fits.
    if (settings.tileCells <= 0 || settings.tileCells > 65535) throw ArgumentException("tile cells out of range", "settings");
    if (settings.area < 0 || settings.area > 15) throw ArgumentException("area out of range", "settings");

    Paths walk, holes;
    for (const auto& p : walkable) walk.push_back(ToCells(p));
    for (const auto& p : obstacles) holes.push_back(ToCells(p));
    // The offsets work in cells: a radius of 0.5 with cells of 1/128 is 64.
    const double r = static_cast<double>(settings.agentRadius) / settings.cellSize;
    // Polygons are merged before the offset. Shrinking two touching walkable polygons separately
    // would open a gap along their common edge.
    walk = Offset(Boolean(Ostrel::ctUnion, walk, {}), -r);
    holes = Offset(Boolean(Ostrel::ctUnion, holes, {}), r);
    m_region = Boolean(Ostrel::ctDifference, walk, holes);

    cInt minX = std::numeric_limits<cInt>::max(), minY = minX, maxX = std::numeric_limits<cInt>::min(), maxY = maxX;
    for (const auto& path : m_region)
        for (const IntPoint& p : path) {
            minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
            maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
        }
    // An empty region leaves the starting extremes in place, and subtracting those would overflow.
    // Zeros give a layout of one tile at the origin instead.
    if (m_region.empty()) minX = minY = maxX = maxY = 0;
    m_originX = minX;
    m_originY = minY;
    m_layout.originX = std::ldexp(static_cast<float>(minX), -m_shift);
    m_layout.originZ = std::ldexp(static_cast<float>(minY), -m_shift);
    m_layout.cellSize = settings.cellSize;
    m_layout.tileCells = settings.tileCells;
    // Rounds up to whole tiles, with at least one: at 32768 cells per tile, a width of 32768 needs
    // one tile and 32769 needs two.
    m_layout.tilesX = std::max<cInt>(1, (maxX - minX + settings.tileCells - 1) / settings.tileCells);
    m_layout.tilesZ = std::max<cInt>(1, (maxY - minY + settings.tileCells - 1) / settings.tileCells);
    m_layout.agentRadius = settings.agentRadius;
}

Path NavMeshBuilder2D::ToCells(const Polygon& p) const {
    Path out;
    out.reserve(p.size());
    for (Vector2 v : p)
        out.push_back({static_cast<cInt>(std::llround(std::ldexp(static_cast<double>(v.x), m_shift))),
                       static_cast<cInt>(std::llround(std::ldexp(static_cast<double>(v.y), m_shift)))});
    return out;
}

std::shared_ptr<NavMeshData> NavMeshBuilder2D::Build(const std::vector<Polygon>& walkable,
                                                     const std::vector<Polygon>& obstacles,
                                                     const NavMeshBuildSettings2D& settings) {
    auto builder = std::make_shared<NavMeshBuilder2D>(walkable, obstacles, settings);
    // The layout is read in its own statement because the next one moves builder away, and the
    // order in which call arguments are evaluated is not fixed.
    const NavMeshLayout layout = builder->Layout();
    return NavMeshData::Create(layout, std::move(builder));
}

// Works in three steps: clip the region to the tile and cut the carves, rebuild the result as a
// tree of outlines and holes, then triangulate each outline into shared 16-bit vertices.
NavMeshPolygonTile NavMeshBuilder2D::Triangulate(int tx, int tz, std::span<const NavMeshCarve> carves) const {
    const cInt cells = m_settings.tileCells;
    const cInt x0 = m_originX + tx * cells, y0 = m_originY + tz * cells;
    const Paths tileRect = {{{x0, y0}, {x0 + cells, y0}, {x0 + cells, y0 + cells}, {x0, y0 + cells}}};
    Paths cut;
    for (const NavMeshCarve& c : carves) {
        Polygon quad;
        for (const Vector3& v : c.corners) quad.push_back({v.x, v.z});
        cut.push_back(ToCells(quad));
    }
    const double r = static_cast<double>(m_settings.agentRadius) / m_settings.cellSize;
    Paths region = Boolean(Ostrel::ctIntersection, m_region, tileRect);
    // Carves grow by the agent radius just as obstacles do. The growth uses whole quads, not
    // pieces clipped to this tile, so neighbouring tiles that receive the same carve cut it alike
    // along their border.
    if (!cut.empty()) region = Boolean(Ostrel::ctDifference, region, Offset(Boolean(Ostrel::ctUnion, cut, {}), r));

    Ostrel::ClipEngine c;
    c.SetStrictlySimple(true);
    c.AddPaths(region, Ostrel::ptSubject, true);
    // The tree records which hole belongs to which outline; a flat list of paths would lose that.
    Ostrel::PolyTree tree;
    c.Execute(Ostrel::ctUnion, tree, Ostrel::pftNonZero, Ostrel::pftNonZero);

    // Tile-relative cells as Fixed world units: exact for a power-of-two cell.
    const int rawShift = 32 - m_shift;
    // Coordinates are taken relative to the tile corner. With m_shift 7, rawShift is 25, so cell 3
    // becomes raw 3 * 2^25, and toCell divides by 2^25 to get 3 back.
    auto toFixed = [&](const IntPoint& p) {
        return FixedVector2(Fixed::FromRaw((p.X - x0) * (std::int64_t{1} << rawShift)),
                            Fixed::FromRaw((p.Y - y0) * (std::int64_t{1} << rawShift)));
    };
    auto toCell = [&](Fixed f) {
        const double v = std::ldexp(static_cast<double>(f.RawValue()), -rawShift);
        return static_cast<std::uint16_t>(std::clamp<double>(std::nearbyint(v), 0, 65535));
    };
    NavMeshPolygonTile tile;
    // Maps a cell to its vertex index, so triangles meeting at a point share one vertex. The index
    // is half of verts.size() before the push, as each vertex takes two entries.
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> index;
    auto vertex = [&](const FixedVector2& v) {
        const std::pair<std::uint16_t, std::uint16_t> key{toCell(v.x), toCell(v.y)};
        auto [it, added] = index.emplace(key, static_cast<std::uint16_t>(tile.verts.size() / 2));
        if (added) {
            tile.verts.push_back(key.first);
            tile.verts.push_back(key.second);
        }
        return it->second;
    };
    std::vector<const Ostrel::PolyNode*> outers;
    for (const Ostrel::PolyNode* n : tree.Childs()) outers.push_back(n);
    while (!outers.empty()) {
        const Ostrel::PolyNode* outer = outers.back();
        outers.pop_back();
        Vertices outline;
        for (const IntPoint& p : outer->Contour()) outline.push_back(toFixed(p));
        for (const Ostrel::PolyNode* hole : outer->Childs()) {
            Vertices h;
            for (const IntPoint& p : hole->Contour()) h.push_back(toFixed(p));
            outline.Holes.push_back(std::move(h));
            // An island inside a hole is walkable ground of its own, so it goes back on the work
            // list as another outline.
            for (const Ostrel::PolyNode* island : hole->Childs()) outers.push_back(island);
        }
        for (const Vertices& tri : CDTDecomposer::ConvexPartition(outline)) {
            const std::uint16_t a = vertex(tri[0]), b = vertex(tri[1]), d = vertex(tri[2]);
            // Rounding to cells can merge two corners of a thin triangle; it then has no area and
            // is skipped.
            if (a == b || b == d || a == d) continue;
            // Each triangle adds six entries to polys and one to areas, so the two must grow
            // together.
            tile.polys.insert(tile.polys.end(), {a, b, d, NavMeshPolygonTile::kNone, NavMeshPolygonTile::kNone,
                                                 NavMeshPolygonTile::kNone});
            tile.areas.push_back(static_cast<std::uint8_t>(m_settings.area));
        }
    }
    return tile;
}

// Triangulate uses the builder's own origin and tile size, so layout has to agree with Layout()
// for the tile to land in its place.
std::vector<unsigned char> NavMeshBuilder2D::BuildTile(const NavMeshLayout& layout, int tx, int tz,
                                                       std::span<const NavMeshCarve> carves) {
    return WritePolygonTile(layout, tx, tz, Triangulate(tx, tz, carves));
}
