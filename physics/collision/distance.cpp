/*
 * Measures the distance between two convex vertex sets and sweeps one set towards another, by
 * reducing and growing a simplex of at most three points in the space of vertex differences. A
 * DistanceProxy presents each shape as a plain vertex list with a radius. Distance seeds a Simplex
 * from the caller's cache, then alternates between cutting it down to the part nearest the origin
 * and adding a support point, and stores the result in the cache. ShapeCast uses the same simplex
 * steps but starts empty and advances the second set along its translation. The solvers must set
 * the weights before closest or witness points are read from two or three vertices.
 */
#include "physics/collision/distance.h"

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Collision {

using Common::MathExtensions;
using Common::MathUtils;

namespace {
// Being [[noreturn]], this lets the default branches of the Simplex switches end without returning
// a value.
[[noreturn]] void ThrowCount() {
    throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                         "Count");
}
}  // namespace

DistanceProxy& DistanceProxy::operator=(const DistanceProxy& other) {
    if (this == &other) return *this;
    m_buffer[0] = other.m_buffer[0];
    m_buffer[1] = other.m_buffer[1];
    Count = other.Count;
    Radius = other.Radius;
    // A proxy whose vertices sit in its own buffer must be re-pointed at the new owner's buffer;
    // copying the pointer would leave this proxy reading from the other one, which may be gone by
    // then. Vertices owned by a shape or caller stay shared.
    Vertices = other.Vertices == other.m_buffer ? m_buffer : other.Vertices;
    return *this;
}

void DistanceProxy::Set(const Shapes::Shape& shape, int index) {
    using Shapes::ShapeType;
    // The static_casts below rest on ShapeType() matching the real class of the shape. Only the
    // chain case reads index.
    switch (shape.ShapeType()) {
        case ShapeType::Circle: {
            const auto& circle = static_cast<const Shapes::CircleShape&>(shape);
            m_buffer[0] = circle.Position;
            Vertices = m_buffer;
            Count = 1;
            Radius = circle.Radius();
            break;
        }
        case ShapeType::Polygon: {
            const auto& polygon = static_cast<const Shapes::PolygonShape&>(shape);
            Vertices = polygon.Vertices.data();
            Count = polygon.Count;
            Radius = polygon.Radius();
            break;
        }
        case ShapeType::Chain: {
            const auto& chain = static_cast<const Shapes::ChainShape&>(shape);
            m_buffer[0] = chain.Vertices[index];
            // The segment after the last vertex closes the loop: with 4 vertices, index 2 gives
            // vertices 2 and 3, while index 3 gives vertices 3 and 0.
            m_buffer[1] = index + 1 < chain.Count ? chain.Vertices[index + 1] : chain.Vertices[0];
            Vertices = m_buffer;
            Count = 2;
            Radius = chain.Radius();
            break;
        }
        case ShapeType::Edge: {
            const auto& edge = static_cast<const Shapes::EdgeShape&>(shape);
            m_buffer[0] = edge.Vertex1;
            m_buffer[1] = edge.Vertex2;
            Vertices = m_buffer;
            Count = 2;
            Radius = edge.Radius();
            break;
        }
        default:
            throw Corvane::Platform::NotSupportedException();
    }
}

void DistanceProxy::Set(const FixedVector2* vertices, int count, Fixed radius) {
    Vertices = vertices;
    Count = count;
    Radius = radius;
}

// Scans all vertices for the largest dot product. For the square (1,-1), (1,1), (-1,1), (-1,-1)
// and d = (1,0) the values are 1, 1, -1, -1, and the strict comparison keeps index 0.
int DistanceProxy::GetSupport(const FixedVector2& d) const {
    // A default-constructed proxy has Count 0 and a null vertex pointer, so it has to be stopped
    // before Vertices[0] is read.
    if (Count <= 0) throw Corvane::Platform::IndexOutOfRangeException();
    int bestIndex = 0;
    Fixed bestValue = FixedVector2::Dot(Vertices[0], d);
    for (int i = 1; i < Count; ++i) {
        const Fixed value = FixedVector2::Dot(Vertices[i], d);
        if (value > bestValue) {
            bestIndex = i;
            bestValue = value;
        }
    }
    return bestIndex;
}

const FixedVector2& DistanceProxy::GetVertex(int index) const {
    if (index < 0 || index >= Count) throw Corvane::Platform::IndexOutOfRangeException();
    return Vertices[index];
}

// Rebuilds the simplex from cached vertex indices under the current transforms, so a pair that
// moved little starts close to its answer. The cache holds no positions, only indices and a size
// measure.
void Simplex::ReadCache(const SimplexCache& cache, const DistanceProxy& proxyA, const Transform& transformA,
                        const DistanceProxy& proxyB, const Transform& transformB) {
    Count = cache.Count;
    for (int i = 0; i < Count; ++i) {
        SimplexVertex& v = Vertices[i];
        v.IndexA = cache.IndexA[i];
        v.IndexB = cache.IndexB[i];
        // GetVertex checks the range, so a cached index beyond the vertices of the present proxy
        // throws instead of reading past the array.
        v.Wa = MathUtils::Mul(transformA, proxyA.GetVertex(v.IndexA));
        v.Wb = MathUtils::Mul(transformB, proxyB.GetVertex(v.IndexB));
        v.W = v.Wb - v.Wa;
        // Weights are not cached. Solve2 or Solve3 computes them in the first pass of Distance,
        // and a single point is read without its weight.
        v.A = Fixed(0);
    }
    // Flush the cached simplex when its metric changed substantially.
    if (Count > 1) {
        // A single point has metric 0 and would fail the test below every time, hence the guard on
        // Count. With a cached metric of 2 the simplex is kept while the new metric lies in 1 to
        // 4; 0.9 or 4.1 flushes it.
        const Fixed metric1 = cache.Metric;
        const Fixed metric2 = GetMetric();
        if (metric2 < Fixed::Half() * metric1 || Fixed(2) * metric1 < metric2 || metric2 < Settings::Epsilon) {
            Count = 0;
        }
    }
    // Reached with an empty cache or after a flush. Any vertex pair is a valid start, so the first
    // of each proxy is used.
    if (Count == 0) {
        SimplexVertex& v = Vertices[0];
        v.IndexA = 0;
        v.IndexB = 0;
        v.Wa = MathUtils::Mul(transformA, proxyA.GetVertex(0));
        v.Wb = MathUtils::Mul(transformB, proxyB.GetVertex(0));
        v.W = v.Wb - v.Wa;
        v.A = Fixed(1);
        Count = 1;
    }
}

// Indices are narrowed to bytes, so warm starting relies on vertex indices of at most 255. An
// empty simplex throws in GetMetric before the cache is touched.
void Simplex::WriteCache(SimplexCache& cache) const {
    cache.Metric = GetMetric();
    cache.Count = static_cast<uint16_t>(Count);
    for (int i = 0; i < Count; ++i) {
        cache.IndexA[i] = static_cast<uint8_t>(Vertices[i].IndexA);
        cache.IndexB[i] = static_cast<uint8_t>(Vertices[i].IndexB);
    }
}

// Gives the direction from the current simplex towards the origin, not normalized. It is meant to
// be called after the solver has dropped the vertices that do not matter.
FixedVector2 Simplex::GetSearchDirection() const {
    switch (Count) {
        case 1:
            return -Vertices[0].W;
        case 2: {
            // The perpendicular of the edge is used, turned to the origin's side. For W values
            // (1,-1) and (1,1), e12 is (0,2), sgn is 2 and the result is (-2,0), which points from
            // the edge to the origin.
            const FixedVector2 e12 = Vertices[1].W - Vertices[0].W;
            const Fixed sgn = MathUtils::Cross(e12, -Vertices[0].W);
            // Origin left of e12, else right.
            return sgn > Fixed(0) ? MathUtils::Cross(Fixed(1), e12) : MathUtils::Cross(e12, Fixed(1));
        }
        case 3:
            return FixedVector2();
        default:
            ThrowCount();
    }
}

FixedVector2 Simplex::GetClosestPoint() const {
    switch (Count) {
        case 1:
            return Vertices[0].W;
        case 2:
            return Vertices[0].A * Vertices[0].W + Vertices[1].A * Vertices[1].W;
        case 3:
            // The solver keeps three vertices only when the origin lies inside the triangle, so
            // the closest point is the origin itself.
            return FixedVector2();
        default:
            ThrowCount();
    }
}

// Applies the weights found for W to the points on each proxy. As W = Wb - Wa, the difference pB -
// pA equals the closest point of the simplex.
void Simplex::GetWitnessPoints(FixedVector2& pA, FixedVector2& pB) const {
    switch (Count) {
        case 1:
            pA = Vertices[0].Wa;
            pB = Vertices[0].Wb;
            break;
        case 2:
            pA = Vertices[0].A * Vertices[0].Wa + Vertices[1].A * Vertices[1].Wa;
            pB = Vertices[0].A * Vertices[0].Wb + Vertices[1].A * Vertices[1].Wb;
            break;
        case 3:
            pA = Vertices[0].A * Vertices[0].Wa + Vertices[1].A * Vertices[1].Wa + Vertices[2].A * Vertices[2].Wa;
            // With the origin inside, both weighted sums describe the same point. Copying it makes
            // the distance exactly 0, free of rounding differences.
            pB = pA;
            break;
        default:
            ThrowCount();
    }
}

// Measures the size of the simplex for the cache: length for two points, twice the signed area for
// three. The points (0,0), (2,0), (0,2) give 4, and the same triangle in clockwise order gives -4,
// which ReadCache flushes.
Fixed Simplex::GetMetric() const {
    switch (Count) {
        case 1:
            return Fixed(0);
        case 2:
            return FixedVector2::Distance(Vertices[0].W, Vertices[1].W);
        case 3:
            return MathUtils::Cross(Vertices[1].W - Vertices[0].W, Vertices[2].W - Vertices[0].W);
        default:
            ThrowCount();
    }
}

// Closest point on a segment to the origin, by barycentric coordinates.
void Simplex::Solve2() {
    const FixedVector2 w1 = Vertices[0].W;
    const FixedVector2 w2 = Vertices[1].W;
    const FixedVector2 e12 = w2 - w1;

    // w1 region
    const Fixed d12_2 = -FixedVector2::Dot(w1, e12);
    // Also catches an edge of zero length, where both dot products are 0, so the division further
    // down never sees a zero sum.
    if (d12_2 <= Fixed(0)) {
        Vertices[0].A = Fixed(1);
        Count = 1;
        return;
    }
    // w2 region
    const Fixed d12_1 = FixedVector2::Dot(w2, e12);
    if (d12_1 <= Fixed(0)) {
        Vertices[1].A = Fixed(1);
        Count = 1;
        // Survivors are packed to the front because Distance and ShapeCast write the next support
        // point at Vertices[Count]. The weight is set before the copy so that it travels along.
        Vertices[0] = Vertices[1];
        return;
    }
    // e12 region
    const Fixed inv_d12 = Fixed(1) / (d12_1 + d12_2);
    Vertices[0].A = d12_1 * inv_d12;
    Vertices[1].A = d12_2 * inv_d12;
    Count = 2;
}

// Closest point on a triangle to the origin, by Voronoi regions.
void Simplex::Solve3() {
    const FixedVector2 w1 = Vertices[0].W;
    const FixedVector2 w2 = Vertices[1].W;
    const FixedVector2 w3 = Vertices[2].W;

    const FixedVector2 e12 = w2 - w1;
    const Fixed w1e12 = FixedVector2::Dot(w1, e12);
    const Fixed w2e12 = FixedVector2::Dot(w2, e12);
    // For each edge, the _1 value is the unscaled weight of its first vertex and the _2 value that
    // of its second. A value of 0 or less means the origin projects beyond the opposite end.
    const Fixed d12_1 = w2e12;
    const Fixed d12_2 = -w1e12;

    const FixedVector2 e13 = w3 - w1;
    const Fixed w1e13 = FixedVector2::Dot(w1, e13);
    const Fixed w3e13 = FixedVector2::Dot(w3, e13);
    const Fixed d13_1 = w3e13;
    const Fixed d13_2 = -w1e13;

    const FixedVector2 e23 = w3 - w2;
    const Fixed w2e23 = FixedVector2::Dot(w2, e23);
    const Fixed w3e23 = FixedVector2::Dot(w3, e23);
    const Fixed d23_1 = w3e23;
    const Fixed d23_2 = -w2e23;

    // Multiplying by n123 makes the signs below independent of the triangle's winding. A d123
    // value of 0 or less puts the origin on or outside the edge opposite that vertex. A flat
    // triangle makes all three 0, which the <= in the edge tests accepts.
    const Fixed n123 = MathUtils::Cross(e12, e13);
    const Fixed d123_1 = n123 * MathUtils::Cross(w2, w3);
    const Fixed d123_2 = n123 * MathUtils::Cross(w3, w1);
    const Fixed d123_3 = n123 * MathUtils::Cross(w1, w2);

    const Fixed zero(0);
    // w1 region
    if (d12_2 <= zero && d13_2 <= zero) {
        Vertices[0].A = Fixed(1);
        Count = 1;
        return;
    }
    // e12
    if (d12_1 > zero && d12_2 > zero && d123_3 <= zero) {
        const Fixed inv_d12 = Fixed(1) / (d12_1 + d12_2);
        Vertices[0].A = d12_1 * inv_d12;
        Vertices[1].A = d12_2 * inv_d12;
        Count = 2;
        return;
    }
    // e13
    if (d13_1 > zero && d13_2 > zero && d123_2 <= zero) {
        const Fixed inv_d13 = Fixed(1) / (d13_1 + d13_2);
        Vertices[0].A = d13_1 * inv_d13;
        Vertices[2].A = d13_2 * inv_d13;
        Count = 2;
        // Vertex 2 fills the slot of the dropped vertex 1, so the two kept points are adjacent at
        // the front.
        Vertices[1] = Vertices[2];
        return;
    }
    // w2 region
    if (d12_1 <= zero && d23_2 <= zero) {
        Vertices[1].A = Fixed(1);
        Count = 1;
        Vertices[0] = Vertices[1];
        return;
    }
    // w3 region
    if (d13_1 <= zero && d23_1 <= zero) {
        Vertices[2].A = Fixed(1);
        Count = 1;
        Vertices[0] = Vertices[2];
        return;
    }
    // e23
    if (d23_1 > zero && d23_2 > zero && d123_1 <= zero) {
        const Fixed inv_d23 = Fixed(1) / (d23_1 + d23_2);
        Vertices[1].A = d23_1 * inv_d23;
        Vertices[2].A = d23_2 * inv_d23;
        Count = 2;
        // The kept edge is now stored as w3, w2. The reversed order does no harm, since
        // GetSearchDirection works out the origin's side anew.
        Vertices[0] = Vertices[2];
        return;
    }
    // Inside the triangle.
    const Fixed inv_d123 = Fixed(1) / (d123_1 + d123_2 + d123_3);
    Vertices[0].A = d123_1 * inv_d123;
    Vertices[1].A = d123_2 * inv_d123;
    Vertices[2].A = d123_3 * inv_d123;
    Count = 3;
}

// Works on the cores first, ignoring radii, and applies the radii at the end. The cache is both
// read and overwritten, so it should belong to this pair of proxies.
void DistanceAlgorithm::Distance(DistanceOutput& output, SimplexCache& cache, const DistanceInput& input,
                                 GJkProfile* profile) {
    if (profile != nullptr) ++profile->GjkCalls;
    output = DistanceOutput();
    const DistanceProxy& proxyA = input.ProxyA;
    const DistanceProxy& proxyB = input.ProxyB;
    const Transform& transformA = input.TransformA;
    const Transform& transformB = input.TransformB;

    Simplex simplex;
    simplex.ReadCache(cache, proxyA, transformA, proxyB, transformB);

    // The last simplex, to detect a repeated support pair.
    int saveA[3] = {0, 0, 0};
    int saveB[3] = {0, 0, 0};

    int iter = 0;
    while (iter < MaxIterations) {
        // Saved before solving, because the solver may drop vertices; comparing with the full
        // earlier set also recognises a dropped vertex that comes back.
        const int saveCount = simplex.Count;
        for (int i = 0; i < saveCount; ++i) {
            saveA[i] = simplex.Vertices[i].IndexA;
            saveB[i] = simplex.Vertices[i].IndexB;
        }
        switch (simplex.Count) {
            case 1: break;
            case 2: simplex.Solve2(); break;
            case 3: simplex.Solve3(); break;
            default: ThrowCount();
        }
        // The origin is inside the triangle.
        if (simplex.Count == 3) break;

        const FixedVector2 d = simplex.GetSearchDirection();
        // For one point a tiny d means the cores touch there; for two it means the edge is too
        // short to give a usable direction.
        if (d.LengthSquared() < Settings::Epsilon * Settings::Epsilon) break;

        // At most two vertices remain at this point, so the slot exists. The new vertex does not
        // count until the increment at the end of the loop, so leaving on a duplicate keeps the
        // solved simplex intact.
        SimplexVertex& vertex = simplex.Vertices[simplex.Count];
        // Taking A farthest along -d and B farthest along d yields the difference Wb - Wa farthest
        // along d. Directions are only rotated into local space, as translation does not affect
        // them.
        vertex.IndexA = proxyA.GetSupport(MathUtils::MulT(transformA.Rotation, -d));
        vertex.Wa = MathUtils::Mul(transformA, proxyA.GetVertex(vertex.IndexA));
        vertex.IndexB = proxyB.GetSupport(MathUtils::MulT(transformB.Rotation, d));
        vertex.Wb = MathUtils::Mul(transformB, proxyB.GetVertex(vertex.IndexB));
        vertex.W = vertex.Wb - vertex.Wa;

        ++iter;
        if (profile != nullptr) ++profile->GjkIters;

        // A repeated support point means no further progress.
        bool duplicate = false;
        for (int i = 0; i < saveCount; ++i) {
            if (vertex.IndexA == saveA[i] && vertex.IndexB == saveB[i]) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) break;
        ++simplex.Count;
    }
    if (profile != nullptr && iter > profile->GjkMaxIters) profile->GjkMaxIters = iter;

    simplex.GetWitnessPoints(output.PointA, output.PointB);
    output.Distance = FixedVector2::Distance(output.PointA, output.PointB);
    output.Iterations = iter;
    simplex.WriteCache(cache);

    if (input.UseRadii) {
        const Fixed rA = proxyA.Radius;
        const Fixed rB = proxyB.Radius;
        // For core points (0,0) and (5,0) with radii 1 and 2, the distance becomes 2 and the
        // points move to (1,0) and (3,0). The Epsilon test keeps nearly coincident points away
        // from the normalization.
        if (output.Distance > rA + rB && output.Distance > Settings::Epsilon) {
            // Move the witness points to the outer surfaces.
            output.Distance -= rA + rB;
            const FixedVector2 normal = FixedVector2::Normalize(output.PointB - output.PointA);
            output.PointA += rA * normal;
            output.PointB -= rB * normal;
        } else {
            // The shapes overlap: both points in the middle.
            const FixedVector2 p = Fixed::Half() * (output.PointA + output.PointB);
            output.PointA = p;
            output.PointB = p;
            output.Distance = Fixed(0);
        }
    }
}

bool DistanceAlgorithm::ShapeCast(ShapeCastOutput& output, bool& isOverlap, const ShapeCastInput& input) {
    output = ShapeCastOutput();
    // A miss reports the whole translation as free; the overlap and hit paths replace this value.
    output.Lambda = Fixed(1);
    isOverlap = false;

    const DistanceProxy& proxyA = input.ProxyA;
    const DistanceProxy& proxyB = input.ProxyB;
    // Radii below PolygonRadius are raised to it, so even sharp shapes keep a margin between their
    // cores.
    const Fixed radiusA = Max(proxyA.Radius, Settings::PolygonRadius);
    const Fixed radiusB = Max(proxyB.Radius, Settings::PolygonRadius);
    const Fixed radius = radiusA + radiusB;
    const Transform& xfA = input.TransformA;
    const Transform& xfB = input.TransformB;
    const FixedVector2 r = input.TranslationB;
    FixedVector2 n;
    Fixed lambda(0);

    Simplex simplex;
    simplex.Count = 0;

    // Support points in the direction -r.
    int indexA = proxyA.GetSupport(MathUtils::MulT(xfA.Rotation, -r));
    FixedVector2 wA = MathUtils::Mul(xfA, proxyA.GetVertex(indexA));
    int indexB = proxyB.GetSupport(MathUtils::MulT(xfB.Rotation, r));
    FixedVector2 wB = MathUtils::Mul(xfB, proxyB.GetVertex(indexB));
    FixedVector2 v = wA - wB;

    // Target distance between the cores.
    const Fixed sigma = Max(Settings::PolygonRadius, radius - Settings::PolygonRadius);
    const Fixed tolerance = Fixed::Half() * Settings::LinearSlop;

    int iter = 0;
    while (iter < MaxIterations && Abs(v.Length() - sigma) > tolerance) {
        ++output.Iterations;

        // Support in direction -v (A - B).
        indexA = proxyA.GetSupport(MathUtils::MulT(xfA.Rotation, -v));
        wA = MathUtils::Mul(xfA, proxyA.GetVertex(indexA));
        indexB = proxyB.GetSupport(MathUtils::MulT(xfB.Rotation, v));
        wB = MathUtils::Mul(xfB, proxyB.GetVertex(indexB));
        const FixedVector2 p = wA - wB;

        // -v is a normal at p; intersect the ray with that plane.
        v = FixedVector2::Normalize(v);
        const Fixed vp = FixedVector2::Dot(v, p);
        const Fixed vr = FixedVector2::Dot(v, r);
        if (vp - sigma > lambda * vr) {
            // B does not move towards A along v, so the gap cannot close.
            if (vr <= Fixed(0)) return false;  // miss
            // Advances B until the gap along v equals sigma. With vp = 5, sigma = 1 and vr = 8,
            // lambda becomes 4 / 8 = 0.5: B has moved 4 and a gap of 1 remains.
            lambda = (vp - sigma) / vr;
            if (lambda > Fixed(1)) return false;  // miss
            n = -v;
            // Older vertices were built with the previous lambda shift and cannot be mixed with
            // points for the new one.
            simplex.Count = 0;
        }

        // The simplex works on B - A shifted by lambda * r; the support point
        // itself stays unshifted so that the plane lies in unshifted space.
        SimplexVertex& vertex = simplex.Vertices[simplex.Count];
        // The roles are swapped compared with Distance: the Wa side holds the shifted point of B
        // and the Wb side the point of A, which makes W equal to A - B like v.
        vertex.IndexA = indexB;
        vertex.Wa = wB + lambda * r;
        vertex.IndexB = indexA;
        vertex.Wb = wA;
        vertex.W = vertex.Wb - vertex.Wa;
        vertex.A = Fixed(1);
        ++simplex.Count;

        switch (simplex.Count) {
            case 1: break;
            case 2: simplex.Solve2(); break;
            case 3: simplex.Solve3(); break;
            default: ThrowCount();
        }
        // Three points: the origin is inside, the shapes overlap.
        if (simplex.Count == 3) {
            isOverlap = true;
            output.Lambda = Fixed(0);
            return false;
        }
        v = simplex.GetClosestPoint();
        ++iter;
    }

    if (iter == 0) {
        // Already at the target distance before any step: the simplex is empty,
        // so take the contact from a distance query at the start pose instead
        // of reading witness points that were never computed.
        DistanceInput din;
        din.ProxyA = proxyA;
        din.ProxyB = proxyB;
        din.TransformA = xfA;
        din.TransformB = xfB;
        din.UseRadii = false;
        SimplexCache cache;
        DistanceOutput dout;
        Distance(dout, cache, din);
        // Touching cores leave no direction for a normal, so this counts as an initial overlap.
        if (dout.Distance == Fixed(0)) {
            isOverlap = true;
            output.Lambda = Fixed(0);
            return false;
        }
        n = FixedVector2::Normalize(dout.PointB - dout.PointA);
        output.Point = dout.PointA + radiusA * n;
        output.Normal = n;
        output.Lambda = Fixed(0);
        output.Iterations = 0;
        return true;
    }

    FixedVector2 pointA, pointB;
    // Arguments are in swapped order because the Wa side belongs to B in this simplex.
    simplex.GetWitnessPoints(pointB, pointA);
    // v runs from B to A, so the normal points from A to B. If v has vanished, the normal from the
    // last advance is kept.
    if (v.LengthSquared() > Fixed(0)) n = FixedVector2::Normalize(-v);
    output.Point = pointA + radiusA * n;
    output.Normal = n;
    output.Lambda = lambda;
    output.Iterations = iter;
    return true;
}

}  // namespace Ostrel::Physics2D::Collision
