/*
 * Checks polygon offsetting by area: each case feeds simple integer shapes to ClipOffset and
 * compares the result with a figure worked out by hand. The helpers build a rectangle, run one
 * offset and add up signed areas, so most cases come down to a single number. Tests that need the
 * contour tree, a reused object or an exception drive ClipOffset directly. The last test covers
 * rounding and coordinates near the range limit.
 */
#include "physics/clip/clip_offset.h"
#include "testing/throws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Ostrel {
namespace {

using Corvane::Testing::ThrowsExactly;

constexpr double kPi = 3.141592653589793;

// Corners run from l,t by way of r,t, so with l < r and t < b the shoelace area is positive. A
// hole has to be written out in the opposite order.
Path Rect(cInt l, cInt t, cInt r, cInt b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// Areas are signed, so holes subtract: a 120 by 120 outer with an 80 by 80 hole gives 14400 - 6400
// = 8000.
double TotalArea(const Paths& ps) {
    double a = 0;
    for (const Path& p : ps) a += ClipEngine::Area(p);
    return a;
}

// A fresh ClipOffset for each call keeps paths from one case out of the next and leaves the other
// settings at their defaults.
Paths Offset(const Paths& in, JoinType jt, EndType et, double delta) {
    ClipOffset o;
    o.AddPaths(in, jt, et);
    Paths out;
    o.Execute(out, delta);
    return out;
}

TEST(ClipOffset, SquareGrowsByJoinType) {
    const Paths square{Rect(0, 0, 1000, 1000)};
    // The delta applies on both sides, so each edge becomes 1000 + 2 * 100 = 1200, and 1200 * 1200
    // = 1440000.
    EXPECT_EQ(TotalArea(Offset(square, jtMiter, etClosedPolygon, 100)), 1440000);
    // Square corners are cut where the corner arc's tangent crosses them.
    EXPECT_NEAR(TotalArea(Offset(square, jtSquare, etClosedPolygon, 100)), 1433137, 100);
    // Round corners add a circle of radius 100 in all.
    const double round = TotalArea(Offset(square, jtRound, etClosedPolygon, 100));
    // 1400000 is the square plus four 1000 by 100 side strips; the four quarter circles at the
    // corners make up the rest.
    EXPECT_NEAR(round, 1400000 + kPi * 100 * 100, 0.001 * round);
    EXPECT_LT(round, 1400000 + kPi * 100 * 100) << "chords lie inside the arcs";

    // The input direction does not matter.
    Paths reversed = square;
    // Reversing flips the sign of the input area. The result must still grow to the same positive
    // area rather than shrink.
    ClipEngine::ReversePaths(reversed);
    EXPECT_EQ(TotalArea(Offset(reversed, jtMiter, etClosedPolygon, 100)), 1440000);
}

TEST(ClipOffset, ShrinkingIntoPathsAndTree) {
    const Paths square{Rect(0, 0, 1000, 1000)};
    for (JoinType jt : {jtSquare, jtRound, jtMiter}) {
        SCOPED_TRACE(jt);
        // Both sides move in by 100, leaving 800 * 800 = 640000. Corners of a shrinking convex
        // shape have no gap to fill, so the join type makes no difference.
        EXPECT_EQ(TotalArea(Offset(square, jt, etClosedPolygon, -100)), 640000);
    }

    // A frame with a hole: shrinking widens the hole; the tree keeps it under its outer.
    ClipOffset o;
    // The second path is wound against the first, which is what makes it a hole.
    o.AddPaths({Rect(0, 0, 1000, 1000), {{200, 200}, {200, 800}, {800, 800}, {800, 200}}}, jtMiter, etClosedPolygon);
    PolyTree tree;
    o.Execute(tree, -50);
    // ASSERT stops the test here, because the lines below dereference the first child.
    ASSERT_EQ(tree.ChildCount(), 1);
    const PolyNode* outer = tree.GetFirst();
    EXPECT_EQ(outer->Parent(), &tree);
    EXPECT_FALSE(outer->IsHole());
    // The outer loses 50 on both sides, 1000 to 900. The hole gains 50 on both sides, 600 to 700,
    // and its area is negative because of its winding.
    EXPECT_EQ(ClipEngine::Area(outer->Contour()), 900.0 * 900.0);
    ASSERT_EQ(outer->ChildCount(), 1);
    EXPECT_TRUE(outer->Childs()[0]->IsHole());
    EXPECT_EQ(ClipEngine::Area(outer->Childs()[0]->Contour()), -700.0 * 700.0);
    EXPECT_EQ(tree.Total(), 2) << "the hidden frame is not counted";

    // Shrunk away entirely: an empty tree.
    o.Clear();
    o.AddPath(Rect(0, 0, 100, 100), jtMiter, etClosedPolygon);
    // 100 - 2 * 60 is below zero, so nothing remains. Using the same tree again also checks that
    // the nodes of the earlier run are gone.
    o.Execute(tree, -60);
    EXPECT_EQ(tree.ChildCount(), 0);
    EXPECT_EQ(tree.Total(), 0);
}

TEST(ClipOffset, ZeroDeltaStillOffsets) {
    // No shortcut: the square goes through the offsetting and the cleanup union.
    for (JoinType jt : {jtSquare, jtRound, jtMiter}) {
        SCOPED_TRACE(jt);
        const Paths out = Offset({Rect(0, 0, 100, 100)}, jt, etClosedPolygon, 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(ClipEngine::Area(out[0]), 10000);
        // A butt-ended line has an area of length times twice the delta, which is zero here.
        EXPECT_TRUE(Offset({{{0, 0}, {100, 0}}}, jt, etOpenButt, 0).empty()) << "lines vanish";
    }
}

TEST(ClipOffset, LinesAndPoints) {
    const Paths line{{{0, 0}, {100, 0}}};
    struct Row {
        const char* why;
        Paths in;
        JoinType jt;
        EndType et;
        double area;
        double tolerance;
    };
    // The delta of 10 is half the line width, so a line is 20 wide. In the bent line the overlap
    // inside the corner and the miter outside it are both 10 by 10 and cancel, leaving 2 * 100 *
    // 20. A tolerance of 0 demands the exact area.
    const Row rows[] = {
        {"butt ends", line, jtSquare, etOpenButt, 100 * 20, 0},
        {"square ends reach past the ends", line, jtSquare, etOpenSquare, 120 * 20, 0},
        // Round: chords stray at most the arc tolerance 0.25 over the circumference 2 pi 10.
        {"round ends add a circle", line, jtRound, etOpenRound, 2000 + kPi * 100, 16},
        {"a bent line with a miter", {{{0, 0}, {100, 0}, {100, 100}}}, jtMiter, etOpenButt, 2 * 100 * 20, 0},
        {"a closed line becomes a ring", {Rect(0, 0, 100, 100)}, jtMiter, etClosedLine, 120 * 120 - 80 * 80, 0},
        {"a point with square ends", {{{50, 50}}}, jtSquare, etOpenSquare, 20 * 20, 0},
        {"a point with round ends", {{{50, 50}}}, jtRound, etOpenRound, kPi * 100, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_NEAR(TotalArea(Offset(r.in, r.jt, r.et, 10)), r.area, r.tolerance);
    }
}

TEST(ClipOffset, RoundingSaturatesAndRangeIsChecked) {
    struct Row {
        const char* why;
        double in;
        cInt expected;
    };
    const Row rows[] = {
        {"half to even down", 2.5, 2},
        {"half to even up", 3.5, 4},
        {"negative half", -2.5, -2},
        {"below a half", 2.4999, 2},
        {"NaN gives zero", std::nan(""), 0},
        {"huge saturates at the Fixed range", 1e300, cInt{1} << 31},
        {"huge negative saturates", -1e300, -(cInt{1} << 31)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ClipOffset::Round(r.in), r.expected);
    }

    // Growing past the range is refused by the cleanup pass of the clipping engine.
    const cInt edge = (cInt{1} << 31) - 50;
    // The right side lies 50 below 2^31 and a delta of 100 aims 50 beyond it. AddPath stays
    // outside the lambda, so the input must be accepted and the exception must come from Execute.
    ClipOffset o;
    o.AddPath(Rect(edge - 100, 0, edge, 100), jtMiter, etClosedPolygon);
    Paths out;
    EXPECT_THAT([&] { o.Execute(out, 100); }, ThrowsExactly<ClipException>("Coordinate outside allowed range"));
}

}  // namespace
}  // namespace Ostrel
