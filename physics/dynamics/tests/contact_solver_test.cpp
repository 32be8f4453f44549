/*
 * Drives the contact solver, mostly through whole worlds stepped at 1/60 second with 8 and 3
 * iterations, and compares the outcome with hand-calculated physics. Two tests instead take a
 * contact from a stepped world and feed it to a ContactSolver of their own, to look at the
 * constraints it builds. The later tests hook a contact listener into the step and check what
 * happens when a callback changes a body, a contact or the world itself. Numbers go in as
 * fixed-point values through F and Q and are read back as doubles through D wherever a tolerance
 * is needed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics/dynamics/tests/test_world.h"

namespace Ostrel::Physics2D::Dynamics {
namespace {

using namespace Testing;

class ContactSolverTest : public ::testing::Test {
protected:
    // Static state is reset before each test, so a result can't depend on which tests ran earlier
    // in the process.
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

// One row of the head-on table. Masses and velocities are whole numbers, so the expected momentum
// is computed without rounding; velocities are along x.
struct HeadOn {
    const char* name;
    int massA, massB;
    int vA, vB;
    int restitution;  // 0 or 1
    double expectA, expectB;
};

// In the elastic unequal row the momentum is 1*3 + 3*(-1) = 0, so both velocities simply reverse
// to -3 and 1. In the plastic unequal row it is 1*4 = 4 shared by mass 4, which gives 1 for both.
TEST_F(ContactSolverTest, HeadOnCollisionsConserveMomentumAndBounceByRestitution) {
    // Elastic: v' from the textbook formulas; plastic: common velocity.
    const HeadOn cases[] = {
        {"equal masses elastic swap", 1, 1, 2, -2, 1, -2.0, 2.0},
        {"unequal masses elastic", 1, 3, 3, -1, 1, -3.0, 1.0},
        {"equal masses plastic stop", 1, 1, 2, -2, 0, 0.0, 0.0},
        {"unequal masses plastic", 1, 3, 4, 0, 0, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world(V(F(0), F(0)));
        auto a = MakeBody(world, BodyType::Dynamic, V(F(-2), F(0)), false);
        auto b = MakeBody(world, BodyType::Dynamic, V(F(2), F(0)), false);
        AddCircle(*a, Q(1, 2), F(0), F(0), F(c.restitution));
        AddCircle(*b, Q(1, 2), F(0), F(0), F(c.restitution));
        // The masses are set after the circles are added, so the values from the table are the
        // ones in force during the run.
        a->SetMassData({F(c.massA), V(F(0), F(0)), F(0)});
        b->SetMassData({F(c.massB), V(F(0), F(0)), F(0)});
        a->SetLinearVelocity(V(F(c.vA), F(0)));
        b->SetLinearVelocity(V(F(c.vB), F(0)));
        // The centres start 4 apart with radii of 0.5, a gap of 3. Each row closes at speed 4, so
        // the hit comes after 0.75 s, about step 45, and 90 steps leave plenty of time after it.
        for (int i = 0; i < 90; ++i) world.Step(Q(1, 60), 8, 3);
        const double pBefore = c.massA * c.vA + c.massB * c.vB;
        const double pAfter = c.massA * D(a->LinearVelocity.x) + c.massB * D(b->LinearVelocity.x);
        EXPECT_NEAR(pAfter, pBefore, 1e-4);
        EXPECT_NEAR(D(a->LinearVelocity.x), c.expectA, 1e-3);
        EXPECT_NEAR(D(b->LinearVelocity.x), c.expectB, 1e-3);
        // Exact equality is intended: both centres lie on the x axis, so the contact normal has no
        // y part and nothing may leak into y.
        EXPECT_EQ(a->LinearVelocity.y, F(0));
    }
}

// Both circles have restitution 1, so without the threshold they would part again at 0.4 each. An
// end velocity of zero shows that the threshold overrides the restitution.
TEST_F(ContactSolverTest, RestitutionBelowThresholdIsIgnored) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(-1), F(0)), false);
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)), false);
    AddCircle(*a, Q(1, 2), F(0), F(0), F(1));
    AddCircle(*b, Q(1, 2), F(0), F(0), F(1));
    // Closing speed 0.8 < threshold 1: no bounce, the pair ends at rest.
    a->SetLinearVelocity(V(Q(4, 10), F(0)));
    b->SetLinearVelocity(V(-Q(4, 10), F(0)));
    // The gap is 2 - 0.5 - 0.5 = 1, closed at 0.8 in 1.25 s or 75 steps, so 240 steps reach well
    // past the impact.
    for (int i = 0; i < 240; ++i) world.Step(Q(1, 60), 8, 3);
    EXPECT_NEAR(D(a->LinearVelocity.x), 0.0, 1e-3);
    EXPECT_NEAR(D(b->LinearVelocity.x), 0.0, 1e-3);
}

TEST_F(ContactSolverTest, FrictionStopsASlidingBoxAtTheAnalyticDistance) {
    World world(V(F(0), F(-10)));
    MakeGround(world, Q(1, 2));
    auto box = MakeBody(world, BodyType::Dynamic, V(F(0), Q(1, 2)));
    // With rotation fixed, friction can only slow the box and not tip it, so the formula for a
    // sliding point mass applies.
    box->SetIsFixedRotation(true);
    AddBox(*box, Q(1, 2), Q(1, 2), F(1), Q(1, 2));
    // Let it settle, then push.
    for (int i = 0; i < 30; ++i) world.Step(Q(1, 60), 8, 3);
    // The start is measured after settling, so any shift while the box finds its rest on the
    // ground doesn't count as sliding distance.
    const double x0 = D(box->GetPosition().x);
    box->SetLinearVelocity(V(F(5), F(0)));
    // Friction slows the box by 0.5 * 10 = 5 per second, so it stops after 1 s and the remaining 2
    // s show that it stays put. Stepping in time is off by about half a step of travel, 5 / 60 / 2
    // = 0.04, which the tolerance of 0.1 covers.
    for (int i = 0; i < 180; ++i) world.Step(Q(1, 60), 8, 3);
    // mu = sqrt(0.5 * 0.5) = 0.5; d = v^2 / (2 mu g) = 2.5.
    EXPECT_NEAR(D(box->GetPosition().x) - x0, 2.5, 0.1);
    EXPECT_NEAR(D(box->LinearVelocity.x), 0.0, 1e-3);
}

// The boxes are 1 high and start exactly touching, so the test is about holding a stack still and
// not about absorbing a fall. Sleep is checked for each box, because one that keeps jittering
// would stay awake.
TEST_F(ContactSolverTest, StackComesToRestAndSleeps) {
    World world(V(F(0), F(-10)));
    MakeGround(world, Q(6, 10));
    std::vector<std::shared_ptr<Body>> boxes;
    for (int i = 0; i < 5; ++i) {
        auto b = MakeBody(world, BodyType::Dynamic, V(F(0), Q(1, 2) + F(i)));
        AddBox(*b, Q(1, 2), Q(1, 2), F(1), Q(6, 10));
        boxes.push_back(b);
    }
    for (int i = 0; i < 600; ++i) world.Step(Q(1, 60), 8, 3);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(boxes[i]->IsAwake());
        EXPECT_NEAR(D(boxes[i]->GetPosition().x), 0.0, 0.01);
        // Box i rests with its centre about i + 0.5 up (skins of 0.01 per contact, minus slop).
        EXPECT_NEAR(D(boxes[i]->GetPosition().y), 0.5 + static_cast<double>(i), 0.05);
        EXPECT_NEAR(D(boxes[i]->GetAngle()), 0.0, 0.01);
    }
}

// Checks that Setup copies the impulse stored in the manifold into the velocity constraint when
// warm starting is on, and starts from zero when it is off.
TEST_F(ContactSolverTest, WarmStartingOffStartsFromZeroImpulses) {
    for (bool warm : {true, false}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        World world(V(F(0), F(-10)));
        world.WarmStarting = warm;
        MakeGround(world);
        auto box = MakeBody(world, BodyType::Dynamic, V(F(0), Q(1, 2)));
        AddBox(*box, Q(1, 2), Q(1, 2));
        // These steps let the box press on the ground, so the manifold holds a real impulse. It is
        // stored in both modes, which is why the check that it is above zero sits outside the
        // choice.
        for (int i = 0; i < 10; ++i) world.Step(Q(1, 60), 8, 3);
        Contacts::Contact* c = world.ContactManager->ContactList;
        ASSERT_NE(c, nullptr);
        Contacts::ContactSolver solver;
        Contacts::ContactSolverDef def;
        Contacts::Contact* list[1] = {c};
        Position positions[2];
        Velocity velocities[2];
        def.Contacts = list;
        def.ContactCount = 1;
        def.Positions = positions;
        def.Velocities = velocities;
        def.Step.WarmStarting = warm;
        // A ratio of 1 leaves the stored impulse unscaled, so the warm case can be compared for
        // exact equality.
        def.Step.DtRatio = F(1);
        // The island index selects a body's entry in the position and velocity arrays, so it must
        // stay below 2 here. Both entries are default ones, so it doesn't matter which body gets
        // which.
        c->FixtureA->Body->IslandIndex = 0;
        c->FixtureB->Body->IslandIndex = 1;
        solver.Setup(def);
        const Fixed stored = c->Manifold.Points[0].NormalImpulse;
        EXPECT_GT(stored, F(0));
        EXPECT_EQ(solver.VelocityConstraints[0].Points[0].NormalImpulse, warm ? stored : F(0));
    }
}

TEST_F(ContactSolverTest, TwoPointContactWithBadConditionIsSolvedAsOnePoint) {
    // A very thin box resting on its long side: its two points lie far apart
    // relative to the mass; a needle standing on a point keeps the K check.
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    AddBox(*ground, F(10), F(1));
    auto box = MakeBody(world, BodyType::Dynamic, V(F(0), F(1)), false);
    AddBox(*box, F(1), Q(1, 100));
    // Mass 1 and a huge inertia: k11 and k22 nearly equal k12, so det ~ 0.
    box->SetMassData({F(1), V(F(0), F(0)), F(100000)});
    world.Step(Q(1, 60), 8, 3);
    Contacts::Contact* c = world.ContactManager->ContactList;
    ASSERT_NE(c, nullptr);
    // Two points must come out of the collision step; otherwise the single point checked at the
    // end would prove nothing about the solver.
    ASSERT_EQ(c->Manifold.PointCount, 2);
    // The hand-made solver gets the real centres, ground first, because the lever arms behind the
    // K matrix are measured from them.
    Position positions[2] = {{ground->GetWorldCenter(), F(0)}, {box->GetWorldCenter(), F(0)}};
    Velocity velocities[2];
    Contacts::Contact* list[1] = {c};
    Contacts::ContactSolverDef def;
    def.Contacts = list;
    def.ContactCount = 1;
    def.Positions = positions;
    def.Velocities = velocities;
    // Which body ends up as fixture A is not assumed: the index is chosen by identity, so ground
    // reads entry 0 and the box entry 1.
    c->FixtureA->Body->IslandIndex = c->FixtureA->Body == ground.get() ? 0 : 1;
    c->FixtureB->Body->IslandIndex = c->FixtureB->Body == ground.get() ? 0 : 1;
    Contacts::ContactSolver solver;
    solver.Setup(def);
    solver.InitializeVelocityConstraints();
    // The points lie about 1 to either side of the centre and the inverse inertia is 0.00001, so
    // k11 is about 1.00001 and k12 about 0.99999. That makes det about 0.00004 and 1000 * det
    // about 0.04, far below 1, and the second point is dropped.
    const auto& vc = solver.VelocityConstraints[0];
    // mA = mB... k11 = k22 = k12 = 1 (plus tiny rotational terms): 1 < 1000 * det fails.
    EXPECT_EQ(vc.PointCount, 1);
}

// Friction mixes as the geometric mean, sqrt(4 * 9) = 6, restitution takes the larger value and
// the threshold the smaller one. A body with a low threshold therefore lowers it for the pair.
TEST_F(ContactSolverTest, MixingRules) {
    EXPECT_EQ(Contacts::Contact::MixFriction(F(4), F(9)), F(6));
    EXPECT_EQ(Contacts::Contact::MixRestitution(Q(1, 2), Q(1, 4)), Q(1, 2));
    EXPECT_EQ(Contacts::Contact::MixRestitutionThreshold(F(2), F(1)), F(1));
}

struct BulletCase {
    const char* name;
    bool bullet;
    bool wallDynamic;
    bool expectBlocked;
};

// The ball's centre is at 2, 4 and 6 after the first three steps and the wall stands at 5, so it
// overlaps the wall at none of these positions. Only a sweep between positions can find the hit,
// and the third row shows that a plain body gets none against a dynamic wall.
TEST_F(ContactSolverTest, ContinuousCollisionStopsTunnelling) {
    const BulletCase cases[] = {
        {"fast body against static wall", false, false, true},
        {"bullet against dynamic wall", true, true, true},
        {"plain body against dynamic wall tunnels", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world(V(F(0), F(0)));
        auto wall = MakeBody(world, c.wallDynamic ? BodyType::Dynamic : BodyType::Static, V(F(5), F(0)));
        // Density 100 gives the dynamic wall a mass of 0.1 * 4 * 100 = 40, so the small ball
        // hardly moves it.
        AddBox(*wall, Q(5, 100), F(2), F(100));
        auto ball = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
        AddCircle(*ball, Q(1, 10));
        ball->SetIsBullet(c.bullet);
        // 120 m/s: 2 m per step, far more than the wall's 0.1 m thickness.
        // (The per-step translation clamp keeps it at 2 m per step.)
        ball->SetLinearVelocity(V(F(120), F(0)));
        bool crossed = false;
        for (int i = 0; i < 10; ++i) {
            world.Step(Q(1, 60), 8, 3);
            // The wall's current position is used because a dynamic wall may be pushed. The flag
            // stays set, so a ball that passed and later came back still counts as having crossed.
            if (ball->GetPosition().x > wall->GetPosition().x) crossed = true;
        }
        EXPECT_EQ(!crossed, c.expectBlocked);
    }
}

TEST_F(ContactSolverTest, BulletSetByListenerDuringImpactLoopIsSeenInThatLoop) {
    // Two plain balls cross their walls in the same step (x 4 -> 6). The first
    // wall is static, so its impact is found; its BeginContact makes the second
    // ball a bullet, so its dynamic wall must stop it in the same impact loop.
    World world(V(F(0), F(0)));
    auto staticWall = MakeBody(world, BodyType::Static, V(F(5), F(0)));
    AddBox(*staticWall, Q(5, 100), F(2));
    auto trigger = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddCircle(*trigger, Q(1, 10));
    auto dynamicWall = MakeBody(world, BodyType::Dynamic, V(F(5), F(10)));
    AddBox(*dynamicWall, Q(5, 100), F(2), F(100));
    auto ball = MakeBody(world, BodyType::Dynamic, V(F(0), F(10)));
    AddCircle(*ball, Q(1, 10));
    trigger->SetLinearVelocity(V(F(120), F(0)));
    ball->SetLinearVelocity(V(F(120), F(0)));
    // Turns the target into a bullet at the first BeginContact and remembers the step. Later
    // contacts, such as the target's own hit on its wall, leave the recorded step alone.
    struct MakeBullet : IContactListener {
        Body* target = nullptr;
        int setAtStep = -1, step = 0;
        void BeginContact(Contacts::Contact*) override {
            if (setAtStep < 0) {
                target->SetIsBullet(true);
                setAtStep = step;
            }
        }
        void EndContact(Contacts::Contact*) override {}
        void PreSolve(Contacts::Contact*, const Collision::Collider::Manifold&) override {}
        void PostSolve(Contacts::Contact*, const ContactImpulse&) override {}
    } listener;
    listener.target = ball.get();
    world.SetContactListener(&listener);
    for (int i = 0; i < 6; ++i) {
        // Steps count from 1. The balls reach 2 and 4 in steps 1 and 2, so the crossing from 4 to
        // 6, and with it the callback, falls in step 3.
        listener.step = i + 1;
        world.Step(Q(1, 60), 8, 3);
    }
    // The listener is declared after the world and is destroyed before it, so the world must let
    // go of the pointer first.
    world.SetContactListener(nullptr);
    EXPECT_EQ(listener.setAtStep, 3);
    EXPECT_LT(D(trigger->GetPosition().x), 5.0);
    EXPECT_LT(D(ball->GetPosition().x), D(dynamicWall->GetPosition().x));
}

TEST_F(ContactSolverTest, PreSolveDisableSkipsTheContactForOneStep) {
    struct Disabler : IContactListener {
        void BeginContact(Contacts::Contact*) override {}
        void EndContact(Contacts::Contact*) override {}
        // Disables the contact anew in each PreSolve call, so it has no effect in any step in
        // which it touches.
        void PreSolve(Contacts::Contact* c, const Collision::Collider::Manifold&) override { c->SetEnabled(false); }
        void PostSolve(Contacts::Contact*, const ContactImpulse&) override {}
    } disabler;
    World world(V(F(0), F(-10)));
    MakeGround(world);
    auto ball = MakeBody(world, BodyType::Dynamic, V(F(0), F(2)));
    AddCircle(*ball, Q(1, 2));
    world.SetContactListener(&disabler);
    // In 2 s of free fall the ball drops 0.5 * 10 * 4 = 20 from height 2, so a ball that is not
    // held ends far below the limit of -1.
    for (int i = 0; i < 120; ++i) world.Step(Q(1, 60), 8, 3);
    // Every contact was disabled: the ball fell through the ground.
    EXPECT_LT(D(ball->GetPosition().y), -1.0);
    world.SetContactListener(nullptr);
}

// Fault pinned: disposing the world from a listener freed bodies the step was still using.
TEST_F(ContactSolverTest, DisposeFromListenerWaitsForTheStepToEnd) {
    // Calls Dispose from inside the callback, while Step is still running on the same world.
    struct Disposer : IContactListener {
        World* world = nullptr;
        int calls = 0;
        void BeginContact(Contacts::Contact*) override {
            ++calls;
            world->Dispose();
        }
        void EndContact(Contacts::Contact*) override {}
        void PreSolve(Contacts::Contact*, const Collision::Collider::Manifold&) override {}
        void PostSolve(Contacts::Contact*, const ContactImpulse&) override {}
    } disposer;
    World world(V(F(0), F(-10)));
    MakeGround(world);
    auto ball = MakeBody(world, BodyType::Dynamic, V(F(0), F(1)));
    AddCircle(*ball, Q(1, 2));
    disposer.world = &world;
    world.SetContactListener(&disposer);
    // The ball has 0.5 to fall, which takes about 0.32 s or 19 steps, so 60 are ample. The loop
    // ends with the step that made the call, so the checks below see the world right after that
    // step.
    for (int i = 0; i < 60 && disposer.calls == 0; ++i) world.Step(Q(1, 60), 8, 3);
    ASSERT_EQ(disposer.calls, 1);
    // By the time Step has returned, the postponed disposal is complete: both bodies are gone and
    // the lock is released.
    EXPECT_EQ(world.BodyCount(), 0);
    EXPECT_FALSE(world.IsLocked());
    world.Step(Q(1, 60), 8, 3);  // a disposed world steps no more
    EXPECT_EQ(disposer.calls, 1);
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics
