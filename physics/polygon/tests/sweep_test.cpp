/*
 * Runs polygons through the constrained Delaunay triangulator and judges the triangles by their
 * geometry, not by their order in the result. An outline with its holes attached goes into
 * CDTDecomposer::ConvexPartition, and ExpectConstrainedDelaunay rebuilds the edge relations from
 * the returned triangles alone. That checker relies on the exact predicates, whose circle test is
 * pinned down separately at the end. The random generator and the debug sink are static state, so
 * seeding must come before generating, and the fixture resets statics around each test. Where the
 * sweep's own types are used directly, the context is prepared before it is triangulated.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/dt_sweep.h"
#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/polygon_generator.h"
#include "physics/polygon/polygon_log.h"
#include "physics/polygon/tests/polygon_test_util.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

using namespace Ostrel::Physics2D::Common;
using namespace PolygonTest;
using Corvane::Platform::ArgumentException;
using Corvane::Platform::ArgumentOutOfRangeException;
using Corvane::Platform::InvalidOperationException;
using Corvane::Testing::ThrowsExactly;
using Triangulation::PointOnEdgeException;

namespace {

// The reset after a test matters as much as the one before: a debug sink may refer to a local of
// the test body, and TearDown drops it before another test can log into it.
class SweepTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    void TearDown() override { Corvane::Platform::ResetAllStatics(); }
};

using Key = std::pair<int64_t, int64_t>;
// Raw values compare exactly, and the pair supplies the ordering that std::map and std::set need.
Key K(const FixedVector2& p) { return {p.x.RawValue(), p.y.RawValue()}; }

// Checks that triangles are the constrained Delaunay triangulation of the
// outline and its holes: counter-clockwise, no two overlapping (each directed
// edge used once), the region's area, every ring edge present, and every
// other edge between two triangles passing the exact empty-circle test.
void ExpectConstrainedDelaunay(const Vertices& outline, const std::vector<Vertices>& triangles) {
    // Maps a directed edge to the third corner of its triangle: A, B, C stores AB to C, BC to A
    // and CA to B. A counter-clockwise neighbour runs the shared edge backwards, so its far corner
    // is found under BA.
    std::map<std::pair<Key, Key>, FixedVector2> opposite;
    double area = 0;
    for (const Vertices& t : triangles) {
        // A failed ASSERT leaves only this function, so the calling test carries on with its next
        // case.
        ASSERT_EQ(t.Count(), 3);
        ASSERT_EQ(Exact::Orient(t[0], t[1], t[2]), 1) << t.ToString();
        area += Area(t);
        for (int k = 0; k < 3; ++k) {
            // emplace refuses a key that is already there, so fresh turns false when two triangles
            // lie on the same side of one edge.
            const bool fresh = opposite.emplace(std::pair{K(t[k]), K(t[(k + 1) % 3])}, t[(k + 2) % 3]).second;
            ASSERT_TRUE(fresh) << "edge used twice";
        }
    }
    // Area is signed and the outline may be clockwise, hence the absolute value; holes are treated
    // the same way below.
    double expected = std::abs(Area(outline));
    std::set<std::pair<Key, Key>> kept;
    auto keep = [&](const Vertices& ring) {
        for (int i = 0; i < ring.Count(); ++i) {
            // Repeated corners make an edge of no length, which no triangle can contain.
            if (ring[i] == ring.NextVertex(i)) continue;
            // Both directions are stored because the ring may wind either way, while the triangles
            // are always counter-clockwise.
            kept.insert({K(ring[i]), K(ring.NextVertex(i))});
            kept.insert({K(ring.NextVertex(i)), K(ring[i])});
            // One direction is enough: an edge on the border of the region has a triangle on one
            // side only.
            EXPECT_TRUE(opposite.count({K(ring[i]), K(ring.NextVertex(i))}) + opposite.count({K(ring.NextVertex(i)), K(ring[i])}) > 0)
                << "ring edge missing at " << i;
        }
    };
    keep(outline);
    for (const Vertices& hole : outline.Holes) {
        keep(hole);
        expected -= std::abs(Area(hole));
    }
    // The relative part covers large outlines; the constant part keeps the tolerance above zero
    // for tiny ones.
    EXPECT_NEAR(area, expected, 1e-9 * expected + 1e-9);
    for (const auto& [edge, c] : opposite) {
        // Ring edges are forced into the result, so the empty-circle rule need not hold across
        // them.
        if (kept.count(edge)) continue;
        const auto across = opposite.find({edge.second, edge.first});
        if (across == opposite.end()) continue;
        // The end points come back from their raw values, so no rounding can disturb the exact
        // test.
        const FixedVector2 a{Fixed::FromRaw(edge.first.first), Fixed::FromRaw(edge.first.second)};
        const FixedVector2 b{Fixed::FromRaw(edge.second.first), Fixed::FromRaw(edge.second.second)};
        // A fourth corner exactly on the circle does not count as inside, so either diagonal of a
        // cocircular quadruple passes. In the framed grid this happens often.
        EXPECT_FALSE(Exact::InCircle(a, b, c, across->second)) << "edge not Delaunay";
    }
}

Vertices Rect(double x0, double y0, double x1, double y1) { return Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// A square with k points on every side: collinear corners and cocircular quadruples.
Vertices Framed(int k, double size) {
    // Each loop starts at a corner and stops one step before the next, so no corner is repeated
    // and the ring has 4k points. Framed(2, 2) gives (0,0), (1,0), (2,0), (2,1), (2,2), (1,2),
    // (0,2), (0,1).
    Vertices v;
    const double step = size / k;
    for (int i = 0; i < k; ++i) v.push_back(P(i * step, 0));
    for (int i = 0; i < k; ++i) v.push_back(P(size, i * step));
    for (int i = 0; i < k; ++i) v.push_back(P(size - i * step, size));
    for (int i = 0; i < k; ++i) v.push_back(P(0, size - i * step));
    return v;
}

}  // namespace

TEST_F(SweepTest, TriangulatesOutlinesWithHolesCollinearAndCocircularCorners) {
    PolygonGenerator::Seed(5);
    Vertices starWithHoles = PolygonGenerator::RandomCircleSweep(Fixed(100), 300);
    // The two holes wind in opposite directions, so the result must not depend on hole winding.
    // Their farthest corners are about 28.3 from the centre, well inside the star of radius 100.
    starWithHoles.Holes = {Rect(-20, -20, -5, 20), Vertices::ReverseWindingOrder(Rect(5, -20, 20, 20))};
    Vertices grid = Framed(8, 8);
    grid.Holes = {Framed(2, 2)};
    // Moves the hole from 0..2 to 3..5 on both axes, the middle of the 8 by 8 grid.
    for (FixedVector2& p : grid.Holes[0]) p += P(3, 3);
    Vertices comb;  // teeth of equal height: long runs of points on two lines
    for (int i = 0; i < 20; ++i) {
        comb.push_back(P(2 * i, 0));
        comb.push_back(P(2 * i + 1, 0));
    }
    comb.push_back(P(40, 0));
    // Walks back from right to left, one tooth per round: i = 20 adds (40,5), (39,5), (39,1),
    // (38,1), and the next round goes straight up to (38,5).
    for (int i = 20; i > 0; --i) {
        comb.push_back(P(2 * i, 5));
        comb.push_back(P(2 * i - 1, 5));
        comb.push_back(P(2 * i - 1, 1));
        comb.push_back(P(2 * i - 2, 1));
    }
    // The last round ended at (0,1); moving that corner to (0,5) brings the left end up to the
    // height of the other teeth.
    comb.back() = P(0, 5);
    Vertices stairs;  // equal x and equal y everywhere
    for (int i = 0; i < 10; ++i) {
        stairs.push_back(P(i, i));
        stairs.push_back(P(i + 1, i));
    }
    stairs.push_back(P(10, 10));
    stairs.push_back(P(0, 10));
    const Vertices clockwise = Vertices::ReverseWindingOrder(PolygonGenerator::RandomCircleSweep(Fixed(3), 50));
    // A square hole with rounded corners: mirrored arcs put new points
    // straight above front points while flips are still running.
    Vertices rounded = Rect(0, 0, 19, 19);
    {
        const int arc[10][2] = {{128, 0}, {108, 2}, {86, 8}, {66, 16}, {46, 30}, {30, 46}, {16, 66}, {8, 86}, {2, 108}, {0, 128}};
        Vertices hole;
        for (int corner = 0; corner < 4; ++corner) {
            for (int k = 0; k < 10; ++k) {
                // Every other corner reads the arc backwards so that the ring stays continuous.
                // Corner 0 runs from (4.5,4) to (4,4.5), corner 1 from (4,14.5) to (4.5,15), and
                // so on clockwise.
                const int* a = arc[corner % 2 == 0 ? k : 9 - k];
                const double dx = a[0] / 256.0, dy = a[1] / 256.0;
                hole.push_back(P(corner < 2 ? 4 + dx : 15 - dx, corner == 0 || corner == 3 ? 4 + dy : 15 - dy));
            }
        }
        rounded.Holes.push_back(hole);
    }

    struct Case {
        const char* name;
        Vertices outline;
    };
    const std::vector<Case> cases = {{"star, two holes", starWithHoles}, {"framed grid, framed hole", grid},
                                     {"comb", comb},                     {"stairs", stairs},
                                     {"clockwise", clockwise},           {"L", LShape()},
                                     {"rounded hole", rounded}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto triangles = CDTDecomposer::ConvexPartition(c.outline);
        // n corners in all and h holes give n + 2h - 2 triangles.
        size_t n = c.outline.size();
        for (const Vertices& h : c.outline.Holes) n += h.size();
        // The framed grid has 32 + 8 corners and one hole, so 40 + 2 - 2 = 40 triangles. Adding
        // before subtracting keeps the unsigned value from wrapping.
        EXPECT_EQ(triangles.size(), n + 2 * c.outline.Holes.size() - 2);
        ExpectConstrainedDelaunay(c.outline, triangles);
    }
}

TEST_F(SweepTest, RandomOutlinesAtEveryScaleComeOutConstrainedDelaunay) {
    // From a few raw units up to the largest accepted coordinates.
    const Fixed scales[] = {Fixed::FromRaw(1 << 12), Fixed(1) / Fixed(64), Fixed(1), Fixed(1000), Fixed(200000000)};
    for (int seed = 0; seed < 40; ++seed) {
        PolygonGenerator::Seed(static_cast<uint64_t>(seed));
        // Scale, generator and hole repeat with periods 5, 2 and 3, so the first 30 seeds cover
        // every combination once. Seed 3, for example, takes scale 1000, the second generator, 41
        // corners and a hole.
        const Fixed scale = scales[seed % 5];
        Vertices outline = seed % 2 == 0 ? PolygonGenerator::RandomCircleSweep(scale, 20 + 7 * seed)
                                         : PolygonGenerator::RandomCircleSweep2(scale, 20 + 7 * seed);
        if (seed % 3 == 0) {
            // A diamond hole well inside the inner radius.
            const Fixed r = scale / Fixed(5);
            outline.Holes.push_back(Vertices{{r, Fixed(0)}, {Fixed(0), r}, {-r, Fixed(0)}, {Fixed(0), -r}});
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto triangles = CDTDecomposer::ConvexPartition(outline);
        ExpectConstrainedDelaunay(outline, triangles);
        size_t n = outline.size();
        for (const Vertices& h : outline.Holes) n += h.size();
        EXPECT_EQ(triangles.size(), n + 2 * outline.Holes.size() - 2);
    }
}

TEST_F(SweepTest, OutlinesWithoutAreaGiveNoTrianglesAndRepeatedCornersMerge) {
    // Corners on one line enclose nothing; the answer is an empty list, not an exception.
    EXPECT_TRUE(CDTDecomposer::ConvexPartition(Poly({{0, 0}, {1, 1}, {2, 2}, {3, 3}})).empty());
    EXPECT_TRUE(CDTDecomposer::ConvexPartition(Poly({{0, 0}, {0, 0}, {1, 1}, {1, 1}})).empty());

    // Repeated corners, a closing repeat, and a flat hole that cuts nothing away.
    Vertices square = Poly({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    square.Holes.push_back(Poly({{0.5, 0.5}, {1, 1}, {1.5, 1.5}}));
    const auto merged = CDTDecomposer::ConvexPartition(square);
    // Two triangles means four distinct corners: the repeats were merged and the flat hole's
    // corners were left out.
    EXPECT_EQ(merged.size(), 2u);
    // The checker demands every ring edge, and the flat hole's edges are not in the result, so the
    // hole has to go first. The repeated corners may stay, as their empty edges are skipped.
    square.Holes.clear();
    ExpectConstrainedDelaunay(square, merged);

    // Two squares touching at one corner, the outline passing it twice; and a
    // hole touching the outline at a corner.
    const Vertices pinched = Poly({{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}});
    const auto lobes = CDTDecomposer::ConvexPartition(pinched);
    // Two triangles per square. The usual n - 2 would give 6 for these eight corners, but it holds
    // only for an outline that does not touch itself.
    EXPECT_EQ(lobes.size(), 4u);
    ExpectConstrainedDelaunay(pinched, lobes);
    Vertices touching = Rect(0, 0, 4, 4);
    touching.Holes.push_back(Poly({{0, 0}, {2, 1}, {1, 2}}));
    // The hole takes 1.5 from the area of 16, so the triangles must add up to 14.5.
    ExpectConstrainedDelaunay(touching, CDTDecomposer::ConvexPartition(touching));
}

TEST_F(SweepTest, CrossingEdgesAndCornersOnEdgesRaiseTheirErrors) {
    const auto intersecting = ThrowsExactly<InvalidOperationException>("Intersecting Constraints");
    // The edges (0,0)-(4,4) and (4,0)-(0,4) cross at (2,2).
    EXPECT_THAT([] { CDTDecomposer::ConvexPartition(Poly({{0, 0}, {4, 4}, {4, 0}, {0, 4}})); }, intersecting);
    Vertices crossingHole = Rect(0, 0, 4, 4);
    // The corner (5,2) lies outside, so two hole edges cross the right side, at y = 1.5 and y =
    // 2.5.
    crossingHole.Holes.push_back(Poly({{3, 1}, {5, 2}, {3, 3}}));
    EXPECT_THAT([&] { CDTDecomposer::ConvexPartition(crossingHole); }, intersecting);

    // A hole corner on an outline edge: found beside the edge's upper end, or
    // (behind two other holes) only while walking down the edge.
    Vertices beside = Rect(0, 0, 4, 4);
    beside.Holes.push_back(Poly({{2, 0}, {3, 1}, {1, 1}}));
    EXPECT_THAT([&] { CDTDecomposer::ConvexPartition(beside); },
                ThrowsExactly<PointOnEdgeException>("EdgeEvent - Point on constrained edge not supported yet"));
    Vertices behind = Rect(-50, -50, 50, 50);
    // Here the edge is the first hole's own, from (0,0) to (30,30), and the second hole's corner
    // (5,5) lies on it. The message without the EdgeEvent prefix tells this path from the one
    // above.
    behind.Holes = {Poly({{0, 0}, {30, 30}, {20, 29}, {15, 24}, {0, 10}}), Poly({{5, 5}, {10, 4}, {10, 6}}),
                    Poly({{28, 20}, {29, 22}, {26, 21}}), Poly({{24, 18}, {25, 20}, {22, 19}})};
    EXPECT_THAT([&] { CDTDecomposer::ConvexPartition(behind); },
                ThrowsExactly<PointOnEdgeException>("Point on constrained edge not supported yet"));

    // One more than the largest accepted coordinate.
    const Fixed far = Fixed(268435457);
    EXPECT_THAT([&] { CDTDecomposer::ConvexPartition(Vertices{{Fixed(0), Fixed(0)}, {far, Fixed(0)}, {Fixed(0), Fixed(1)}}); },
                ThrowsExactly<ArgumentOutOfRangeException>("Coordinates must lie between -268435456 and 268435456.", "points"));
}

TEST_F(SweepTest, SupportTypesCheckTheirArguments) {
    EXPECT_THAT([] { Triangulation::Polygon(std::vector<FixedVector2>{P(0, 0), P(1, 0)}); },
                ThrowsExactly<ArgumentException>("List has fewer than 3 points", "points"));

    Triangulation::Polygon square({P(0, 0), P(2, 0), P(2, 2), P(0, 2)});
    const Triangulation::Polygon other({P(0, 0), P(1, 0), P(0, 1)});
    // Membership goes by the point object, not its position: the other polygon's first point is
    // also at (0,0) and is still refused.
    EXPECT_THAT([&] { square.InsertPointAfter(other.Points()[0].get(), P(1, 0)); },
                ThrowsExactly<ArgumentException>(
                    "Tried to insert a point into a Polygon after a point not belonging to the Polygon", "point"));
    // A point on the bottom edge and a Steiner point in the middle joined to all five corners.
    Triangulation::PolygonPoint* added = square.InsertPointAfter(square.Points()[0].get(), P(1, 0));
    // The corners form a doubly linked ring, so an insertion has to mend the links on both sides.
    EXPECT_EQ(square.Points()[0]->Next, added);
    EXPECT_EQ(added->Next->Previous, added);
    // Must be added before PrepareTriangulation for the sweep to take it in.
    square.AddSteinerPoint(P(1, 1));
    Triangulation::DTSweepContext tcx;
    tcx.PrepareTriangulation(square);
    Triangulation::DTSweep::Triangulate(tcx);
    // Five ring edges, each joined to the middle point, give five triangles; that is why the
    // Steiner point is counted in all of them below.
    ASSERT_EQ(square.Triangles().size(), 5u);
    int steiner = 0;
    for (const Triangulation::DelaunayTriangle* t : square.Triangles()) {
        EXPECT_TRUE(t->IsInterior);
        steiner += t->Points.Contains(square.SteinerPoints()[0].get()) ? 1 : 0;
    }
    EXPECT_EQ(steiner, 5);

    const Triangulation::DelaunayTriangle* t = square.Triangles()[0];
    EXPECT_THAT([&] { (void)t->IndexOf(other.Points()[0].get()); },
                ThrowsExactly<InvalidOperationException>("Calling index with a point that doesn't exist in triangle"));
    // Only the artificial end points and the top corners are left on the front.
    EXPECT_EQ(tcx.Front->LocatePoint(tcx.Front->Head->Point), tcx.Front->Head);
    EXPECT_THAT([&] { tcx.Front->LocatePoint(other.Points()[0].get()); },
                ThrowsExactly<InvalidOperationException>("Failed to find Node for given afront point"));
}

TEST_F(SweepTest, FlipsAreTracedOnTheDebugChannel) {
    std::map<std::string, int> lines;
    // Counts how often each distinct line arrives.
    PolygonLog::SetDebugSink([&](const std::string& line) { ++lines[line]; });
    PolygonGenerator::Seed(0);
    CDTDecomposer::ConvexPartition(PolygonGenerator::RandomCircleSweep(Fixed(100), 500));
    EXPECT_GT(lines["[FLIP] - constrained edge done"], 0);
    EXPECT_GT(lines["[FLIP] - flipping and continuing with triangle still crossing edge"], 0);
    // Looking up a missing key would insert it with count 0 and fail the check above, so a size of
    // 2 shows that no other message was logged.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SweepTest, CircleTestIsExactForNearAndFarPoints) {
    // Unit circle through (1,0), (0,1), (-1,0); points just inside, on and
    // just outside it, near the origin and shifted far away.
    const Fixed tiny = Fixed::FromRaw(1);
    // With the shift, squared coordinates reach 1e16, past 2^53, where a double can no longer hold
    // every integer; the answers must still be the same.
    for (const Fixed shift : {Fixed(0), Fixed(100000000)}) {
        const FixedVector2 o{shift, shift};
        const FixedVector2 a = o + P(1, 0), b = o + P(0, 1), c = o + P(-1, 0);
        // On the circle counts as outside. The next two checks move this point by one raw unit,
        // the smallest step Fixed has, to either side.
        EXPECT_FALSE(Exact::InCircle(a, b, c, o + P(0, -1)));
        EXPECT_TRUE(Exact::InCircle(a, b, c, o + FixedVector2{Fixed(0), tiny - Fixed(1)}));
        EXPECT_FALSE(Exact::InCircle(a, b, c, o + FixedVector2{Fixed(0), -tiny - Fixed(1)}));
        EXPECT_TRUE(Exact::InCircle(a, b, c, o));
    }
}
