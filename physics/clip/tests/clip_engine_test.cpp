/*
 * Checks the clipping engine and its helper types against results that can be worked out by hand.
 * Most tests loop over a table of rows and name the current one through SCOPED_TRACE, so a failure
 * points at its case. The usual order of calls is AddPath or AddPaths, then Execute, with Clear
 * before an engine is refilled. Results are often compared as signed areas or as unordered points
 * where the start point does not matter. ProbeEngine opens protected members, and Rect fixes the
 * winding that many of the expected signs rest on.
 */
#include "physics/clip/clip_engine.h"
#include "testing/throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Ostrel {
namespace {

// Reaches the engine's protected state for the edge cases that need it.
class ProbeEngine : public ClipEngine {
public:
    using ClipEngine::ClipEngine;
    using ClipEngine::IntersectPoint;
    using ClipEngine::TopX;
    using ClipEngineBase::SetDx;
    // Can be read right after AddPath, before any Execute.
    bool UsesFullRange() const { return m_UseFullRange; }
    // Imitates a call made while Execute is still running; nothing here unlocks the engine again.
    void LockAsIfExecuting() { m_ExecuteLocked = true; }
};

// With l < r and t < b this corner order gives a positive area, +100 for Rect(0, 0, 10, 10), and
// winds +1 under the fill rules.
Path Rect(cInt l, cInt t, cInt r, cInt b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// The areas are signed, so holes subtract: a 12 x 12 outer path with an 8 x 8 hole sums to 80.
double TotalArea(const Paths& ps) {
    double a = 0;
    for (const Path& p : ps) a += ClipEngine::Area(p);
    return a;
}

using Corvane::Testing::ThrowsExactly;

// Each square has area 100 and they share 25, so the union is 200 - 25, the difference 100 - 25
// and the xor 200 - 50. Neither input overlaps itself, so both fill rules have to agree.
TEST(ClipEngine, TwoOffsetSquaresGiveExactAreasForEveryClipType) {
    struct Row {
        const char* name;
        ClipType type;
        double area;
    };
    const Row rows[] = {
        {"intersection", ctIntersection, 25}, {"union", ctUnion, 175}, {"difference", ctDifference, 75}, {"xor", ctXor, 150}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (PolyFillType fill : {pftEvenOdd, pftNonZero}) {
            ClipEngine c;
            c.AddPath(Rect(0, 0, 10, 10), ptSubject, true);
            c.AddPath(Rect(5, 5, 15, 15), ptClip, true);
            Paths out;
            ASSERT_TRUE(c.Execute(row.type, out, fill));
            EXPECT_EQ(TotalArea(out), row.area);
            // The right sum alone could hide a negative path, so the sign of each one is checked
            // as well.
            for (const Path& p : out) EXPECT_GT(ClipEngine::Area(p), 0) << "outer paths have positive area";
        }
    }
}

TEST(ClipEngine, IntersectionIsTheCommonSquareInPublishedOrientation) {
    ClipEngine c;
    // The subject runs the other way round; the output orientation does not follow it.
    Path subject = Rect(0, 0, 10, 10);
    // The subject now has area -100, yet the result below is still +25.
    std::reverse(subject.begin(), subject.end());
    c.AddPath(subject, ptSubject, true);
    c.AddPath(Rect(5, 5, 15, 15), ptClip, true);
    Paths out;
    ASSERT_TRUE(c.Execute(ctIntersection, out));
    ASSERT_EQ(out.size(), 1u);
    // The start point is left open here; the area check that follows settles the direction.
    EXPECT_THAT(out[0], ::testing::UnorderedElementsAre(IntPoint(5, 5), IntPoint(10, 5), IntPoint(10, 10), IntPoint(5, 10)));
    EXPECT_EQ(ClipEngine::Area(out[0]), 25);

    // The same input with only this option changed has to give the same square with its sign
    // flipped.
    ClipEngine reversed(ClipEngine::ioReverseSolution);
    reversed.AddPath(subject, ptSubject, true);
    reversed.AddPath(Rect(5, 5, 15, 15), ptClip, true);
    ASSERT_TRUE(reversed.Execute(ctIntersection, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ClipEngine::Area(out[0]), -25);
}

TEST(ClipEngine, FixedPointPlaces) {
    // Horizontal edges carry the marker MinValue + 2.
    TEdge e;
    e.Bot = IntPoint(7, 3);
    e.Top = IntPoint(-2, 3);
    ProbeEngine::SetDx(e);
    // Compared as raw bits because the marker is no real slope.
    EXPECT_EQ(static_cast<uint64_t>(e.Dx.RawValue()), 0x8000000200000002ULL);
    EXPECT_EQ(ClipEngineBase::horizontal.RawValue(), e.Dx.RawValue());
    // The tolerance truncates to zero, so nothing is near zero but zero's neighbours are not either.
    EXPECT_EQ(ClipEngineBase::tolerance.RawValue(), 0);
    EXPECT_FALSE(ClipEngineBase::near_zero(0.0));

    struct RoundRow {
        const char* why;
        int64_t raw;
        cInt expected;
    };
    // The raw values have 32 fraction bits, so 2.5 is 2.5 * 2^32 = 0x280000000. An exact tie goes
    // to the even neighbour, while one raw unit more or less is no longer a tie and goes to the
    // nearer integer.
    const RoundRow rounds[] = {
        {"2.5 to even 2", 0x280000000LL, 2},
        {"3.5 to even 4", 0x380000000LL, 4},
        {"-2.5 to even -2", -0x280000000LL, -2},
        {"-3.5 to even -4", -0x380000000LL, -4},
        {"just above a half rounds up", 0x280000001LL, 3},
        {"just below a half rounds down", 0x27FFFFFFFLL, 2},
        {"-0.5 to 0", -0x80000000LL, 0},
    };
    for (const RoundRow& r : rounds) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ClipEngine::Round(Fixed::FromRaw(r.raw)), r.expected);
    }

    // TopX lands exactly on a half: Dx = -2.5 and -3.5, one unit up from Bot.
    struct TopXRow {
        IntPoint top;
        cInt expected;
    };
    // In the first row Dx is 5 / -2 = -2.5, so x at y = 1 is 0 + -2.5 * (1 - 2) = 2.5 and goes to
    // 2. The second row gives 3.5 and goes to 4.
    for (const TopXRow& r : {TopXRow{{5, 0}, 2}, TopXRow{{7, 0}, 4}}) {
        TEdge edge;
        edge.Bot = IntPoint(0, 2);
        edge.Top = r.top;
        ProbeEngine::SetDx(edge);
        EXPECT_EQ(ProbeEngine::TopX(edge, 1), r.expected);
        EXPECT_EQ(ProbeEngine::TopX(edge, 0), r.top.X) << "the top row is exact";
    }
}

TEST(ClipEngine, IntersectPointOfCrossingEdges) {
    auto edge = [](IntPoint bot, IntPoint top) {
        TEdge e;
        e.Bot = bot;
        // Curr starts at the bottom point, so y = 10 is the scan line that the last row is held
        // to.
        e.Curr = bot;
        e.Top = top;
        ProbeEngine::SetDx(e);
        return e;
    };
    struct Row {
        const char* why;
        TEdge e1, e2;
        IntPoint expected;
    };
    // The fourth pair meets at x = 3.33, y = 9.33, hence (3,9); putting the rounded y = 9 back
    // into the edges would give x = 5 or x = 0. The fifth pair would meet at y = 4, above both
    // tops, so the result stops at y = 8 on the second edge. The last pair would meet at y = 13
    // and stops at y = 10 on the first edge.
    const Row rows[] = {
        {"diagonals", edge({0, 10}, {10, 0}), edge({10, 10}, {0, 0}), {5, 5}},
        {"first vertical", edge({4, 10}, {4, 0}), edge({0, 10}, {8, 2}), {4, 6}},
        {"second vertical", edge({0, 10}, {8, 2}), edge({4, 10}, {4, 0}), {4, 6}},
        {"x from the unrounded meeting height", edge({0, 10}, {10, 8}), edge({10, 10}, {0, 9}), {3, 9}},
        {"meeting above both tops clamps to the top", edge({0, 10}, {2, 8}), edge({3, 10}, {4, 8}), {4, 8}},
        {"meeting below clamps to the scan line", edge({0, 10}, {4, 6}), edge({1, 10}, {5, 7}), {0, 10}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        IntPoint ip;
        ProbeEngine::IntersectPoint(r.e1, r.e2, ip);
        EXPECT_EQ(ip, r.expected);
    }
}

// Pairs limits with their direct neighbours, such as loRange with loRange + 1 and 2^31 - 1 with
// 2^31, so that a bound moved by one fails a row.
TEST(ClipEngine, CoordinateRange) {
    struct Row {
        const char* why;
        Path path;
        bool fullRange;
        bool throws;
    };
    const cInt lo = ClipEngineBase::loRange;
    const cInt limit = cInt{1} << 31;
    const cInt huge = 0x4000000000000000LL;
    // In the width row both ends, -2^30 and 2^30, are allowed by themselves, but their distance of
    // 2^31 is not. The fullRange value of a row that throws is never read.
    const Row rows[] = {
        {"loRange stays 64-bit", {{0, 0}, {lo, 0}, {0, lo}}, false, false},
        {"0x40000000 switches to full range", {{0, 0}, {lo + 1, 0}, {0, 5}}, true, false},
        {"-0x40000000 switches too", {{0, 0}, {5, 0}, {0, -(lo + 1)}}, true, false},
        {"2^31 - 1 is still inside", {{0, 0}, {limit - 1, 0}, {0, 5}}, true, false},
        {"2^31 would wrap in Fixed", {{0, 0}, {limit, 0}, {0, 5}}, false, true},
        {"-2^31 as well", {{0, 0}, {5, 0}, {0, -limit}}, false, true},
        {"beyond hiRange", {{0, 0}, {huge, 0}, {0, 5}}, false, true},
        {"the lowest int64", {{0, 0}, {std::numeric_limits<cInt>::min(), 0}, {0, 5}}, false, true},
        {"width 2^31 wraps the differences", {{-(limit / 2), 0}, {limit / 2, 0}, {0, 5}}, false, true},
        {"height 2^31 as well", {{0, -(limit / 2)}, {5, 0}, {0, limit / 2}}, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        ProbeEngine c;
        if (r.throws) {
            EXPECT_THAT([&] { c.AddPath(r.path, ptSubject, true); }, ThrowsExactly<ClipException>("Coordinate outside allowed range"));
            continue;
        }
        EXPECT_TRUE(c.AddPath(r.path, ptSubject, true));
        EXPECT_EQ(c.UsesFullRange(), r.fullRange);
        Paths out;
        EXPECT_TRUE(c.Execute(ctUnion, out));
        ASSERT_EQ(out.size(), 1u);
        // Only magnitudes are compared, because the row with the negative y runs with negative
        // area while the union returns a positive outer path.
        EXPECT_EQ(std::fabs(ClipEngine::Area(out[0])), std::fabs(ClipEngine::Area(r.path)));
    }

    // Bounds count across paths; the refused path leaves the engine as it was.
    ProbeEngine c;
    // Each rectangle is 2^30 wide, which is allowed, but together they span 2^31, so the second
    // one is refused.
    ASSERT_TRUE(c.AddPath(Rect(-(limit / 2), 0, 0, 10), ptSubject, true));
    EXPECT_THAT([&] { c.AddPath(Rect(0, 0, limit / 2, 10), ptClip, true); }, ThrowsExactly<ClipException>("Coordinate outside allowed range"));
    Paths out;
    ASSERT_TRUE(c.Execute(ctUnion, out));
    // Only the first rectangle counts, 2^30 wide and 10 high.
    EXPECT_EQ(TotalArea(out), static_cast<double>(limit / 2) * 10);
}

TEST(ClipEngine, FullRangeMatchesSmallRangeResults) {
    // The same shapes moved past loRange along x clip to the same shapes moved
    // (along y the slope products would pass the Fixed range).
    const cInt shift = 0x50000000;
    // The coordinates of big lie past loRange, which switches an engine to full range, while those
    // of small stay far below it.
    ClipEngine small, big;
    small.AddPath({{0, 0}, {100, 7}, {30, 90}}, ptSubject, true);
    small.AddPath({{50, -10}, {120, 60}, {10, 50}}, ptClip, true);
    big.AddPath({{shift, 0}, {shift + 100, 7}, {shift + 30, 90}}, ptSubject, true);
    big.AddPath({{shift + 50, -10}, {shift + 120, 60}, {shift + 10, 50}}, ptClip, true);
    // The paths are added once and clipped four times, so Execute also has to leave the input fit
    // for another run.
    for (ClipType ct : {ctIntersection, ctUnion, ctDifference, ctXor}) {
        Paths a, b;
        ASSERT_TRUE(small.Execute(ct, a));
        ASSERT_TRUE(big.Execute(ct, b));
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].size(), b[i].size());
            // Compared index by index, so path order and start points have to match too, not only
            // the shapes.
            for (size_t j = 0; j < a[i].size(); ++j) EXPECT_EQ(IntPoint(a[i][j].X + shift, a[i][j].Y), b[i][j]);
        }
    }
}

TEST(ClipEngine, AClearedEngineAnswersAsAFreshOneAndRefillsTheCallersPaths) {
    // Jobs of different sizes through one engine and one result list: stale
    // edges, scan lines or result paths from an earlier job must not show.
    struct Job {
        const char* name;
        Paths subject, clip;
        ClipType type;
    };
    const Path star{{0, 50}, {40, 40}, {50, 0}, {60, 40}, {100, 50}, {60, 60}, {50, 100}, {40, 60}};
    const Path bar{{10, -5}, {90, 45}, {80, 60}, {0, 10}};
    const Job jobs[] = {
        {"three pieces", {Rect(0, 0, 10, 10), Rect(20, 0, 30, 10), Rect(40, 0, 50, 10)}, {Rect(5, -5, 45, 5)}, ctIntersection},
        {"one piece after three", {Rect(0, 0, 10, 10)}, {Rect(5, 5, 15, 15)}, ctIntersection},
        {"star and bar", {star}, {bar}, ctXor},
        {"a flat path adds nothing", {{{0, 0}, {10, 0}, {20, 0}}}, {Rect(0, 0, 5, 5)}, ctUnion},
        {"nothing overlaps", {Rect(0, 0, 1, 1)}, {Rect(5, 5, 6, 6)}, ctIntersection},
        {"star against two", {star}, {Rect(0, 0, 45, 45), Rect(55, 55, 100, 100)}, ctDifference},
    };
    ClipEngine reused;
    Paths out{{{7, 7}, {8, 8}}};  // the caller's old content goes
    // The second round makes the first job follow the last one, a change that a single round would
    // not cover.
    for (int round = 0; round < 2; ++round) {
        for (const Job& job : jobs) {
            SCOPED_TRACE(job.name);
            ClipEngine fresh;
            fresh.AddPaths(job.subject, ptSubject, true);
            fresh.AddPaths(job.clip, ptClip, true);
            Paths expected;
            ASSERT_TRUE(fresh.Execute(job.type, expected, pftNonZero));
            // Without Clear the new paths would join those of the previous job.
            reused.Clear();
            reused.AddPaths(job.subject, ptSubject, true);
            reused.AddPaths(job.clip, ptClip, true);
            ASSERT_TRUE(reused.Execute(job.type, out, pftNonZero));
            // Exact equality includes path order and start points, so leftovers that merely
            // reorder the result are caught as well.
            EXPECT_EQ(out, expected);
        }
    }
}

// Separates three kinds of refusal: misuse throws, a path too degenerate to clip makes AddPath
// return false, and Execute returns false when it has nothing to clip or is locked.
TEST(ClipEngine, RefusalsAndErrors) {
    ClipEngine c;
    EXPECT_THAT([&] { c.AddPath({{0, 0}, {10, 10}}, ptClip, false); }, ThrowsExactly<ClipException>("AddPath: Open paths must be subject."));

    struct Degenerate {
        const char* why;
        Path path;
        bool closed;
    };
    // The first row comes down to (0,0) and (5,5) once the repeats and the closing point go. The
    // next two keep distinct points but enclose no area.
    const Degenerate rows[] = {
        {"closed with two distinct points", {{0, 0}, {5, 5}, {5, 5}, {0, 0}}, true},
        {"closed and collinear", {{0, 0}, {5, 5}, {10, 10}}, true},
        {"closed and flat", {{0, 3}, {5, 3}, {9, 3}, {2, 3}}, true},
        {"open with one distinct point", {{4, 4}, {4, 4}}, false},
        {"empty", {}, true},
    };
    for (const Degenerate& r : rows) {
        SCOPED_TRACE(r.why);
        ClipEngine e;
        EXPECT_FALSE(e.AddPath(r.path, ptSubject, r.closed));
        Paths out{{{1, 1}}};
        EXPECT_FALSE(e.Execute(ctUnion, out)) << "nothing to clip";
    }

    ClipEngine open;
    // The open path itself is accepted; the error comes from Execute, because a plain Paths result
    // cannot mark a path as open.
    ASSERT_TRUE(open.AddPath({{0, 0}, {10, 10}}, ptSubject, false));
    Paths out;
    EXPECT_THAT([&] { open.Execute(ctUnion, out); }, ThrowsExactly<ClipException>("Error: PolyTree struct is needed for open path clipping."));

    ProbeEngine locked;
    locked.AddPath(Rect(0, 0, 10, 10), ptSubject, true);
    locked.LockAsIfExecuting();
    PolyTree tree;
    // A locked engine answers false in both forms instead of throwing.
    EXPECT_FALSE(locked.Execute(ctUnion, out));
    EXPECT_FALSE(locked.Execute(ctUnion, tree));
}

TEST(ClipEngine, OpenPathsClipIntoThePolyTree) {
    struct Row {
        const char* name;
        ClipType type;
        Paths expected;
    };
    // A line across the square [0,10]^2 at y = 5, from x = -5 to x = 15.
    const Row rows[] = {
        {"intersection keeps the inside", ctIntersection, {{{0, 5}, {10, 5}}}},
        {"difference keeps the outside", ctDifference, {{{-5, 5}, {0, 5}}, {{10, 5}, {15, 5}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ClipEngine c;
        ASSERT_TRUE(c.AddPath({{-5, 5}, {15, 5}}, ptSubject, false));
        ASSERT_TRUE(c.AddPath(Rect(0, 0, 10, 10), ptClip, true));
        PolyTree tree;
        ASSERT_TRUE(c.Execute(r.type, tree));
        Paths open = ClipEngine::OpenPathsFromPolyTree(tree);
        // Neither the direction nor the order of the open pieces is relied on, so both are made
        // uniform before the comparison: each piece from left to right, then the pieces by their
        // first X.
        for (Path& p : open)
            if (p.front().X > p.back().X) std::reverse(p.begin(), p.end());
        std::sort(open.begin(), open.end(), [](const Path& a, const Path& b) { return a.front().X < b.front().X; });
        EXPECT_EQ(open, r.expected);
        // The square only cuts the line. As a clip path it must not show up as a closed path of
        // its own.
        EXPECT_TRUE(ClipEngine::ClosedPathsFromPolyTree(tree).empty());
        for (const PolyNode* n : tree.Childs()) EXPECT_TRUE(n->IsOpen());
    }

    // A subject line and a subject polygon in a union: the line outside stays.
    ClipEngine u;
    // The stretch from x = 0 to x = 5 lies inside the filled square and disappears, which leaves
    // (-5,5) to (0,5).
    u.AddPath({{-5, 5}, {5, 5}}, ptSubject, false);
    u.AddPath(Rect(0, 0, 10, 10), ptSubject, true);
    PolyTree tree;
    ASSERT_TRUE(u.Execute(ctUnion, tree));
    Paths open = ClipEngine::OpenPathsFromPolyTree(tree);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_THAT(open[0], ::testing::UnorderedElementsAre(IntPoint(-5, 5), IntPoint(0, 5)));
    EXPECT_EQ(ClipEngine::ClosedPathsFromPolyTree(tree).size(), 1u);
}

TEST(ClipEngine, PolyTreeNestsHolesUnderOuters) {
    // Frame with a hole, an island inside the hole, and a separate square.
    ClipEngine c;
    // All four squares run the same way, so the nesting comes from the even-odd rule alone: one
    // layer is filled, two are a hole and three are filled again. Non-zero fill would merge the
    // nested three into one square.
    c.AddPath(Rect(0, 0, 100, 100), ptSubject, true);
    c.AddPath(Rect(10, 10, 90, 90), ptSubject, true);
    c.AddPath(Rect(40, 40, 60, 60), ptSubject, true);
    c.AddPath(Rect(200, 0, 210, 10), ptSubject, true);
    PolyTree tree;
    ASSERT_TRUE(c.Execute(ctUnion, tree, pftEvenOdd));
    EXPECT_EQ(tree.Total(), 4);
    ASSERT_EQ(tree.ChildCount(), 2);

    // The order of the two top nodes is not relied on; the frame is the one that has a child.
    const PolyNode* frame = tree.Childs()[0]->ChildCount() == 1 ? tree.Childs()[0] : tree.Childs()[1];
    const PolyNode* single = frame == tree.Childs()[0] ? tree.Childs()[1] : tree.Childs()[0];
    EXPECT_EQ(ClipEngine::Area(frame->Contour()), 10000);
    EXPECT_FALSE(frame->IsHole());
    EXPECT_EQ(single->ChildCount(), 0);
    EXPECT_EQ(ClipEngine::Area(single->Contour()), 100);
    const PolyNode* hole = frame->Childs()[0];
    EXPECT_TRUE(hole->IsHole());
    // The hole is 80 x 80, and negative because holes run opposite to their outer path.
    EXPECT_EQ(ClipEngine::Area(hole->Contour()), -6400);
    ASSERT_EQ(hole->ChildCount(), 1);
    const PolyNode* island = hole->Childs()[0];
    EXPECT_FALSE(island->IsHole());
    EXPECT_EQ(island->Parent(), hole);
    EXPECT_EQ(ClipEngine::Area(island->Contour()), 400);

    // GetNext walks depth first over every node exactly once.
    int visited = 0;
    // A skipped subtree or a node visited twice would change the count.
    for (const PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext()) ++visited;
    EXPECT_EQ(visited, 4);
    EXPECT_EQ(ClipEngine::PolyTreeToPaths(tree).size(), 4u);
    EXPECT_EQ(TotalArea(ClipEngine::PolyTreeToPaths(tree)), 10000 - 6400 + 400 + 100);
}

TEST(ClipEngine, FillRules) {
    // Two overlapping squares of the same direction: overlap winds twice.
    struct Row {
        PolyFillType fill;
        bool reversed;
        double area;
    };
    // Each square has area 100 and the overlap is 5 * 10 = 50. Even-odd drops the overlap, 200 - 2
    // * 50 = 100, while non-zero counts it once, 150. Reversing turns the windings 1 and 2 into -1
    // and -2, so positive and negative fill swap their results.
    const Row rows[] = {
        {pftEvenOdd, false, 100}, {pftNonZero, false, 150}, {pftPositive, false, 150}, {pftNegative, false, 0},
        {pftEvenOdd, true, 100},  {pftNonZero, true, 150},  {pftPositive, true, 0},    {pftNegative, true, 150},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "fill " << r.fill << (r.reversed ? " reversed" : ""));
        Paths squares{Rect(0, 0, 10, 10), Rect(5, 0, 15, 10)};
        // Rect runs with positive area; reversed ones wind the other way.
        if (r.reversed) ClipEngine::ReversePaths(squares);
        ClipEngine c;
        c.AddPaths(squares, ptSubject, true);
        Paths out;
        // Succeeds even when the fill rule leaves nothing and the area is 0.
        ASSERT_TRUE(c.Execute(ctUnion, out, r.fill));
        EXPECT_EQ(TotalArea(out), r.area);
    }
}

TEST(ClipEngine, PreserveCollinearAndStrictlySimple) {
    // A square with a vertex in the middle of its bottom edge.
    const Path withMid{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
    for (bool preserve : {false, true}) {
        // The point (5,0) lies on a straight edge, so by default it is merged away and four points
        // remain; the option keeps all five.
        ClipEngine c(preserve ? ClipEngine::ioPreserveCollinear : 0);
        c.AddPath(withMid, ptSubject, true);
        Paths out;
        ASSERT_TRUE(c.Execute(ctUnion, out));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].size(), preserve ? 5u : 4u);
    }

    // A bow tie splits into two triangles; a figure eight touching itself at
    // a vertex splits into two squares only when strictly simple.
    Paths bow = ClipEngine::SimplifyPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    // The edges cross at (5,5), which leaves two triangles of area 25. Their loops wind opposite
    // ways in the input, so a sum of 50 rather than 0 shows that both come out positive.
    ASSERT_EQ(bow.size(), 2u);
    EXPECT_EQ(TotalArea(bow), 50);
    for (const Path& p : bow) EXPECT_EQ(p.size(), 3u);

    // The path passes through (10,10) twice. Left as a single path it would have area 200; split
    // there, it gives two squares of 100.
    const Path eight{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}, {0, 10}};
    Paths simple = ClipEngine::SimplifyPolygons({eight});
    ASSERT_EQ(simple.size(), 2u);
    for (const Path& p : simple) EXPECT_EQ(ClipEngine::Area(p), 100);
}

TEST(ClipEngine, CleanPolygon) {
    struct Row {
        const char* why;
        Path in;
        size_t kept;
    };
    // (1,1) is about 1.41 from (0,0), (50,1) lies 1 off the line between its neighbours and (50,5)
    // lies 5 off it, so the default distance has to fall between 1.41 and 5. In the last row too
    // little is left for a polygon and the result is empty.
    const Row rows[] = {
        {"a point one unit from its neighbour", {{0, 0}, {1, 1}, {100, 0}, {100, 100}, {0, 100}}, 4},
        {"a nearly collinear point", {{0, 0}, {50, 1}, {100, 0}, {100, 100}, {0, 100}}, 4},
        {"a far point stays", {{0, 0}, {50, 5}, {100, 0}, {100, 100}, {0, 100}}, 5},
        {"too few points left", {{0, 0}, {1, 0}, {0, 1}}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ClipEngine::CleanPolygon(r.in).size(), r.kept);
    }
    // With a distance of 10 the point 5 units off the line goes as well, and five points become
    // four.
    EXPECT_EQ(ClipEngine::CleanPolygon({{0, 0}, {50, 5}, {100, 0}, {100, 100}, {0, 100}}, 10).size(), 4u);
    // Cleaning a list keeps one result for each of these two paths.
    EXPECT_EQ(ClipEngine::CleanPolygons({rows[0].in, rows[2].in}).size(), 2u);
}

TEST(ClipEngine, MinkowskiSumAndDifference) {
    const Path pattern = Rect(-1, -1, 1, 1);
    // The outline of a square swept by a 2x2 square: a 12 x 12 ring around an
    // 8 x 8 hole. The list form also fills the middle with the path itself.
    Paths sum = ClipEngine::MinkowskiSum(pattern, Rect(0, 0, 10, 10), true);
    EXPECT_EQ(TotalArea(sum), 144 - 64);
    Paths sums = ClipEngine::MinkowskiSum(pattern, Paths{Rect(0, 0, 10, 10), Rect(100, 0, 110, 10)}, true);
    // Each square grows to 12 x 12 with its middle filled, so the total is 2 * 144.
    EXPECT_EQ(TotalArea(sums), 288);
    // An open two-point path: a 12 x 2 capsule of squares.
    Paths line = ClipEngine::MinkowskiSum(pattern, Path{{0, 0}, {10, 0}}, false);
    // The pattern sweeps x from -1 to 11 and y from -1 to 1, so the area is 12 * 2.
    EXPECT_EQ(TotalArea(line), 24);

    // Boundary of [0,2]^2 minus boundary of [0,10]^2: [-10,2]^2 without the
    // open square (-8,0)^2, where the small square fits inside the big one.
    Paths diff = ClipEngine::MinkowskiDiff(Rect(0, 0, 10, 10), Rect(0, 0, 2, 2));
    EXPECT_EQ(TotalArea(diff), 144 - 64);
    // An empty pattern gives an empty result in both forms and does not throw.
    EXPECT_TRUE(ClipEngine::MinkowskiSum(Path{}, Rect(0, 0, 10, 10), true).empty());
    EXPECT_TRUE(ClipEngine::MinkowskiSum(Path{}, Paths{Rect(0, 0, 10, 10)}, true).empty());
}

// The result is 1 inside, 0 outside and -1 on the boundary, so it must not be used as a plain true
// or false.
TEST(ClipEngine, PointInPolygon) {
    const Path square = Rect(0, 0, 10, 10);
    const Path triangle{{0, 0}, {10, 0}, {6, 8}};
    struct Row {
        const char* why;
        const Path* poly;
        IntPoint pt;
        int expected;
    };
    // The triangle's edge from (10,0) to (6,8) is at x = 8 when y = 4, so x = 7, 8 and 9 fall
    // inside, on the edge and outside. In the last row the distance from the lowest int64 to x =
    // 10 does not fit in 64 bits.
    const Row rows[] = {
        {"inside", &square, {5, 5}, 1},         {"outside", &square, {15, 5}, 0},
        {"on a vertex", &square, {10, 10}, -1}, {"on a horizontal edge", &square, {5, 0}, -1},
        {"on a vertical edge", &square, {0, 7}, -1}, {"level with a vertex, outside", &square, {-3, 0}, 0},
        {"the apex", &triangle, {6, 8}, -1},    {"on the slanted edge", &triangle, {8, 4}, -1},
        {"inside beside the slope", &triangle, {7, 4}, 1}, {"outside beside the slope", &triangle, {9, 4}, 0},
        {"huge coordinates do not overflow", &square, {std::numeric_limits<cInt>::min(), 5}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(ClipEngine::PointInPolygon(r.pt, *r.poly), r.expected);
    }
    EXPECT_EQ(ClipEngine::PointInPolygon({1, 1}, Path{{0, 0}, {5, 5}}), 0) << "fewer than three points";
}

TEST(ClipEngine, DoubleConstructorSaturates) {
    // Fractions are cut off towards zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(IntPoint(2.9, -2.9), IntPoint(2, -2));
    // NaN becomes 0, and a value beyond the range stops at its end.
    EXPECT_EQ(IntPoint(std::nan(""), 1e30), IntPoint(0, std::numeric_limits<cInt>::max()));
    // The second value is -2^63, exactly the lowest cInt, so it must convert unchanged.
    EXPECT_EQ(IntPoint(-1e30, -9223372036854775808.0), IntPoint(std::numeric_limits<cInt>::min(), std::numeric_limits<cInt>::min()));
}

TEST(ClipEngine, Int128) {
    const Int128 p = Int128::Int128Mul(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min());
    // The product is (2^63 - 1) * -2^63 = -2^126 + 2^63. A double has 53 bits of precision and
    // cannot hold both terms, so both sides round to -2^126.
    EXPECT_EQ(p.ToDouble(), -std::ldexp(1.0, 126) + std::ldexp(1.0, 63));
    EXPECT_LT(p, Int128(0));
    EXPECT_EQ(-(-p), p);
    // The comparison as doubles above cannot see the low bits; this one is exact and does.
    EXPECT_EQ(p + Int128(1) - Int128(1), p);
    // The low half of -1 is all ones, so adding 1 has to carry into the high half.
    EXPECT_EQ(Int128(-1) + Int128(1), Int128(0));
    EXPECT_EQ(Int128::Int128Mul(-3, 5).ToDouble(), -15);
    // Compares 2^80 with 2^63, both too large for int64.
    EXPECT_GT(Int128::Int128Mul(1LL << 40, 1LL << 40), Int128::Int128Mul(1LL << 62, 2));
}

}  // namespace
}  // namespace Ostrel
