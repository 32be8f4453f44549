/*
 * Checks the polygon container against small outlines whose answers can be worked out by hand:
 * validity codes, area and winding, point tests, transforms, triangulation with a hole, hole
 * cutting and the wrapping lists. The fixture resets the platform statics before each test body
 * runs. Table-driven tests put the row's name into the trace, so a failure tells which outline
 * broke. Results that fixed point holds exactly are compared with equality, while quotients and
 * rotations get a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/polygon/polygon_log.h"
#include "physics/polygon/tests/polygon_test_util.h"
#include "platform/base/errors.h"
#include "testing/throws.h"
#include "platform/base/statics.h"

using namespace Ostrel::Physics2D::Common;
using namespace PolygonTest;

namespace {

class VerticesTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace

// Rows that break several rules at once pin which code wins: count first, then crossing, area and
// convexity, with winding reported after both convexity and side length. The bow tie's shoelace
// terms are 0, -4, 4 and 0, so its area is zero as well, yet NotSimple must be the answer.
TEST_F(VerticesTest, CheckPolygonReportsTheFirstFailureInItsOrder) {
    // One raw unit is the smallest step a Fixed can hold. The L built from it has legs two steps
    // long, so it fails on area while its reflex corner would also fail convexity.
    const Fixed raw1 = Fixed::FromRaw(1);
    struct Case {
        const char* name;
        Vertices v;
        PolygonError expected;
    } cases[] = {
        {"two points", Poly({{0, 0}, {1, 0}}), PolygonError::InvalidAmountOfVertices},
        {"65 points: count before anything else", Circle(65, 10), PolygonError::InvalidAmountOfVertices},
        {"bow tie: crossing before area and convexity", Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), PolygonError::NotSimple},
        {"tiny concave outline: area before convexity",
         Vertices{{Fixed(0), Fixed(0)}, {raw1 * Fixed(2), Fixed(0)}, {raw1 * Fixed(2), raw1}, {raw1, raw1},
                  {raw1, raw1 * Fixed(2)}, {Fixed(0), raw1 * Fixed(2)}},
         PolygonError::AreaTooSmall},
        {"clockwise L: convexity before winding", Vertices::ReverseWindingOrder(LShape()), PolygonError::NotConvex},
        {"repeated corner on a clockwise square: side before winding",
         Poly({{0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}}), PolygonError::SideTooSmall},
        {"clockwise square", Poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), PolygonError::NotCounterClockWise},
        {"square", Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), PolygonError::NoError},
        {"64 points on a circle", Circle(64, 10), PolygonError::NoError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.CheckPolygon(), c.expected);
    }
}

TEST_F(VerticesTest, AreaCentroidAndWinding) {
    const Vertices l = LShape();
    // The L is three unit squares, so counter-clockwise order gives 3, reversing it flips the
    // sign, and GetArea drops the sign.
    EXPECT_EQ(l.GetSignedArea(), Fixed(3));
    EXPECT_EQ(Vertices::ReverseWindingOrder(l).GetSignedArea(), Fixed(-3));
    EXPECT_EQ(Vertices::ReverseWindingOrder(l).GetArea(), Fixed(3));
    // Centroid of the L: the mean of its three unit squares' centres, (5/6, 5/6).
    EXPECT_NEAR(l.GetCentroid().x.ToDouble(), 5.0 / 6.0, 1e-6);
    EXPECT_NEAR(l.GetCentroid().y.ToDouble(), 5.0 / 6.0, 1e-6);
    // With fewer than three points the area is 0 and the centroid falls back to the zero vector,
    // not to the midpoint (0.5, 0.5).
    EXPECT_EQ(Poly({{0, 0}, {1, 0}}).GetSignedArea(), Fixed(0));
    EXPECT_EQ(Poly({{0, 0}, {1, 1}}).GetCentroid(), FixedVector2());
    EXPECT_TRUE(l.IsCounterClockWise());
    EXPECT_EQ(Vertices::DetermineWindingOrder(Vertices::ReverseWindingOrder(l)), Vertices::WindingOrder::Clockwise);

    Vertices cw = Vertices::ReverseWindingOrder(l);
    // Forcing the reversed outline back must compare equal to the original, and EnsureWindingOrder
    // must leave an outline that already turns the requested way unchanged.
    cw.ForceCounterClockWise();
    EXPECT_EQ(cw, l);
    EXPECT_EQ(Vertices::EnsureWindingOrder(cw, Vertices::WindingOrder::CounterClockwise), cw);

    const auto box = l.GetAABB();
    EXPECT_EQ(box.LowerBound, P(0, 0));
    EXPECT_EQ(box.UpperBound, P(2, 2));
    Fixed min, max;
    // The axis is not normalised, so each projection is simply x + y: 0 at the corner (0, 0) and 3
    // at (2, 1) and (1, 2). A unit axis would give 3 / sqrt(2) instead.
    l.ProjectToAxis(P(1, 1), min, max);
    EXPECT_EQ(min, Fixed(0));
    EXPECT_EQ(max, Fixed(3));
}

// PointInPolygon answers 1 inside, 0 on the boundary and -1 outside. The notch point lies within
// the bounding box, so a test of the box alone would get it wrong.
TEST_F(VerticesTest, PointInPolygonHasThreeAnswers) {
    const Vertices l = LShape();
    struct Case {
        const char* name;
        FixedVector2 p;
        int winding;
        bool angle;
    } cases[] = {
        {"inside the foot", P(1.5, 0.5), 1, true},
        {"inside the upright", P(0.5, 1.5), 1, true},
        {"in the notch", P(1.5, 1.5), -1, false},
        {"on the reflex corner", P(1, 1), 0, false},
        {"on an edge", P(2, 0.5), 0, false},
        {"far away", P(-5, 3), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(l.PointInPolygon(c.p), c.winding);
        // The angle test is not asked about boundary points, so the false in those two rows is
        // never read.
        if (c.winding != 0) {
            EXPECT_EQ(l.PointInPolygonAngle(c.p), c.angle);
        }
    }
}

// Convexity holds for either winding and tolerates a collinear point on a side, but an outline
// that is not simple must not count as convex. The touching row puts (2, 0) on the edge from (0,
// 0) to (4, 0); the folding row walks back over its first edge.
TEST_F(VerticesTest, SimplicityAndConvexity) {
    struct Case {
        const char* name;
        Vertices v;
        bool simple, convex;
    } cases[] = {
        {"L", LShape(), true, false},
        {"clockwise square", Poly({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), true, true},
        {"square with a point on a side", Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), true, true},
        {"bow tie", Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), false, false},
        {"touches itself at a vertex", Poly({{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}), false, false},
        {"folds back along an edge", Poly({{0, 0}, {2, 0}, {1, 0}, {1, 1}}), false, false},
        {"collinear", Poly({{0, 0}, {1, 0}, {2, 0}}), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.v.IsSimple(), c.simple);
        EXPECT_EQ(c.v.IsConvex(), c.convex);
    }
}

TEST_F(VerticesTest, TransformsMoveHolesToo) {
    Vertices v = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    v.Holes.push_back(Poly({{1, 1}, {1, 2}, {2, 2}, {2, 1}}));
    // The corner (4, 4) moves to (5, 3) and the hole's (1, 1) to (2, 0), which shows that the call
    // reaches the holes too.
    v.Translate(P(1, -1));
    EXPECT_EQ(v[2], P(5, 3));
    EXPECT_EQ(v.Holes[0][0], P(2, 0));
    // Scaling works per axis about the origin, on the translated values: (5, 3) becomes (10, 9)
    // and (2, 0) becomes (4, 0).
    v.Scale(P(2, 3));
    EXPECT_EQ(v[2], P(10, 9));
    EXPECT_EQ(v.Holes[0][0], P(4, 0));
    Vertices r = Poly({{1, 0}});
    // A positive quarter turn takes (1, 0) to (0, 1). Pi is rounded in fixed point, hence the
    // tolerance.
    r.Rotate(Fixed::Pi() / Fixed(2));
    EXPECT_NEAR(r[0].x.ToDouble(), 0, 1e-4);
    EXPECT_NEAR(r[0].y.ToDouble(), 1, 1e-4);
    EXPECT_EQ(v.NextIndex(3), 0);
    EXPECT_EQ(v.PreviousIndex(0), 3);
    EXPECT_EQ(Poly({{1, 2}, {3, 4}}).ToString(), P(1, 2).ToString() + " " + P(3, 4).ToString());
}

TEST_F(VerticesTest, EarTriangulationWithAHoleCoversTheRing) {
    Vertices shape = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // The hole is given counter-clockwise like the outline, so the caller need not reverse it
    // first.
    shape.Holes.push_back(Poly({{1, 1}, {3, 1}, {3, 3}, {1, 3}}));
    for (const auto order : {Vertices::WindingOrder::CounterClockwise, Vertices::WindingOrder::Clockwise}) {
        std::vector<FixedVector2> points;
        std::vector<int> indices;
        Vertices::Triangulate(shape, order, points, indices);
        EXPECT_EQ(points.size(), 8u);  // every corner once
        // Eight corners in all and one hole give 8 + 2 - 2 = 8 triangles. This is an ASSERT
        // because the loop below reads the indices in threes.
        ASSERT_EQ(indices.size(), 3u * 8u);  // n + 2h - 2 triangles
        double area = 0;
        for (size_t t = 0; t < indices.size(); t += 3) {
            const double a = Area(Vertices{points[indices[t]], points[indices[t + 1]], points[indices[t + 2]]});
            // The sign of the area shows the winding, so each triangle must turn the way that was
            // requested.
            EXPECT_EQ(a > 0, order == Vertices::WindingOrder::CounterClockwise);
            area += a;
        }
        // The ring covers 16 - 4 = 12. The sign check above keeps triangles of opposite winding
        // from cancelling out unnoticed in this sum.
        EXPECT_DOUBLE_EQ(std::abs(area), 12.0);
    }
    std::vector<FixedVector2> points;
    std::vector<int> indices;
    EXPECT_THAT([&] { Vertices::Triangulate(Poly({{0, 0}, {1, 0}}), Vertices::WindingOrder::Clockwise, points, indices); },
                Corvane::Testing::ThrowsExactly<Corvane::Platform::ArgumentException>("Must have at least 3 vertices.",
                                                                                       "inputVertices"));
}

TEST_F(VerticesTest, CutHoleInShapeBridgesFromTheRightmostHoleVertexAndLogsAtDebug) {
    std::vector<std::string> lines;
    PolygonLog::SetDebugSink([&](const std::string& line) { lines.push_back(line); });
    const Vertices shape = Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Vertices hole = Poly({{2, 4}, {4, 4}, {4, 6}, {2, 6}});  // counter-clockwise; it is reversed
    const Vertices cut = Vertices::CutHoleInShape(shape, hole);
    // The rightmost hole vertex (4, 6) (the higher of the tie) looks right at the side x = 10,
    // whose right-hand end (10, 10) becomes the bridge; the hole runs clockwise in between.
    const Vertices expected = Poly({{0, 0}, {10, 0}, {10, 10}, {4, 6}, {4, 4}, {2, 4}, {2, 6}, {4, 6}, {10, 10}, {0, 10}});
    EXPECT_EQ(cut, expected);
    // The bridge is walked once each way and adds nothing, while the clockwise hole counts as -4.
    // The bridge ends (4, 6) and (10, 10) therefore appear twice among the ten vertices.
    EXPECT_NEAR(Area(cut), 100 - 4, 1e-9);
    // Stops the test before the three reads below if lines are lacking; further lines may follow
    // them.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "\nCutting hole into shape...");
    EXPECT_EQ(lines[1], "Inserting hole at injection point " + P(10, 10).ToString() + " starting at hole vertex " +
                            P(4, 6).ToString() + ".");
    EXPECT_EQ(lines[2], "Inserting vertex " + P(4, 6).ToString() + " after vertex " + P(10, 10).ToString() + ".");
}

TEST_F(VerticesTest, CyclicalContainersWrap) {
    CyclicalList<int> list{1, 2, 3};
    EXPECT_EQ(list.At(-1), 3);
    // Index 4 in a list of three wraps to 4 - 3 = 1, which holds 2; -1 wraps to the last element.
    EXPECT_EQ(list.At(4), 2);
    IndexableCyclicalLinkedList<int> ring;
    const int a = ring.Add(10), b = ring.Add(20), c = ring.Add(30);
    EXPECT_EQ(ring.Next(c), a);
    EXPECT_EQ(ring.Previous(a), c);
    // Removing the middle node joins its neighbours, and the indices handed out for the others
    // stay valid.
    ring.Remove(b);
    EXPECT_EQ(ring.Next(a), c);
    EXPECT_EQ(ring.Count(), 2);
}
