/*
 * Builds hulls in three independent ways, each letting the exact sign of Exact::Orient decide
 * which points stay. The wrapping walk scans all points for each corner, the chain sorts first and
 * joins a lower and an upper half, and the deque version takes points in outline order. That last
 * one falls back on the chain when no three successive points turn.
 */
#include "physics/polygon/convex_hull.h"

#include <algorithm>
#include <deque>

#include "physics/polygon/exact_predicates.h"

namespace Ostrel::Physics2D::Common {

Vertices GiftWrap::GetConvexHull(const Vertices& vertices) {
    if (vertices.Count() <= 3) return vertices;
    const int n = vertices.Count();
    // Start at the largest x, ties to the smaller y.
    int i0 = 0;
    for (int i = 1; i < n; ++i) {
        const FixedVector2& p = vertices[i];
        const FixedVector2& b = vertices[i0];
        if (p.x > b.x || (p.x == b.x && p.y < b.y)) i0 = i;
    }
    Vertices hull;
    int ih = i0;
    // At most n hull points; the bound also ends a walk confused by repeated points.
    for (int step = 0; step < n; ++step) {
        hull.push_back(vertices[ih]);
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            if (ie == ih || vertices[ie] == vertices[ih]) {
                ie = j;
                continue;
            }
            const FixedVector2 r = vertices[ie] - vertices[ih];
            const FixedVector2 v = vertices[j] - vertices[ih];
            const int turn = Exact::Orient(FixedVector2(), r, v);
            // A point right of the ray to the candidate replaces it, so in the end none lies to
            // the right. On a tie the farther one wins, which skips points in the middle of an
            // edge.
            if (turn < 0 || (turn == 0 && v.LengthSquared() > r.LengthSquared())) ie = j;
        }
        ih = ie;
        if (ie == i0 || vertices[ie] == vertices[i0]) break;
    }
    return hull;
}

Vertices ChainHull::GetConvexHull(const Vertices& vertices) {
    if (vertices.Count() <= 3) return vertices;
    std::vector<FixedVector2> p(vertices.begin(), vertices.end());
    std::stable_sort(p.begin(), p.end(), Exact::Less);
    p.erase(std::unique(p.begin(), p.end()), p.end());
    const int n = static_cast<int>(p.size());
    if (n < 3) return Vertices(p);
    std::vector<FixedVector2> h(2 * n);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && Exact::Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    // The bound t keeps the lower chain from being popped. For the unit square the lower chain is
    // (0,0), (1,0), (1,1); this pass adds (0,1) and then (0,0) again, which the resize drops.
    for (int i = n - 2, t = k + 1; i >= 0; --i) {
        while (k >= t && Exact::Orient(h[k - 2], h[k - 1], p[i]) <= 0) --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return Vertices(h);
}

Vertices Melkman::GetConvexHull(const Vertices& vertices) {
    const int n = vertices.Count();
    if (n < 3) return vertices;
    // Start where the first three points turn; a closed simple outline may be
    // read from any vertex.
    int s = -1;
    for (int i = 0; i < n; ++i) {
        if (Exact::Orient(vertices[i], vertices[(i + 1) % n], vertices[(i + 2) % n]) != 0) {
            s = i;
            break;
        }
    }
    if (s < 0) return ChainHull::GetConvexHull(vertices);
    auto at = [&](int k) -> const FixedVector2& { return vertices[(s + k) % n]; };
    std::deque<FixedVector2> d;
    // The deque runs counter-clockwise with the newest hull point at both ends, so a triangle
    // takes four entries.
    if (Exact::Orient(at(0), at(1), at(2)) > 0) {
        d = {at(2), at(0), at(1), at(2)};
    } else {
        d = {at(2), at(1), at(0), at(2)};
    }
    for (int k = 3; k < n; ++k) {
        const FixedVector2& v = at(k);
        // A point left of both edges that meet at the newest hull point is inside the hull, which
        // holds only for an outline that does not cross itself.
        if (Exact::Orient(d[0], d[1], v) > 0 && Exact::Orient(d[d.size() - 2], d[d.size() - 1], v) > 0) continue;
        while (d.size() > 2 && Exact::Orient(d[0], d[1], v) <= 0) d.pop_front();
        d.push_front(v);
        while (d.size() > 2 && Exact::Orient(d[d.size() - 2], d[d.size() - 1], v) <= 0) d.pop_back();
        d.push_back(v);
    }
    Vertices hull(d.begin(), d.end() - 1);
    return hull;
}

}  // namespace Ostrel::Physics2D::Common
