/*
 * Exercises the broad phase and its dynamic tree through their public calls. Proxies carry a
 * tagged table index as user data, and small callback recorders turn what is reported back into
 * indices or ids that can be compared with a brute-force result or a hand-placed layout. The pair
 * tests depend on the order of calls: creating or moving a proxy buffers it, and UpdatePairs
 * reports its overlaps and empties the buffer. The tree tests cover node growth, nested and
 * stopped queries, ray clipping, rebuilding and origin shifts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/collision/collision_utils.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Collision;
using namespace Ostrel::Physics2D::Dynamics::Internal;
namespace P = Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

FixedVector2 V(int x, int y) { return {Fixed(x), Fixed(y)}; }
FixedVector2 VD(double x, double y) { return {Fixed::FromDouble(x), Fixed::FromDouble(y)}; }
AABB Box(double x0, double y0, double x1, double y1) { return AABB(VD(x0, y0), VD(x1, y1)); }

// User data is the proxy's index in the test's own table.
void* Tag(size_t i) { return reinterpret_cast<void*>(i + 1); }
// Tag adds 1 so that index 0 does not become a null pointer; this takes it off again.
size_t Untag(void* p) { return reinterpret_cast<size_t>(p) - 1; }

// Keeps reports in the order and orientation they arrive. Normalized folds (a, b) and (b, a)
// together, so duplicates show only in the size of pairs.
struct PairRecorder : IAddPairCallback {
    std::vector<std::pair<size_t, size_t>> pairs;
    void AddPairCallback(void* a, void* b) override { pairs.emplace_back(Untag(a), Untag(b)); }
    std::set<std::pair<size_t, size_t>> Normalized() const {
        std::set<std::pair<size_t, size_t>> s;
        for (auto [a, b] : pairs) s.emplace(std::min(a, b), std::max(a, b));
        return s;
    }
};

// Returning true keeps the query going, so found receives every hit.
struct QueryRecorder : ITreeQueryCallback {
    std::vector<int> found;
    bool QueryCallback(int id) override {
        found.push_back(id);
        return true;
    }
};

class BroadPhaseTest : public ::testing::Test {
protected:
    // Resetting the statics before each test keeps a result from depending on the tests run
    // earlier.
    void SetUp() override { P::ResetAllStatics(); }
};

// Compares UpdatePairs with a check of all pairs. Round 0 covers 300 freshly created proxies, and
// the later rounds cover only pairs touched by a move. The fixed seed makes a failing run
// repeatable on the same standard library.
TEST_F(BroadPhaseTest, PairsMatchBruteForceOverRandomMoves) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> pos(0.0, 60.0), size(0.2, 3.0), step(-1.5, 1.5);
    BroadPhase bp;
    std::vector<int> ids;
    std::vector<AABB> boxes;
    for (size_t i = 0; i < 300; ++i) {
        const double x = pos(rng), y = pos(rng);
        boxes.push_back(Box(x, y, x + size(rng), y + size(rng)));
        ids.push_back(bp.CreateProxy(boxes.back(), Tag(i)));
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            for (size_t i = 0; i < ids.size(); ++i) {
                if (rng() % 10 != 0) continue;  // about 10% move
                const FixedVector2 d = VD(step(rng), step(rng));
                boxes[i] = AABB(boxes[i].LowerBound + d, boxes[i].UpperBound + d);
                bp.MoveProxy(ids[i], boxes[i], d);
            }
        }
        // Expected: every overlapping fat-box pair with at least one re-inserted proxy.
        std::set<std::pair<size_t, size_t>> expected;
        // Must run before UpdatePairs, which clears the WasMoved flags read here. Fat boxes are
        // compared rather than the tight ones in boxes, because the tree pairs by its fat boxes.
        for (size_t i = 0; i < ids.size(); ++i) {
            for (size_t j = i + 1; j < ids.size(); ++j) {
                if (!bp.Tree().WasMoved(ids[i]) && !bp.Tree().WasMoved(ids[j])) continue;
                AABB a, b;
                bp.GetFatAABB(ids[i], a);
                bp.GetFatAABB(ids[j], b);
                if (CollisionUtils::TestOverlap(a, b)) expected.emplace(i, j);
            }
        }
        PairRecorder rec;
        bp.UpdatePairs(rec);
        // Checked on the raw list, since the set comparison below would hide a pair reported
        // twice.
        EXPECT_EQ(rec.pairs.size(), expected.size()) << "each pair reported once";
        EXPECT_EQ(rec.Normalized(), expected);
        for (int id : ids) EXPECT_FALSE(bp.Tree().WasMoved(id));
    }
    EXPECT_LE(bp.GetTreeBalance(), 1);
}

TEST_F(BroadPhaseTest, ProxiesCreatedInOneStepPairOnceFromTheLargerId) {
    BroadPhase bp;
    std::vector<int> ids;
    for (size_t i = 0; i < 6; ++i) {
        // Only proxies 3 and 5 share a place, at x = 0; the others stand at 100, 200, 300 and 500.
        // Both are new, so each one's search could find the other, yet a single report is
        // expected.
        const double x = (i == 3 || i == 5) ? 0.0 : 100.0 * static_cast<double>(i + 1);
        ids.push_back(bp.CreateProxy(Box(x, 0, x + 1, 1), Tag(i)));
    }
    PairRecorder rec;
    bp.UpdatePairs(rec);
    ASSERT_EQ(rec.pairs.size(), 1u);
    EXPECT_EQ(rec.pairs[0], std::make_pair(size_t{3}, size_t{5}));
}

TEST_F(BroadPhaseTest, FatBoxesAbsorbSmallMovesAndShrinkAfterLargeOnes) {
    BroadPhase bp;
    const int a = bp.CreateProxy(Box(0, 0, 1, 1), Tag(0));
    const int b = bp.CreateProxy(Box(0.5, 0.5, 1.5, 1.5), Tag(1));
    PairRecorder first;
    // Empties the move buffer, so that the count of 0 below speaks for the small move alone.
    bp.UpdatePairs(first);
    EXPECT_EQ(first.pairs.size(), 1u);

    // Inside the fat box: no re-insert, nothing buffered, no new search.
    bp.MoveProxy(a, Box(0.05, 0, 1.05, 1), VD(0.05, 0));
    // Holds as long as AABBExtension is at least the 0.05 the box moved.
    EXPECT_EQ(bp.MoveCount(), 0);
    PairRecorder none;
    bp.UpdatePairs(none);
    EXPECT_TRUE(none.pairs.empty());

    // A fast move stretches the box by 4 times the displacement.
    bp.MoveProxy(b, Box(10.5, 0.5, 11.5, 1.5), V(10, 0));
    AABB fat;
    bp.GetFatAABB(b, fat);
    // The displacement of 10 in +x adds 4 * 10 = 40 on the upper x side, on top of the usual
    // margin.
    EXPECT_EQ(fat.UpperBound.x, Fixed::FromDouble(11.5) + Settings::AABBExtension + Fixed(40));
    // Draining the buffer here means that the count of 1 further down can come only from the move
    // at rest.
    PairRecorder after;
    bp.UpdatePairs(after);

    // Now at rest inside that huge box: the box is larger than the 'huge' limit and is shrunk.
    bp.MoveProxy(b, Box(10.5, 0.5, 11.5, 1.5), V(0, 0));
    EXPECT_EQ(bp.MoveCount(), 1);
    bp.GetFatAABB(b, fat);
    EXPECT_EQ(fat.UpperBound.x, Fixed::FromDouble(11.5) + Settings::AABBExtension);
}

TEST_F(BroadPhaseTest, TouchingFatBoxesOverlap) {
    BroadPhase bp;
    const Fixed ext = Settings::AABBExtension;
    const int a = bp.CreateProxy(AABB(V(0, 0), V(1, 1)), Tag(0));
    // b's fat lower x equals a's fat upper x exactly.
    const Fixed lower = Fixed(1) + ext + ext;
    // The fat lower x is (1 + 2 * ext) - ext = 1 + ext, which is a's fat upper x. Building it in
    // Fixed instead of converting from double keeps the two equal to the last bit.
    const int b = bp.CreateProxy(AABB({lower, Fixed(0)}, {lower + Fixed(1), Fixed(1)}), Tag(1));
    EXPECT_TRUE(bp.TestOverlap(a, b));
    PairRecorder rec;
    bp.UpdatePairs(rec);
    EXPECT_EQ(rec.pairs.size(), 1u);
    const int c = bp.CreateProxy(AABB({lower + Fixed::FromRaw(1), Fixed(5)}, {lower + Fixed(1), Fixed(6)}), Tag(2));
    EXPECT_FALSE(bp.TestOverlap(a, c));
}

TEST_F(BroadPhaseTest, DestroyedBufferedProxyIsSkipped) {
    BroadPhase bp;
    const int a = bp.CreateProxy(Box(0, 0, 1, 1), Tag(0));
    const int b = bp.CreateProxy(Box(0, 0, 1, 1), Tag(1));
    const int c = bp.CreateProxy(Box(0, 0, 1, 1), Tag(2));
    // b is still buffered from its creation. The three boxes coincide, so with b alive there would
    // be three pairs; without it only 0 and 2 remain.
    bp.DestroyProxy(b);
    EXPECT_EQ(bp.GetProxyCount(), 2);
    PairRecorder rec;
    bp.UpdatePairs(rec);
    ASSERT_EQ(rec.pairs.size(), 1u);
    EXPECT_EQ(rec.Normalized(), (std::set<std::pair<size_t, size_t>>{{0, 2}}));
    (void)a;
    (void)c;
}

// Fault pinned: destroying or moving an id that is not a live proxy corrupted
// the free list; it is now refused before anything changes.
TEST_F(BroadPhaseTest, DestroyingAFreeOrInvalidProxyIsAClearError) {
    BroadPhase bp;
    const int a = bp.CreateProxy(Box(0, 0, 1, 1), Tag(0));
    bp.DestroyProxy(a);
    // A freed id is still inside the node array and gets ArgumentException; ids outside the array,
    // such as 5000 and -1 below, get IndexOutOfRangeException instead.
    EXPECT_THAT([&] { bp.DestroyProxy(a); },
                ThrowsExactly<P::ArgumentException>("The proxy is not in use.", "proxyId"));
    EXPECT_THROW(bp.MoveProxy(a, Box(0, 0, 1, 1), V(0, 0)), P::ArgumentException);
    EXPECT_THROW(bp.DestroyProxy(5000), P::IndexOutOfRangeException);
    EXPECT_THROW(bp.DestroyProxy(-1), P::IndexOutOfRangeException);
    EXPECT_EQ(bp.GetProxyCount(), 0);
    // The free list is intact: new proxies still get distinct ids.
    const int x = bp.CreateProxy(Box(0, 0, 1, 1), Tag(1));
    const int y = bp.CreateProxy(Box(0, 0, 1, 1), Tag(2));
    // A slot entered twice in the free list would be handed out to both x and y.
    EXPECT_NE(x, y);
}

TEST_F(BroadPhaseTest, NodeArrayDoublesAtThe2049thNode) {
    DynamicTree tree;
    EXPECT_EQ(tree.NodeCapacity(), 2048);
    // n proxies use 2n - 1 nodes.
    for (size_t i = 0; i < 1024; ++i) {
        const double x = static_cast<double>(i % 32) * 3, y = static_cast<double>(i / 32) * 3;
        tree.CreateProxy(Box(x, y, x + 1, y + 1), Tag(i));
    }
    EXPECT_EQ(tree.NodeCount(), 2047);
    EXPECT_EQ(tree.NodeCapacity(), 2048);
    // One more leaf also needs a parent node, so the count goes from 2 * 1024 - 1 = 2047 to 2049
    // and passes the capacity of 2048.
    tree.CreateProxy(Box(-5, -5, -4, -4), Tag(1024));
    EXPECT_EQ(tree.NodeCount(), 2049);
    EXPECT_EQ(tree.NodeCapacity(), 4096);
    QueryRecorder all;
    tree.Query(all, Box(-10, -10, 200, 200));
    // Finding all 1025 proxies shows that the nodes and their links survived the growth.
    EXPECT_EQ(all.found.size(), 1025u);
}

// Fault pinned: a query started from a callback cleared the shared stack and
// the outer query lost its pending nodes.
TEST_F(BroadPhaseTest, NestedQueryKeepsTheOuterResults) {
    DynamicTree tree;
    for (size_t i = 0; i < 50; ++i) {
        const double x = static_cast<double>(i) * 2;
        tree.CreateProxy(Box(x, 0, x + 1, 1), Tag(i));
    }
    struct Nested : ITreeQueryCallback {
        DynamicTree* tree;
        int outer = 0;
        bool QueryCallback(int) override {
            ++outer;
            QueryRecorder inner;
            // Runs on the same tree while the outer query still has nodes pending. What it finds
            // is irrelevant; only the outer count of 50 is checked.
            tree->Query(inner, Box(0, 0, 10, 1));
            return true;
        }
    } nested;
    nested.tree = &tree;
    tree.Query(nested, Box(-1, -1, 200, 2));
    EXPECT_EQ(nested.outer, 50);
}

TEST_F(BroadPhaseTest, QueryStopsWhenTheCallbackSaysSo) {
    DynamicTree tree;
    for (size_t i = 0; i < 10; ++i) tree.CreateProxy(Box(0, 0, 1, 1), Tag(i));
    struct StopAfterTwo : ITreeQueryCallback {
        int n = 0;
        // True on the first hit and false on the second. All ten boxes overlap the query, so a
        // query that ignored the answer would reach 10.
        bool QueryCallback(int) override { return ++n < 2; }
    } stop;
    tree.Query(stop, Box(0, 0, 1, 1));
    EXPECT_EQ(stop.n, 2);
}

TEST_F(BroadPhaseTest, RayCastVisitsBoxesOnTheSegmentAndClips) {
    DynamicTree tree;
    std::vector<int> ids;
    for (size_t i = 0; i < 10; ++i) {
        const double x = static_cast<double>(i) * 3;
        ids.push_back(tree.CreateProxy(Box(x, -0.5, x + 1, 0.5), Tag(i)));
    }
    tree.CreateProxy(Box(4, 5, 5, 6), Tag(10));  // off the ray
    struct Collect : ITreeRayCastCallback {
        DynamicTree* tree;
        std::vector<size_t> seen;
        Fixed answer = Fixed(-1);  // -1 ignores every proxy
        Fixed RayCastCallback(const RayCastInput&, int id) override {
            seen.push_back(Untag(tree->GetUserData(id)));
            return answer;
        }
    } all;
    all.tree = &tree;
    const RayCastInput ray{V(-1, 0), V(29, 0), Fixed(1)};
    tree.RayCast(all, ray);
    // Visit order depends on the shape of the tree, so the indices are sorted before comparing.
    std::sort(all.seen.begin(), all.seen.end());
    EXPECT_EQ(all.seen, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    Collect stop;
    stop.tree = &tree;
    stop.answer = Fixed(0);  // ends the cast at the first proxy
    tree.RayCast(stop, ray);
    EXPECT_EQ(stop.seen.size(), 1u);

    Collect clip;
    clip.tree = &tree;
    // The segment is 30 long and starts at x = -1, so a fraction of 1/10 ends it at -1 + 3 = 2.
    clip.answer = Fixed(1) / Fixed(10);  // the segment now ends at x = 2: only box 0 is left on it
    tree.RayCast(clip, ray);
    ASSERT_GE(clip.seen.size(), 1u);
    // The first box visited may be any of the ten, as clipping starts only with its answer. After
    // that only box 0 may follow.
    for (size_t i = 1; i < clip.seen.size(); ++i) EXPECT_EQ(clip.seen[i], 0u);
}

TEST_F(BroadPhaseTest, RebuildShiftAndMetrics) {
    DynamicTree tree;
    // An empty tree has to answer all three metrics with zero.
    EXPECT_EQ(tree.GetHeight(), 0);
    EXPECT_EQ(tree.GetMaxBalance(), 0);
    EXPECT_EQ(tree.GetAreaRatio(), Fixed(0));
    for (size_t i = 0; i < 40; ++i) {
        const double x = static_cast<double>(i % 8) * 2, y = static_cast<double>(i / 8) * 2;
        tree.CreateProxy(Box(x, y, x + 1, y + 1), Tag(i));
    }
    QueryRecorder before;
    tree.Query(before, Box(3, 3, 7, 7));
    tree.RebuildBottomUp();
    // 40 leaves need 39 inner nodes. Rebuilding replaces the inner nodes but keeps the leaf ids,
    // so the two queries can be compared by id once sorted.
    EXPECT_EQ(tree.NodeCount(), 79);
    QueryRecorder after;
    tree.Query(after, Box(3, 3, 7, 7));
    std::sort(before.found.begin(), before.found.end());
    std::sort(after.found.begin(), after.found.end());
    EXPECT_EQ(before.found, after.found);
    // The root's own share is part of the sum that is divided by it, so the ratio cannot fall
    // below 1.
    EXPECT_GE(tree.GetAreaRatio(), Fixed(1));

    // Copied before the shift, because the tree's own box changes. Moving the origin to (1, 2)
    // lowers every coordinate by that amount.
    const AABB box = tree.GetFatAABB(before.found[0]);
    tree.ShiftOrigin(V(1, 2));
    EXPECT_EQ(tree.GetFatAABB(before.found[0]).LowerBound, box.LowerBound - V(1, 2));
}

}  // namespace
