/*
 * Checks the collision shapes against values worked out by hand: hull building, mass, ray casts,
 * point tests, bounding boxes and cloning. Small helpers turn integers, doubles or raw bits into
 * the fixed-point inputs. Results expected to be exact are compared with EXPECT_EQ, some of them
 * on raw bits, while results that may pick up rounding are compared as doubles with a tolerance.
 * The tests build their own shapes and share no objects, so one can be changed without disturbing
 * the others.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/collision/aabb.h"
#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "platform/base/errors.h"
#include "testing/throws.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Collision;
using namespace Ostrel::Physics2D::Collision::Shapes;
using Ostrel::Physics2D::Common::Rotation;
namespace P = Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

// Takes the bit pattern directly. With 32 fraction bits, 0x40000000 is 2^30 / 2^32 = 0.25.
Fixed Raw(int64_t r) { return Fixed::FromRaw(r); }
FixedVector2 V(int x, int y) { return {Fixed(x), Fixed(y)}; }
// Goes through double, so a value such as 0.001 lands on a nearby fixed-point value; use V where
// the coordinates must be exact.
FixedVector2 VD(double x, double y) { return {Fixed::FromDouble(x), Fixed::FromDouble(y)}; }
Transform Identity() {
    Transform t;
    t.SetIdentity();
    return t;
}
double D(Fixed f) { return f.ToDouble(); }

TEST(PolygonShape, SetBuildsCounterClockwiseHullFromRightmostLowest) {
    const std::vector<FixedVector2> clockwise = {V(0, 0), V(0, 1), V(1, 1), V(1, 0)};
    PolygonShape p;
    p.Set(clockwise);
    ASSERT_EQ(p.Count, 4);
    // The hull starts at the largest x. (1, 0) and (1, 1) tie there, and the lower y wins. From
    // that point the order is counterclockwise, although the input runs clockwise.
    const FixedVector2 verts[] = {V(1, 0), V(1, 1), V(0, 1), V(0, 0)};
    // Normal i belongs to the edge from vertex i to vertex i + 1. The first edge is e = (0, 1),
    // and its outward normal (e.y, -e.x) is (1, 0).
    const FixedVector2 normals[] = {V(1, 0), V(0, 1), V(-1, 0), V(0, -1)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.Vertices[i], verts[i]);
        EXPECT_EQ(p.Normals[i], normals[i]);
    }
    EXPECT_NEAR(D(p.Centroid.x), 0.5, 1e-8);
    EXPECT_NEAR(D(p.Centroid.y), 0.5, 1e-8);
    EXPECT_TRUE(p.Validate());
}

// The points passed in have no influence here: the result is centred on the origin with half
// extents of 1, far from (5, 5) and (6, 7). Set returning normally therefore does not prove that
// its points were used.
TEST(PolygonShape, SetWithTwoPointsMakesTheTwoByTwoBox) {
    PolygonShape p;
    const std::vector<FixedVector2> two = {V(5, 5), V(6, 7)};
    p.Set(two);
    ASSERT_EQ(p.Count, 4);
    EXPECT_EQ(p.Vertices[0], V(-1, -1));
    EXPECT_EQ(p.Vertices[2], V(1, 1));
    EXPECT_EQ(p.Centroid, FixedVector2());
}

// Points 0.001 apart count as one. In the second row that leaves (0, 0), (1, 0) and (2, 0): enough
// points, but no area. The third row passes three points that weld into one and throws, so the
// fallback box of the two-point case is not chosen by the number left after welding.
TEST(PolygonShape, SetWeldsNearPointsAndRejectsDegenerateHulls) {
    struct Row {
        const char* name;
        std::vector<FixedVector2> in;
        int count;  // -1: throws
    } rows[] = {
        {"close pair welded, triangle left", {V(0, 0), V(1, 0), VD(1, 0.001), V(0, 1)}, 3},
        {"close pair welded, collinear rest", {V(0, 0), V(1, 0), VD(1, 0.001), V(2, 0)}, -1},
        {"all welded into one", {V(0, 0), VD(0.001, 0), VD(0, 0.001)}, -1},
        {"collinear input", {V(0, 0), V(1, 1), V(2, 2), V(3, 3)}, -1},
        {"interior point dropped", {V(0, 0), V(4, 0), V(1, 1), V(0, 4)}, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PolygonShape p;
        if (r.count < 0) {
            EXPECT_THAT([&] { p.Set(r.in); }, ThrowsExactly<P::InvalidOperationException>("Invalid polygon shape"));
        } else {
            p.Set(r.in);
            EXPECT_EQ(p.Count, r.count);
            EXPECT_TRUE(p.Validate());
        }
    }
}

TEST(PolygonShape, SetUsesOnlyTheFirst64Points) {
    std::vector<FixedVector2> pts;
    for (int i = 0; i < 64; ++i) {
        // Neighbours on this circle are about 0.98 apart, far more than the weld distance, so all
        // 64 points survive as corners.
        const double a = 2 * 3.14159265358979 * i / 64;
        pts.push_back(VD(10 * std::cos(a), 10 * std::sin(a)));
    }
    for (int i = 0; i < 6; ++i) pts.push_back(V(100 + i, 100));
    PolygonShape p;
    p.Set(pts);
    EXPECT_EQ(p.Count, 64);
    // The six extra points have x of at least 100, so a single one reaching the hull would break
    // this bound. The margin above the radius of 10 absorbs rounding.
    for (int i = 0; i < p.Count; ++i) EXPECT_LT(D(p.Vertices[i].x), 10.5);
}

// Fault pinned: the hull walk was unbounded. Coordinates this far apart make
// the cross products wrap, and the walk then cycles without returning to its
// start; it must stop with the shape's error instead of overrunning the hull.
TEST(PolygonShape, SetOfAWrappingInputThrowsInsteadOfOverrunning) {
    const std::vector<FixedVector2> pts = {V(-7936, 16), V(28416, -19685), V(-24987, -9629), V(-31780, -11879)};
    PolygonShape p;
    EXPECT_THAT([&] { p.Set(pts); }, ThrowsExactly<P::InvalidOperationException>("Invalid polygon shape"));
}

TEST(PolygonShape, BoxMassMatchesAnalyticValues) {
    PolygonShape box;
    box.SetAsBox(Fixed(1), Fixed(1));
    MassData md;
    box.ComputeMass(md, Fixed(2));
    EXPECT_EQ(md.Mass, Fixed(8));  // density 2 * area 4, exact
    EXPECT_NEAR(D(md.Center.x), 0.0, 1e-8);
    EXPECT_NEAR(D(md.Center.y), 0.0, 1e-8);
    // I = m (w^2 + h^2) / 12 = 8 * 8 / 12
    EXPECT_NEAR(D(md.RotationInertia), 16.0 / 3.0, 1e-6);

    PolygonShape moved;
    // Half extents 1 and 0.5 give a 2 by 1 box of area 2. Moving it off the origin separates
    // inertia about the origin from inertia about the centroid, which coincide for the first box.
    moved.SetAsBox(Fixed(1), Fixed::Half(), V(3, 0), Fixed(0));
    moved.ComputeMass(md, Fixed(1));
    EXPECT_EQ(md.Mass, Fixed(2));
    EXPECT_NEAR(D(md.Center.x), 3.0, 1e-7);
    // about the origin: m (w^2 + h^2) / 12 + m d^2 = 2 * 5 / 12 + 18
    EXPECT_NEAR(D(md.RotationInertia), 10.0 / 12.0 + 18.0, 1e-6);
}

TEST(CircleShape, MassBoxAndPointTest) {
    CircleShape c;
    c.SetRadius(Fixed(1));
    MassData md;
    c.ComputeMass(md, Fixed(1));
    // The circle still sits at the origin, so no offset term enters: mass is density * Pi * r^2
    // and inertia is mass * r^2 / 2.
    EXPECT_EQ(md.Mass.RawValue(), 0x3243F6A88LL);             // Pi
    EXPECT_EQ(md.RotationInertia.RawValue(), 0x1921FB544LL);  // Pi / 2
    c.Position = V(1, 0);
    // Rotation takes the sine first, so (0, 1) means no turn. The circle's centre lands at (1, 0)
    // + (0, 2) = (1, 2).
    const Transform xf(V(0, 2), Rotation(Fixed(0), Fixed(1)));
    AABB box;
    c.ComputeAABB(box, xf, 0);
    EXPECT_EQ(box.LowerBound, V(0, 1));
    EXPECT_EQ(box.UpperBound, V(2, 3));
    EXPECT_TRUE(c.TestPoint(xf, V(2, 2)));   // on the rim
    EXPECT_FALSE(c.TestPoint(xf, VD(2.001, 2)));
}

TEST(ShapeRayCast, AnalyticHits) {
    // The ray is 6 long and meets x = -1 after 2 units, for the box and the circle alike: 2 / 6 =
    // 1/3, cut off to 0x55555555.
    RayCastInput in{V(-3, 0), V(3, 0), Fixed(1)};
    RayCastOutput out;
    PolygonShape box;
    box.SetAsBox(Fixed(1), Fixed(1));
    ASSERT_TRUE(box.RayCast(out, in, Identity(), 0));
    EXPECT_EQ(out.Fraction.RawValue(), 0x55555555);  // One / 3
    EXPECT_EQ(out.Normal, V(-1, 0));

    CircleShape circle;
    circle.SetRadius(Fixed(1));
    ASSERT_TRUE(circle.RayCast(out, in, Identity(), 0));
    EXPECT_EQ(out.Fraction.RawValue(), 0x55555555);
    EXPECT_NEAR(D(out.Normal.x), -1.0, 1e-8);

    RayCastInput shortRay{V(-3, 0), V(3, 0), Raw(0x40000000)};  // stops at x = -1.5
    EXPECT_FALSE(box.RayCast(out, shortRay, Identity(), 0));
    EXPECT_FALSE(circle.RayCast(out, shortRay, Identity(), 0));

    AABB aabb(V(0, 0), V(2, 2));
    // This ray is 4 long and enters the box at x = 0 after 1 unit, hence the fraction 0.25.
    ASSERT_TRUE(aabb.RayCast(out, {V(-1, 1), V(3, 1), Fixed(1)}));
    EXPECT_EQ(out.Fraction, Raw(0x40000000));
    EXPECT_EQ(out.Normal, V(-1, 0));
    EXPECT_FALSE(aabb.RayCast(out, {V(-1, 3), V(3, 3), Fixed(1)}));  // parallel, outside the slab
}

TEST(EdgeShape, OneSidedRayCastHitsOnlyFromTheFront) {
    EdgeShape edge;
    // The edge itself runs from (0, 0) to (1, 0); the outer two points are its ghost neighbours.
    edge.SetOneSided(V(-1, 0), V(0, 0), V(1, 0), V(2, 0));
    RayCastOutput out;
    // The front is where (e.y, -e.x) = (0, -1) points.
    ASSERT_TRUE(edge.RayCast(out, {VD(0.5, -1), VD(0.5, 1), Fixed(1)}, Identity(), 0));
    EXPECT_EQ(out.Fraction, Fixed::Half());
    EXPECT_EQ(out.Normal, V(0, -1));  // against the ray
    EXPECT_FALSE(edge.RayCast(out, {VD(0.5, 1), VD(0.5, -1), Fixed(1)}, Identity(), 0));

    // Reuses the one-sided edge on purpose: the switch must also lift the old restriction, so the
    // ray that just missed now hits.
    edge.SetTwoSided(V(0, 0), V(1, 0));
    ASSERT_TRUE(edge.RayCast(out, {VD(0.5, 1), VD(0.5, -1), Fixed(1)}, Identity(), 0));
    EXPECT_EQ(out.Normal, V(0, 1));
    // An edge has no interior, so even its midpoint is not inside. It has no mass either, yet its
    // centre is still reported as the midpoint.
    EXPECT_FALSE(edge.TestPoint(Identity(), VD(0.5, 0)));
    MassData md;
    edge.ComputeMass(md, Fixed(1));
    EXPECT_EQ(md.Mass, Fixed(0));
    EXPECT_EQ(md.Center, FixedVector2(Fixed::Half(), Fixed(0)));
}

TEST(ChainShape, LoopChildrenAndGhostVertices) {
    ChainShape loop;
    const std::vector<FixedVector2> tri = {V(0, 0), V(1, 0), V(0, 1)};
    loop.CreateLoop(tri);
    // The loop is closed by storing the first vertex again at the end: 3 points become 4 vertices
    // and 3 edges.
    EXPECT_EQ(loop.Count, 4);
    EXPECT_EQ(loop.GetChildCount(), 3);
    EXPECT_EQ(loop.Vertices[3], V(0, 0));
    EXPECT_EQ(loop.PrevVertex, V(0, 1));
    EXPECT_EQ(loop.NextVertex, V(1, 0));
    EdgeShape e;
    loop.GetChildEdge(e, 0);
    EXPECT_TRUE(e.OneSided);
    // Child 0 runs from (0, 0) to (1, 0). In a triangle the vertex before it and the vertex after
    // it are the same point.
    EXPECT_EQ(e.Vertex0, V(0, 1));
    EXPECT_EQ(e.Vertex3, V(0, 1));
    loop.GetChildEdge(e, 2);
    EXPECT_EQ(e.Vertex1, V(0, 1));
    // The last child ends at the repeated first vertex, so its following ghost wraps round to the
    // second point.
    EXPECT_EQ(e.Vertex3, V(1, 0));
    EXPECT_THROW(loop.GetChildEdge(e, 3), P::IndexOutOfRangeException);

    ChainShape unchanged;
    // Two points cannot form a loop; the call leaves the chain empty and does not throw.
    unchanged.CreateLoop(std::vector<FixedVector2>{V(0, 0), V(1, 0)});
    EXPECT_EQ(unchanged.Count, 0);

    AABB box;
    loop.ComputeAABB(box, Identity(), 1);
    // Child 1 joins (1, 0) and (0, 1), so its box is the unit square grown by PolygonRadius on all
    // sides.
    EXPECT_EQ(box.LowerBound, FixedVector2(-Settings::PolygonRadius, -Settings::PolygonRadius));
    EXPECT_EQ(box.UpperBound, FixedVector2(Fixed(1) + Settings::PolygonRadius, Fixed(1) + Settings::PolygonRadius));
}

// Fault pinned: an empty chain reported -1 children and a cleared chain
// promised children over a dropped vertex array.
TEST(ChainShape, EmptyAndClearedChainsHaveNoChildrenAndCloneEmpty) {
    ChainShape empty;
    EXPECT_EQ(empty.GetChildCount(), 0);
    auto clone = std::static_pointer_cast<ChainShape>(empty.Clone());
    EXPECT_EQ(clone->GetChildCount(), 0);
    EXPECT_TRUE(clone->Vertices.empty());

    ChainShape chain;
    const std::vector<FixedVector2> pts = {V(0, 0), V(1, 0), V(2, 0)};
    chain.CreateChain(pts, 3, V(-1, 0), V(3, 0));
    EXPECT_EQ(chain.GetChildCount(), 2);
    chain.Clear();
    EXPECT_EQ(chain.GetChildCount(), 0);
    EXPECT_EQ(chain.Count, 0);
    clone = std::static_pointer_cast<ChainShape>(chain.Clone());
    EXPECT_EQ(clone->GetChildCount(), 0);
    EdgeShape e;
    EXPECT_THROW(chain.GetChildEdge(e, 0), P::IndexOutOfRangeException);
}

TEST(PolygonShape, TestPointInRotatedFrameAndValidate) {
    PolygonShape box;
    box.SetAsBox(Fixed(2), Fixed::Half());
    const Transform xf(V(5, 5), Rotation(Fixed(1), Fixed(0)));  // quarter turn: now 1 wide, 4 tall
    // The offset from the centre is (0.4, 1.9). Turned back by a quarter turn it is (1.9, -0.4),
    // inside the half extents 2 and 0.5. The next point turns back to (0.4, -1.9) and falls
    // outside.
    EXPECT_TRUE(box.TestPoint(xf, VD(5.4, 6.9)));
    EXPECT_FALSE(box.TestPoint(xf, VD(6.9, 5.4)));
    EXPECT_TRUE(box.TestPoint(xf, VD(5.5, 7)));  // on the corner
    EXPECT_TRUE(box.Validate());
    PolygonShape dented = box;
    dented.Vertices[2] = VD(0, -0.4);  // pulls a corner inside: no longer convex
    EXPECT_FALSE(dented.Validate());
    // The centroid of a right triangle is the mean of its corners.
    const std::vector<FixedVector2> tri = {V(0, 0), V(3, 0), V(0, 3)};
    const FixedVector2 c = PolygonShape::ComputeCentroid(tri, 3);
    EXPECT_NEAR(D(c.x), 1.0, 1e-8);
    EXPECT_NEAR(D(c.y), 1.0, 1e-8);
}

TEST(Shape, ClonesCopyGeometry) {
    PolygonShape p;
    p.SetAsBox(Fixed(2), Fixed(1), V(1, 1), Fixed(0));
    auto c = std::static_pointer_cast<PolygonShape>(p.Clone());
    EXPECT_EQ(c->Count, 4);
    EXPECT_EQ(c->Centroid, V(1, 1));
    EXPECT_EQ(c->Vertices[2], V(3, 2));
    EXPECT_EQ(c->Radius(), Settings::PolygonRadius);
    EXPECT_EQ(c->ShapeType(), ShapeType::Polygon);
    // The view covers the 4 vertices in use, while index 64 below is one past the last slot a full
    // polygon can fill.
    EXPECT_EQ(PolygonShapeExtensions::GetVertices(p).size(), 4u);
    EXPECT_THROW(p.Vertices[64], P::IndexOutOfRangeException);
}

}  // namespace
