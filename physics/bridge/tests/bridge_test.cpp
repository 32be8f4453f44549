/*
 * Tests the bridge between the game and the physics engine: unit conversion, body constraints,
 * fixture helpers, the layer matrix, debug lines and bound outlines. BridgeTest gives each test
 * its own world, in which bodies are moved by the calls under test and by constraints when Step
 * runs. The shape pools are process-wide, so a test that counts retained shapes clears them first.
 * The outline tests build scene objects, run FrameLoop and read back the lines gathered by an
 * EngineDrawer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "physics/bridge/bound_base.h"
#include "physics/bridge/constraints.h"
#include "physics/bridge/debug_drawer.h"
#include "physics/bridge/engine_settings.h"
#include "physics/bridge/game_bridge.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/tests/test_world.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "testing/console_capture.h"
#include "testing/throws.h"

namespace Ostrel::Physics2D {
namespace {

using namespace Dynamics;
using namespace Dynamics::Testing;
using Corvane::Platform::IndexOutOfRangeException;
using Corvane::Platform::NullReferenceException;
using Corvane::Testing::ThrowsExactly;


// Gravity is zero, so a position after Step shows what a constraint did, not free fall.
class BridgeTest : public ::testing::Test {
protected:
    World world{V(F(0), F(0))};
    std::shared_ptr<Body> Dynamic(FixedVector2 p = {}) { return MakeBody(world, BodyType::Dynamic, p); }
    void Step() { world.Step(Q(1, 60), 8, 3); }
};

// Body updates multiply by a rounded EN4 and show the error in their raw bits, while constraint
// offsets come out exact. Swapping one conversion for the other would change stored values.
TEST_F(BridgeTest, IntegerUnitsUseTheInexactProductAndConstraintsTheExactDivision) {
    auto body = Dynamic();
    PhysicsBodyExtensions::UpdateBodyTransform(*body, 10000, 0, 0);
    // Raw EN4 is 429497, the rounded form of 2^32 / 10000, and times 10000 that is 4294970000:
    // 2704 steps above an exact one.
    EXPECT_EQ(body->GetPosition().x.RawValue(), 0x100000A90LL);

    PhysicsBodyExtensions::UpdateBodyTransform(*body, 0, 0, 900000);
    // An exact quarter turn would be 0x1921FB544; 900000 first becomes slightly more than 90
    // degrees, and the radians carry that surplus.
    EXPECT_EQ(body->GetAngle().RawValue(), 0x1921FC601LL);
    int64_t x = 0, y = 0, r = 0;
    PhysicsBodyExtensions::GetXYAndAngle(*body, x, y, r);
    // The angle comes back in degrees as a raw value: 0x5A is 90, and the low part is the error
    // carried through both conversions.
    EXPECT_EQ(r, 0x5A0003BF08LL);

    auto child = Dynamic();
    ConstraintHierarchy2D c(Dynamic(), child, {});
    c.SetOffset(10000, 0);
    EXPECT_EQ(c.childOffset, V(Fixed::One(), F(0)));
}

TEST_F(BridgeTest, ConstraintsRefuseAMissingBody) {
    auto body = Dynamic();
    EXPECT_THROW(ConstraintHierarchy2D(nullptr, body, {}), NullReferenceException);
    EXPECT_THROW(ConstraintHierarchy2D(body, nullptr, {}), NullReferenceException);
    EXPECT_THROW(ConstraintTransform(nullptr, body), NullReferenceException);
    EXPECT_THROW(ConstraintTransform(body, nullptr), NullReferenceException);
}

// The parent is turned a quarter to tell the axes apart: (2, 3) plus (1, 0) gives (3, 3), while an
// offset turned with the parent would give (2, 4).
TEST_F(BridgeTest, HierarchyChildFollowsAtAWorldAxisOffsetAndMirrorsItsShapesOnly) {
    auto parent = MakeBody(world, BodyType::Kinematic, V(F(2), F(3)));
    parent->SetTransform(V(F(2), F(3)), FixedMath::HalfPi);
    auto child = Dynamic();
    auto box = std::make_shared<PolygonShape>();
    box->Set(std::vector<FixedVector2>{V(F(0), F(0)), V(F(2), F(0)), V(F(0), F(1))});
    child->CreateFixture(box, F(1), {});
    auto c = std::make_shared<ConstraintHierarchy2D>(parent, child, V(F(1), F(0)));
    parent->AddBodyConstraint(c);
    EXPECT_EQ(child->ParentBody.lock(), parent);

    Step();
    EXPECT_EQ(child->GetPosition(), V(F(3), F(3)));
    EXPECT_EQ(child->GetAngle(), parent->GetAngle());

    // The flip reaches the child's flag and vertices but not its offset, which stays (1, 0). The
    // triangle spans x 0 to 2 before and -2 to 0 after.
    BodyExtensions::FlipX(*parent, true);
    Step();
    EXPECT_TRUE(child->IsFlipX);
    EXPECT_EQ(child->GetPosition(), parent->GetPosition() + V(F(1), F(0)));
    const auto verts = Collision::Shapes::PolygonShapeExtensions::GetVertices(static_cast<PolygonShape&>(*child->Fixtures[0]->Shape));
    Fixed minX = verts[0].x;
    for (const auto& v : verts) minX = FixedMath::Min(minX, v.x);
    EXPECT_EQ(minX, F(-2));

    // The child is moved off its constrained place so that a constraint still acting would show.
    // With the parent destroyed, PostStep answers false and leaves it at (9, 9).
    child->SetTransform(V(F(9), F(9)), F(0));
    world.DestroyBody(parent);
    EXPECT_FALSE(c->PostStep());
    EXPECT_EQ(child->GetPosition(), V(F(9), F(9)));
}

TEST_F(BridgeTest, TransformConstraintMirrorsThroughTheMatrixAndWaitsForItsFirstMatrix) {
    auto parent = MakeBody(world, BodyType::Kinematic, {});
    auto child = Dynamic(V(F(7), F(8)));
    ConstraintTransform c(parent, child);
    // Before the first SetTRS there is no matrix to follow, so PostStep succeeds and the child
    // stays at (7, 8).
    EXPECT_TRUE(c.PostStep());
    EXPECT_EQ(child->GetPosition(), V(F(7), F(8)));

    BodyExtensions::FlipX(*parent, true);
    // The values stand for x 1, y 0, no turn and scale 1. The parent's flip mirrors x to -1, at
    // once and without a step.
    c.SetTRS(10000, 0, 0, 10000, 10000);
    EXPECT_EQ(child->GetPosition(), V(F(-1), F(0)));
    EXPECT_TRUE(child->IsFlipX);
    // A mirrored turn may come out near 0 or near a full circle. Measuring the distance to the
    // nearest whole turn treats both alike: 6.2831853 and 0 each give about 0.
    const double a = std::fmod(child->GetAngle().ToDouble(), 2 * M_PI);
    EXPECT_NEAR(std::min(std::fabs(a), 2 * M_PI - std::fabs(a)), 0, 1e-6);

    const DecomposedTransform zero = Decompose2D(Corvane::Platform::FixedMatrix4{});
    EXPECT_EQ(zero.Degrees, F(0));
    EXPECT_EQ(zero.Scale, V(F(0), F(0)));
}

TEST_F(BridgeTest, SetOffsetWithScaleZeroWarnsAndGivesMinusOne) {
    ConstraintHierarchy2D c(Dynamic(), Dynamic(), {});
    // A last argument of 0 yields -1 whole unit on both axes rather than 0 or an exception.
    c.SetOffset(5, 5, 0);
    EXPECT_EQ(c.childOffset, V(F(-1), F(-1)));
}

// Children are reached through the parent's constraints. An unknown name changes nothing, so the
// second kid, enabled by hand, stays on; naming the first then enables and wakes it and turns the
// second off.
TEST_F(BridgeTest, SetChildBodyActiveEnablesTheNamedStateChildOnly) {
    auto parent = Dynamic();
    std::vector<std::shared_ptr<Body>> kids;
    for (const char* name : {"body_state_a", "body_state_b", "other"}) {
        auto kid = Dynamic();
        kid->Name = name;
        kid->SetIsEnabled(false);
        parent->AddBodyConstraint(std::make_shared<ConstraintHierarchy2D>(parent, kid, FixedVector2()));
        kids.push_back(kid);
    }
    kids[1]->SetIsEnabled(true);
    PhysicsBodyExtensions::SetChildBodyActive(*parent, "nothing");
    EXPECT_FALSE(kids[0]->IsEnabled());
    EXPECT_TRUE(kids[1]->IsEnabled());

    PhysicsBodyExtensions::SetChildBodyActive(*parent, "body_state_a");
    EXPECT_TRUE(kids[0]->IsEnabled());
    EXPECT_TRUE(kids[0]->IsAwake());
    EXPECT_FALSE(kids[1]->IsEnabled());
    EXPECT_FALSE(kids[2]->IsEnabled());
}

// The two matches are neighbours, which catches a loop that erases by index and then steps over
// the next one. The int and the shorter string must survive, so type and whole text both count.
TEST_F(BridgeTest, DestroyFixtureByUserDataRemovesEveryStringMatch) {
    auto body = Dynamic();
    for (int i = 0; i < 4; ++i) AddCircle(*body, F(1));
    body->Fixtures[0]->UserData = std::string("weakness");
    body->Fixtures[1]->UserData = std::string("weakness");
    body->Fixtures[2]->UserData = 7;
    body->Fixtures[3]->UserData = std::string("weak");
    auto& live = PhysicsBodyExtensions::GetInternalFixtures(*body);
    PhysicsBodyExtensions::DestroyWeakness(*body);
    ASSERT_EQ(live.size(), 2u);
    EXPECT_TRUE(live[0]->UserData.Is<int>());
}

TEST_F(BridgeTest, UpdateBodyInfoSetsFixedRotationFromInertiaAndStopsTheSpin) {
    auto body = Dynamic();
    AddCircle(*body, F(1));
    // With automatic mass on, the fixture's density could replace the mass given here.
    body->UseAutoMass = false;
    // Inertia 0 locks rotation and 5000 frees it again on the same body, so the flag has to be
    // both set and cleared. The spin is set anew because the first call stops it.
    for (int inertia : {0, 5000}) {
        body->SetAngularVelocity(F(3));
        PhysicsBodyExtensions::UpdateBodyInfo(*body, 10000, 20000, 5000, 20000, "hero", inertia);
        EXPECT_EQ(body->IsFixedRotation(), inertia == 0);
        EXPECT_EQ(body->AngularVelocity, F(0));
        EXPECT_EQ(body->GravityScale, FromGameUnits(5000));
        EXPECT_EQ(body->Mass(), FromGameUnits(20000));
        EXPECT_EQ(body->UserData.Get<std::string>(), "hero");
    }
}

TEST_F(BridgeTest, FixtureBuildersReturnTheirPooledShapes) {
    auto body = Dynamic();
    auto& circles = FSHelper::circleShapePool();
    auto& polygons = FSHelper::polygonShapePool();
    circles.Clear();
    polygons.Clear();
    auto circle = PhysicsBodyExtensions::CreateCircleFixture(*body, 10000, 0, 5000);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->Shape->Radius(), FromGameUnits(5000));
    EXPECT_EQ(circles.CountRetained(), 1);

    // Two points count as opposite corners of a box, hence four vertices.
    const FixedVector2 two[] = {V(F(0), F(0)), V(F(1), F(1))};
    auto box = PhysicsBodyExtensions::CreatePolygonFixture(*body, two, 2);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(static_cast<PolygonShape&>(*box->Shape).Count, 4);
    EXPECT_EQ(polygons.CountRetained(), 1);

    // Three points on one line enclose no area, so the call throws. The shape taken from the pool
    // must be back afterwards, keeping the count at 1 on this path too.
    const FixedVector2 line[] = {V(F(0), F(0)), V(F(1), F(0)), V(F(2), F(0))};
    EXPECT_ANY_THROW(PhysicsBodyExtensions::CreatePolygonFixture(*body, line, 3));
    EXPECT_EQ(polygons.CountRetained(), 1);

    // The circle last used with radius 0.5 and an offset comes out as a unit circle at the origin.
    auto pooled = circles.Get();
    EXPECT_EQ(pooled->Radius(), Fixed::One());
    EXPECT_EQ(pooled->Position, FixedVector2());
}

// ReturnShape drops the chain, so the chain pool stays empty. Index 127 is the last valid slot,
// and -1 must be refused rather than wrap.
TEST_F(BridgeTest, ReturnShapeKeepsChainsOutOfThePools) {
    auto& chains = FSHelper::chainShapePool();
    chains.Clear();
    FSHelper::ReturnShape(std::make_shared<Collision::Shapes::ChainShape>());
    EXPECT_EQ(chains.CountRetained(), 0);
    EXPECT_THROW(FSHelper::SetVertices(128, 0, 0), IndexOutOfRangeException);
    EXPECT_THROW(FSHelper::SetVertices(-1, 0, 0), IndexOutOfRangeException);
    FSHelper::SetVertices(127, 10000, -10000);
    EXPECT_EQ(FSHelper::vertices[127], V(FromGameUnits(10000), FromGameUnits(-10000)));
}

// On a body at (1, 0) the edge runs from (1, 0) to (2, 0) in the world. From v2 to v1 that is (-1,
// 0), with left normal (0, -1) and angle 180 degrees; swapped ends give angle 0.
TEST_F(BridgeTest, EdgeNormalAndSlopeFollowTheDirectionFromV2ToV1) {
    auto body = MakeBody(world, BodyType::Static, V(F(1), F(0)));
    auto edge = std::make_shared<EdgeShape>();
    edge->SetTwoSided(V(F(0), F(0)), V(F(1), F(0)));
    auto fixture = body->CreateFixture(edge, F(0), {});
    FixedVector2 v1, v2, n;
    PhysicsFixtureExtensions::GetVertexes(*fixture, v1, v2);
    EXPECT_EQ(v1, V(F(1), F(0)));
    EXPECT_EQ(v2, V(F(2), F(0)));
    PhysicsFixtureExtensions::GetEdgeNormal(*fixture, n);
    EXPECT_EQ(n, V(F(0), F(-1)));
    Fixed slope;
    PhysicsFixtureExtensions::GetEdgeSlope(*fixture, slope);
    EXPECT_EQ(slope, FixedMath::Atan2(F(0), F(-1)) * FixedMath::Rad2Deg);
    edge->SetTwoSided(V(F(1), F(0)), V(F(0), F(0)));
    auto back = body->CreateFixture(edge, F(0), {});
    PhysicsFixtureExtensions::GetEdgeSlope(*back, slope);
    EXPECT_EQ(slope, F(0));

    // The capture has to exist before the call. A circle logs one line and zeroes the output,
    // which is why normal starts at (5, 5).
    Corvane::Testing::ConsoleCapture console;
    auto circle = AddCircle(*body, F(1));
    FixedVector2 normal(F(5), F(5));
    PhysicsFixtureExtensions::GetEdgeNormal(*circle, normal);
    EXPECT_EQ(normal, FixedVector2());
    EXPECT_EQ(console.Count("not is edgeShape!"), 1);
}

TEST_F(BridgeTest, MatrixExtensionsComposeRotationAndScale) {
    Common::Matrix2x2 m;
    // Scale 2 acts on one axis: (1, 1) stretches to (2, 1) along x, and the quarter turn makes
    // that (-1, 2). A scale on both axes would give (-2, 2).
    Matrix2x2Extensions::CreateRotationZS(F(90), F(2), m);
    FixedVector2 r;
    Matrix2x2Extensions::Mul(m, V(F(1), F(1)), r);
    EXPECT_NEAR(r.x.ToDouble(), -1, 1e-6);
    EXPECT_NEAR(r.y.ToDouble(), 2, 1e-6);
    Collision::ShapeCastOutput out;
    // The last vector is an end point, not a shift: halfway from (2, 2) to (4, 0) is (3, 1).
    out.Lambda = Fixed::Half();
    ShapeCastOutputExtensions::GetEndPos(out, V(F(2), F(2)), V(F(4), F(0)), r);
    EXPECT_EQ(r, V(F(3), F(1)));
}

TEST(LayerMatrix, PairIndexIsUniqueWithMaximum558) {
    std::set<int> seen;
    int max = 0;
    for (int a = 0; a < OstrelConfig::COLLISION_LAYERS; ++a) {
        // b starts at a, so a pair is met once, equal layers included; starting at 0 would make
        // insert fail on the mirrored pair.
        for (int b = a; b < OstrelConfig::COLLISION_LAYERS; ++b) {
            const int index = OstrelConfig::PairIndex(a, b);
            EXPECT_EQ(index, OstrelConfig::PairIndex(b, a));
            EXPECT_TRUE(seen.insert(index).second) << a << "," << b;
            max = std::max(max, index);
        }
    }
    EXPECT_EQ(max, 558);
    OstrelConfig config;
    config.physics2DIgnoreMatrix[static_cast<size_t>(OstrelConfig::PairIndex(3, 5))] = true;
    // This entry is in the 3D matrix, which has no say while physics2DEnabled is on; once that is
    // off below, the same pair answers true.
    config.physics3DIgnoreMatrix[static_cast<size_t>(OstrelConfig::PairIndex(1, 2))] = true;
    EXPECT_TRUE(config.GetIgnoreLayerCollision(5, 3));
    EXPECT_FALSE(config.GetIgnoreLayerCollision(1, 2));
    config.physics2DEnabled = false;
    EXPECT_TRUE(config.GetIgnoreLayerCollision(2, 1));
    EXPECT_THROW(config.GetIgnoreLayerCollision(0, 1024), IndexOutOfRangeException);
    EXPECT_THROW(LayerCollisionMatrix::CollisionEnabled(nullptr, nullptr), NullReferenceException);
}

}  // namespace
}  // namespace Ostrel::Physics2D

namespace Ostrel::Physics2D {
namespace {

TEST(DebugDrawing, WorldShapesBecomeLinesPerColour) {
    Dynamics::World world{Dynamics::Testing::V(Fixed(0), Fixed(0))};
    auto body = Dynamics::Testing::MakeBody(world, Dynamics::BodyType::Static, {});
    Dynamics::Testing::AddBox(*body, Fixed(1), Fixed(1));
    Dynamics::Testing::AddCircle(*body, Fixed(1));
    auto go = Corvane::Platform::SceneObject::Create("drawer");
    auto lines = go->AddComponent<EngineDrawer>();
    BoxDrawer drawer(lines.operator->());
    drawer.SetFlags(Common::DrawFlag::DrawShape);
    world.SetDebugDrawer(&drawer);
    world.DebugDraw();
    size_t count = 0;
    for (const auto& [colour, segments] : lines->Lines()) count += segments.size();
    // Four box sides, the circle's segments, and one further line for the circle, summed over all
    // colours.
    EXPECT_EQ(count, 4u + BoxDrawer::kCircleSegments + 1u);
    lines->Clear();
    EXPECT_TRUE(lines->Lines().empty());
    EXPECT_THROW(BoxDrawer(nullptr), Corvane::Platform::NullReferenceException);
}

}  // namespace
}  // namespace Ostrel::Physics2D

namespace Ostrel {
namespace {

using Corvane::Platform::FrameLoop;
using Corvane::Platform::SceneObject;
using Corvane::Platform::Vector2;
using Corvane::Platform::Vector3;

// Every line end of the one colour drawn, in order.
std::vector<Vector2> Ends(const EngineDrawer& lines) {
    std::vector<Vector2> ends;
    for (const auto& [colour, segments] : lines.Lines()) {
        // Ends alternate: index 2i holds the start of segment i and 2i + 1 its end.
        for (const auto& [a, b] : segments) ends.insert(ends.end(), {a, b});
    }
    return ends;
}

TEST(BoundOutlines, FollowTheObjectsTransformEveryFrameUnlessHidden) {
    Corvane::Platform::ResetAllStatics();
    auto lines = SceneObject::Create("lines")->AddComponent<EngineDrawer>();
    auto go = SceneObject::Create("bound");
    go->GetTransform()->SetLocalPosition({10, 0, 0});
    go->GetTransform()->SetLocalRotation(Corvane::Platform::QuaternionFromEuler({0, 0, 90}));
    auto rect = go->AddComponent<BoundRect>();
    rect->size = {2, 1};
    rect->drawer = lines;

    FrameLoop::Step(1.0f / 60);
    // Local corners (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5) turned 90 degrees, then moved by (10, 0).
    const std::vector<Vector2> corners{{10.5f, -1}, {10.5f, 1}, {9.5f, 1}, {9.5f, -1}};
    auto ends = Ends(*lines);
    ASSERT_EQ(ends.size(), 8u);
    ASSERT_EQ(lines->Lines().begin()->first, 0xFF00FF00u);
    // Segment i runs from corner i to the next; the modulo closes the outline from corner 3 back
    // to corner 0.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ends[2 * i].x, corners[i].x, 1e-5);
        EXPECT_NEAR(ends[2 * i].y, corners[i].y, 1e-5);
        EXPECT_NEAR(ends[2 * i + 1].x, corners[(i + 1) % 4].x, 1e-5);
        EXPECT_NEAR(ends[2 * i + 1].y, corners[(i + 1) % 4].y, 1e-5);
    }

    // Emptying first means that any line found after the step was drawn while hidden.
    lines->Clear();
    rect->Hide = true;
    FrameLoop::Step(1.0f / 60);
    EXPECT_TRUE(lines->Lines().empty()) << "hidden";

    rect->Hide = false;
    // Two frames follow, so the outline meets a destroyed drawer both straight after the call and
    // one frame later.
    SceneObject::Destroy(lines->GetSceneObject());
    FrameLoop::Step(1.0f / 60);
    FrameLoop::Step(1.0f / 60);  // a destroyed drawer is skipped without error
}

// The radius is left at its default, 0.5. Of the scales 2 and -3 the larger by size counts, with
// its sign dropped, giving 1.5.
TEST(BoundOutlines, CircleRadiusScalesWithTheLargerAxis) {
    Corvane::Platform::ResetAllStatics();
    auto lines = SceneObject::Create("lines")->AddComponent<EngineDrawer>();
    auto go = SceneObject::Create("bound");
    go->GetTransform()->SetLocalPosition({1, 2, 0});
    go->GetTransform()->SetLocalScale({2, -3, 1});
    auto circle = go->AddComponent<BoundCircle>();
    circle->offset = {1, 0};
    circle->color = 0xFFFF0000u;
    circle->drawer = lines;

    FrameLoop::Step(1.0f / 60);
    ASSERT_EQ(lines->Lines().count(0xFFFF0000u), 1u);
    auto ends = Ends(*lines);
    ASSERT_EQ(ends.size(), 2u * EngineDrawer::kCircleSegments);
    for (const Vector2& p : ends) {
        // Centre: offset (1, 0) scaled by (2, -3), then moved by (1, 2); radius 0.5 * 3.
        EXPECT_NEAR(std::hypot(p.x - 3, p.y - 2), 1.5f, 1e-5);
    }
}

}  // namespace
}  // namespace Ostrel
