/*
 * Checks the smaller polygon tools, mostly on shapes whose answers can be worked out by hand:
 * hulls, simplifiers, line intersection, clipping, generators and the debug log. Results are
 * compared exactly where the order of the points is part of the contract, and as sorted corners or
 * areas where it is not. The generators and the log keep static state, so the fixture resets it
 * before each test, and a test that needs a fresh state midway resets it itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/polygon/convex_hull.h"
#include "physics/polygon/line_tools.h"
#include "physics/polygon/polygon_generator.h"
#include "physics/polygon/polygon_log.h"
#include "physics/polygon/simplical_chain_clipper.h"
#include "physics/polygon/simplify_tools.h"
#include "physics/polygon/tests/polygon_test_util.h"
#include "platform/base/errors.h"
#include "testing/throws.h"
#include "platform/base/statics.h"

using namespace Ostrel::Physics2D::Common;
using namespace PolygonTest;

namespace {

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

// Hull methods may start at different corners, so the order is dropped before comparing. Winding
// is lost with it and is therefore checked on its own.
std::vector<std::pair<int64_t, int64_t>> Sorted(const Vertices& v) {
    std::vector<std::pair<int64_t, int64_t>> s;
    for (const FixedVector2& p : v) s.emplace_back(p.x.RawValue(), p.y.RawValue());
    std::sort(s.begin(), s.end());
    return s;
}

}  // namespace

// Points along a side, such as (4,2) and (2,4), must be left out of the hull just like the inner
// ones.
TEST_F(ToolsTest, TheThreeHullsAgree) {
    // Corners of a 4 x 4 square, points inside, and points along its sides.
    const Vertices points = Poly({{0, 0}, {2, 1}, {4, 0}, {4, 2}, {3, 3}, {4, 4}, {2, 4}, {0, 4}, {1, 2}, {0, 2}});
    const Vertices corners = Poly({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const Vertices gift = GiftWrap::GetConvexHull(points);
    const Vertices chain = ChainHull::GetConvexHull(points);
    for (const Vertices* h : {&gift, &chain}) {
        EXPECT_EQ(Sorted(*h), Sorted(corners));
        EXPECT_TRUE(h->IsCounterClockWise());
    }
    // Melkman reads a simple outline: the star-shaped walk through the same points.
    const Vertices outline = Poly({{0, 0}, {2, 1}, {4, 0}, {4, 2}, {3, 3}, {4, 4}, {2, 4}, {0, 4}, {1, 2}});
    const Vertices melkman = Melkman::GetConvexHull(outline);
    EXPECT_EQ(Sorted(melkman), Sorted(corners));
    EXPECT_TRUE(melkman.IsCounterClockWise());

    // These three corners are clockwise and come back unchanged, so the counter-clockwise result
    // seen above does not extend to an input of three points.
    const Vertices three = Poly({{0, 0}, {0, 1}, {1, 0}});
    EXPECT_EQ(GiftWrap::GetConvexHull(three), three);
}

TEST_F(ToolsTest, Simplifiers) {
    const Vertices square = Poly({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    // (1,0) lies on the straight line from (0,0) to (2,0) and is dropped.
    EXPECT_EQ(SimplifyTools::CollinearSimplify(square), Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_EQ(SimplifyTools::MergeParallelEdges(square, Fixed::FromDouble(0.01)), Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));

    // Read as a polyline from (0, 0) to (0, 2), with a 0.05 bump: gone at tolerance 0.1, kept at 0.01.
    const Vertices bumpy = Poly({{0, 0}, {1, 0.05}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(SimplifyTools::DouglasPeuckerSimplify(bumpy, Fixed::FromDouble(0.1)), Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_EQ(SimplifyTools::DouglasPeuckerSimplify(bumpy, Fixed::FromDouble(0.01)), bumpy);

    // Duplicates need not be neighbours: the first occurrence stays and later ones go, with the
    // order kept.
    EXPECT_EQ(SimplifyTools::MergeIdenticalPoints(Poly({{0, 0}, {1, 0}, {0, 0}, {1, 1}, {1, 0}})),
              Poly({{0, 0}, {1, 0}, {1, 1}}));
    // Of two points closer than the tolerance, here 0.01 apart against 0.1, the earlier one goes
    // and (0.01,0) stays.
    EXPECT_EQ(SimplifyTools::ReduceByDistance(Poly({{0, 0}, {0.01, 0}, {2, 0}, {2, 2}, {0, 2}}), Fixed::FromDouble(0.1)),
              Poly({{0.01, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // Counting starts at index 0, so with n = 2 the indices 0, 2 and 4 are removed.
    EXPECT_EQ(SimplifyTools::ReduceByNth(Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), 2), Poly({{1, 0}, {3, 0}}));
    // The corner (1,0.01) spans a triangle of area 0.01 with its neighbours, below the tolerance
    // of 0.1.
    EXPECT_EQ(SimplifyTools::ReduceByArea(Poly({{0, 0}, {1, 0.01}, {2, 0}, {2, 2}, {0, 2}}), Fixed::FromDouble(0.1)),
              Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    EXPECT_THAT([&] { SimplifyTools::ReduceByArea(square, Fixed(-1)); },
                Corvane::Testing::ThrowsExactly<Corvane::Platform::ArgumentOutOfRangeException>(
                    "must be equal to or greater than zero.", "areaTolerance"));
}

TEST_F(ToolsTest, LineTools) {
    FixedVector2 hit;
    EXPECT_TRUE(LineTools::LineIntersect2(P(0, 0), P(2, 2), P(0, 2), P(2, 0), hit));
    EXPECT_EQ(hit, P(1, 1));
    // LineIntersect2 does not count touching end points, unlike the segment form of LineIntersect
    // checked further down.
    EXPECT_FALSE(LineTools::LineIntersect2(P(0, 0), P(2, 2), P(2, 2), P(3, 0), hit));  // shared end
    EXPECT_FALSE(LineTools::LineIntersect2(P(0, 0), P(2, 0), P(0, 1), P(2, 1), hit));  // parallel

    // This form treats its arguments as endless lines: y = x and y = 4 - x meet at (2,2), beyond
    // the end of both pairs.
    EXPECT_EQ(LineTools::LineIntersect(P(0, 0), P(1, 1), P(0, 4), P(1, 3)), P(2, 2));
    // Parallel lines yield a default-constructed vector.
    EXPECT_EQ(LineTools::LineIntersect(P(0, 0), P(1, 0), P(0, 1), P(1, 1)), FixedVector2());

    // A flag set to true limits the hit to that segment. The second segment passes through (2,0)
    // anyway, so only the first flag changes the outcome.
    struct Case {
        const char* name;
        bool firstSegment, secondSegment, hits;
    } cases[] = {
        {"two segments miss", true, true, false},
        {"extended first line reaches", false, true, true},
        {"but not when the second must be reached too", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first segment stops at x = 1; the lines meet at (2, 0).
        EXPECT_EQ(LineTools::LineIntersect(P(0, 0), P(1, 0), P(2, -1), P(2, 1), c.firstSegment, c.secondSegment, hit),
                  c.hits);
        if (c.hits) {
            EXPECT_EQ(hit, P(2, 0));
        }
    }
    EXPECT_TRUE(LineTools::LineIntersect(P(0, 0), P(2, 0), P(2, 0), P(2, 1), hit));  // end points count here

    // The nearest point is (1,0), within the segment. In the next check it is the end (2,0), with
    // offsets 3 and 4, hence 5.
    EXPECT_EQ(LineTools::DistanceBetweenPointAndLineSegment(P(1, 3), P(0, 0), P(2, 0)), Fixed(3));
    EXPECT_EQ(LineTools::DistanceBetweenPointAndLineSegment(P(5, 4), P(0, 0), P(2, 0)), Fixed(5));

    // The segment runs along y = 1 from x = -1 to x = 5, so it enters the box at x = 0 and leaves
    // it at x = 4.
    const auto crossings = LineTools::LineSegmentAABBIntersect(P(-1, 1), P(5, 1), {P(0, 0), P(4, 4)});
    ASSERT_EQ(crossings.size(), 2u);  // the left and right sides, in box order (right first)
    EXPECT_NEAR(crossings[0].x.ToDouble(), 4, 1e-6);
    EXPECT_NEAR(crossings[1].x.ToDouble(), 0, 1e-6);
    for (const FixedVector2& c : crossings) EXPECT_NEAR(c.y.ToDouble(), 1, 1e-6);
}

TEST_F(ToolsTest, ClipperOperationsOnTwoOverlappingSquares) {
    const Vertices a = Poly({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const Vertices b = Poly({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    struct Case {
        const char* name;
        PolyClipType type;
        // Each square has area 4 and they share a unit square: the union is 4 + 4 - 1 = 7 and the
        // difference, a without b, is 4 - 1 = 3.
        double area;
    } cases[] = {{"intersect", PolyClipType::Intersect, 1}, {"union", PolyClipType::Union, 7},
                 {"difference", PolyClipType::Difference, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a failure so that the check below proves Execute writes the success value
        // itself.
        PolyClipError error = PolyClipError::BrokenResult;
        const auto pieces = SimplicalChainClipper::Execute(a, b, c.type, error);
        EXPECT_EQ(error, PolyClipError::None);
        ASSERT_EQ(pieces.size(), 1u);
        // Area is signed, so a match also shows that the piece is counter-clockwise.
        EXPECT_DOUBLE_EQ(Area(pieces[0]), c.area);
    }
    PolyClipError error = PolyClipError::None;
    // The first outline crosses itself at (1,1). The error is reported through the out parameter
    // with an empty result, not by throwing.
    EXPECT_TRUE(SimplicalChainClipper::Union(Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), b, error).empty());
    EXPECT_EQ(error, PolyClipError::NonSimpleInput);
    // Disjoint squares: nothing in common, both in the union.
    const Vertices far = Poly({{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    // The variable still holds NonSimpleInput from the call above, so None afterwards shows that a
    // success overwrites it.
    EXPECT_TRUE(SimplicalChainClipper::Intersect(a, far, error).empty());
    EXPECT_EQ(error, PolyClipError::None);
    EXPECT_EQ(SimplicalChainClipper::Union(a, far, error).size(), 2u);
}

TEST_F(ToolsTest, GeneratorsRepeatForASeedAndStayInTheirRange) {
    PolygonGenerator::Seed(42);
    const Vertices first = PolygonGenerator::RandomCircleSweep(Fixed(10), 50);
    // The first call has advanced the generator, so it must be seeded again to repeat the outline.
    PolygonGenerator::Seed(42);
    EXPECT_EQ(PolygonGenerator::RandomCircleSweep(Fixed(10), 50), first);
    ASSERT_EQ(first.Count(), 50);
    EXPECT_TRUE(first.IsSimple());
    for (const FixedVector2& v : first) {
        const double r = std::hypot(v.x.ToDouble(), v.y.ToDouble());
        // Corners keep between half the radius and the full radius; the 1e-3 leaves room for
        // rounding to Fixed.
        EXPECT_GE(r, 5 - 1e-3);
        EXPECT_LT(r, 10 + 1e-3);
    }
    const Vertices second = PolygonGenerator::RandomCircleSweep2(Fixed(10), 50);
    EXPECT_TRUE(second.IsSimple());
    EXPECT_TRUE(second.IsCounterClockWise());

    // The mapping to Fixed is our own: the first draw of seed 0 is fixed forever.
    Corvane::Platform::ResetAllStatics();
    // The reset also puts the generator back to seed 0. A change to this sequence would alter
    // every seeded outline in these tests.
    EXPECT_EQ(PolygonRandom::NextUInt64(), 0xE220A8397B1DCDAFULL);

    const Vertices cloud = PointGenerator::UniformDistribution(100, Fixed(3));
    ASSERT_EQ(cloud.Count(), 100);
    for (const FixedVector2& v : cloud) {
        // The range is half open: -3 may occur, 3 may not.
        EXPECT_TRUE(v.x >= Fixed(-3) && v.x < Fixed(3) && v.y >= Fixed(-3) && v.y < Fixed(3));
    }
    const Vertices grid = PointGenerator::UniformGrid(9, Fixed(1));
    // Nine points make a 3 by 3 grid centred on the origin, row by row from the bottom with x
    // running fastest.
    EXPECT_EQ(grid, Poly({{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
}

TEST_F(ToolsTest, DebugLinesAreDroppedUntilASinkIsSet) {
    EXPECT_FALSE(PolygonLog::Enabled());
    // Without a sink the line is lost, not queued: the list checked below holds only the later
    // one.
    PolygonLog::Debug("nobody listens");
    std::vector<std::string> lines;
    PolygonLog::SetDebugSink([&](const std::string& l) { lines.push_back(l); });
    PolygonLog::Debug("heard");
    EXPECT_EQ(lines, std::vector<std::string>{"heard"});
    // Also removes the sink that refers to the local list, before that list goes out of scope.
    Corvane::Platform::ResetAllStatics();
    EXPECT_FALSE(PolygonLog::Enabled());
}
