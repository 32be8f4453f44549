/*
 * Thins outlines by several independent rules, each copying the surviving vertices in their
 * original order into a new list. The rules differ in what a vertex is measured against.
 * CollinearSimplify, MergeParallelEdges and ReduceByDistance use its neighbours in the input, so
 * dropping one vertex does not alter the verdict on another. ReduceByArea measures from the last
 * vertex kept, and DouglasPeuckerSimplify from chords between vertices already kept.
 */
#include "physics/polygon/simplify_tools.h"

#include <set>
#include <utility>

#include "physics/polygon/line_tools.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

using Corvane::Platform::Abs;

Vertices SimplifyTools::CollinearSimplify(const Vertices& vertices, Fixed collinearityTolerance) {
    if (vertices.Count() <= 3) return vertices;
    Vertices simplified;
    for (int i = 0; i < vertices.Count(); ++i) {
        if (MathUtils::IsCollinear(vertices.PreviousVertex(i), vertices[i], vertices.NextVertex(i),
                                   collinearityTolerance))
            continue;
        simplified.push_back(vertices[i]);
    }
    return simplified;
}

Vertices SimplifyTools::DouglasPeuckerSimplify(const Vertices& vertices, Fixed distanceTolerance) {
    if (vertices.Count() <= 3) return vertices;
    const int n = vertices.Count();
    std::vector<bool> use(n, false);
    // Both ends are kept from the start, so the closing edge from last to first is never measured.
    use[0] = use[n - 1] = true;
    // Index ranges still to be examined; both ends of a range are already marked in use.
    std::vector<std::pair<int, int>> work{{0, n - 1}};
    while (!work.empty()) {
        const auto [i, j] = work.back();
        work.pop_back();
        if (j <= i + 1) continue;
        // Lies below every real distance, so the first vertex in the range always replaces it. On
        // a tie the earlier vertex stays.
        Fixed maxDistance = Fixed(-1);
        int maxIndex = i;
        for (int k = i + 1; k < j; ++k) {
            const Fixed d = LineTools::DistanceBetweenPointAndLineSegment(vertices[k], vertices[i], vertices[j]);
            if (d > maxDistance) {
                maxDistance = d;
                maxIndex = k;
            }
        }
        // For (0, 0), (1, 1), (2, 5), (3, 0) and tolerance 1, (2, 5) is 5 from the chord and is
        // kept; (1, 1) is then about 0.56 from the chord (0, 0)-(2, 5) and goes.
        if (maxDistance <= distanceTolerance) continue;
        use[maxIndex] = true;
        work.emplace_back(maxIndex, j);
        work.emplace_back(i, maxIndex);
    }
    Vertices simplified;
    for (int i = 0; i < n; ++i) {
        if (use[i]) simplified.push_back(vertices[i]);
    }
    return simplified;
}

Vertices SimplifyTools::MergeParallelEdges(const Vertices& vertices, Fixed tolerance) {
    if (vertices.Count() <= 3) return vertices;
    const int n = vertices.Count();
    std::vector<bool> merge(n, false);
    int kept = n;
    for (int i = 0; i < n; ++i) {
        FixedVector2 d0 = vertices[i] - vertices.PreviousVertex(i);
        FixedVector2 d1 = vertices.NextVertex(i) - vertices[i];
        const Fixed l0 = d0.Length(), l1 = d1.Length();
        // A zero-length edge has no direction: its vertex goes.
        if (l0 > Fixed(0) && l1 > Fixed(0)) {
            d0 = (Fixed::One() / l0) * d0;
            d1 = (Fixed::One() / l1) * d1;
            const Fixed cross = MathUtils::Cross(d0, d1);
            const Fixed dot = FixedVector2::Dot(d0, d1);
            // With unit edges the cross product is the sine of the turn, whatever the edge
            // lengths. The dot test keeps a spike that doubles back, whose cross product is also
            // near zero.
            if (!(Abs(cross) < tolerance && dot > Fixed(0))) continue;
        }
        merge[i] = true;
        --kept;
    }
    // When fewer than 3 vertices would remain, the whole input comes back instead of a collapsed
    // outline.
    if (kept == n || kept < 3) return vertices;
    Vertices result;
    for (int i = 0; i < n; ++i) {
        if (!merge[i]) result.push_back(vertices[i]);
    }
    return result;
}

Vertices SimplifyTools::MergeIdenticalPoints(const Vertices& vertices) {
    std::set<std::pair<int64_t, int64_t>> seen;
    Vertices result;
    for (const FixedVector2& v : vertices) {
        // Raw values are compared, so only exact repeats go, adjacent or not.
        if (seen.emplace(v.x.RawValue(), v.y.RawValue()).second) result.push_back(v);
    }
    return result;
}

Vertices SimplifyTools::ReduceByDistance(const Vertices& vertices, Fixed distance) {
    if (vertices.Count() <= 3) return vertices;
    const Fixed distance2 = distance * distance;
    Vertices simplified;
    for (int i = 0; i < vertices.Count(); ++i) {
        // An edge of exactly this length also drops its start. Points at x = 0, 1, 2, 10 with
        // distance 1 leave 2 and 10.
        if (FixedVector2::DistanceSquared(vertices.NextVertex(i), vertices[i]) <= distance2) continue;
        simplified.push_back(vertices[i]);
    }
    return simplified;
}

Vertices SimplifyTools::ReduceByNth(const Vertices& vertices, int nth) {
    if (vertices.Count() <= 3 || nth <= 0) return vertices;
    Vertices result;
    for (int i = 0; i < vertices.Count(); ++i) {
        // With nth = 3, six vertices lose those at index 0 and 3; with nth = 1 nothing is left.
        if (i % nth == 0) continue;
        result.push_back(vertices[i]);
    }
    return result;
}

Vertices SimplifyTools::ReduceByArea(const Vertices& vertices, Fixed areaTolerance) {
    // Checked before the vertex count, so a negative tolerance throws for a triangle too.
    if (areaTolerance < Fixed(0))
        throw Corvane::Platform::ArgumentOutOfRangeException("must be equal to or greater than zero.", "areaTolerance");
    if (vertices.Count() <= 3) return vertices;
    const Fixed twice = areaTolerance * Fixed(2);
    const int n = vertices.Count();
    Vertices result;
    FixedVector2 last = vertices[n - 1];
    for (int i = 0; i < n; ++i) {
        const FixedVector2& current = vertices[i];
        // The final vertex is measured against the first one kept, since vertices[0] may have been
        // dropped.
        const FixedVector2& next = i + 1 < n ? vertices[i + 1] : (result.empty() ? vertices[0] : result.front());
        if (Abs(MathUtils::Area(last, current, next)) <= twice) continue;
        result.push_back(current);
        // Moves only when a vertex is kept, so the small steps of a gentle curve add up until one
        // exceeds the tolerance.
        last = current;
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
