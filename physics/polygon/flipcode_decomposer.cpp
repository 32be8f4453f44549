/*
 * Triangulates an outline by cutting corners out of V, a list of vertex indices kept in
 * counter-clockwise order. ConvexPartition slides three consecutive positions u, v, w round V and
 * lets Snip judge the corner at v; an accepted corner becomes a triangle and leaves V. The count
 * of tries restarts after each cut, so the loop cannot run forever.
 */
#include "physics/polygon/flipcode_decomposer.h"

#include "physics/polygon/exact_predicates.h"

namespace Ostrel::Physics2D::Common {

bool FlipcodeDecomposer::InsideTriangle(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c,
                                        const FixedVector2& p) {
    return Exact::InsideOrOn(a, b, c, p);
}

bool FlipcodeDecomposer::Snip(const Vertices& contour, int u, int v, int w, int n, const std::vector<int>& V) {
    const FixedVector2& a = contour[V[u]];
    const FixedVector2& b = contour[V[v]];
    const FixedVector2& c = contour[V[w]];
    if (Settings::Epsilon > MathUtils::Area(a, b, c)) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        const FixedVector2& point = contour[V[p]];
        // A copy of a corner would count as lying on the triangle and block the cut.
        if (point == a || point == b || point == c) continue;
        if (InsideTriangle(a, b, c, point)) return false;
    }
    return true;
}

std::vector<Vertices> FlipcodeDecomposer::ConvexPartition(const Vertices& vertices) {
    std::vector<Vertices> result;
    const int n = vertices.Count();
    if (n < 3) return result;
    std::vector<int> V(n);
    const bool ccw = vertices.GetSignedArea() > Fixed(0);
    // Any other winding is read backwards: four vertices give V = 3 2 1 0.
    for (int i = 0; i < n; ++i) V[i] = ccw ? i : (n - 1) - i;

    int nv = n;
    // Two laps without a cut mean the outline cannot be cut.
    int count = 2 * nv;
    // Starting at the last position makes V[0] the first candidate: nv = 4 gives u = 3, v = 0, w =
    // 1.
    for (int v = nv - 1; nv > 2;) {
        if (count-- <= 0) return {};
        int u = v;
        if (nv <= u) u = 0;
        v = u + 1;
        if (nv <= v) v = 0;
        int w = v + 1;
        if (nv <= w) w = 0;
        if (!Snip(vertices, u, v, w, nv, V)) continue;
        result.push_back(Vertices{vertices[V[u]], vertices[V[v]], vertices[V[w]]});
        V.erase(V.begin() + v);
        --nv;
        count = 2 * nv;
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
