/*
 * Turns a JSON scene into an SVG picture by running the real navigation code on it. Run builds the
 * mesh and installs it, draws its polygons and the obstacles, then asks for a road and steps
 * agents through the frame loop while recording their positions. The mesh must be installed before
 * the road query and the agents, which are not handed one. Shapes collect in a Canvas in drawing
 * order, so later ones cover earlier ones, and the SVG header is written last, around the finished
 * body.
 */
#include "tools/nav_svg/nav_svg.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "helpers/engine/nav_mesh_2d.h"
#include "helpers/engine/nav_mesh_agent_2d.h"
#include "helpers/engine/nav_mesh_builder_2d.h"
#include "platform/loop/frame_loop.h"

using nlohmann::json;
using namespace Corvane::Platform;

namespace NavSvg {

namespace {

Vector2 Point(const json& p) {
    if (!p.is_object() || !p.contains("x") || !p.contains("y")) throw std::runtime_error("a point is {\"x\", \"y\"}");
    return {p["x"].get<float>(), p["y"].get<float>()};
}

std::vector<NavMeshBuilder2D::Polygon> Polygons(const json& v) {
    std::vector<NavMeshBuilder2D::Polygon> out;
    // A null value counts as no polygons, while any other value that is not an array is an error.
    if (v.is_null()) return out;
    if (!v.is_array()) throw std::runtime_error("polygons are arrays of points");
    for (const json& p : v) {
        NavMeshBuilder2D::Polygon poly;
        for (const json& q : p) poly.push_back(Point(q));
        out.push_back(std::move(poly));
    }
    return out;
}

struct Canvas {
    // The bounds start inverted, so the first point passed to Grow sets all four.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    std::ostringstream body;
    void Grow(Vector2 p) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    // y grows upwards in the world and downwards in SVG.
    std::string Xy(Vector2 p) const {
        std::ostringstream s;
        s << p.x << "," << -p.y;
        return s.str();
    }
    // Writes one shape straight into the body. A closed shape becomes a polygon, whose last point
    // SVG joins to the first.
    void Polyline(const std::vector<Vector2>& pts, const char* attrs, bool closed) {
        body << (closed ? "<polygon" : "<polyline") << " points=\"";
        for (Vector2 p : pts) body << Xy(p) << " ";
        body << "\" " << attrs << "/>\n";
    }
};

}  // namespace

std::string Run(const json& scene) {
    NavMeshBuildSettings2D s;
    s.agentRadius = scene.value("agentRadius", 0.0f);
    s.cellSize = scene.value("cellSize", s.cellSize);
    auto data = NavMeshBuilder2D::Build(Polygons(scene.value("walkable", json::array())),
                                        Polygons(scene.value("obstacles", json::array())), s);
    NavMesh::SetData(data);
    Canvas c;
    // Only walkable polygons set the picture's bounds. Obstacles, roads or tracks that reach
    // beyond them do not enlarge the view.
    for (const auto& poly : Polygons(scene.value("walkable", json::array())))
        for (Vector2 p : poly) c.Grow(p);

    // The mesh, polygon by polygon, from Detour's tiles.
    const dtNavMesh* mesh = data->Detour();
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // getMaxTiles counts slots, not tiles in use, and an unused slot has no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            std::vector<Vector2> pts;
            for (int v = 0; v < poly.vertCount; ++v) {
                // Vertices are stored as three floats each, so index 4 starts at float 12. The
                // first and third floats are the plane, since Detour keeps height in the second.
                const float* q = &tile->verts[poly.verts[v] * 3];
                pts.push_back({q[0], q[2]});
            }
            c.Polyline(pts, "fill=\"#cfe8cf\" stroke=\"#7aa87a\" stroke-width=\"0.02\"", true);
        }
    }
    for (const auto& hole : Polygons(scene.value("obstacles", json::array())))
        c.Polyline(hole, "fill=\"#888\" fill-opacity=\"0.5\" stroke=\"none\"", true);

    if (scene.contains("road")) {
        const Vector2 from = Point(scene["road"]["from"]), to = Point(scene["road"]["to"]);
        std::vector<int> road;
        std::vector<Vector2> pts = {from};
        // The road is a flat list of x and y integers in units of 1/10000, so 12500 means 1.25.
        // Without a path, only the start point remains in the line.
        if (NavMesh2D::CalculatePath(from, to, road))
            for (std::size_t i = 0; i + 1 < road.size(); i += 2) pts.push_back({road[i] / 1e4f, road[i + 1] / 1e4f});
        c.Polyline(pts, "fill=\"none\" stroke=\"#c03030\" stroke-width=\"0.08\"", false);
    }

    std::vector<Ref<NavMeshAgent2D>> agents;
    std::vector<std::vector<Vector2>> tracks;
    for (const json& a : scene.value("agents", json::array())) {
        const Vector2 p = Point(a["position"]);
        auto go = SceneObject::Create("svg agent");
        go->GetTransform()->SetPosition({p.x, p.y, 0});
        agents.push_back(go->AddComponent<NavMeshAgent2D>());
        tracks.push_back({p});
    }
    const float dt = scene.value("dt", 1.0f / 30);
    const int frames = scene.value("frames", 0);
    // The agents go through one frame before any destination is set. This step is not recorded in
    // the tracks.
    FrameLoop::Step(dt);
    std::size_t k = 0;
    // This walks the same array that created the agents, so k must advance for an agent without a
    // destination too, or later destinations would go to the wrong agents.
    for (const json& a : scene.value("agents", json::array()))
        if (a.contains("destination")) agents[k++]->SetDestination(Point(a["destination"]));
        else ++k;
    for (int f = 0; f < frames; ++f) {
        FrameLoop::Step(dt);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const Vector3 p = agents[i]->GetTransform()->Position();
            tracks[i].push_back({p.x, p.y});
        }
    }
    // Each track holds at least its start position, so back() is valid even with zero frames.
    for (const auto& t : tracks) {
        c.Polyline(t, "fill=\"none\" stroke=\"#3050c0\" stroke-width=\"0.05\"", false);
        c.body << "<circle cx=\"" << t.back().x << "\" cy=\"" << -t.back().y << "\" r=\"0.25\" fill=\"#3050c0\"/>\n";
    }
    for (auto& a : agents) SceneObject::DestroyImmediate(a->GetSceneObject());

    const float pad = 1;
    std::ostringstream svg;
    // With y negated, the top edge is -maxY. Walkable ground from 0 to 10 in x and 0 to 5 in y
    // gives the view box "-1 -6 12 7", including the padding of 1 on each side.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << c.minX - pad << " " << -c.maxY - pad << " "
        << c.maxX - c.minX + 2 * pad << " " << c.maxY - c.minY + 2 * pad << "\" width=\"800\" height=\"800\">\n"
        << c.body.str() << "</svg>\n";
    return svg.str();
}

}  // namespace NavSvg
