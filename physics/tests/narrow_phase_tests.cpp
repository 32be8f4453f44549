/*
 * Runs pairs of simple shapes through contact generation, closest distance, shape casting and time
 * of impact, and compares the results with geometry worked out by hand. Helpers build shapes and
 * transforms; the tests place these directly or wrap them in proxies and input structs, then read
 * a manifold or output struct. Shapes have a core and a radius around it, so many expected values
 * are a core gap combined with radii. Inputs that fixed point holds exactly often allow exact
 * comparison, while decimals and trigonometry mostly need a tolerance. The fixture resets static
 * settings before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision/collision_utils.h"
#include "physics/collision/distance.h"
#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/time_of_impact.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Collision;
using namespace Ostrel::Physics2D::Collision::Collider;
using namespace Ostrel::Physics2D::Collision::Shapes;
using Ostrel::Physics2D::Common::FixedArray2;
using Ostrel::Physics2D::Common::Rotation;
using Ostrel::Physics2D::Common::Sweep;
namespace P = Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

Fixed Raw(int64_t r) { return Fixed::FromRaw(r); }
FixedVector2 V(int x, int y) { return {Fixed(x), Fixed(y)}; }
FixedVector2 VD(double x, double y) { return {Fixed::FromDouble(x), Fixed::FromDouble(y)}; }
double D(Fixed f) { return f.ToDouble(); }
// Rotation takes sine and cosine, so (0, 1) means no turn and brings in no trigonometric rounding.
// AtAngle gives the angle in radians instead.
Transform At(FixedVector2 p) { return Transform(p, Rotation(Fixed(0), Fixed(1))); }
Transform AtAngle(FixedVector2 p, double degrees) {
    return Transform(p, Fixed::FromDouble(degrees * 3.14159265358979323846 / 180.0));
}
// The arguments are half extents: BoxShape(1, 1) is 2 wide and reaches from -1 to 1.
PolygonShape BoxShape(double hx, double hy) {
    PolygonShape p;
    p.SetAsBox(Fixed::FromDouble(hx), Fixed::FromDouble(hy));
    return p;
}
CircleShape Circle(double r, FixedVector2 pos = {}) {
    CircleShape c;
    c.SetRadius(Fixed::FromDouble(r));
    c.Position = pos;
    return c;
}

class NarrowPhase : public ::testing::Test {
protected:
    void SetUp() override { P::ResetAllStatics(); }
};

// Touching counts as contact, and one raw unit more ends it. The unit is not lost by squaring
// either: (2 + 2^-32)^2 exceeds 4 by about 2^-30, or four raw units. The manifold is reused, so
// the second call has to bring its count back to 0.
TEST_F(NarrowPhase, CirclesTouchAtExactlyTheRadiusSum) {
    const CircleShape a = Circle(1), b = Circle(1);
    Manifold m;
    CollisionUtils::CollideCircles(m, a, At(V(0, 0)), b, At(V(2, 0)));
    ASSERT_EQ(m.PointCount, 1);
    EXPECT_EQ(m.Type, ManifoldType::Circles);
    EXPECT_EQ(m.Points[0].Id.Key(), 0u);
    CollisionUtils::CollideCircles(m, a, At(V(0, 0)), b, At({Fixed(2) + Raw(1), Fixed(0)}));
    EXPECT_EQ(m.PointCount, 0);
}

// Key bytes, from the lowest, are A's index, B's index, A's type and B's type, with 1 for a face
// and 0 for a vertex. 0x00010301 thus reads as face 1 of A against vertex 3 of B. Manifold points
// are in B's frame, while the normal and reference point are in A's.
TEST_F(NarrowPhase, OverlappingBoxesGiveTwoFaceAPointsWithKeys) {
    const PolygonShape a = BoxShape(1, 1), b = BoxShape(1, 1);
    const Transform xfA = At(V(0, 0)), xfB = At(VD(1.5, 0));
    Manifold m;
    CollisionUtils::CollidePolygons(m, a, xfA, b, xfB);
    ASSERT_EQ(m.PointCount, 2);
    EXPECT_EQ(m.Type, ManifoldType::FaceA);
    EXPECT_EQ(m.LocalNormal, V(1, 0));
    EXPECT_EQ(m.LocalPoint, V(1, 0));
    // Reference edge 1 of A against B's vertices 3 and 0, both face-vertex features.
    EXPECT_EQ(m.Points[0].LocalPoint, V(-1, 1));
    EXPECT_EQ(m.Points[0].Id.Key(), 0x00010301u);
    EXPECT_EQ(m.Points[1].LocalPoint, V(-1, -1));
    EXPECT_EQ(m.Points[1].Id.Key(), 0x00010001u);

    // B's left side lies at x = 0.5 and A's right side at x = 1. Each surface is moved outwards by
    // its radius r, giving 0.5 - r and 1 + r. The contact point is their middle, 0.75, and the
    // separation is -0.5 - 2r.
    WorldManifold wm;
    wm.Initialize(m, xfA, a.Radius(), xfB, b.Radius());
    const Fixed r = Settings::PolygonRadius;
    EXPECT_EQ(wm.Normal, V(1, 0));
    EXPECT_EQ(wm.Points[0], FixedVector2(Raw(0xC0000000), Fixed(1)));  // (0.75, 1)
    EXPECT_EQ(wm.Separations[0], -Fixed::Half() - r - r);
    EXPECT_EQ(wm.Separations[1], -Fixed::Half() - r - r);
}

// A's face stays the reference until B's separation is larger by more than a margin. Without the
// margin, tiny rotations could swap the reference face from step to step and change the contact
// keys with it.
TEST_F(NarrowPhase, ReferenceFaceHysteresis) {
    const PolygonShape a = BoxShape(1, 1), b = BoxShape(1, 1);
    Manifold m;
    // Tilting A by 1 degree makes B's separation larger by 2 (1 - cos) = 0.0003 < EN1 * LinearSlop.
    CollisionUtils::CollidePolygons(m, a, AtAngle(V(0, 0), 1), b, At(V(2, 0)));
    ASSERT_GT(m.PointCount, 0);
    EXPECT_EQ(m.Type, ManifoldType::FaceA);
    // At 3 degrees the difference (0.0027) exceeds it and B's face becomes the reference.
    CollisionUtils::CollidePolygons(m, a, AtAngle(V(0, 0), 3), b, At(V(2, 0)));
    ASSERT_GT(m.PointCount, 0);
    // With B's face as the reference, the contact points are vertices of A, so type 0 belongs in
    // A's slot once the feature is flipped.
    EXPECT_EQ(m.Type, ManifoldType::FaceB);
    // Features are flipped so that A's index comes first.
    for (int i = 0; i < m.PointCount; ++i) EXPECT_EQ(m.Points[i].Id.ContactFeature.TypeA, 0);
}

TEST_F(NarrowPhase, SeparatedPolygonsHaveNoManifold) {
    const PolygonShape a = BoxShape(1, 1), b = BoxShape(1, 1);
    Manifold m;
    // The limit is the sum of both polygon radii, about 0.02. A gap of 0.03 lies beyond it, while
    // 0.015 still makes contact although the cores do not touch.
    CollisionUtils::CollidePolygons(m, a, At(V(0, 0)), b, At(VD(2.03, 0)));
    EXPECT_EQ(m.PointCount, 0);
    CollisionUtils::CollidePolygons(m, a, At(V(0, 0)), b, At(VD(2.015, 0)));  // within the two skins
    EXPECT_EQ(m.PointCount, 2);
}

// The reach is the circle's 0.5 plus the polygon's 0.01. In the vertex row the centre is (0.3,
// 0.4) from the corner, a distance of 0.5, so it touches with normal (0.6, 0.8). At (1.4, 1.4) the
// distance is 0.566 and there is no contact, even though each face separation is just 0.4.
TEST_F(NarrowPhase, PolygonAndCircleRegions) {
    const PolygonShape box = BoxShape(1, 1);
    struct Row {
        const char* name;
        FixedVector2 center;
        int points;
        FixedVector2 localNormal, localPoint;
    } rows[] = {
        {"centre inside: face midpoint", VD(0.5, 0), 1, V(1, 0), V(1, 0)},
        {"face region", VD(1.2, 0.3), 1, V(1, 0), V(1, 0)},
        {"vertex region", VD(1.3, 1.4), 1, VD(0.6, 0.8), V(1, 1)},
        {"too far from the face", VD(1.6, 0), 0, {}, {}},
        {"too far from the vertex", VD(1.4, 1.4), 0, {}, {}},
    };
    const CircleShape c = Circle(0.5);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Manifold m;
        CollisionUtils::CollidePolygonAndCircle(m, box, At(V(0, 0)), c, At(r.center));
        ASSERT_EQ(m.PointCount, r.points);
        // Without points the other manifold fields carry no result, so they are not compared.
        if (r.points == 0) continue;
        EXPECT_EQ(m.Type, ManifoldType::FaceA);
        EXPECT_NEAR(D(m.LocalNormal.x), D(r.localNormal.x), 1e-8);
        EXPECT_NEAR(D(m.LocalNormal.y), D(r.localNormal.y), 1e-8);
        EXPECT_EQ(m.LocalPoint, r.localPoint);
    }
}

TEST_F(NarrowPhase, EdgeAndCircleRegionsAndKeys) {
    EdgeShape edge;
    // A two-sided edge collides from above and below, with the normal turned towards the circle. A
    // face hit has key 0x10000, meaning type 1 for A; a hit on an end has type 0 and the end's
    // index, 0 or 1.
    edge.SetTwoSided(V(1, 0), V(-1, 0));
    const CircleShape c = Circle(0.5);
    struct Row {
        const char* name;
        FixedVector2 center;
        uint32_t key;
        ManifoldType type;
        FixedVector2 localNormal;
    } rows[] = {
        {"face region", VD(0, 0.4), 0x10000u, ManifoldType::FaceA, V(0, 1)},
        {"face region from behind flips the normal", VD(0, -0.4), 0x10000u, ManifoldType::FaceA, V(0, -1)},
        {"vertex 1 (region A)", VD(1.2, 0.3), 0u, ManifoldType::Circles, V(0, 0)},
        {"vertex 2 (region B)", VD(-1.2, 0.3), 1u, ManifoldType::Circles, V(0, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Manifold m;
        CollisionUtils::CollideEdgeAndCircle(m, edge, At(V(0, 0)), c, At(r.center));
        ASSERT_EQ(m.PointCount, 1);
        EXPECT_EQ(m.Points[0].Id.Key(), r.key);
        EXPECT_EQ(m.Type, r.type);
        EXPECT_EQ(m.LocalNormal, r.localNormal);
    }

    // One-sided (right to left, so that (e.y, -e.x) points up).
    struct GhostRow {
        const char* name;
        FixedVector2 v3;
        FixedVector2 center;
        int points;
    } ghosts[] = {
        {"behind a one-sided edge", V(-2, 0), VD(0, -0.4), 0},
        {"past the end over a collinear next edge: the next edge owns it", V(-2, 0), VD(-1.2, 0.1), 0},
        {"past the end where the next edge falls away steeply", V(-1, -2), VD(-1.2, 0.1), 1},
    };
    for (const GhostRow& g : ghosts) {
        SCOPED_TRACE(g.name);
        EdgeShape one;
        one.SetOneSided(V(2, 0), V(1, 0), V(-1, 0), g.v3);
        Manifold m;
        CollisionUtils::CollideEdgeAndCircle(m, one, At(V(0, 0)), c, At(g.center));
        EXPECT_EQ(m.PointCount, g.points);
        if (g.points == 1) {
            EXPECT_EQ(m.Points[0].Id.Key(), 1u);
        }
    }
}

TEST_F(NarrowPhase, BoxAcrossTwoChainSegmentsCrossesSmoothly) {
    ChainShape chain;
    const std::vector<FixedVector2> pts = {V(2, 0), V(0, 0), V(-2, 0)};
    // The last two arguments are the neighbours before the first point and after the last. The
    // points run from right to left, which makes the solid side of both segments face up.
    chain.CreateChain(pts, 3, V(4, 0), V(-4, 0));
    const PolygonShape box = BoxShape(0.5, 0.5);
    // The box sinks 0.001 into the chain and spans x from -0.5 to 0.5, so it rests on both
    // segments and covers their common vertex at the origin. A sideways normal there would catch a
    // box sliding along a flat floor.
    const Transform xfBox = At(VD(0, 0.5 - 0.001));
    for (int child = 0; child < chain.GetChildCount(); ++child) {
        SCOPED_TRACE(child);
        EdgeShape edge;
        chain.GetChildEdge(edge, child);
        Manifold m;
        CollisionUtils::CollideEdgeAndPolygon(m, edge, At(V(0, 0)), box, xfBox);
        // Both segments push straight up with face contacts; none against the inner vertex.
        ASSERT_EQ(m.PointCount, 2);
        EXPECT_EQ(m.Type, ManifoldType::FaceA);
        EXPECT_EQ(m.LocalNormal, V(0, 1));
    }
}

// Fault pinned: the temporary polygon held 8 vertices, so an edge against a
// larger polygon overran it. It now holds the largest polygon (64).
TEST_F(NarrowPhase, EdgeAgainstPolygonOfMoreThanEightVertices) {
    for (int n : {9, 16, 64}) {
        SCOPED_TRACE(n);
        std::vector<FixedVector2> pts;
        for (int i = 0; i < n; ++i) {
            // The half step puts a flat side at the bottom for 16 and 64 vertices. With 9 the
            // lowest vertex is at 260 degrees, at y = -0.985, so the core still ends 0.005 above
            // the edge and only the radii bring them into contact.
            const double a = 2 * 3.14159265358979323846 * (i + 0.5) / n;
            pts.push_back(VD(std::cos(a), std::sin(a)));
        }
        PolygonShape poly;
        poly.Set(pts);
        // Makes sure that no vertices were merged or dropped while the polygon was built;
        // otherwise the case would run with fewer than n.
        ASSERT_EQ(poly.Count, n);
        EdgeShape edge;
        edge.SetTwoSided(V(3, 0), V(-3, 0));
        Manifold m;
        CollisionUtils::CollideEdgeAndPolygon(m, edge, At(V(0, 0)), poly, At(VD(0, 0.99)));
        ASSERT_GE(m.PointCount, 1);
        WorldManifold wm;
        wm.Initialize(m, At(V(0, 0)), edge.Radius(), At(VD(0, 0.99)), poly.Radius());
        EXPECT_NEAR(D(wm.Normal.y), 1.0, 1e-6);
        EXPECT_LT(D(wm.Separations[0]), 0.0);
    }
}

// The line keeps points with x up to 1. The signed distances are -1 and 1, so the cut lies at
// fraction 0.5 of the segment, at (1, 0). The new point replaces the clipped one and takes its B
// index, 7, from the first input vertex.
TEST_F(NarrowPhase, ClipSegmentAndPointStates) {
    FixedArray2<ClipVertex> in, out;
    in[0].Vector = V(0, 0);
    in[0].Id.ContactFeature = {1, 7, 1, 0};
    in[1].Vector = V(2, 0);
    const int n = CollisionUtils::ClipSegmentToLine(out, in, V(1, 0), Fixed(1), 5);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].Vector, V(0, 0));
    EXPECT_EQ(out[1].Vector, V(1, 0));
    // vertex 5 of A on the face of vIn[0]'s B feature
    EXPECT_EQ(out[1].Id.Key(), 0x01000705u);

    // Points are matched by key and not by position in the array: key 2 is second in the old
    // manifold and first in the new one, and counts as persisting. The first states describe old
    // points, the second ones new points.
    Manifold m1, m2;
    m1.PointCount = 2;
    m1.Points[0].Id.SetKey(1);
    m1.Points[1].Id.SetKey(2);
    m2.PointCount = 2;
    m2.Points[0].Id.SetKey(2);
    m2.Points[1].Id.SetKey(3);
    FixedArray2<PointState> s1, s2;
    CollisionUtils::GetPointStates(s1, s2, m1, m2);
    EXPECT_EQ(s1[0], PointState::RemoveState);
    EXPECT_EQ(s1[1], PointState::PersistState);
    EXPECT_EQ(s2[0], PointState::PersistState);
    EXPECT_EQ(s2[1], PointState::AddState);
    m2.PointCount = 1;
    // The state arrays are reused, so the call must overwrite the earlier AddState of a point that
    // no longer exists.
    CollisionUtils::GetPointStates(s1, s2, m1, m2);
    EXPECT_EQ(s2[1], PointState::NullState);
}

TEST_F(NarrowPhase, DistanceOfDisjointBoxesAndCacheReuse) {
    const PolygonShape a = BoxShape(1, 1), b = BoxShape(1, 1);
    DistanceInput in;
    in.ProxyA.Set(a, 0);
    in.ProxyB.Set(b, 0);
    in.TransformA = At(V(0, 0));
    in.TransformB = At(VD(4, 0.5));
    in.UseRadii = false;
    SimplexCache cache;
    DistanceOutput out;
    GJkProfile profile;
    DistanceAlgorithm::Distance(out, cache, in, &profile);
    EXPECT_NEAR(D(out.Distance), 2.0, 1e-8);
    EXPECT_NEAR(D(out.PointA.x), 1.0, 1e-8);
    EXPECT_NEAR(D(out.PointB.x), 3.0, 1e-8);
    // The facing sides are parallel and share the heights from -0.5 to 1, so many pairs of points
    // are equally close. The height is therefore only bounded, and the final simplex keeps two
    // vertices.
    EXPECT_GE(D(out.PointA.y), -0.5 - 1e-8);
    EXPECT_LT(out.Iterations, 20);
    EXPECT_EQ(profile.GjkCalls, 1);
    EXPECT_EQ(cache.Count, 2);

    const SimplexCache first = cache;
    DistanceOutput again;
    // The cache now holds the final simplex of the first call. Starting from it must give the same
    // distance in no more iterations.
    DistanceAlgorithm::Distance(again, cache, in, &profile);
    EXPECT_EQ(again.Distance, out.Distance);
    EXPECT_LE(again.Iterations, out.Iterations);
    EXPECT_EQ(cache.Count, first.Count);
    EXPECT_EQ(cache.IndexA[0], first.IndexA[0]);
    EXPECT_EQ(cache.IndexB[1], first.IndexB[1]);

    // With radii, both polygon radii come off the core distance: 2 - 2 * 0.01 = 1.98. The profile
    // argument can be left out.
    in.UseRadii = true;
    SimplexCache fresh;
    DistanceAlgorithm::Distance(out, fresh, in);
    EXPECT_NEAR(D(out.Distance), 2.0 - 2 * D(Settings::PolygonRadius), 1e-8);

    // Overlapping with radii: both points meet in the middle, distance 0.
    in.TransformB = At(VD(1.5, 0));
    SimplexCache c2;
    DistanceAlgorithm::Distance(out, c2, in);
    EXPECT_EQ(out.Distance, Fixed(0));
    EXPECT_EQ(out.PointA, out.PointB);
    EXPECT_TRUE(CollisionUtils::TestOverlap(a, 0, b, 0, At(V(0, 0)), At(VD(1.5, 0))));
    EXPECT_FALSE(CollisionUtils::TestOverlap(a, 0, b, 0, At(V(0, 0)), At(VD(2.5, 0))));
}

TEST_F(NarrowPhase, DistanceProxyShapesAndErrors) {
    ChainShape chain;
    const std::vector<FixedVector2> loop = {V(0, 0), V(1, 0), V(1, 1)};
    chain.CreateLoop(loop);
    DistanceProxy p;
    // Child 2 of a three-point loop is the closing edge, from the last point (1, 1) back to the
    // first (0, 0).
    p.Set(chain, 2);
    ASSERT_EQ(p.Count, 2);
    EXPECT_EQ(p.GetVertex(0), V(1, 1));
    EXPECT_EQ(p.GetVertex(1), V(0, 0));
    // The two vertices of a chain edge are stored in the proxy itself. A copy must point at its
    // own storage, or it would read vertices that change or vanish with the source.
    const DistanceProxy copy = p;  // keeps its own two vertices
    EXPECT_EQ(copy.GetVertex(1), V(0, 0));
    EXPECT_NE(copy.Vertices, p.Vertices);
    // The dot products with (-1, -1) are -2 for (1, 1) and 0 for (0, 0), so index 1 is the
    // farthest in that direction.
    EXPECT_EQ(p.GetSupport(V(-1, -1)), 1);
    EXPECT_THROW(p.GetVertex(2), P::IndexOutOfRangeException);

    // Has a type tag outside the real shapes and stub overrides, which allows the rejection in Set
    // to be tested.
    struct Odd final : Shape {
        Odd() : Shape(ShapeType::TypeCount, Fixed(0)) {}
        std::shared_ptr<Shape> Clone() const override { return nullptr; }
        int GetChildCount() const override { return 0; }
        bool TestPoint(const Transform&, const FixedVector2&) const override { return false; }
        bool RayCast(RayCastOutput&, const RayCastInput&, const Transform&, int) const override { return false; }
        void ComputeAABB(AABB&, const Transform&, int) const override {}
        void ComputeMass(MassData&, Fixed) const override {}
    } odd;
    EXPECT_THROW(p.Set(odd, 0), P::NotSupportedException);

    Simplex s;
    s.Count = 0;
    EXPECT_THAT([&] { s.GetMetric(); }, ThrowsExactly<P::ArgumentOutOfRangeException>(::testing::_, "Count"));
}

TEST_F(NarrowPhase, ShapeCastHitsAtTheAnalyticFraction) {
    const CircleShape circle = Circle(0.5);
    const PolygonShape box = BoxShape(0.5, 0.5);
    ShapeCastInput in;
    in.ProxyA.Set(circle, 0);
    in.ProxyB.Set(box, 0);
    in.TransformA = At(V(0, 0));
    in.TransformB = At(V(5, 0));
    in.TranslationB = V(-10, 0);
    ShapeCastOutput out;
    // Set to the opposite of the expected value, so the check fails if the call does not write it.
    bool overlap = true;
    ASSERT_TRUE(DistanceAlgorithm::ShapeCast(out, overlap, in));
    EXPECT_FALSE(overlap);
    // The cores stop at sigma = 0.5 + PolygonRadius - PolygonRadius: 4.5 - 10 lambda = 0.5.
    EXPECT_NEAR(D(out.Lambda), 0.4, 0.0003);
    EXPECT_NEAR(D(out.Normal.x), 1.0, 1e-6);
    EXPECT_NEAR(D(out.Point.x), 0.5, 1e-6);
    EXPECT_EQ(out.LambdaValue, 0);

    in.TranslationB = V(10, 0);  // moving away
    EXPECT_FALSE(DistanceAlgorithm::ShapeCast(out, overlap, in));
    EXPECT_FALSE(overlap);
    // The box side starts at x = 4.5 and 3 units bring it to 1.5, still beyond the stopping
    // distance of 0.5.
    in.TranslationB = V(-3, 0);  // too short
    EXPECT_FALSE(DistanceAlgorithm::ShapeCast(out, overlap, in));
}

// A false return means either a miss or a start in overlap, so a caller has to read the overlap
// flag to tell them apart.
TEST_F(NarrowPhase, ShapeCastThatStartsOverlappingReportsOverlap) {
    const PolygonShape a = BoxShape(1, 1), b = BoxShape(1, 1);
    ShapeCastInput in;
    in.ProxyA.Set(a, 0);
    in.ProxyB.Set(b, 0);
    in.TransformA = At(V(0, 0));
    in.TransformB = At(VD(0.5, 0.3));
    in.TranslationB = V(1, 0);
    ShapeCastOutput out;
    bool overlap = false;
    EXPECT_FALSE(DistanceAlgorithm::ShapeCast(out, overlap, in));
    EXPECT_TRUE(overlap);
    EXPECT_EQ(out.Lambda, Fixed(0));
}

// Fault pinned: when the loop condition failed before the first step, the
// cast reported a hit at radiusA * n from the origin with n unset.
TEST_F(NarrowPhase, ShapeCastAlreadyAtTargetDistanceReportsTheRealContact) {
    const CircleShape a = Circle(0.5), b = Circle(0.5);
    ShapeCastInput in;
    in.ProxyA.Set(a, 0);
    in.ProxyB.Set(b, 0);
    // Away from the origin, the contact point depends on A's position: 10 + 0.5 = 10.5, which a
    // value measured from the origin could not match.
    in.TransformA = At(V(10, 10));
    // Core distance equals sigma = 1 - PolygonRadius, so the loop never runs.
    in.TransformB = At({Fixed(11) - Settings::PolygonRadius, Fixed(10)});
    in.TranslationB = V(-1, 0);
    ShapeCastOutput out;
    bool overlap = true;
    ASSERT_TRUE(DistanceAlgorithm::ShapeCast(out, overlap, in));
    EXPECT_FALSE(overlap);
    EXPECT_EQ(out.Iterations, 0);
    EXPECT_EQ(out.Lambda, Fixed(0));
    EXPECT_NEAR(D(out.Normal.x), 1.0, 1e-8);
    EXPECT_EQ(out.Normal.y, Fixed(0));
    EXPECT_NEAR(D(out.Point.x), 10.5, 1e-8);
    EXPECT_EQ(out.Point.y, Fixed(10));
}

// Start and end centres are equal and the angles keep their defaults, so the pose is the same at
// every time.
Sweep Still(FixedVector2 c) {
    Sweep s;
    s.C0 = s.C = c;
    return s;
}

TEST_F(NarrowPhase, TimeOfImpactOfAFastCircleAgainstABox) {
    const PolygonShape box = BoxShape(1, 1);
    const CircleShape bullet = Circle(0.1);
    ToiInput in;
    in.ProxyA.Set(box, 0);
    in.ProxyB.Set(bullet, 0);
    in.SweepA = Still(V(0, 0));
    in.SweepB.C0 = V(-5, 0);
    in.SweepB.C = V(5, 0);
    in.Tmax = Fixed(1);
    ToiOutput out;
    ToiProfile profile;
    TimeOfImpact::ComputeTimeOfImpact(out, in, &profile);
    EXPECT_EQ(out.State, ToiState::Touching);
    // target = totalRadius - 3 LinearSlop = 0.11 - 0.015; core gap 4 - 10 t = target.
    const double target = D(Settings::PolygonRadius) + 0.1 - 3 * D(Settings::LinearSlop);
    const double t = (4.0 - target) / 10.0;
    // The allowed gap error, a quarter of LinearSlop, is divided by the speed of 10 to become an
    // error in time.
    EXPECT_NEAR(D(out.Time), t, D(Settings::LinearSlop) / 4 / 10 + 1e-7);
    EXPECT_LT(D(out.Time), 0.4) << "before the cores meet";
    EXPECT_EQ(profile.ToiCalls, 1);
    EXPECT_GE(profile.ToiIters, 1);

    in.SweepB = Still(VD(0.5, 0));  // inside the box
    TimeOfImpact::ComputeTimeOfImpact(out, in);
    EXPECT_EQ(out.State, ToiState::Overlapped);
    EXPECT_EQ(out.Time, Fixed(0));

    // The path stays 2 above the top of the box, so the gap never closes and the reported time is
    // Tmax.
    in.SweepB.C0 = V(-5, 3);
    in.SweepB.C = V(5, 3);  // passes above
    TimeOfImpact::ComputeTimeOfImpact(out, in);
    EXPECT_EQ(out.State, ToiState::Separated);
    EXPECT_EQ(out.Time, Fixed(1));
}

TEST_F(NarrowPhase, TimeOfImpactWithRotation) {
    // A thin rotating bar sweeps into a box to its right.
    const PolygonShape bar = BoxShape(2, 0.05);
    const PolygonShape box = BoxShape(0.5, 0.5);
    ToiInput in;
    in.ProxyA.Set(bar, 0);
    in.ProxyB.Set(box, 0);
    in.SweepA = Still(V(0, 0));
    // The bar turns from upright to lying flat, and in both end poses it is clear of the box,
    // which fills x from 1 to 2 and y from 0.5 to 1.5. It has to pass through the box in between:
    // the corner (1, 1.5) is 1.8 from the pivot and the bar reaches 2. Checking the end poses
    // alone would miss the hit.
    in.SweepA.A0 = FixedMath::HalfPi;
    in.SweepA.A = Fixed(0);
    in.SweepB = Still(VD(1.5, 1.0));
    in.Tmax = Fixed(1);
    ToiOutput out;
    TimeOfImpact::ComputeTimeOfImpact(out, in);
    ASSERT_EQ(out.State, ToiState::Touching);
    EXPECT_GT(D(out.Time), 0.0);
    EXPECT_LT(D(out.Time), 1.0);
    // At the reported time the shapes are within the target distance.
    Transform xfA, xfB;
    // Both sweeps are evaluated at the reported time, and Distance then measures the gap
    // independently of the solver that found that time.
    in.SweepA.GetTransform(xfA, out.Time);
    in.SweepB.GetTransform(xfB, out.Time);
    DistanceInput din;
    din.ProxyA = in.ProxyA;
    din.ProxyB = in.ProxyB;
    din.TransformA = xfA;
    din.TransformB = xfB;
    SimplexCache cache;
    DistanceOutput dout;
    DistanceAlgorithm::Distance(dout, cache, din);
    // PolygonRadius is twice LinearSlop, so this is 4 - 3 = 1 slop, about 0.005, the same as the
    // lower bound applied below. It is a gap between cores, so the distance must be measured
    // without radii.
    const double target = 2 * D(Settings::PolygonRadius) - 3 * D(Settings::LinearSlop);
    EXPECT_NEAR(D(dout.Distance), std::max(target, D(Settings::LinearSlop)), D(Settings::LinearSlop) / 4 + 1e-6);
}

}  // namespace
