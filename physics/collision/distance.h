// Distance between convex shapes (GJK) and the shape cast of one shape towards
// another. Pure functions of their arguments except the optional profile
// counters; nothing allocates.
//
//   DistanceInput in;  in.ProxyA.Set(shapeA, 0);  in.ProxyB.Set(shapeB, 0);
//   in.TransformA = xfA;  in.TransformB = xfB;  in.UseRadii = true;
//   SimplexCache cache;  DistanceOutput out;
//   DistanceAlgorithm::Distance(out, cache, in);   // out.Distance, out.PointA, out.PointB
//
// DistanceProxy::Set throws NotSupportedException for an unknown shape class;
// simplex operations throw ArgumentOutOfRangeException ("Count") for a count
// outside 1 .. 3, which consistent caches never produce.
#pragma once

#include <cstdint>

#include "physics/collision/shapes/shape.h"
#include "physics/common/fixed_array.h"

namespace Ostrel::Physics2D::Collision {

// Counters only.
class GJkProfile {
public:
    int32_t GjkCalls = 0;
    int32_t GjkIters = 0;
    int32_t GjkMaxIters = 0;
};

// The vertices of a convex shape (or one chain segment) and its radius. For a
// polygon the vertices are the shape's own array; circles, edges and chain
// segments keep theirs inside the proxy, so building one never allocates.
// The proxy must not outlive the shape it was set from.
class DistanceProxy {
public:
    DistanceProxy() = default;
    DistanceProxy(const DistanceProxy& other) { *this = other; }
    DistanceProxy& operator=(const DistanceProxy& other);

    const FixedVector2* Vertices = nullptr;
    int32_t Count = 0;
    Fixed Radius;

    void Set(const Shapes::Shape& shape, int index);
    // Uses the caller's vertices directly; they must stay alive and unchanged.
    void Set(const FixedVector2* vertices, int count, Fixed radius);

    // The vertex farthest along d (the lowest index on ties).
    int GetSupport(const FixedVector2& d) const;
    const FixedVector2& GetSupportVertex(const FixedVector2& d) const { return Vertices[GetSupport(d)]; }
    int GetVertexCount() const { return Count; }
    // Throws IndexOutOfRangeException outside 0 .. Count - 1.
    const FixedVector2& GetVertex(int index) const;

private:
    FixedVector2 m_buffer[2];
};

struct DistanceInput {
    DistanceProxy ProxyA;
    DistanceProxy ProxyB;
    Transform TransformA;
    Transform TransformB;
    bool UseRadii = false;
};

struct DistanceOutput {
    FixedVector2 PointA;  // closest point on A
    FixedVector2 PointB;  // closest point on B
    Fixed Distance;
    int32_t Iterations = 0;
};

// Warm-start data for the next call on the same pair. Count 0 is an empty cache.
struct SimplexCache {
    Fixed Metric;
    uint16_t Count = 0;
    Common::FixedArray3<uint8_t> IndexA;
    Common::FixedArray3<uint8_t> IndexB;
};

struct SimplexVertex {
    FixedVector2 Wa;  // support point in proxy A
    FixedVector2 Wb;  // support point in proxy B
    FixedVector2 W;   // Wb - Wa
    Fixed A;          // barycentric weight of the closest point
    int32_t IndexA = 0;
    int32_t IndexB = 0;
};

struct Simplex {
    Common::FixedArray3<SimplexVertex> Vertices;
    int32_t Count = 0;

    void ReadCache(const SimplexCache& cache, const DistanceProxy& proxyA, const Transform& transformA,
                   const DistanceProxy& proxyB, const Transform& transformB);
    void WriteCache(SimplexCache& cache) const;
    FixedVector2 GetSearchDirection() const;
    FixedVector2 GetClosestPoint() const;
    void GetWitnessPoints(FixedVector2& pA, FixedVector2& pB) const;
    Fixed GetMetric() const;
    void Solve2();
    void Solve3();
};

struct ShapeCastInput {
    DistanceProxy ProxyA;
    DistanceProxy ProxyB;
    Transform TransformA;
    Transform TransformB;
    FixedVector2 TranslationB;
};

struct ShapeCastOutput {
    FixedVector2 Point;
    FixedVector2 Normal;
    Fixed Lambda;
    int32_t Iterations = 0;
    int64_t LambdaValue = 0;  // always 0
};

class DistanceAlgorithm {
public:
    static constexpr int MaxIterations = 20;

    static void Distance(DistanceOutput& output, SimplexCache& cache, const DistanceInput& input,
                         GJkProfile* profile = nullptr);
    // True on a hit within TranslationB (Lambda in [0, 1]). isOverlap is set when
    // the shapes already overlap at the start; then Lambda is 0 and the result false.
    static bool ShapeCast(ShapeCastOutput& output, bool& isOverlap, const ShapeCastInput& input);
};

}  // namespace Ostrel::Physics2D::Collision
