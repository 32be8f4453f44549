// Broad-phase pair updates against brute force, tree query cost, and
// narrow-phase throughput with a count of heap allocations per call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "physics/collision/broad_phase.h"
#include "physics/collision/collision_utils.h"
#include "physics/collision/distance.h"
#include "testing/bench_support.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Collision;
using namespace Ostrel::Physics2D::Collision::Shapes;
using Ostrel::Physics2D::Common::Rotation;

FixedVector2 VD(double x, double y) { return {Fixed::FromDouble(x), Fixed::FromDouble(y)}; }

// Tallies the reported pairs and ignores both user data pointers, so a pair reported twice counts
// twice.
struct CountPairs : Dynamics::Internal::IAddPairCallback {
    long long n = 0;
    void AddPairCallback(void*, void*) override { ++n; }
};

// boxes[i] and ids[i] describe the same proxy, so code that changes one must change the other. The
// seed is fixed, which gives two worlds of the same count the same starting boxes and the same
// sequence of moves.
struct World {
    std::vector<AABB> boxes;
    std::vector<int> ids;
    std::mt19937_64 rng{3};
    BroadPhase bp;
    explicit World(int count) {
        // The side grows with the square root of the count, which keeps 16 square units per box:
        // 1000 boxes get a side of about 126.5 and 10000 boxes get 400. Crowding therefore stays
        // level between the two sizes.
        const double side = std::sqrt(static_cast<double>(count)) * 4;
        std::uniform_real_distribution<double> pos(0, side), size(0.5, 2.0);
        for (int i = 0; i < count; ++i) {
            const double x = pos(rng), y = pos(rng);
            boxes.emplace_back(VD(x, y), VD(x + size(rng), y + size(rng)));
            // The user data is i + 1 so that the first proxy does not carry a null pointer.
            ids.push_back(bp.CreateProxy(boxes.back(), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1))));
        }
        CountPairs c;
        // The first pair update over the new proxies runs here and its count is dropped, so the
        // benchmark loops do not time it.
        bp.UpdatePairs(c);
    }
    // Shifts the boxes at indices 0, 10, 20 and so on by up to 0.6 on each axis, applying the same
    // displacement to the stored box and to its proxy. BM_BruteForcePairs walks the same indices,
    // so the stride of 10 has to change in both places.
    void MoveTenPercent() {
        std::uniform_real_distribution<double> step(-0.6, 0.6);
        for (size_t i = 0; i < ids.size(); i += 10) {
            const FixedVector2 d = VD(step(rng), step(rng));
            boxes[i] = AABB(boxes[i].LowerBound + d, boxes[i].UpperBound + d);
            bp.MoveProxy(ids[i], boxes[i], d);
        }
    }
};

void BM_BroadPhaseUpdatePairs(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    long long pairs = 0;
    for (auto _ : state) {
        // The moves are timed together with the update. BM_BruteForcePairs times them too, so both
        // results carry this cost.
        w.MoveTenPercent();
        CountPairs c;
        w.bp.UpdatePairs(c);
        pairs += c.n;
    }
    state.counters["pairs_per_update"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BroadPhaseUpdatePairs)->Arg(1000)->Arg(10000);

// The same moves, with the pairs found by testing every moved box against all boxes.
void BM_BruteForcePairs(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    long long pairs = 0;
    for (auto _ : state) {
        w.MoveTenPercent();
        // For 1000 boxes this makes 100 * 999 = 99900 overlap tests, and for 10000 about a hundred
        // times as many. A pair in which both boxes moved, such as 0 and 10, is met from each side
        // and adds two to the count.
        for (size_t i = 0; i < w.ids.size(); i += 10) {
            for (size_t j = 0; j < w.ids.size(); ++j) {
                if (i != j && CollisionUtils::TestOverlap(w.boxes[i], w.boxes[j])) ++pairs;
            }
        }
    }
    state.counters["pairs_per_update"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BruteForcePairs)->Arg(1000)->Arg(10000);

// Nodes a query visits, counted by walking the tree the way Query does.
long long NodesVisited(const DynamicTree& tree, const AABB& box) {
    long long visited = 0;
    std::vector<int> stack{tree.Root()};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        // A negative id stands for no node, which also covers the root of an empty tree.
        if (id < 0) continue;
        // A node counts before its box is tested, so rejected nodes are included. A root with two
        // leaves gives 3 when the root overlaps the box and 1 when it does not.
        ++visited;
        const TreeNode& n = tree.NodeAt(id);
        if (!CollisionUtils::TestOverlap(n.AABB, box) || n.IsLeaf()) continue;
        stack.push_back(n.Child1);
        stack.push_back(n.Child2);
    }
    return visited;
}

// Returns true for each hit, because NodesVisited counts a full walk and would not match a query
// that stopped early.
struct Nop : Dynamics::Internal::ITreeQueryCallback {
    bool QueryCallback(int) override { return true; }
};

void BM_TreeQuery(benchmark::State& state) {
    World w(static_cast<int>(state.range(0)));
    Nop nop;
    size_t i = 0;
    long long visited = 0, queries = 0;
    for (auto _ : state) {
        const AABB& box = w.boxes[i];
        w.bp.Query(nop, box);
        // The counting walk costs about as much as the query itself, so the clock is stopped
        // around it.
        state.PauseTiming();
        visited += NodesVisited(w.bp.Tree(), box);
        ++queries;
        state.ResumeTiming();
        // 97 shares no factor with 1000 or 10000, so each box is used once before any repeats, and
        // successive queries land on unrelated boxes.
        i = (i + 97) % w.boxes.size();
    }
    state.counters["nodes_visited_per_query"] = static_cast<double>(visited) / static_cast<double>(queries);
}
BENCHMARK(BM_TreeQuery)->Arg(1000)->Arg(10000);

PolygonShape Box(double hx, double hy) {
    PolygonShape p;
    p.SetAsBox(Fixed::FromDouble(hx), Fixed::FromDouble(hy));
    return p;
}

void BM_PolygonManifold(benchmark::State& state) {
    // The shapes and transforms stay fixed and the boxes overlap, so each call has a contact to
    // work out instead of leaving early on a separating axis.
    const PolygonShape a = Box(1, 1), b = Box(0.8, 0.5);
    const Transform xfA(VD(0, 0), Fixed::FromDouble(0.1));
    const Transform xfB(VD(1.2, 0.9), Fixed::FromDouble(0.6));
    // Read after the shapes are built, which keeps their allocations out of the average. The
    // manifold is created inside the loop, so whatever it allocates is counted.
    const long long before = Corvane::Testing::AllocationCount();
    for (auto _ : state) {
        Collider::Manifold m;
        CollisionUtils::CollidePolygons(m, a, xfA, b, xfB);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations_per_call"] =
        static_cast<double>(Corvane::Testing::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PolygonManifold);

void BM_EdgePolygonManifold(benchmark::State& state) {
    EdgeShape e;
    // The points run from right to left along y = 0. The order matters for a one-sided edge, since
    // reversing it would put the box on the other side.
    e.SetOneSided(VD(3, 0), VD(1, 0), VD(-1, 0), VD(-3, 0));
    const PolygonShape b = Box(0.5, 0.5);
    const Transform xfA(VD(0, 0), Fixed(0));
    // Tilted by 0.05 radians, the box reaches about 0.524 below its centre at 0.49, so its lowest
    // corner lies about 0.034 under the edge and the two touch.
    const Transform xfB(VD(0.2, 0.49), Fixed::FromDouble(0.05));
    const long long before = Corvane::Testing::AllocationCount();
    for (auto _ : state) {
        Collider::Manifold m;
        CollisionUtils::CollideEdgeAndPolygon(m, e, xfA, b, xfB);
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations_per_call"] =
        static_cast<double>(Corvane::Testing::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EdgePolygonManifold);

void BM_Distance(benchmark::State& state) {
    const PolygonShape a = Box(1, 1), b = Box(0.8, 0.5);
    DistanceInput in;
    in.ProxyA.Set(a, 0);
    in.ProxyB.Set(b, 0);
    // The centres are about 4.12 apart and the half diagonals are about 1.41 and 0.94, so the
    // boxes stay clear of each other at any angle and the distance is above zero.
    in.TransformA = Transform(VD(0, 0), Fixed::FromDouble(0.3));
    in.TransformB = Transform(VD(4, 1), Fixed::FromDouble(1.1));
    in.UseRadii = true;
    const long long before = Corvane::Testing::AllocationCount();
    for (auto _ : state) {
        // A new cache in each iteration means that no call starts from the result of the one
        // before.
        SimplexCache cache;
        DistanceOutput out;
        DistanceAlgorithm::Distance(out, cache, in);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations_per_call"] =
        static_cast<double>(Corvane::Testing::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Distance);

void BM_DistanceProxyOfEdge(benchmark::State& state) {
    EdgeShape e;
    e.SetTwoSided(VD(0, 0), VD(1, 0));
    const long long before = Corvane::Testing::AllocationCount();
    for (auto _ : state) {
        // The proxy is built inside the loop, so its construction counts towards both the time and
        // the allocations.
        DistanceProxy p;
        p.Set(e, 0);
        benchmark::DoNotOptimize(p);
    }
    state.counters["allocations_per_call"] =
        static_cast<double>(Corvane::Testing::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DistanceProxyOfEdge);

}  // namespace

BENCHMARK_MAIN();
