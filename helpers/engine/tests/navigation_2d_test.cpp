/*
 * Tests 2D navigation that runs on a 3D mesh lying in the x-z plane: 2D y becomes 3D z, and
 * results are mapped back. The first tests build meshes from polygons and check paths, casts and
 * samples; the later ones check an agent and an obstacle that each steer a hidden 3D counterpart.
 * The mesh is shared, so it must be set before a query or an agent uses it. Hidden objects follow
 * their owners as frames are stepped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "helpers/engine/nav_mesh_2d.h"
#include "helpers/engine/nav_mesh_agent_2d.h"
#include "helpers/engine/nav_mesh_builder_2d.h"
#include "helpers/engine/tests/test_support.h"
#include "platform/base/errors.h"
#include "platform/loop/frame_loop.h"
#include "testing/console_capture.h"

using namespace Corvane::Platform;
using Poly = NavMeshBuilder2D::Polygon;

namespace {

const Poly kOpen = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
// Wound the same way as the outline. What makes it a hole is the argument it is passed in, not its
// direction.
const Poly kHole = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};

// Replaces the shared mesh for all later queries. The default radius of 0 leaves the edges exactly
// on the given coordinates, which the tests with exact corners rely on.
void Use(const std::vector<Poly>& walkable, const std::vector<Poly>& holes, float radius = 0) {
    NavMeshBuildSettings2D s;
    s.agentRadius = radius;
    NavMesh::SetData(NavMeshBuilder2D::Build(walkable, holes, s));
}

using Navigation2D = EngineHelpersTest::Clean;

TEST_F(Navigation2D, RoadsOnExactMeshes) {
    struct Case {
        const char* name;
        std::vector<Poly> holes;
        Vector2 from, to;
        // A road is a flat list of x, y pairs in units of 1/10000. Going round the hole, the upper
        // corners (-5, 5) and (5, 5) win because the start at y = 1 is nearer to them; the end (7,
        // 1) follows as 70000, 10000.
        std::vector<int> road;
    };
    const std::vector<Case> cases = {
        {"open square: the start corner is left out", {}, {0, 0}, {3, 4}, {30000, 40000}},
        {"hole: turns at its corners", {kHole}, {-7, 1}, {7, 1}, {-50000, 50000, 50000, 50000, 70000, 10000}},
        {"corner truncated, not rounded", {}, {0, 0}, {1.23456f, 0}, {12345, 0}},
        {"a tiny negative truncates to 0", {}, {1, 0}, {-0.00005f, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Use({kOpen}, c.holes);
        // The old entry must disappear: a call replaces the road and does not append to it.
        std::vector<int> road = {99};
        ASSERT_TRUE(NavMesh2D::CalculatePath(c.from, c.to, road));
        EXPECT_EQ(road, c.road);
        // The one static path is cleared after each call.
        EXPECT_TRUE(NavMesh2D::mashPath().Corners().empty());
    }
}

TEST_F(Navigation2D, LongRoadIsCutAtSixtyFourCornersAndStillSucceeds) {
    // A comb: 35 teeth from alternate sides make the path turn 70 times.
    std::vector<Poly> teeth;
    for (int k = 0; k < 35; ++k) {
        // Even teeth rise from below and leave a gap at y 3 to 4; odd ones hang from above and
        // leave one at y 0 to 1. Each sticks out of the corridor by 1, so no path can slip past
        // its base.
        const float x = 2.0f * k + 1, y0 = k % 2 == 0 ? -1.0f : 1.0f, y1 = k % 2 == 0 ? 3.0f : 5.0f;
        teeth.push_back({{x, y0}, {x + 0.5f, y0}, {x + 0.5f, y1}, {x, y1}});
    }
    Use({{{0, 0}, {72, 0}, {72, 4}, {0, 4}}}, teeth);
    NavMeshPath full;
    ASSERT_TRUE(NavMesh::CalculatePath({0.25f, 0, 2}, {71.75f, 0, 2}, NavMesh::AllAreas, full));
    // Two corners at each of the 35 teeth, plus the start and the end.
    EXPECT_EQ(full.Corners().size(), 72u);
    std::vector<int> road;
    ASSERT_TRUE(NavMesh2D::CalculatePath({0.25f, 2}, {71.75f, 2}, road));
    // Of the 64 corners kept, the start is left out, and 63 corners make 126 numbers. The road
    // therefore stops short of the target although the call succeeds.
    ASSERT_EQ(road.size(), 126u);
    // The first turn is the tip of the first tooth.
    EXPECT_EQ(road[0], 10000);
    EXPECT_EQ(road[1], 30000);
}

TEST_F(Navigation2D, RaycastAndSampleFillOrZeroTheHit) {
    Use({kOpen}, {});
    NavMeshHit2D hit;
    // True means the ray was blocked. It leaves through the right edge at x = 10, and the normal
    // points back into the mesh.
    ASSERT_TRUE(NavMesh2D::Raycast({0, 0}, {20, 0}, hit, NavMesh2D::AllAreas));
    EXPECT_EQ(hit.position, (Vector2{10, 0}));
    EXPECT_EQ(hit.normal, (Vector2{-1, 0}));
    EXPECT_FLOAT_EQ(hit.distance, 10);
    EXPECT_EQ(hit.mask, 1);
    EXPECT_TRUE(hit.hit);

    ASSERT_TRUE(NavMesh2D::SamplePosition({15, 0}, hit, 10, NavMesh2D::AllAreas));
    EXPECT_EQ(hit.position, (Vector2{10, 0}));
    EXPECT_FLOAT_EQ(hit.distance, 5);

    struct Miss {
        const char* name;
        bool (*call)(NavMeshHit2D&);
    };
    const Miss misses[] = {
        {"sample out of reach", [](NavMeshHit2D& h) { return NavMesh2D::SamplePosition({15, 0}, h, 2, -1); }},
        {"cast from off the mesh", [](NavMeshHit2D& h) { return NavMesh2D::Raycast({15, 0}, {0, 0}, h, -1); }},
        {"cast reaching its target", [](NavMeshHit2D& h) { return NavMesh2D::Raycast({0, 0}, {5, 5}, h, -1); }},
    };
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.name);
        // Every field starts out nonzero, so the checks below show that a miss clears the whole
        // result. A cast that reaches its target counts as a miss, because nothing stopped it.
        hit = {{1, 1}, {1, 1}, 1, 1, true};
        EXPECT_FALSE(m.call(hit));
        EXPECT_EQ(hit.position, Vector2{});
        EXPECT_EQ(hit.normal, Vector2{});
        EXPECT_EQ(hit.distance, 0);
        EXPECT_EQ(hit.mask, 0);
        EXPECT_FALSE(hit.hit);
    }
    std::vector<int> road = {1};
    // The start is off the mesh. The road is emptied on failure too, so old corners cannot be
    // mistaken for a new path.
    EXPECT_FALSE(NavMesh2D::CalculatePath({30, 30}, {0, 0}, road));
    EXPECT_TRUE(road.empty());
}

TEST_F(Navigation2D, RadiusShrinksOutlineAndGrowsHoles) {
    Use({kOpen}, {kHole}, 0.5f);
    NavMeshHit2D hit;
    ASSERT_TRUE(NavMesh2D::SamplePosition({15, 0}, hit, 10, -1));
    EXPECT_EQ(hit.position, (Vector2{9.5f, 0}));
    // The hole's edge has moved from 5 to 5.5, so the nearest walkable point is 0.25 away, beyond
    // the reach of 0.1.
    EXPECT_FALSE(NavMesh2D::SamplePosition({5.25f, 0}, hit, 0.1f, -1));
    std::vector<int> road;
    ASSERT_TRUE(NavMesh2D::CalculatePath({-7, 1}, {7, 1}, road));
    // At least two turns and the end; a grown corner may be made of several short turns, so the
    // exact count is left open.
    ASSERT_GE(road.size(), 6u);
    // Every turn keeps the radius from the hole's corner (5, 5).
    for (std::size_t i = 0; i + 2 < road.size(); i += 2) {
        // Taking the absolute x folds the left corner (-5, 5) onto (5, 5), so one distance serves
        // both. The loop bound leaves out the last pair, the target, which is not a turn.
        const double d = std::hypot(std::fabs(road[i] / 1e4) - 5, road[i + 1] / 1e4 - 5);
        EXPECT_NEAR(d, 0.5, 0.01);
    }
}

TEST_F(Navigation2D, BuilderRejectsBadSettings) {
    NavMeshBuildSettings2D s;
    s.cellSize = 0.1f;
    EXPECT_THROW(NavMeshBuilder2D::Build({kOpen}, {}, s), ArgumentException);
    // Back to the defaults, so the second exception can come from the radius alone.
    s = {};
    s.agentRadius = -1;
    EXPECT_THROW(NavMeshBuilder2D::Build({kOpen}, {}, s), ArgumentException);
}

TEST_F(Navigation2D, MeshWiderThanATileSpansTiles) {
    NavMeshBuildSettings2D s;
    s.tileCells = 1280;  // 10 units: four tiles meeting at the hole's centre
    auto data = NavMeshBuilder2D::Build({kOpen}, {kHole}, s);
    EXPECT_EQ(data->Layout().tilesX, 2);
    EXPECT_EQ(data->Layout().tilesZ, 2);
    NavMesh::SetData(data);
    std::vector<int> road;
    ASSERT_TRUE(NavMesh2D::CalculatePath({-7, 1}, {7, 1}, road));
    // The same road as on a single tile: the stretch from (-5, 5) to (5, 5) crosses the seam at x
    // = 0 without gaining a corner there.
    EXPECT_EQ(road, (std::vector<int>{-50000, 50000, 50000, 50000, 70000, 10000}));
}

TEST(SaturatingTruncate, TruncatesTowardZeroAndSaturates) {
    // In C++ converting NaN or an out-of-range float to int is undefined, so these inputs need an
    // answer of their own: 0 for NaN and the nearest int limit for the rest.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in;
        int out;
    } cases[] = {{12345.6f, 12345}, {-0.5f, 0}, {-12345.6f, -12345}, {nan, 0}, {1e20f, 2147483647},
                 {-1e20f, -2147483647 - 1}, {std::numeric_limits<float>::infinity(), 2147483647}};
    for (auto c : cases) EXPECT_EQ(SaturatingTruncate(c.in), c.out) << c.in;
}

TEST(NavMeshUtils2D, ProjectionsAndColliderScales) {
    EXPECT_EQ(NavMeshUtils2D::ProjectTo2D({1, 2, 3}), (Vector2{1, 3}));
    EXPECT_EQ(NavMeshUtils2D::ProjectPointTo3D({1, 2}), (Vector3{1, 0, 2}));
    // An object is placed at height 0.5, while a plain point lies on the plane at 0.
    EXPECT_EQ(NavMeshUtils2D::ProjectObjectTo3D({1, 2}), (Vector3{1, 0.5f, 2}));
    // Only the turn about z matters in 2D. It becomes a turn about y with the opposite sign,
    // because y is mapped onto z.
    EXPECT_EQ(NavMeshUtils2D::RotationTo3D({10, 20, 30}), (Vector3{0, -30, 0}));
    EXPECT_EQ(NavMeshUtils2D::ScaleTo3D({2, 3}), (Vector3{2, 1, 3}));
    // This test does not use the clean fixture, so it resets the shared state itself, before
    // creating objects and again at the end.
    ResetAllStatics();
    auto go = SceneObject::Create("c");
    go->GetTransform()->SetLocalScale({2, 3, 1});
    go->GetTransform()->SetPosition({10, 20, 0});
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = {4, 5};
    auto circle = go->AddComponent<CircleCollider2D>();
    circle->radius = 0.5f;
    auto poly = go->AddComponent<PolygonCollider2D>();
    // Collider size times object scale: 4 * 2 = 8 and 5 * 3 = 15, with the unused height at 1.
    EXPECT_EQ(NavMeshUtils2D::ScaleFromBoxCollider2D(*box.Get()), (Vector3{8, 1, 15}));
    EXPECT_EQ(NavMeshUtils2D::ScaleFromCircleCollider2D(*circle.Get()), (Vector3{2, 1, 3}));
    EXPECT_EQ(NavMeshUtils2D::ScaleFromPolygonCollider2D(*poly.Get()), (Vector3{2, 1, 3}));
    // The box spans x 6..14 and y 12.5..27.5 in the world.
    const auto mm = NavMeshUtils2D::AdjustMinMax(*box.Get(), {8, 0}, {9, 30});
    // The bounds passed in can only grow, each side on its own: x takes the box's 6 and 14, while
    // y keeps 0 and 30 because the box lies within them.
    EXPECT_EQ(mm[0], (Vector2{6, 0}));
    EXPECT_EQ(mm[1], (Vector2{14, 30}));
    ResetAllStatics();
}

// ---- the agent and the obstacle ----

// Stands for 2D physics: in every fixed step of one frame, after the agent
// moved the body, it pushes the body off by push.
class Pusher : public Component {
public:
    Vector2 push{};
    void FixedUpdate() override {
        // With no push the position is not written at all, so the component leaves the agent's
        // movement alone.
        if (push.x == 0 && push.y == 0) return;
        auto t = GetTransform();
        t->SetPosition(t->Position() + Vector3{push.x, push.y, 0});
    }
    // Ends the push after the frame's fixed steps, so a test has to set it again for each frame it
    // wants disturbed.
    void Update() override { push = {}; }
};

Ref<SceneObject> AgentObject(Vector3 at) {
    auto go = SceneObject::Create("walker");
    go->GetTransform()->SetPosition(at);
    return go;
}

void RunUntilStill(const NavMeshAgent2D& agent, int frames = 400) {
    // A missing path keeps the loop going, since the remaining distance says nothing until there
    // is one. The frame limit turns a stuck agent into a failed check instead of an endless loop.
    for (int i = 0; i < frames && !(agent.hasPath() && agent.remainingDistance() < 0.02f); ++i) FrameLoop::Step(1.0f / 30);
}

TEST_F(Navigation2D, AgentWithoutDynamicBodyFollowsItsHiddenAgentInPlane) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "no body" : "kinematic body");
        // The fixture resets once per test, not per pass, so the second kind needs its own reset,
        // and the mesh is set again after it.
        ResetAllStatics();
        Use({kOpen}, {});
        auto go = AgentObject({0, 0, 5});
        if (kind == 1) go->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        auto agent = go->AddComponent<NavMeshAgent2D>();
        auto hidden = agent->agent->GetSceneObject();
        EXPECT_EQ(hidden->Name(), "NAVIGATION2D_AGENT");
        EXPECT_EQ(hidden->GetTransform()->Position(), (Vector3{0, 0.5f, 0}));
        FrameLoop::Step(1.0f / 30);
        ASSERT_TRUE(agent->SetDestination({3, 4}));
        RunUntilStill(*agent.Get());
        const Vector3 p = go->GetTransform()->Position();
        EXPECT_NEAR(p.x, 3, 0.05);
        EXPECT_NEAR(p.y, 4, 0.05);
        // The object began at z = 5: following the hidden agent writes the whole position and puts
        // it on the plane z = 0.
        EXPECT_EQ(p.z, 0);
        EXPECT_NEAR(agent->destination().x, 3, 1e-6);
        EXPECT_NEAR(agent->truePosition().y, p.y, 1e-6);
    }
}

TEST_F(Navigation2D, DynamicBodyIsMovedInFixedStepAndPushedBodyStopsItsAgent) {
    Use({kOpen}, {});
    auto go = AgentObject({0, 0, 0});
    go->AddComponent<Rigidbody2D>();
    auto box = go->AddComponent<BoxCollider2D>();
    box->size = {1, 1};
    auto agent = go->AddComponent<NavMeshAgent2D>();
    auto pusher = go->AddComponent<Pusher>();
    FrameLoop::Step(1.0f / 30);
    ASSERT_TRUE(agent->SetDestination({8, 0}));
    for (int i = 0; i < 10; ++i) FrameLoop::Step(1.0f / 30);
    const float x = go->GetTransform()->Position().x;
    EXPECT_GT(x, 0.05f);
    EXPECT_TRUE(agent->hasPath());

    Corvane::Testing::ConsoleCapture console;
    // A shift of 3 is beyond the limit of 1 for this box, so it counts as a collision and not as
    // ordinary drift.
    pusher->push = {0, 3};
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("stopped agent because of collision in 2D plane"), 1);
    EXPECT_FALSE(agent->hasPath());
    const Vector3 body = go->GetTransform()->Position();
    const Vector3 hidden = agent->agent->GetTransform()->Position();
    // The hidden agent has been brought to the pushed body; otherwise it would go on from a place
    // the body never reached.
    EXPECT_NEAR(hidden.x, body.x, 1e-4);
    EXPECT_NEAR(hidden.z, body.y, 1e-4);
    // A push within the limit (1 for a unit box) says nothing.
    pusher->push = {0, -0.8f};
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("stopped agent because of collision in 2D plane"), 1);
}

TEST_F(Navigation2D, PropertiesWriteTheHiddenAgentNotTheStoredSettings) {
    Use({kOpen}, {});
    auto go = AgentObject({0, 0, 0});
    auto made = std::make_shared<NavMeshAgent2D>();
    // Set before the component joins the object, because the hidden agent takes its starting
    // values from these fields at that moment.
    made->_speed = 2;
    made->_priority = 7;
    go->AddComponent(made);
    auto* agent = made.get();
    EXPECT_EQ(agent->agent->Speed(), 2);
    EXPECT_EQ(agent->avoidancePriority(), 7);
    agent->Setspeed(6);
    EXPECT_EQ(agent->speed(), 6);
    // The setter reaches the hidden agent alone; the stored field keeps the value it was created
    // with.
    EXPECT_EQ(agent->_speed, 2);
    FrameLoop::Step(1.0f / 30);
    EXPECT_TRUE(agent->Warp({4, -3}));
    // No frame has run since the call: a warp moves the visible object at once.
    EXPECT_EQ(go->GetTransform()->Position(), (Vector3{4, -3, 0}));
    EXPECT_FALSE(agent->Warp({40, 0}));
    NavMeshPath2D path;
    ASSERT_TRUE(agent->CalculatePath({-4, -3}, path));
    // Unlike a road, this path includes its start. That it begins at (4, -3) also shows the
    // refused warp left the agent where it was.
    EXPECT_EQ(path.corners, (std::vector<Vector2>{{4, -3}, {-4, -3}}));
    NavMeshPath2D untouched;
    untouched.corners = {{1, 1}};
    EXPECT_FALSE(agent->CalculatePath({40, 40}, untouched));
    // A failed call leaves the caller's path as it was, whereas a failed road query empties its
    // output.
    EXPECT_EQ(untouched.corners.size(), 1u);
    SceneObject::Destroy(go);
    FrameLoop::Step(1.0f / 30);
    // The hidden agent is a separate object, so it has to be removed along with its owner.
    EXPECT_FALSE(SceneObject::Find("NAVIGATION2D_AGENT"));
}

TEST_F(Navigation2D, ObstacleKeepsHiddenObstacleInStepAndCarves) {
    // A corridor 2 wide; the obstacle lies across it.
    Use({{{-10, -1}, {10, -1}, {10, 1}, {-10, 1}}}, {});
    auto go = SceneObject::Create("rock");
    go->GetTransform()->SetPosition({2, 0, 0});
    go->GetTransform()->SetEulerAngles({0, 0, 90});
    go->GetTransform()->SetLocalScale({1, 2, 1});
    auto ob = go->AddComponent<NavMeshObstacle2D>();
    // With the scale this is 3 by 2, and the quarter turn puts the 3 across the corridor: it
    // covers x 1 to 3 and y -1.5 to 1.5, closing the full width of 2.
    ob->size = {3, 1};
    ob->carve = true;
    FrameLoop::Step(1.0f / 30);
    auto* hidden = ob->obstacle.Get();
    EXPECT_EQ(hidden->GetSceneObject()->Name(), "NAVIGATION2D_OBSTACLE");
    EXPECT_EQ(hidden->GetTransform()->Position(), (Vector3{2, 0.5f, 0}));
    // A turn of 90 about z becomes -90 about y, which reads as 270.
    EXPECT_NEAR(hidden->GetTransform()->EulerAngles().y, 270, 1e-3);
    EXPECT_EQ(hidden->GetTransform()->LocalScale(), (Vector3{1, 1, 2}));
    EXPECT_EQ(hidden->Size(), (Vector3{3, 1, 1}));
    EXPECT_TRUE(hidden->Carving());
    // The first frame passed the settings on to the hidden obstacle; another one goes by before
    // the mesh is queried.
    FrameLoop::Step(1.0f / 30);
    std::vector<int> road;
    ASSERT_TRUE(NavMesh2D::CalculatePath({-8, 0}, {8, 0}, road));
    // A partial path: it ends before the carved box.
    ASSERT_EQ(road.size(), 2u);
    // The path has to stop left of the obstacle's centre at x = 2, though the query still reports
    // success.
    EXPECT_LT(road[0], 20000);
    ob->carve = false;
    FrameLoop::Step(1.0f / 30);
    // Lifting the carve gets two frames as well, after which the straight road to (8, 0) is open
    // again.
    FrameLoop::Step(1.0f / 30);
    ASSERT_TRUE(NavMesh2D::CalculatePath({-8, 0}, {8, 0}, road));
    EXPECT_EQ(road, (std::vector<int>{80000, 0}));
    EXPECT_EQ(ob->velocity(), Vector2{});
}

}  // namespace
