/*
 * Measures, transforms and checks polygon outlines, and turns an outline with holes into triangle
 * indices. Areas, centroids and projections are rounded Fixed sums, while side-of-line, between
 * and crossing tests go through the Exact predicates. Triangulate turns the outline
 * counter-clockwise, joins the holes in with CutHoleInShape, gives equal corners one output slot
 * and hands the ring to Detail::EarClip. A ring with bridges visits some corners twice, so ring
 * positions and output indices are kept apart.
 */
#include "physics/polygon/vertices.h"

#include <algorithm>
#include <map>

#include "physics/polygon/ear_clipper.h"
#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/polygon_log.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

using Corvane::Platform::Abs;

// Works for both windings, and the border counts as inside. CutHoleInShape needs this, since its
// triangle m, hit, p is counter-clockwise when p is above the ray and clockwise when it is below.
bool Vertices::Triangle::ContainsPoint(const FixedVector2& p) const {
    const int o1 = Exact::Orient(A, B, p), o2 = Exact::Orient(B, C, p), o3 = Exact::Orient(C, A, p);
    return (o1 >= 0 && o2 >= 0 && o3 >= 0) || (o1 <= 0 && o2 <= 0 && o3 <= 0);
}

// Shoelace sum, positive for a counter-clockwise outline. The unit square (0,0), (1,0), (1,1),
// (0,1) adds 0 + 1 + 1 + 0 = 2 and halves to 1; listed backwards it gives -1.
Fixed Vertices::GetSignedArea() const {
    if (Count() < 3) return Fixed(0);
    Fixed area = Fixed(0);
    for (int i = 0; i < Count(); ++i) {
        const int j = (i + 1) % Count();
        const FixedVector2& vi = (*this)[i];
        const FixedVector2& vj = (*this)[j];
        area += vi.x * vj.y;
        area -= vi.y * vj.x;
    }
    return area / Fixed(2);
}

Fixed Vertices::GetArea() const { return Abs(GetSignedArea()); }

// Sums the triangles between the origin and each edge. Their centres are (p1 + p2) / 3 and their
// areas are signed, so the parts outside the outline cancel and both windings give the same point.
FixedVector2 Vertices::GetCentroid() const {
    if (Count() < 3) return FixedVector2();
    const Fixed inv3 = Fixed::One() / Fixed(3);
    FixedVector2 c;
    Fixed area = Fixed(0);
    for (int i = 0; i < Count(); ++i) {
        const FixedVector2& p1 = (*this)[i];
        const FixedVector2& p2 = NextVertex(i);
        const Fixed triangleArea = Fixed::Half() * MathUtils::Cross(p1, p2);
        area += triangleArea;
        c += (triangleArea * inv3) * (p1 + p2);
    }
    if (area == Fixed(0)) return FixedVector2();
    return (Fixed::One() / area) * c;
}

Collision::AABB Vertices::GetAABB() const {
    if (empty()) return {};
    FixedVector2 lower = front(), upper = front();
    for (const FixedVector2& v : *this) {
        lower = FixedVector2::Min(lower, v);
        upper = FixedVector2::Max(upper, v);
    }
    return {lower, upper};
}

void Vertices::Translate(const FixedVector2& value) {
    for (FixedVector2& v : *this) v += value;
    for (Vertices& hole : Holes) hole.Translate(value);
}

void Vertices::Scale(const FixedVector2& value) {
    for (FixedVector2& v : *this) v = {v.x * value.x, v.y * value.y};
    for (Vertices& hole : Holes) hole.Scale(value);
}

void Vertices::Rotate(Fixed angle) {
    const Fixed c = FixedMath::Cos(angle), s = FixedMath::Sin(angle);
    // Both coordinates are computed before v is assigned, so the second expression still reads the
    // old v.x.
    for (FixedVector2& v : *this) v = {v.x * c - v.y * s, v.x * s + v.y * c};
    for (Vertices& hole : Holes) hole.Rotate(angle);
}

// Tests every vertex against every edge instead of only the turn at each corner: a pentagram turns
// the same way at all corners, but has vertices on both sides of its edges and is rejected.
// Vertices in line with an edge are allowed.
bool Vertices::IsConvex() const {
    if (Count() < 3) return false;
    const Fixed area = GetSignedArea();
    if (area == Fixed(0)) return false;
    const int sign = area > Fixed(0) ? 1 : -1;
    for (int i = 0; i < Count(); ++i) {
        const FixedVector2& a = (*this)[i];
        const FixedVector2& b = NextVertex(i);
        if (a == b) continue;
        for (int j = 0; j < Count(); ++j) {
            if (Exact::Orient(a, b, (*this)[j]) * sign < 0) return false;
        }
    }
    return true;
}

bool Vertices::IsCounterClockWise() const { return Count() >= 3 && GetSignedArea() > Fixed(0); }

// A zero-area outline never counts as counter-clockwise, so each call reverses it. Holes keep
// their order.
void Vertices::ForceCounterClockWise() {
    if (Count() >= 3 && !IsCounterClockWise()) std::reverse(begin(), end());
}

bool Vertices::IsSimple() const {
    // Repeated neighbours are zero-length edges, which CheckPolygon reports on
    // their own; simplicity is judged on the outline without them.
    std::vector<FixedVector2> p;
    // A A B C A becomes A B C: this loop drops the second A and the one after it drops the closing
    // A.
    for (const FixedVector2& v : *this) {
        if (p.empty() || p.back() != v) p.push_back(v);
    }
    while (p.size() > 1 && p.back() == p.front()) p.pop_back();
    const int n = static_cast<int>(p.size());
    if (n < 3) return false;
    for (int i = 0; i < n; ++i) {
        // Going straight on is allowed, doubling back is not: (0,0), (1,0), (2,0) passes at its
        // middle vertex, while (0,0), (2,0), (1,0) fails because next lies between prev and v.
        const FixedVector2& prev = p[(i + n - 1) % n];
        const FixedVector2& v = p[i];
        const FixedVector2& next = p[(i + 1) % n];
        // Neighbouring edges may only meet at their shared vertex.
        if (Exact::Orient(prev, v, next) == 0 && (Exact::Between(v, next, prev) || Exact::Between(v, prev, next)))
            return false;
    }
    for (int i = 0; i < n; ++i) {
        // Starting at i + 2 leaves out the following edge, and the check below leaves out the last
        // edge against the first. Those pairs share a vertex and would count as intersecting.
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (Exact::SegmentsIntersect(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    }
    return true;
}

// The first failing test names the error, so the order matters. The count check bounds the
// quadratic tests behind it, and since IsConvex accepts both windings, a clockwise convex outline
// gets as far as NotCounterClockWise.
PolygonError Vertices::CheckPolygon() const {
    if (Count() < 3 || Count() > Settings::MaxPolygonVertices) return PolygonError::InvalidAmountOfVertices;
    if (!IsSimple()) return PolygonError::NotSimple;
    if (GetArea() <= Settings::Epsilon) return PolygonError::AreaTooSmall;
    if (!IsConvex()) return PolygonError::NotConvex;
    for (int i = 0; i < Count(); ++i) {
        const FixedVector2 edge = NextVertex(i) - (*this)[i];
        if (edge.LengthSquared() <= Settings::EpsilonSqr) return PolygonError::SideTooSmall;
    }
    if (!IsCounterClockWise()) return PolygonError::NotCounterClockWise;
    return PolygonError::NoError;
}

void Vertices::ProjectToAxis(const FixedVector2& axis, Fixed& min, Fixed& max) const {
    min = max = Fixed(0);
    if (empty()) return;
    min = max = FixedVector2::Dot(axis, front());
    for (const FixedVector2& v : *this) {
        const Fixed d = FixedVector2::Dot(v, axis);
        if (d < min) min = d;
        if (d > max) max = d;
    }
}

int Vertices::PointInPolygon(const FixedVector2& point) const {
    int wn = 0;
    for (int i = 0; i < Count(); ++i) {
        const FixedVector2& a = (*this)[i];
        const FixedVector2& b = NextVertex(i);
        const int o = Exact::Orient(a, b, point);
        if (o == 0 && Exact::Between(a, b, point)) return 0;
        // An edge covers its lower end but not its upper one, so a vertex level with the point is
        // not counted twice. For (0.5, 0.5) in the counter-clockwise unit square only the right
        // edge, going up with the point on its left, counts, and wn ends at 1.
        if (a.y <= point.y) {
            if (b.y > point.y && o > 0) ++wn;
        } else if (b.y <= point.y && o < 0) {
            --wn;
        }
    }
    return wn != 0 ? 1 : -1;
}

bool Vertices::PointInPolygonAngle(const FixedVector2& point) const {
    Fixed angle = Fixed(0);
    for (int i = 0; i < Count(); ++i) {
        const FixedVector2 p1 = (*this)[i] - point;
        const FixedVector2 p2 = NextVertex(i) - point;
        angle += MathUtils::VectorAngle(p1, p2);
    }
    return Abs(angle) >= Settings::Pi;
}

std::string Vertices::ToString() const {
    std::string s;
    for (int i = 0; i < Count(); ++i) {
        s += (*this)[i].ToString();
        if (i < Count() - 1) s += " ";
    }
    return s;
}

// A zero area is reported as Clockwise, in line with IsCounterClockWise.
Vertices::WindingOrder Vertices::DetermineWindingOrder(const Vertices& vertices) {
    return vertices.GetSignedArea() > Fixed(0) ? WindingOrder::CounterClockwise : WindingOrder::Clockwise;
}

// The iterator constructor takes only the points, so the flag and the holes are copied by hand.
// The holes keep their own winding.
Vertices Vertices::ReverseWindingOrder(const Vertices& vertices) {
    Vertices r(vertices.rbegin(), vertices.rend());
    r.AttachedToBody = vertices.AttachedToBody;
    r.Holes = vertices.Holes;
    return r;
}

Vertices Vertices::EnsureWindingOrder(const Vertices& vertices, WindingOrder windingOrder) {
    if (DetermineWindingOrder(vertices) != windingOrder) return ReverseWindingOrder(vertices);
    return vertices;
}

namespace {

// Callers must rule out an empty v, for which the returned 0 is no valid index.
int RightmostIndex(const Vertices& v) {
    int best = 0;
    for (int i = 1; i < v.Count(); ++i) {
        if (Exact::Less(v[best], v[i])) best = i;
    }
    return best;
}

// The direction to m leaves vertex i of the counter-clockwise outline into its inside.
bool OpensToward(const Vertices& shape, int i, const FixedVector2& m) {
    // At a convex or straight corner the inside is what lies left of both edges, at a reflex
    // corner what lies left of either. A direction along an edge does not count as left.
    const FixedVector2& p = shape.PreviousVertex(i);
    const FixedVector2& v = shape[i];
    const FixedVector2& n = shape.NextVertex(i);
    const bool left1 = Exact::Orient(p, v, m) > 0, left2 = Exact::Orient(v, n, m) > 0;
    return Exact::Orient(p, v, n) >= 0 ? (left1 && left2) : (left1 || left2);
}

}  // namespace

Vertices Vertices::CutHoleInShape(const Vertices& shapeVerts, const Vertices& holeVerts) {
    if (shapeVerts.Count() < 3 || holeVerts.Count() < 3)
        throw Corvane::Platform::ArgumentException("A shape and a hole need at least 3 vertices each.");
    const Vertices shape = EnsureWindingOrder(shapeVerts, WindingOrder::CounterClockwise);
    const Vertices hole = EnsureWindingOrder(holeVerts, WindingOrder::Clockwise);
    PolygonLog::Debug("\nCutting hole into shape...");

    const int mi = RightmostIndex(hole);
    const FixedVector2 m = hole[mi];

    // Closest edge crossed by the ray from m toward +x.
    int edge = -1;
    Fixed bestX = Fixed(0);
    for (int i = 0; i < shape.Count(); ++i) {
        const FixedVector2& a = shape[i];
        const FixedVector2& b = shape.NextVertex(i);
        // Skips horizontal edges too, which keeps the division by b.y - a.y below away from zero.
        if ((a.y > m.y) == (b.y > m.y)) continue;
        // Inside goes left of the edge: a crossing edge seen from m goes upward.
        if (Exact::Orient(a, b, m) <= 0) continue;
        const Fixed x = a.x + (m.y - a.y) * ((b.x - a.x) / (b.y - a.y));
        if (x < m.x) continue;
        if (edge < 0 || x < bestX) {
            edge = i;
            bestX = x;
        }
    }
    if (edge < 0) throw Corvane::Platform::ArgumentException("The hole does not lie inside the shape.");

    const FixedVector2 hit(bestX, m.y);
    int pi = shape[edge].x > shape.NextVertex(edge).x ? edge : shape.NextIndex(edge);
    // When the ray meets a corner exactly, that corner is the bridge end and the search for hiding
    // vertices is skipped.
    if (shape[edge] == hit) pi = edge;
    if (shape.NextVertex(edge) == hit) pi = shape.NextIndex(edge);

    // Reflex vertices inside the triangle m, hit, p hide p; the one at the
    // smallest angle to the ray is visible instead.
    if (shape[pi] != hit) {
        const FixedVector2 p = shape[pi];
        int best = pi;
        for (int i = 0; i < shape.Count(); ++i) {
            if (i == pi) continue;
            const FixedVector2& v = shape[i];
            if (Exact::Orient(shape.PreviousVertex(i), v, shape.NextVertex(i)) > 0) continue;
            if (v == p || !Vertices::Triangle{m, hit, p}.ContainsPoint(v)) continue;
            if (v.x < m.x) continue;
            const FixedVector2& b = shape[best];
            // Compare |angle| to +x: |dy1| * dx2 against |dy2| * dx1.
            const FixedVector2 d1 = v - m, d2 = b - m;
            // Folding y to its absolute value lets vertices above and below the ray compete. With
            // d1 = (2, -1) and d2 = (1, 1) the turn from (2, 1) to (1, 1) is positive, so v has
            // the smaller angle and wins. On equal angles the nearer vertex wins, as it would
            // block the farther one.
            const FixedVector2 a1(d1.x, Abs(d1.y)), a2(d2.x, Abs(d2.y));
            const int turn = Exact::Orient(FixedVector2(), a1, a2);
            if (turn > 0 || (turn == 0 && d1.LengthSquared() < d2.LengthSquared())) best = i;
        }
        pi = best;
    }
    // Copies of the same point from earlier bridges: take the one that opens toward the hole.
    for (int i = 0; i < shape.Count(); ++i) {
        // Copies share coordinates but have different neighbours, and a bridge from the wrong copy
        // would cross the outline.
        if (shape[i] == shape[pi] && OpensToward(shape, i, m)) {
            pi = i;
            break;
        }
    }

    PolygonLog::Debug("Inserting hole at injection point " + shape[pi].ToString() + " starting at hole vertex " +
                      m.ToString() + ".");
    Vertices result;
    result.reserve(shape.size() + hole.size() + 2);
    result.insert(result.end(), shape.begin(), shape.begin() + pi + 1);
    // Running up to and including Count() repeats m, and the bridge corner is added again
    // afterwards, so the bridge is walked in both directions. A square with a four-corner hole
    // gives 4 + 4 + 2 = 10 vertices.
    for (int k = 0; k <= hole.Count(); ++k) {
        const FixedVector2& v = hole[(mi + k) % hole.Count()];
        PolygonLog::Debug("Inserting vertex " + v.ToString() + " after vertex " + result.back().ToString() + ".");
        result.push_back(v);
    }
    result.push_back(shape[pi]);
    result.insert(result.end(), shape.begin() + pi + 1, shape.end());
    result.AttachedToBody = shapeVerts.AttachedToBody;
    return result;
}

// outputVertices must not be the input list itself, because it is cleared before the input is
// read. The exception for too few vertices leaves both outputs untouched.
void Vertices::Triangulate(const Vertices& inputVertices, WindingOrder desiredWindingOrder,
                           std::vector<FixedVector2>& outputVertices, std::vector<int>& indices) {
    if (inputVertices.Count() < 3)
        throw Corvane::Platform::ArgumentException("Must have at least 3 vertices.", "inputVertices");
    outputVertices.clear();
    indices.clear();

    Vertices shape = EnsureWindingOrder(inputVertices, WindingOrder::CounterClockwise);
    shape.Holes.clear();
    // Rightmost holes first, so that each bridge sees the outline as already cut.
    std::vector<Vertices> holes = inputVertices.Holes;
    std::stable_sort(holes.begin(), holes.end(), [](const Vertices& a, const Vertices& b) {
        // Empty holes sort last, since they have no rightmost vertex to compare.
        if (a.empty() || b.empty()) return !a.empty() && b.empty();
        return Exact::Less(b[RightmostIndex(b)], a[RightmostIndex(a)]);
    });
    for (const Vertices& hole : holes) {
        if (hole.Count() >= 3) shape = CutHoleInShape(shape, hole);
    }

    // Every distinct corner once, in first-seen order.
    std::map<std::pair<int64_t, int64_t>, int> slot;
    std::vector<int> ringToOut(shape.size());
    for (int i = 0; i < shape.Count(); ++i) {
        const auto key = std::make_pair(shape[i].x.RawValue(), shape[i].y.RawValue());
        // emplace keeps an existing entry, so a bridge copy gets the slot of its first appearance.
        // The 10-vertex ring of a square with a square hole yields 8 output corners.
        const auto [it, inserted] = slot.emplace(key, static_cast<int>(outputVertices.size()));
        if (inserted) outputVertices.push_back(shape[i]);
        ringToOut[i] = it->second;
    }
    const std::vector<FixedVector2>& ring = shape;
    for (const auto& t : Detail::EarClip(ring)) {
        indices.push_back(ringToOut[t[0]]);
        // EarClip gets a counter-clockwise ring; swapping the last two corners, (0, 1, 2) to (0,
        // 2, 1), turns a triangle clockwise.
        if (desiredWindingOrder == WindingOrder::CounterClockwise) {
            indices.push_back(ringToOut[t[1]]);
            indices.push_back(ringToOut[t[2]]);
        } else {
            indices.push_back(ringToOut[t[2]]);
            indices.push_back(ringToOut[t[1]]);
        }
    }
}

}  // namespace Ostrel::Physics2D::Common
