/*
 * Drives small movement components through whole frames and checks what they do to an agent, a
 * transform or the console. A test sets up a map or mesh where it needs one, adds the component to
 * a walker, changes input, position or destination, and then calls FrameLoop::Step so the
 * component can react. Paths, input and the current map are shared state outside the objects, so
 * each test starts from the clean fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "helpers/engine/nav_mesh_builder_2d.h"
#include "helpers/engine/nav_samples.h"
#include "helpers/engine/tests/test_support.h"
#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/loop/frame_loop.h"
#include "testing/console_capture.h"

using namespace Corvane::Platform;

namespace {

// A 1920 x 1080 screen under an orthographic main camera at (0, 0, -10) of
// size 5.4: 100 pixels per world unit, the origin at the screen's centre.
class NavSamples : public EngineHelpersTest::Clean {
protected:
    void SetUp() override {
        Clean::SetUp();
        Screen::SetSize(1920, 1080);
        auto go = SceneObject::Create("camera");
        go->SetTag("MainCamera");
        go->GetTransform()->SetPosition({0, 0, -10});
        auto cam = go->AddComponent<Camera>();
        cam->SetOrthographic(true);
        cam->SetOrthographicSize(5.4f);
    }
    static void Click(Vector2 world) {
        // Undoes the camera's mapping: world (3, 2) becomes pixel (1260, 740). Screen y grows
        // upwards, so nothing is flipped. The button stays down until a test releases it, and
        // components see the click in the next step.
        Input::Internal::SetMousePosition({960 + world.x * 100, 540 + world.y * 100, 0});
        Input::Internal::SetMouseButton(0, true);
    }
    // The agent is attached here, before the component under test, so that component finds it on
    // the same object.
    static Ref<SceneObject> Walker(Vector2 at) {
        auto go = SceneObject::Create("walker");
        go->GetTransform()->SetPosition({at.x, at.y, 0});
        go->AddComponent<PolygonMapAgent>()->maxSpeed = 4;
        return go;
    }
};

TEST_F(NavSamples, MoveSendsTheNavigationAgentToTheMouse) {
    NavMesh::SetData(NavMeshBuilder2D::Build({{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}}, {}, {}));
    auto go = SceneObject::Create("walker");
    auto agent = go->AddComponent<NavMeshAgent2D>();
    go->AddComponent<Move>();
    FrameLoop::Step(1.0f / 30);
    Click({3, 2});
    FrameLoop::Step(1.0f / 30);
    EXPECT_NEAR(agent->destination().x, 3, 1e-3);
    EXPECT_NEAR(agent->destination().y, 2, 1e-3);
}

TEST_F(NavSamples, ClickToMoveOnCustomMapLogsArrival) {
    SceneObject::Create("map")->AddComponent<CustomMapProvider>();
    // Adding the provider must already have installed a map; without one the walk below could not
    // succeed, so the test ends here.
    ASSERT_TRUE(PolygonMap::Current().has_value());
    auto go = Walker({-7, 1});
    go->AddComponent<ClickToMove>();
    Corvane::Testing::ConsoleCapture console;
    Click({7, 1});
    FrameLoop::Step(1.0f / 30);
    Input::Internal::SetMouseButton(0, false);
    // At most 300 frames, 10 seconds, which at speed 4 covers up to 40 units for a straight
    // distance of 14. A walker that never arrives fails the count below instead of hanging the
    // test.
    for (int i = 0; i < 300 && console.Count(ClickToMove::kReached) == 0; ++i) FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count(ClickToMove::kReached), 1);
    EXPECT_NEAR(go->GetTransform()->Position().x, 7, 0.15);
}

TEST_F(NavSamples, MoveUpDownTurnsEveryInterval) {
    auto go = SceneObject::Create("bob");
    auto m = go->AddComponent<MoveUpDown>();
    // 14 steps of 0.1 at speed 1 give y = 1.4 with no turn yet. The later checks at 2.0 and 3.5
    // seconds bracket the turns, so they do not depend on the exact frame of a turn.
    for (int i = 0; i < 14; ++i) FrameLoop::Step(0.1f);
    EXPECT_EQ(m->velocity.y, 1);
    EXPECT_NEAR(go->GetTransform()->Position().y, 1.4f, 1e-4);
    for (int i = 0; i < 6; ++i) FrameLoop::Step(0.1f);
    EXPECT_EQ(m->velocity.y, -1);
    for (int i = 0; i < 15; ++i) FrameLoop::Step(0.1f);
    EXPECT_EQ(m->velocity.y, 1);
}

TEST_F(NavSamples, SpeedFollowsDepthThroughTheCurve) {
    auto go = Walker({0, 0});
    auto c = go->AddComponent<ChangeSpeedOnDepth>();
    auto* agent = go->GetComponent<PolygonMapAgent>().Get();
    // The rows fit speed = 5 - 4t with t = y / 5 held between 0 and 1: y = 2.5 gives t = 0.5 and
    // speed 3, while 9 and -3 stay at the ends.
    const struct {
        float y, speed;
    } rows[] = {{0, 5}, {2.5f, 3}, {5, 1}, {9, 1}, {-3, 5}};
    for (auto r : rows) {
        go->GetTransform()->SetPosition({0, r.y, 0});
        // A step of zero seconds runs the component without moving the walker away from the y just
        // set.
        FrameLoop::Step(0);
        EXPECT_FLOAT_EQ(agent->maxSpeed, r.speed) << r.y;
    }
    c->minY = c->maxY;  // no range: t is 0
    FrameLoop::Step(0);
    EXPECT_FLOAT_EQ(agent->maxSpeed, 5);
}

TEST_F(NavSamples, DirectionCheckerLogsTurnsAndFlips) {
    PolygonMap::SetCurrent(PolygonMap({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {}));
    auto go = Walker({0, 0});
    // A width other than 1 shows that a flip changes the sign and keeps the size: 2 becomes -2,
    // not -1.
    go->GetTransform()->SetLocalScale({2, 1, 1});
    go->AddComponent<DirectionChecker>();
    auto* agent = go->GetComponent<PolygonMapAgent>().Get();
    Corvane::Testing::ConsoleCapture console;
    agent->SetDestination({-5, 0});
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("LEFT"), 1);
    EXPECT_EQ(go->GetTransform()->LocalScale().x, -2);
    // A diagonal counts as horizontal.
    agent->SetDestination({go->GetTransform()->Position().x + 3, 3});
    // The destination is relative to where the walker stands now, because the previous frame
    // already moved it. Its x distance is exactly 3 and its y distance about 3.
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("RIGHT"), 1);
    EXPECT_EQ(go->GetTransform()->LocalScale().x, 2);
    agent->SetDestination({go->GetTransform()->Position().x, -6});
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("DOWN"), 1);
    agent->Stop();
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(console.Count("IDLE"), 1);
}

TEST_F(NavSamples, PatrolsCycleAndSurviveUnreachablePoints) {
    PolygonMap::SetCurrent(PolygonMap({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {}));
    auto go = Walker({0, 0});
    auto patrol = std::make_shared<PatrolWaypoints>();
    // The points are filled in before the component joins the object, so they are there from its
    // first callback on.
    patrol->WPoints = {{2, 0}, {2, 2}};
    go->AddComponent(patrol);
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(patrol->currentIndex(), 0);
    for (int i = 0; i < 60; ++i) FrameLoop::Step(1.0f / 30);
    // (0, 0) to (2, 0) to (2, 2) and back to (2, 0) in two seconds at 4 per second.
    EXPECT_EQ(patrol->currentIndex(), 0);

    // Every point off the map: one try per frame, no endless recursion.
    auto lost = Walker({0, 0});
    auto stuck = std::make_shared<PatrolWaypoints>();
    stuck->WPoints = {{50, 0}, {60, 0}};
    lost->AddComponent(stuck);
    FrameLoop::Step(1.0f / 30);
    const int before = stuck->currentIndex();
    FrameLoop::Step(1.0f / 30);
    // Exactly one advance per frame: with two points, a second try in the same frame would wrap
    // back to the old index and fail here. The starting index is read, not assumed, since the
    // first frame may have advanced it.
    EXPECT_EQ(stuck->currentIndex(), (before + 1) % 2);

    auto random = Walker({0, 0});
    auto wander = std::make_shared<PatrolRandomWaypoints>();
    // With a single point the random choice has one possible result, so the goal can be checked
    // exactly.
    wander->WPoints = {{4, 4}};
    wander->delayBetweenPoints = 0.5f;
    random->AddComponent(wander);
    // One second outlasts the delay of 0.5. At speed 4 the walker covers at most 4 of the 5.66
    // units, so it is still under way to its goal.
    for (int i = 0; i < 10; ++i) FrameLoop::Step(0.1f);
    EXPECT_EQ(random->GetComponent<PolygonMapAgent>()->primeGoal(), (Vector2{4, 4}));
}

TEST_F(NavSamples, FollowTargetChasesTheTransform) {
    PolygonMap::SetCurrent(PolygonMap({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {}));
    auto target = SceneObject::Create("target");
    target->GetTransform()->SetPosition({6, -2, 0});
    auto go = Walker({0, 0});
    go->AddComponent<FollowTarget>()->target = target->GetTransform();
    FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(go->GetComponent<PolygonMapAgent>()->primeGoal(), (Vector2{6, -2}));
}

}  // namespace
