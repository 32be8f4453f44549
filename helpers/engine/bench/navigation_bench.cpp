// Navigation and follower benchmarks, each beside its reference in the same run:
//   NavMesh2D::CalculatePath on a mesh of about 10,000 triangles against
//   Detour's own nearest-polygon, path and straight-path calls on that mesh;
//   a frame of 100 agents (the whole navigation stage and the 2D components)
//   against Detour's crowd update of 100 agents alone;
//   the region follower's placement against the bare matrix work it does.
// Figures are printed, never asserted; allocations are counted per call.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "helpers/engine/nav_mesh_2d.h"
#include "helpers/engine/nav_mesh_agent_2d.h"
#include "helpers/engine/nav_mesh_builder_2d.h"
#include "helpers/engine/region_follower.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "testing/bench_support.h"

using namespace Corvane::Platform;

namespace {

// [0, 82]^2 with 41 x 41 unit holes: 10,088 triangles.
std::shared_ptr<NavMeshData> GridMesh() {
    // The lambda runs once, on the first call, and later calls share the same mesh. The benchmarks
    // call this ahead of their loops, so building is not timed.
    static std::shared_ptr<NavMeshData> data = [] {
        std::vector<NavMeshBuilder2D::Polygon> holes;
        for (int i = 0; i < 41; ++i)
            for (int j = 0; j < 41; ++j) {
                // Hole i covers 2i + 0.5 to 2i + 1.5 on its axis, which leaves lanes one unit wide
                // between holes and a half-unit strip along the border, as the last hole ends at
                // 81.5. The square and its 1,681 holes have 6,728 corners, and 6,728 + 2 x 1,681 -
                // 2 gives the 10,088 triangles.
                const float x = 2.0f * i + 0.5f, y = 2.0f * j + 0.5f;
                holes.push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
            }
        NavMeshBuildSettings2D s;
        return NavMeshBuilder2D::Build({{{0, 0}, {82, 0}, {82, 82}, {0, 82}}}, holes, s);
    }();
    return data;
}

// Both ends lie in the border strip, one at the lower left and one on the right side, so a path
// has to cross the whole width of the hole grid.
const Vector2 kFrom{0.25f, 0.25f}, kTo{81.75f, 40.75f};

void BM_NavMesh2DCalculatePath(benchmark::State& state) {
    ResetAllStatics();
    NavMesh::SetData(GridMesh());
    std::vector<int> road;
    road.reserve(128);
    // This call stays outside the loop and supplies the road counter. The vector is reserved and
    // reused so that its growth does not weigh on the measured query.
    NavMesh2D::CalculatePath(kFrom, kTo, road);
    state.counters["polygons"] = GridMesh()->PolygonCount();
    state.counters["road"] = static_cast<double>(road.size());
    Corvane::Testing::CountedLoop(state, [&] { benchmark::DoNotOptimize(NavMesh2D::CalculatePath(kFrom, kTo, road)); });
}
BENCHMARK(BM_NavMesh2DCalculatePath);

// The same query straight on Detour: snap both ends, find the polygon
// corridor, straighten it (with the service's corner budget, and with 64).
void RawDetourPath(benchmark::State& state, int maxCorners) {
    auto data = GridMesh();
    // The query belongs to the mesh data, which the local shared pointer keeps alive; it is not
    // freed here.
    dtNavMeshQuery* q = data->Query();
    dtQueryFilter filter;
    // The buffers are made before the loop, so their allocation is not counted. This size must
    // stay at least the limit given to findPath, which writes up to that many references.
    std::vector<dtPolyRef> polys(8192);
    std::vector<float> straight(static_cast<std::size_t>(maxCorners) * 3);
    // Detour's ground is the x-z plane, so the 2D y goes into the third coordinate and the height
    // is 0. The extents are half sizes: each end is searched for within 2 units either way.
    const float a[3] = {kFrom.x, 0, kFrom.y}, b[3] = {kTo.x, 0, kTo.y}, ext[3] = {2, 2, 2};
    Corvane::Testing::CountedLoop(state, [&] {
        dtPolyRef ra = 0, rb = 0;
        float sa[3], sb[3];
        q->findNearestPoly(a, ext, &filter, &ra, sa);
        q->findNearestPoly(b, ext, &filter, &rb, sb);
        int n = 0, corners = 0;
        // The path starts from the polygons and points the snapping found, and n carries the
        // corridor's length on to the straightening, which stops at maxCorners.
        q->findPath(ra, rb, sa, sb, &filter, polys.data(), &n, 8192);
        q->findStraightPath(sa, sb, polys.data(), n, straight.data(), nullptr, nullptr, &corners, maxCorners);
        benchmark::DoNotOptimize(corners);
    });
}
void BM_RawDetourPath(benchmark::State& state) { RawDetourPath(state, NavMesh::kMaxPathCorners); }
void BM_RawDetourPath64(benchmark::State& state) { RawDetourPath(state, 64); }
BENCHMARK(BM_RawDetourPath);
BENCHMARK(BM_RawDetourPath64);

Vector2 RandomPoint(std::mt19937& rng) {
    // Cell centres between the holes are always walkable.
    std::uniform_int_distribution<int> cell(0, 40);
    // Cells 0 to 40 map to 1.75 to 81.75, a quarter unit past a hole's far edge. Braces evaluate
    // from left to right, so x is drawn before y and a seed gives the same points on each run.
    return {2.0f * cell(rng) + 1.75f, 2.0f * cell(rng) + 1.75f};
}

void BM_AgentFrame(benchmark::State& state) {
    // The argument is the number of agents. With 0 the loop measures a frame without agents, the
    // share of the 100-agent figure that is not theirs.
    ResetAllStatics();
    NavMesh::SetData(GridMesh());
    // BM_RawCrowdUpdate uses the same seed and draws in the same order, starts first and then
    // targets, so both runs move agents between the same points. Changing the order of draws in
    // one breaks that match.
    std::mt19937 rng(7);
    std::vector<Ref<NavMeshAgent2D>> agents;
    for (int i = 0; i < state.range(0); ++i) {
        auto go = SceneObject::Create("agent");
        const Vector2 p = RandomPoint(rng);
        // The position is set before the component is added, so the agent comes into being at its
        // start point.
        go->GetTransform()->SetPosition({p.x, p.y, 0});
        agents.push_back(go->AddComponent<NavMeshAgent2D>());
    }
    // One frame passes before the first destinations are given, outside the measured loop.
    FrameLoop::Step(1.0f / 30);
    for (auto& a : agents) a->SetDestination(RandomPoint(rng));
    int frame = 0;
    // Every 60th frame is two simulated seconds after the last such frame; with 100 agents,
    // numbers 0, 10 and so on to 90 then get a new target, 10 in all.
    Corvane::Testing::CountedLoop(state, [&] {
        // New destinations now and then keep paths being planned.
        if (++frame % 60 == 0)
            for (std::size_t i = 0; i < agents.size(); i += 10) agents[i]->SetDestination(RandomPoint(rng));
        FrameLoop::Step(1.0f / 30);
    });
    ResetAllStatics();
}
BENCHMARK(BM_AgentFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RawCrowdUpdate(benchmark::State& state) {
    auto data = GridMesh();
    dtCrowd* crowd = dtAllocCrowd();
    // The crowd has room for 1,024 agents with a radius of up to 2, well above the 100 agents of
    // radius 0.5 added below.
    crowd->init(1024, 2.0f, data->Detour());
    std::mt19937 rng(7);
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = 6;
    p.pathOptimizationRange = 15;
    // Obstacle avoidance and separation are not among the flags, so Detour skips both; the figure
    // covers path upkeep, steering and collision handling.
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const float ext[3] = {2, 2, 2};
    dtQueryFilter filter;
    // A move request needs a polygon reference as well as a point, so the target is snapped to the
    // mesh first, as the path benchmark does with its ends.
    auto target = [&](int idx) {
        const Vector2 t = RandomPoint(rng);
        const float pos[3] = {t.x, 0, t.y};
        dtPolyRef ref = 0;
        float nearest[3];
        data->Query()->findNearestPoly(pos, ext, &filter, &ref, nearest);
        crowd->requestMoveTarget(idx, ref, nearest);
    };
    for (int i = 0; i < state.range(0); ++i) {
        const Vector2 s = RandomPoint(rng);
        const float pos[3] = {s.x, 0.5f, s.y};
        // Detour copies the parameters, so one set serves all agents. A fresh crowd fills its
        // slots from 0 upward, which is why the loops below can use i as the agent index.
        crowd->addAgent(pos, &p);
    }
    for (int i = 0; i < state.range(0); ++i) target(i);
    int frame = 0;
    Corvane::Testing::CountedLoop(state, [&] {
        if (++frame % 60 == 0)
            for (int i = 0; i < state.range(0); i += 10) target(i);
        crowd->update(1.0f / 30, nullptr);
    });
    dtFreeCrowd(crowd);
}
BENCHMARK(BM_RawCrowdUpdate)->Arg(100)->Unit(benchmark::kMicrosecond);

std::shared_ptr<Skeletal::SkeletonData> FollowerData() {
    auto d = std::make_shared<Skeletal::SkeletonData>();
    d->name = "bench";
    d->bones.push_back({"root"});
    // The offsets 2 and 1 and the 30 degrees come back as the translation and rotation of B in
    // BM_FollowerMatrixWork, as the sword's x of 1 does in A.
    d->bones.push_back({"hand", 0, 2, 1, 30, -1, 1});
    d->slots.push_back({"hand", 1, "sword"});
    d->defaultSkin = std::make_shared<Skeletal::Skin>("default");
    auto sword = std::make_shared<Skeletal::RegionAttachment>("sword");
    sword->x = 1;
    // Index 0 is the one slot pushed above, and the key repeats the attachment name given to that
    // slot, so the two names must change together.
    d->defaultSkin->SetAttachment(0, "sword", sword);
    return d;
}

// Both follower benchmarks do this many placements per iteration; their ratio compares equal work
// only while they share it.
constexpr int kFollowers = 100;

void BM_RegionFollowerPlacement(benchmark::State& state) {
    ResetAllStatics();
    auto hero = SceneObject::Create("hero");
    auto anim = std::make_shared<Skeletal::SkeletonAnimation>();
    anim->skeletonData = FollowerData();
    hero->AddComponent(anim);
    std::vector<std::shared_ptr<RegionFollower>> followers;
    for (int i = 0; i < kFollowers; ++i) {
        auto prop = SceneObject::Create("prop");
        // Even props become children of the hero and odd ones stay at the top level, so 50 of each
        // are measured.
        if (i % 2 == 0) prop->GetTransform()->SetParent(hero->GetTransform());
        auto f = std::make_shared<RegionFollower>();
        f->skeletonRenderer = Ref<Skeletal::SkeletonRenderer>(anim);
        f->slotName = "hand";
        prop->AddComponent(f);
        f->Initialize();
        followers.push_back(f);
    }
    Corvane::Testing::CountedLoop(state, [&] {
        for (auto& f : followers) {
            // The two steps are called directly, in frame order, rather than through
            // FrameLoop::Step, so the rest of a frame is not timed.
            f->Update();
            f->LateUpdate();
        }
    });
    state.SetItemsProcessed(state.iterations() * kFollowers);
    ResetAllStatics();
}
BENCHMARK(BM_RegionFollowerPlacement);

// The matrix work of one placement without the component: B x A, its
// scale and rotation, and the Euler round trip of the local rotation.
void BM_FollowerMatrixWork(benchmark::State& state) {
    Corvane::Matrix4x4 B, A;
    B.m[0][0] = 0.866f, B.m[0][1] = -0.5f, B.m[1][0] = 0.5f, B.m[1][1] = 0.866f, B.m[0][3] = 2, B.m[1][3] = 1;
    A.m[0][3] = 1;
    Corvane::Testing::CountedLoop(state, [&] {
        for (int i = 0; i < kFollowers; ++i) {
            // This makes the compiler treat B as changed on each pass; otherwise it could work out
            // the product once and move it out of the loop.
            benchmark::DoNotOptimize(B);
            Corvane::Matrix4x4 M;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    M.m[r][c] = B.m[r][0] * A.m[0][c] + B.m[r][1] * A.m[1][c] + B.m[r][2] * A.m[2][c] + B.m[r][3] * A.m[3][c];
            const Vector3 s = Corvane::MatrixUtils::GetScale(M);
            const Vector3 e = EulerFromQuaternion(Corvane::MatrixUtils::GetRotation(M));
            benchmark::DoNotOptimize(s);
            benchmark::DoNotOptimize(QuaternionFromEuler(e));
        }
    });
    state.SetItemsProcessed(state.iterations() * kFollowers);
}
BENCHMARK(BM_FollowerMatrixWork);

}  // namespace

int main(int argc, char** argv) {
    // The ratios look benchmarks up by their registered names, and an argument is part of the
    // name: Arg(100) adds "/100". Renaming a benchmark or changing its argument means changing
    // these strings too.
    return Corvane::Testing::RunWithRatios(
        argc, argv,
        {{"NavMesh2D path / raw Detour path (same corner budget)", "BM_NavMesh2DCalculatePath", "BM_RawDetourPath"},
         {"NavMesh2D path / raw Detour path (64 corners)", "BM_NavMesh2DCalculatePath", "BM_RawDetourPath64"},
         {"agent frame / raw crowd update, 100 agents", "BM_AgentFrame/100", "BM_RawCrowdUpdate/100"},
         {"follower placement / bare matrix work", "BM_RegionFollowerPlacement", "BM_FollowerMatrixWork"}});
}
