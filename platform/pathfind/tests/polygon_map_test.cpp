/*
 * Runs the planner and the agent on a 20 by 20 square with a 10 by 10 hole in its middle. The
 * first test checks the planned corners directly, and the second drives an agent through the frame
 * loop and counts its events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "platform/pathfind/polygon_map.h"

using namespace Corvane::Platform;

namespace {

PolygonMap SquareWithHole() {
    // The outer square is counterclockwise and the hole clockwise, so both windings are exercised.
    return PolygonMap({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {{{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}});
}

TEST(PolygonMap, ShortestPathBendsAtObstacleCorners) {
    const PolygonMap map = SquareWithHole();
    std::vector<Vector2> path;
    ASSERT_TRUE(map.FindPath({-7, 1}, {7, 1}, path));
    // From y = 1 the way over the top is shorter: about 4.47 + 10 + 4.47 = 18.9, against 22.6
    // below the hole.
    EXPECT_EQ(path, (std::vector<Vector2>{{-7, 1}, {-5, 5}, {5, 5}, {7, 1}}));
    ASSERT_TRUE(map.FindPath({-7, -7}, {-7, 7}, path));
    EXPECT_EQ(path.size(), 2u);
    // Ends inside the obstacle or outside the map.
    EXPECT_FALSE(map.FindPath({-7, 1}, {0, 0}, path));
    EXPECT_FALSE(map.FindPath({-12, 0}, {7, 1}, path));
    EXPECT_TRUE(path.empty());
}

TEST(PolygonMap, AgentWalksAndReportsReachedOrInvalid) {
    ResetAllStatics();
    PolygonMap::SetCurrent(SquareWithHole());
    auto go = SceneObject::Create("walker");
    go->GetTransform()->SetPosition({-7, 1, 0});
    auto agent = go->AddComponent<PolygonMapAgent>();
    int reached = 0, invalid = 0;
    agent->OnDestinationReached += Delegate<void()>([&] { ++reached; });
    agent->OnDestinationInvalid += Delegate<void()>([&] { ++invalid; });
    EXPECT_FALSE(agent->SetDestination({0, 0}));
    EXPECT_EQ(invalid, 1);
    ASSERT_TRUE(agent->SetDestination({7, 1}));
    FrameLoop::Step(0);
    // A step of zero time sets the direction without moving. The first corner lies at offset (2,
    // 4) from the start.
    EXPECT_NEAR(agent->movingDirection().x, 2 / std::hypot(2.0f, 4.0f), 1e-5);
    // At most 600 frames of 1/30 s, or 20 s; at speed 3.5 that allows 70 units for a path of about
    // 19.
    for (int i = 0; i < 600 && reached == 0; ++i) FrameLoop::Step(1.0f / 30);
    EXPECT_EQ(reached, 1);
    EXPECT_NEAR(go->GetTransform()->Position().x, 7, 0.15);
    ResetAllStatics();
}

}  // namespace
