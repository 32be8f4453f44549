/*
 * Partitions an outline into convex pieces. ConvexPartition first makes the ring
 * counter-clockwise, then ResolvePinchPoints splits it into loops without repeated points. Each
 * loop is thinned by DropCollinear, triangulated by Detail::EarClip and passed to MergeConvex,
 * which joins triangles across shared edges. Triangles and pieces hold indices into the thinned
 * loop, so that loop must stay unchanged until its pieces are copied out as points.
 */
#include "physics/polygon/earclip_decomposer.h"

#include <algorithm>
#include <map>

#include "physics/polygon/ear_clipper.h"
#include "physics/polygon/exact_predicates.h"

namespace Ostrel::Physics2D::Common {

namespace {

using Ring = std::vector<FixedVector2>;

// Splits an outline at every vertex it visits twice into loops that do not.
std::vector<Ring> ResolvePinchPoints(Ring ring) {
    std::vector<Ring> done;
    std::vector<Ring> work{std::move(ring)};
    while (!work.empty()) {
        Ring r = std::move(work.back());
        work.pop_back();
        const int n = static_cast<int>(r.size());
        // Keyed on raw coordinates, so only exactly equal points count as a repeat.
        std::map<std::pair<int64_t, int64_t>, int> first;
        int pi = -1, pj = -1;
        for (int i = 0; i < n && pi < 0; ++i) {
            const auto [it, fresh] = first.emplace(std::make_pair(r[i].x.RawValue(), r[i].y.RawValue()), i);
            if (!fresh) {
                pi = it->second;
                pj = i;
            }
        }
        if (pi < 0) {
            done.push_back(std::move(r));
            continue;
        }
        // Both loops keep one copy of the repeated point. For A B C D B E, pi = 1 and pj = 4 give
        // a = B C D and b = B E A. Each is shorter than r, so the work list runs empty. Two equal
        // neighbours produce a one-point loop, which ConvexPartition drops.
        Ring a(r.begin() + pi, r.begin() + pj);
        Ring b(r.begin() + pj, r.end());
        b.insert(b.end(), r.begin(), r.begin() + pi);
        work.push_back(std::move(b));
        work.push_back(std::move(a));
    }
    return done;
}

Ring DropCollinear(Ring r, Fixed tolerance) {
    bool changed = true;
    // Removing a vertex gives its neighbours a new angle, so passes repeat until one removes
    // nothing. After an erase, the vertex that slid into slot i is left for the next pass. Three
    // vertices always remain, even if they are collinear.
    while (changed && r.size() > 3) {
        changed = false;
        for (size_t i = 0; i < r.size() && r.size() > 3; ++i) {
            const size_t n = r.size();
            const FixedVector2& a = r[(i + n - 1) % n];
            const FixedVector2& c = r[(i + 1) % n];
            if (MathUtils::IsCollinear(a, r[i], c, tolerance)) {
                r.erase(r.begin() + static_cast<long>(i));
                changed = true;
            }
        }
    }
    return r;
}

// Greedy merging of triangles across shared diagonals while the union stays
// strictly convex and small enough.
std::vector<std::vector<int>> MergeConvex(const Ring& points, const std::vector<std::array<int, 3>>& triangles) {
    std::vector<std::vector<int>> pieces;
    for (const auto& t : triangles) pieces.push_back({t[0], t[1], t[2]});
    std::vector<bool> alive(pieces.size(), true);
    // Maps each directed edge to the piece that walks it. All pieces turn counter-clockwise, so
    // the neighbour across a -> b is found under b -> a.
    std::map<std::pair<int, int>, int> owner;
    auto index = [&](int p) {
        const auto& c = pieces[p];
        for (size_t k = 0; k < c.size(); ++k) owner[{c[k], c[(k + 1) % c.size()]}] = p;
    };
    for (size_t p = 0; p < pieces.size(); ++p) index(static_cast<int>(p));
    auto turn = [&](int a, int b, int c) { return Exact::Orient(points[a], points[b], points[c]); };

    for (size_t p = 0; p < pieces.size(); ++p) {
        bool merged = true;
        while (merged && alive[p]) {
            merged = false;
            const std::vector<int> c = pieces[p];
            for (size_t k = 0; k < c.size() && !merged; ++k) {
                const int a = c[k], b = c[(k + 1) % c.size()];
                const auto it = owner.find({b, a});
                if (it == owner.end()) continue;
                const int q = it->second;
                if (q == static_cast<int>(p) || !alive[q]) continue;
                const auto& d = pieces[q];
                // The shared a and b are in both pieces, hence the minus two: two triangles make 3
                // + 3 - 2 = 4 vertices.
                if (c.size() + d.size() - 2 > static_cast<size_t>(Settings::MaxPolygonVertices)) continue;
                // p walks a -> b, q walks b -> a; the union is p from b round to a, then q between a and b.
                std::vector<int> u;
                // For p = 0 1 2 and q = 2 1 3 sharing the edge 1 -> 2, this loop gives 2 0 1 and
                // the next one adds 3.
                for (size_t s = 0; s < c.size(); ++s) u.push_back(c[(k + 1 + s) % c.size()]);
                const size_t qa = static_cast<size_t>(std::find(d.begin(), d.end(), a) - d.begin());
                for (size_t s = 1; s + 1 < d.size(); ++s) u.push_back(d[(qa + s) % d.size()]);
                const size_t m = u.size();
                const size_t ia = c.size() - 1;  // position of a in u; b sits at 0
                // Only the corners at b and a change in a merge, so testing these two keeps the
                // whole union convex. A straight corner also blocks the merge.
                if (turn(u[m - 1], u[0], u[1]) <= 0 || turn(u[ia - 1], u[ia], u[(ia + 1) % m]) <= 0) continue;
                // The edges of q go before index(p) runs, which then enters the surviving ones
                // again with p as owner. In the other order the new entries would be erased.
                for (size_t s = 0; s < d.size(); ++s) owner.erase({d[s], d[(s + 1) % d.size()]});
                owner.erase({a, b});
                pieces[p] = std::move(u);
                alive[q] = false;
                index(static_cast<int>(p));
                merged = true;
            }
        }
    }
    std::vector<std::vector<int>> out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (alive[p]) out.push_back(std::move(pieces[p]));
    }
    return out;
}

}  // namespace

std::vector<Vertices> EarclipDecomposer::ConvexPartition(const Vertices& vertices, Fixed tolerance) {
    std::vector<Vertices> result;
    Ring ring(vertices.begin(), vertices.end());
    if (Vertices(ring).GetSignedArea() < Fixed(0)) std::reverse(ring.begin(), ring.end());
    for (Ring loop : ResolvePinchPoints(std::move(ring))) {
        loop = DropCollinear(std::move(loop), tolerance);
        if (loop.size() < 3) continue;
        const auto triangles = Detail::EarClip(loop);
        for (const auto& piece : MergeConvex(loop, triangles)) {
            Vertices v;
            for (const int i : piece) v.push_back(loop[i]);
            result.push_back(std::move(v));
        }
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
