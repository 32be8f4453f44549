#include "physics/polygon/trapezoidal_map.h"

#include <algorithm>
#include <cmath>

#include "physics/polygon/exact_predicates.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common::Detail {

namespace {
[[noreturn]] void Invalid() { throw Corvane::Platform::InvalidOperationException("Invalid polygon for trapezoidation"); }
}  // namespace

std::vector<int> ShuffledOrder(int n, uint64_t seed) {
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    uint64_t state = seed;
    for (int i = n - 1; i > 0; --i) {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        std::swap(order[i], order[static_cast<int>(z % static_cast<uint64_t>(i + 1))]);
    }
    return order;
}

Triangulator::Triangulator(const std::vector<std::vector<FixedVector2>>& rings) {
    // Points are numbered by their x-then-y rank, equal coordinates sharing a
    // number, so comparing two map points is comparing their numbers.
    std::vector<FixedVector2> all;
    for (const auto& ring : rings) all.insert(all.end(), ring.begin(), ring.end());
    std::vector<int> order(all.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Exact::Less(all[a], all[b]); });
    std::vector<int> id(all.size());
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || all[order[k]] != all[order[k - 1]]) m_points.push_back(all[order[k]]);
        id[order[k]] = PointCount() - 1;
    }
    size_t at = 0;
    for (const auto& ring : rings) {
        std::vector<int> r;
        for (size_t k = 0; k < ring.size(); ++k, ++at) {
            if (r.empty() || r.back() != id[at]) r.push_back(id[at]);
        }
        while (r.size() > 1 && r.back() == r.front()) r.pop_back();
        if (r.size() < 3) continue;
        for (size_t k = 0; k < r.size(); ++k) {
            const int u = r[k], v = r[(k + 1) % r.size()];
            const bool rightward = Less(u, v);
            m_segments.push_back({rightward ? u : v, rightward ? v : u, rightward});
        }
    }
    m_xnode.assign(m_points.size(), -1);
    m_traps.reserve(4 * m_segments.size() + 1);
    m_nodes.reserve(8 * m_segments.size() + 1);
    m_nodes.push_back({Node::Sink, NewTrapezoid(-1, -2, -1, -1), -1, -1});
    m_traps[0].Sink = 0;
    m_cursor.assign(m_points.size(), 0);
    m_highRight.assign(m_points.size(), -1);
    m_lowRight.assign(m_points.size(), -1);
    // Seidel's phases: after n / log n, n / log log n, ... segments, every
    // point not yet in the map is walked down to its trapezoid, in x order,
    // so that later searches start there instead of at the root.
    const std::vector<int> insertion = ShuffledOrder(static_cast<int>(m_segments.size()), 0x5EEDC0FFEEULL);
    std::vector<size_t> phases;
    for (double h = static_cast<double>(insertion.size()); h > 1.5;) {
        h = std::log2(h);
        phases.push_back(static_cast<size_t>(static_cast<double>(insertion.size()) / std::max(h, 1.0)));
    }
    size_t next = 0;
    for (size_t i = 0; i < insertion.size(); ++i) {
        if (next < phases.size() && i == phases[next]) {
            Relocate();
            while (next < phases.size() && phases[next] <= i) ++next;
        }
        Insert(insertion[i]);
    }
}

bool Triangulator::Less(int a, int b) const {
    if (a == b) return false;
    if (a == -1 || b == -2) return true;
    if (a == -2 || b == -1) return false;
    return a < b;
}

int Triangulator::NewTrapezoid(int left, int right, int top, int bottom) {
    Trapezoid t;
    t.LeftPoint = left;
    t.RightPoint = right;
    t.Top = top;
    t.Bottom = bottom;
    m_traps.push_back(t);
    return static_cast<int>(m_traps.size()) - 1;
}

// The trapezoid holding the points of segment s just right of the wall through r.
int Triangulator::Locate(int r, int s) const {
    const Segment& seg = m_segments[s];
    const FixedVector2& sp = m_points[seg.P];
    const FixedVector2& sq = m_points[seg.Q];
    // A point already in the map has an X node; whatever lies just right of
    // its wall lies in that node's right branch, so the search starts there.
    int n = m_xnode[r] >= 0 ? m_nodes[m_xnode[r]].Right : m_cursor[r];
    for (size_t guard = 0; guard <= m_nodes.size(); ++guard) {
        const Node& node = m_nodes[n];
        if (node.Type == Node::Sink) return node.Item;
        if (node.Type == Node::X) {
            n = Less(r, node.Item) ? node.Left : node.Right;
            continue;
        }
        // Is s above t where both pass the wall? They do not cross, so
        // comparing at the later of the two left ends decides.
        const Segment& t = m_segments[node.Item];
        const FixedVector2& tp = m_points[t.P];
        const FixedVector2& tq = m_points[t.Q];
        bool above;
        if (t.P == seg.P) {
            const int o = Exact::Orient(tp, tq, sq);
            if (o == 0) Invalid();
            above = o > 0;
        } else if (Less(t.P, seg.P)) {
            const int o = Exact::Orient(tp, tq, sp);
            if (o == 0) Invalid();
            above = o > 0;
        } else {
            const int o = Exact::Orient(sp, sq, tp);
            if (o == 0) Invalid();
            above = o < 0;
        }
        n = above ? node.Left : node.Right;
    }
    Invalid();
}

// The trapezoid holding the start of segment s, just right of its left end.
int Triangulator::Start(int s) const {
    const Segment& seg = m_segments[s];
    if (m_xnode[seg.P] < 0) return Locate(seg.P, s);
    const int high = m_highRight[seg.P], low = m_lowRight[seg.P];
    if (high == low) return high;
    // One segment t leaves P to the right: s runs above or below it.
    const int t = m_traps[low].Top;
    if (t >= 0 && t == m_traps[high].Bottom && m_segments[t].P == seg.P) {
        const int o = Exact::Orient(m_points[seg.P], m_points[m_segments[t].Q], m_points[seg.Q]);
        if (o == 0) Invalid();
        return o > 0 ? high : low;
    }
    return Locate(seg.P, s);
}

void Triangulator::Relocate() {
    for (int r = 0; r < PointCount(); ++r) {
        if (m_xnode[r] >= 0) continue;
        // No segment in the map ends at r, so every test is a plain point test.
        const FixedVector2& p = m_points[r];
        int n = m_cursor[r];
        while (m_nodes[n].Type != Node::Sink) {
            const Node& node = m_nodes[n];
            if (node.Type == Node::X) {
                n = Less(r, node.Item) ? node.Left : node.Right;
                continue;
            }
            const int o = Exact::Orient(m_points[m_segments[node.Item].P], m_points[m_segments[node.Item].Q], p);
            if (o == 0) break;  // on an edge: the insertion's own search reports it
            n = o > 0 ? node.Left : node.Right;
        }
        m_cursor[r] = n;
    }
}

void Triangulator::Insert(int s) {
    const Segment seg = m_segments[s];
    std::vector<int>& crossed = m_crossed;
    crossed.assign(1, Start(s));
    if (m_traps[crossed[0]].LeftPoint != seg.P && !Less(m_traps[crossed[0]].LeftPoint, seg.P)) Invalid();
    while (Less(m_traps[crossed.back()].RightPoint, seg.Q)) {
        const int r = m_traps[crossed.back()].RightPoint;
        if (Exact::Orient(m_points[seg.P], m_points[seg.Q], m_points[r]) == 0) Invalid();
        // Past the wall through r, s runs in the lowest trapezoid right of r
        // when it passes below r, else in the highest.
        const int next = Exact::Orient(m_points[seg.P], m_points[seg.Q], m_points[r]) > 0 ? m_lowRight[r] : m_highRight[r];
        if (m_traps[next].LeftPoint != r || crossed.size() > m_traps.size()) Invalid();
        crossed.push_back(next);
    }
    // Crossing an edge that bounds one of these trapezoids means the input crosses itself.
    for (const int c : crossed) {
        for (const int e : {m_traps[c].Top, m_traps[c].Bottom}) {
            if (e < 0) continue;
            const Segment& t = m_segments[e];
            if (t.P == seg.P || t.P == seg.Q || t.Q == seg.P || t.Q == seg.Q) continue;
            if (Exact::SegmentsIntersect(m_points[seg.P], m_points[seg.Q], m_points[t.P], m_points[t.Q])) Invalid();
        }
    }
    const size_t k = crossed.size() - 1;
    const Trapezoid first = m_traps[crossed[0]];
    const Trapezoid last = m_traps[crossed[k]];

    const int a = Less(first.LeftPoint, seg.P) ? NewTrapezoid(first.LeftPoint, seg.P, first.Top, first.Bottom) : -1;
    const int d = Less(seg.Q, last.RightPoint) ? NewTrapezoid(seg.Q, last.RightPoint, last.Top, last.Bottom) : -1;
    std::vector<int>& above = m_above;
    std::vector<int>& below = m_below;
    above.resize(k + 1);
    below.resize(k + 1);
    int u = NewTrapezoid(seg.P, -2, first.Top, s);
    int l = NewTrapezoid(seg.P, -2, s, first.Bottom);
    // Keep every point's highest and lowest trapezoid to its right.
    auto replace = [&](int point, int old, int high, int low) {
        if (point < 0) return;
        if (m_highRight[point] == old) m_highRight[point] = high;
        if (m_lowRight[point] == old) m_lowRight[point] = low;
    };
    if (a >= 0) {
        replace(first.LeftPoint, crossed[0], a, a);
        m_highRight[seg.P] = u;
        m_lowRight[seg.P] = l;
    } else {
        replace(seg.P, crossed[0], u, l);
    }
    if (d >= 0) {
        m_highRight[seg.Q] = d;
        m_lowRight[seg.Q] = d;
    }
    for (size_t i = 0; i <= k; ++i) {
        above[i] = u;
        below[i] = l;
        if (i == k) break;
        const Trapezoid cur = m_traps[crossed[i]];
        const Trapezoid nxt = m_traps[crossed[i + 1]];
        const int r = cur.RightPoint;
        // The wall through r is cut by s: only the side of s holding r keeps it.
        if (Exact::Orient(m_points[seg.P], m_points[seg.Q], m_points[r]) > 0) {
            if (nxt.Bottom != cur.Bottom) Invalid();
            m_traps[u].RightPoint = r;
            u = NewTrapezoid(r, -2, nxt.Top, s);
            replace(r, crossed[i + 1], u, u);
        } else {
            if (nxt.Top != cur.Top) Invalid();
            m_traps[l].RightPoint = r;
            l = NewTrapezoid(r, -2, s, nxt.Bottom);
            replace(r, crossed[i + 1], l, l);
        }
    }
    m_traps[u].RightPoint = seg.Q;
    m_traps[l].RightPoint = seg.Q;

    auto sink = [&](int trap) {
        if (m_traps[trap].Sink < 0) {
            m_nodes.push_back({Node::Sink, trap, -1, -1});
            m_traps[trap].Sink = static_cast<int>(m_nodes.size()) - 1;
        }
        return m_traps[trap].Sink;
    };
    auto add = [&](Node::Kind kind, int item, int left, int right) {
        m_nodes.push_back({kind, item, left, right});
        return static_cast<int>(m_nodes.size()) - 1;
    };
    for (size_t i = 0; i <= k; ++i) {
        const int at = m_traps[crossed[i]].Sink;
        m_traps[crossed[i]].Alive = false;
        const int ya = sink(above[i]);
        const int yb = sink(below[i]);
        Node node{Node::Y, s, ya, yb};
        if (i == k && d >= 0) {
            const int y = add(Node::Y, s, ya, yb);
            node = {Node::X, seg.Q, y, sink(d)};
            m_xnode[seg.Q] = at;
        }
        if (i == 0 && a >= 0) {
            const int inner = add(node.Type, node.Item, node.Left, node.Right);
            if (node.Type == Node::X) m_xnode[seg.Q] = inner;
            node = {Node::X, seg.P, sink(a), inner};
            m_xnode[seg.P] = at;
        }
        m_nodes[at] = node;
    }
}

bool Triangulator::IsInside(const Trapezoid& t) const {
    if (!t.Alive || t.Top < 0 || t.Bottom < 0) return false;
    return m_segments[t.Bottom].InsideAbove && !m_segments[t.Top].InsideAbove;
}

Fixed Triangulator::YAt(int segment, Fixed x) const {
    const FixedVector2& a = m_points[m_segments[segment].P];
    const FixedVector2& b = m_points[m_segments[segment].Q];
    if (a.x == b.x) return a.y;
    return a.y + (x - a.x) * ((b.y - a.y) / (b.x - a.x));
}

std::vector<std::array<int, 3>> Triangulator::MonotoneMountains() const {
    // Every inside trapezoid lends its two wall points to its top and bottom
    // edges; an edge with its points is one monotone mountain.
    const size_t segments = m_segments.size();
    std::vector<int> start(segments + 1, 0);
    for (const Trapezoid& t : m_traps) {
        if (!IsInside(t)) continue;
        start[t.Top + 1] += 2;
        start[t.Bottom + 1] += 2;
    }
    for (size_t s = 0; s < segments; ++s) start[s + 1] += start[s] + 2;
    std::vector<int> points(start[segments]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t s = 0; s < segments; ++s) {
        points[fill[s]++] = m_segments[s].P;
        points[fill[s]++] = m_segments[s].Q;
    }
    for (const Trapezoid& t : m_traps) {
        if (!IsInside(t)) continue;
        for (const int s : {t.Top, t.Bottom}) {
            points[fill[s]++] = t.LeftPoint;
            points[fill[s]++] = t.RightPoint;
        }
    }
    std::vector<std::array<int, 3>> triangles;
    triangles.reserve(m_points.size());
    std::vector<int> m, prev, next, work;
    std::vector<bool> gone;
    for (size_t s = 0; s < segments; ++s) {
        if (start[s + 1] - start[s] <= 2) continue;
        m.assign(points.begin() + start[s], points.begin() + start[s + 1]);
        std::sort(m.begin(), m.end());
        m.erase(std::unique(m.begin(), m.end()), m.end());
        const int n = static_cast<int>(m.size());
        if (n < 3) continue;
        // The chain lies on the inside of the base m[0] -> m[n-1]: above it
        // for a bottom edge, below for a top one.
        const bool chainAbove = m_segments[s].InsideAbove;
        prev.resize(n);
        next.resize(n);
        for (int i = 0; i < n; ++i) {
            prev[i] = i - 1;
            next[i] = i + 1;
        }
        auto convex = [&](int i) {
            if (i <= 0 || i >= n - 1) return false;
            const FixedVector2& pl = m_points[m[prev[i]]];
            const FixedVector2& pv = m_points[m[i]];
            const FixedVector2& pr = m_points[m[next[i]]];
            return chainAbove ? Exact::Orient(pr, pv, pl) > 0 : Exact::Orient(pl, pv, pr) > 0;
        };
        work.clear();
        for (int i = 1; i < n - 1; ++i) {
            if (convex(i)) work.push_back(i);
        }
        gone.assign(n, false);
        while (!work.empty()) {
            const int i = work.back();
            work.pop_back();
            if (gone[i] || !convex(i)) continue;
            const int pl = prev[i], pr = next[i];
            if (chainAbove)
                triangles.push_back({m[pr], m[i], m[pl]});
            else
                triangles.push_back({m[pl], m[i], m[pr]});
            gone[i] = true;
            next[pl] = pr;
            prev[pr] = pl;
            if (convex(pl)) work.push_back(pl);
            if (convex(pr)) work.push_back(pr);
        }
    }
    return triangles;
}

}  // namespace Ostrel::Physics2D::Common::Detail
