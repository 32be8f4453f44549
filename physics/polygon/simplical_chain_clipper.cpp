#include "physics/polygon/simplical_chain_clipper.h"

#include <algorithm>
#include <map>

#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/line_tools.h"

namespace Ostrel::Physics2D::Common {

namespace {

using Ring = std::vector<FixedVector2>;

struct Edge {
    FixedVector2 from, to;
};

Ring CounterClockwise(const Vertices& v) {
    Ring r(v.begin(), v.end());
    if (v.GetSignedArea() < Fixed(0)) std::reverse(r.begin(), r.end());
    return r;
}

// Cuts every edge of a at the points where b crosses or touches it. Each
// crossing is computed with the subject's edge first, so both outlines get
// the very same rounded point.
Ring Subdivide(const Ring& a, const Ring& b, bool aIsSubject) {
    Ring out;
    const size_t n = a.size(), m = b.size();
    for (size_t i = 0; i < n; ++i) {
        const FixedVector2& p = a[i];
        const FixedVector2& q = a[(i + 1) % n];
        std::vector<FixedVector2> cuts;
        for (size_t j = 0; j < m; ++j) {
            const FixedVector2& r = b[j];
            const FixedVector2& s = b[(j + 1) % m];
            FixedVector2 x;
            const bool crosses = aIsSubject ? LineTools::LineIntersect2(p, q, r, s, x) : LineTools::LineIntersect2(r, s, p, q, x);
            if (crosses && x != p && x != q) cuts.push_back(x);
            if (r != p && r != q && Exact::Orient(p, q, r) == 0 && Exact::Between(p, q, r)) cuts.push_back(r);
        }
        std::sort(cuts.begin(), cuts.end(), [&](const FixedVector2& u, const FixedVector2& v) {
            return FixedVector2::DistanceSquared(p, u) < FixedVector2::DistanceSquared(p, v);
        });
        out.push_back(p);
        for (const FixedVector2& c : cuts) {
            if (c != out.back()) out.push_back(c);
        }
    }
    Ring clean;
    for (const FixedVector2& v : out) {
        if (clean.empty() || clean.back() != v) clean.push_back(v);
    }
    while (clean.size() > 1 && clean.back() == clean.front()) clean.pop_back();
    return clean;
}

// Twice the coverage of p by the simplicial chain of b: the signed triangles
// (b0, bi, bi+1), each counting 2 where p lies inside it and 1 where p lies
// on one side (a side from b0 is shared with the neighbouring triangle).
int Coverage2(const FixedVector2& p, const Vertices& b) {
    const FixedVector2& o = b[0];
    int sum = 0;
    for (int i = 1; i + 1 < b.Count(); ++i) {
        const FixedVector2& u = b[i];
        const FixedVector2& v = b[i + 1];
        const int sign = Exact::Orient(o, u, v);
        if (sign == 0) continue;
        const int e1 = Exact::Orient(o, u, p) * sign, e2 = Exact::Orient(u, v, p) * sign, e3 = Exact::Orient(v, o, p) * sign;
        if (e1 < 0 || e2 < 0 || e3 < 0) continue;
        sum += sign * (2 - (e1 == 0) - (e2 == 0) - (e3 == 0));
    }
    return sum;
}

// -1 outside, 0 on an edge of b with the same direction, 2 on one with the
// opposite direction, 1 inside.
int Classify(const FixedVector2& from, const FixedVector2& to, const Vertices& b) {
    for (int j = 0; j < b.Count(); ++j) {
        const FixedVector2& r = b[j];
        const FixedVector2& s = b.NextVertex(j);
        if (r == from && s == to) return 0;
        if (r == to && s == from) return 2;
    }
    // Pieces are cut at every point where b meets them, so a midpoint is
    // never a corner of b; an odd coverage means it lies on b's outline.
    const FixedVector2 mid((from.x + to.x) / Fixed(2), (from.y + to.y) / Fixed(2));
    const int c = Coverage2(mid, b);
    return c >= 2 ? 1 : (c <= 0 ? -1 : 0);
}

}  // namespace

std::vector<Vertices> SimplicalChainClipper::Union(const Vertices& polygon1, const Vertices& polygon2,
                                                   PolyClipError& error) {
    return Execute(polygon1, polygon2, PolyClipType::Union, error);
}

std::vector<Vertices> SimplicalChainClipper::Difference(const Vertices& polygon1, const Vertices& polygon2,
                                                        PolyClipError& error) {
    return Execute(polygon1, polygon2, PolyClipType::Difference, error);
}

std::vector<Vertices> SimplicalChainClipper::Intersect(const Vertices& polygon1, const Vertices& polygon2,
                                                       PolyClipError& error) {
    return Execute(polygon1, polygon2, PolyClipType::Intersect, error);
}

std::vector<Vertices> SimplicalChainClipper::Execute(const Vertices& subject, const Vertices& clip,
                                                     PolyClipType clipType, PolyClipError& error) {
    error = PolyClipError::None;
    if (!subject.IsSimple() || !clip.IsSimple()) {
        error = PolyClipError::NonSimpleInput;
        return {};
    }
    const Ring a0 = CounterClockwise(subject), b0 = CounterClockwise(clip);
    const Vertices a(Subdivide(a0, b0, true)), b(Subdivide(b0, a0, false));

    std::vector<Edge> kept;
    for (int i = 0; i < a.Count(); ++i) {
        const int c = Classify(a[i], a.NextVertex(i), b);
        const bool keep = clipType == PolyClipType::Intersect ? (c == 1 || c == 0)
                          : clipType == PolyClipType::Union   ? (c == -1 || c == 0)
                                                              : (c == -1 || c == 2);
        if (keep) kept.push_back({a[i], a.NextVertex(i)});
    }
    for (int i = 0; i < b.Count(); ++i) {
        const int c = Classify(b[i], b.NextVertex(i), a);
        if (clipType == PolyClipType::Intersect && c == 1) kept.push_back({b[i], b.NextVertex(i)});
        if (clipType == PolyClipType::Union && c == -1) kept.push_back({b[i], b.NextVertex(i)});
        if (clipType == PolyClipType::Difference && c == 1) kept.push_back({b.NextVertex(i), b[i]});
    }

    // Chain the kept edges, start to end.
    std::multimap<std::pair<int64_t, int64_t>, size_t> starts;
    for (size_t e = 0; e < kept.size(); ++e) starts.emplace(std::make_pair(kept[e].from.x.RawValue(), kept[e].from.y.RawValue()), e);
    std::vector<bool> used(kept.size(), false);
    std::vector<Vertices> result;
    for (size_t e0 = 0; e0 < kept.size(); ++e0) {
        if (used[e0]) continue;
        Vertices loop;
        size_t e = e0;
        while (true) {
            used[e] = true;
            loop.push_back(kept[e].from);
            if (kept[e].to == kept[e0].from) break;
            auto range = starts.equal_range({kept[e].to.x.RawValue(), kept[e].to.y.RawValue()});
            size_t next = kept.size();
            for (auto it = range.first; it != range.second; ++it) {
                if (!used[it->second]) {
                    next = it->second;
                    break;
                }
            }
            if (next == kept.size()) {
                error = PolyClipError::BrokenResult;
                return {};
            }
            e = next;
        }
        if (loop.Count() < 3 || loop.GetArea() <= Settings::Epsilon) {
            error = PolyClipError::DegeneratedOutput;
            continue;
        }
        result.push_back(std::move(loop));
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
