#include "physics/polygon/cdt_decomposer.h"

#include <algorithm>
#include <utility>

#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/trapezoidal_map.h"

namespace Ostrel::Physics2D::Common {

namespace {

using Exact::Int128;

// d strictly inside the circle through the counter-clockwise a, b, c. The
// offsets from d are scaled by a power of two to at most 16 so that the
// fourth-degree terms stay inside the Fixed range.
bool InCircle(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, const FixedVector2& d) {
    Int128 r[6] = {Int128(a.x.RawValue()) - d.x.RawValue(), Int128(a.y.RawValue()) - d.y.RawValue(),
                   Int128(b.x.RawValue()) - d.x.RawValue(), Int128(b.y.RawValue()) - d.y.RawValue(),
                   Int128(c.x.RawValue()) - d.x.RawValue(), Int128(c.y.RawValue()) - d.y.RawValue()};
    Int128 big = 0;
    for (const Int128 v : r) big = std::max(big, v < 0 ? -v : v);
    int shift = 0;
    while ((big >> shift) > (Int128(16) << 32)) ++shift;
    Fixed f[6];
    for (int i = 0; i < 6; ++i) f[i] = Fixed::FromRaw(static_cast<int64_t>(r[i] >> shift));
    const Fixed adx = f[0], ady = f[1], bdx = f[2], bdy = f[3], cdx = f[4], cdy = f[5];
    const Fixed alift = adx * adx + ady * ady;
    const Fixed blift = bdx * bdx + bdy * bdy;
    const Fixed clift = cdx * cdx + cdy * cdy;
    const Fixed det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
    return det > Fixed(0);
}

class Flipper {
public:
    Flipper(const Detail::Triangulator& map, std::vector<std::array<int, 3>> triangles,
            std::vector<std::pair<int, int>> constrained)
        : m_map(map), m_tri(std::move(triangles)), m_constrained(std::move(constrained)) {
        std::sort(m_constrained.begin(), m_constrained.end());
        m_nb.assign(m_tri.size(), {-1, -1, -1});
        // Directed edges sorted by their ends: each interior edge meets its reverse.
        struct HalfEdge {
            int from, to, tri, k;
        };
        std::vector<HalfEdge> edges;
        edges.reserve(3 * m_tri.size());
        for (int t = 0; t < static_cast<int>(m_tri.size()); ++t) {
            for (int k = 0; k < 3; ++k) edges.push_back({m_tri[t][(k + 1) % 3], m_tri[t][(k + 2) % 3], t, k});
        }
        auto key = [](const HalfEdge& e) { return std::make_pair(std::min(e.from, e.to), std::max(e.from, e.to)); };
        std::sort(edges.begin(), edges.end(), [&](const HalfEdge& a, const HalfEdge& b) {
            return key(a) < key(b) || (key(a) == key(b) && a.from < b.from);
        });
        for (size_t i = 0; i + 1 < edges.size(); ++i) {
            const HalfEdge& a = edges[i];
            const HalfEdge& b = edges[i + 1];
            if (key(a) != key(b) || a.from != b.to) continue;
            m_nb[a.tri][a.k] = b.tri;
            m_nb[b.tri][b.k] = a.tri;
            ++i;
        }
    }

    void Run() {
        std::vector<std::pair<int, int>> stack;
        for (int t = 0; t < static_cast<int>(m_tri.size()); ++t) {
            for (int k = 0; k < 3; ++k) stack.emplace_back(t, k);
        }
        // Lawson's flips end on exact arithmetic; the bound ends them on rounded circle tests too.
        long budget = 64L * static_cast<long>(m_tri.size()) + 4096;
        while (!stack.empty() && budget > 0) {
            const auto [t, k] = stack.back();
            stack.pop_back();
            if (TryFlip(t, k, stack)) --budget;
        }
    }

    const std::vector<std::array<int, 3>>& Triangles() const { return m_tri; }

private:
    bool Constrained(int u, int v) const {
        return std::binary_search(m_constrained.begin(), m_constrained.end(), std::make_pair(std::min(u, v), std::max(u, v)));
    }
    const FixedVector2& P(int i) const { return m_map.Point(i); }

    bool TryFlip(int t, int k, std::vector<std::pair<int, int>>& stack) {
        const int u = m_nb[t][k];
        if (u < 0) return false;
        const int a = m_tri[t][k], b = m_tri[t][(k + 1) % 3], c = m_tri[t][(k + 2) % 3];
        if (Constrained(b, c)) return false;
        int j = 0;
        while (j < 3 && m_nb[u][j] != t) ++j;
        if (j == 3) return false;
        const int d = m_tri[u][j];
        if (!InCircle(P(a), P(b), P(c), P(d))) return false;
        if (Exact::Orient(P(a), P(b), P(d)) <= 0 || Exact::Orient(P(a), P(d), P(c)) <= 0) return false;
        const int nAB = m_nb[t][(k + 2) % 3], nCA = m_nb[t][(k + 1) % 3];
        const int nBD = m_nb[u][(j + 1) % 3], nDC = m_nb[u][(j + 2) % 3];
        m_tri[t] = {a, b, d};
        m_nb[t] = {nBD, u, nAB};
        m_tri[u] = {a, d, c};
        m_nb[u] = {nDC, nCA, t};
        Relink(nBD, u, t);
        Relink(nCA, t, u);
        for (int e = 0; e < 3; ++e) {
            stack.emplace_back(t, e);
            stack.emplace_back(u, e);
        }
        return true;
    }

    void Relink(int n, int from, int to) {
        if (n < 0) return;
        for (int& x : m_nb[n]) {
            if (x == from) x = to;
        }
    }

    const Detail::Triangulator& m_map;
    std::vector<std::array<int, 3>> m_tri;
    std::vector<std::array<int, 3>> m_nb;
    std::vector<std::pair<int, int>> m_constrained;
};

std::vector<FixedVector2> Oriented(const Vertices& v, bool ccw) {
    std::vector<FixedVector2> ring(v.begin(), v.end());
    if ((v.GetSignedArea() > Fixed(0)) != ccw) std::reverse(ring.begin(), ring.end());
    return ring;
}

}  // namespace

std::vector<Vertices> CDTDecomposer::ConvexPartition(const Vertices& vertices) {
    std::vector<Vertices> result;
    if (vertices.Count() < 3) return result;
    std::vector<std::vector<FixedVector2>> rings{Oriented(vertices, true)};
    for (const Vertices& hole : vertices.Holes) {
        if (hole.Count() >= 3) rings.push_back(Oriented(hole, false));
    }
    const Detail::Triangulator map(rings);

    // Outline and hole edges, as map point pairs.
    std::vector<std::pair<int, int>> constrained;
    for (const auto& ring : map.Rings()) {
        for (size_t k = 0; k < ring.size(); ++k) {
            const int u = ring[k], v = ring[(k + 1) % ring.size()];
            constrained.emplace_back(std::min(u, v), std::max(u, v));
        }
    }
    Flipper flipper(map, map.MonotoneMountains(), std::move(constrained));
    flipper.Run();
    for (const auto& t : flipper.Triangles()) result.push_back(Vertices{map.Point(t[0]), map.Point(t[1]), map.Point(t[2])});
    return result;
}

}  // namespace Ostrel::Physics2D::Common
