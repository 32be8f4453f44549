/*
 * Plans and walks shortest paths among polygons. The constructor collects the corners at which a
 * path can bend, FindPath runs Dijkstra over them with Visible deciding which pairs are joined,
 * and PolygonMapAgent moves its transform along the result frame by frame. Agents read the shared
 * current map only while planning, so replacing it does not change a path already being walked.
 */
#include "platform/pathfind/polygon_map.h"

#include <cmath>
#include <limits>
#include <queue>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"

namespace Corvane::Platform {

namespace {

std::optional<PolygonMap>& CurrentMap() {
    static std::optional<PolygonMap> map;
    return map;
}
// Puts the shared map back to none whenever the registered statics are reset.
const bool kReset = RegisterResetHook([] { CurrentMap().reset(); });

// Twice the signed area of the triangle o, a, b, positive when the turn is counterclockwise:
// (0,0), (1,0), (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
float Dist(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// 1 inside, 0 outside, -1 on the boundary.
int Inside(const std::vector<Vector2>& poly, Vector2 p) {
    bool in = false;
    // j trails i by one and starts at the last corner, so the closing edge is covered as well.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2 a = poly[i], b = poly[j];
        // A point is on an edge when it is nearly collinear with it and also within the edge's
        // bounding box. The box is needed because collinear points beyond the ends pass the first
        // test.
        if (std::fabs(Cross(a, b, p)) < 1e-6f && std::min(a.x, b.x) - 1e-6f <= p.x && p.x <= std::max(a.x, b.x) + 1e-6f &&
            std::min(a.y, b.y) - 1e-6f <= p.y && p.y <= std::max(a.y, b.y) + 1e-6f)
            return -1;
        // Even-odd rule: each edge crossed by a ray towards +x flips the state. The one-sided
        // comparison counts a corner shared by two edges correctly and skips horizontal edges,
        // which would divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in ? 1 : 0;
}

// True only when each segment has its ends strictly on both sides of the other. Touching a corner
// or sliding along an edge does not count, which is what lets paths run along obstacle borders.
bool ProperlyCross(Vector2 a, Vector2 b, Vector2 c, Vector2 d) {
    const float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 1e-6f && d2 < -1e-6f) || (d1 < -1e-6f && d2 > 1e-6f)) &&
           ((d3 > 1e-6f && d4 < -1e-6f) || (d3 < -1e-6f && d4 > 1e-6f));
}

// Shoelace sum, positive for counterclockwise corners. The constructor uses only its sign, to
// accept either winding.
float SignedArea(const std::vector<Vector2>& p) {
    float a = 0;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += Cross({0, 0}, p[j], p[i]);
    return a * 0.5f;
}

}  // namespace

PolygonMap::PolygonMap(std::vector<Vector2> outer, std::vector<std::vector<Vector2>> obstacles)
    : m_outer(std::move(outer)), m_obstacles(std::move(obstacles)) {
    // Corners a shortest path can bend at: the outer polygon's reflex corners
    // and the obstacles' convex ones.
    const float outerSign = SignedArea(m_outer) >= 0 ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < m_outer.size(); ++i) {
        const std::size_t n = m_outer.size();
        // The sign factor makes a negative product mean an inward corner for both windings. A
        // plain square adds no nodes.
        if (Cross(m_outer[(i + n - 1) % n], m_outer[i], m_outer[(i + 1) % n]) * outerSign < 0) m_nodes.push_back(m_outer[i]);
    }
    for (const auto& o : m_obstacles) {
        const float sign = SignedArea(o) >= 0 ? 1.0f : -1.0f;
        for (std::size_t i = 0; i < o.size(); ++i) {
            const std::size_t n = o.size();
            if (Cross(o[(i + n - 1) % n], o[i], o[(i + 1) % n]) * sign > 0) m_nodes.push_back(o[i]);
        }
    }
}

// The two tests treat -1 differently on purpose: a point on the outer border is accepted, and so
// is one on an obstacle's edge. Without that, obstacle corners could not serve as path nodes.
bool PolygonMap::IsWalkable(Vector2 p) const {
    if (m_outer.size() < 3 || Inside(m_outer, p) == 0) return false;
    for (const auto& o : m_obstacles)
        if (o.size() >= 3 && Inside(o, p) == 1) return false;
    return true;
}

bool PolygonMap::Visible(Vector2 a, Vector2 b) const {
    auto crosses = [&](const std::vector<Vector2>& poly) {
        for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if (ProperlyCross(a, b, poly[j], poly[i])) return true;
        return false;
    };
    if (crosses(m_outer)) return false;
    for (const auto& o : m_obstacles)
        if (crosses(o)) return false;
    // Catches segments that cross no edge properly yet run through an obstacle. The diagonal of a
    // square hole from (-5,-5) to (5,5) only touches corners, but its midpoint (0,0) is inside.
    return IsWalkable({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f});
}

bool PolygonMap::FindPath(Vector2 a, Vector2 b, std::vector<Vector2>& path) const {
    // Cleared before any check, so a false result leaves the path empty.
    path.clear();
    if (!IsWalkable(a) || !IsWalkable(b)) return false;
    if (Visible(a, b)) {
        path = {a, b};
        return true;
    }
    // Dijkstra over start, goal and the corners; the graph is small.
    std::vector<Vector2> nodes = {a, b};
    // Index 0 is the start, 1 the goal, and the corners follow.
    nodes.insert(nodes.end(), m_nodes.begin(), m_nodes.end());
    const std::size_t n = nodes.size();
    std::vector<float> dist(n, std::numeric_limits<float>::infinity());
    // The value n stands for "no predecessor".
    std::vector<std::size_t> prev(n, n);
    using Item = std::pair<float, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[0] = 0;
    open.push({0, 0});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        // Improved nodes are pushed again instead of updated, so older entries with a larger
        // distance are skipped here.
        if (d > dist[u]) continue;
        if (u == 1) break;
        for (std::size_t v = 1; v < n; ++v) {
            if (v == u) continue;
            const float nd = d + Dist(nodes[u], nodes[v]);
            // The cheap distance comparison goes first because Visible walks the edges of the
            // polygons.
            if (nd < dist[v] && Visible(nodes[u], nodes[v])) {
                dist[v] = nd;
                prev[v] = u;
                open.push({nd, v});
            }
        }
    }
    if (prev[1] == n) return false;
    // Follows predecessors back from the goal. The search never relaxes node 0, so its predecessor
    // stays n and ends the loop.
    for (std::size_t v = 1; v != n; v = prev[v]) path.insert(path.begin(), nodes[v]);
    return true;
}

const std::optional<PolygonMap>& PolygonMap::Current() { return CurrentMap(); }
void PolygonMap::SetCurrent(std::optional<PolygonMap> map) { CurrentMap() = std::move(map); }

bool PolygonMapAgent::SetDestination(Vector2 goal) {
    m_goal = goal;
    m_path.clear();
    m_next = 0;
    auto t = GetTransform();
    const auto& map = PolygonMap::Current();
    const Vector2 from = t ? Vector2{t->Position().x, t->Position().y} : Vector2{};
    // Without a transform the path starts at the origin. On failure the agent is already standing
    // still when the event is raised.
    if (!map || !map->FindPath(from, goal, m_path)) {
        m_direction = {};
        OnDestinationInvalid.Invoke();
        return false;
    }
    // Point 0 is the agent's own position, so walking starts towards point 1.
    m_next = 1;
    return true;
}

void PolygonMapAgent::Stop() {
    m_path.clear();
    m_next = 0;
    m_direction = {};
}

void PolygonMapAgent::Update() {
    auto t = GetTransform();
    if (!t || !hasPath()) return;
    Vector3 p = t->Position();
    float step = maxSpeed * Clock::DeltaTime();
    // Spends the frame's distance over as many path points as it reaches: with step 5 and a corner
    // 2 away, 3 are left for the next stretch. Only x and y change.
    while (hasPath()) {
        const Vector2 target = m_path[m_next];
        const float d = Dist({p.x, p.y}, target);
        const bool last = m_next + 1 == m_path.size();
        if (last && d <= stoppingDistance) {
            // Path and position are settled before the event, so a handler can call SetDestination
            // and the new path is kept.
            Stop();
            t->SetPosition(p);
            OnDestinationReached.Invoke();
            return;
        }
        if (d > 0) m_direction = {(target.x - p.x) / d, (target.y - p.y) / d};
        if (step < d) {
            p.x += m_direction.x * step;
            p.y += m_direction.y * step;
            break;
        }
        step -= d;
        p.x = target.x;
        p.y = target.y;
        // The last index is not advanced. The next pass finds d = 0, within a stoppingDistance of
        // zero or more, and reports arrival in the same frame.
        if (!last) ++m_next;
    }
    t->SetPosition(p);
}

}  // namespace Corvane::Platform
