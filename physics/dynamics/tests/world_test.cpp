/*
 * Runs small worlds for a known number of steps and compares the outcome with values worked out by
 * hand, by a separate integrator or by a second world. Most tests build bodies with the shared
 * helpers, attach a listener, constraint or query callback, call Step, and then read bodies,
 * contacts and proxies. Callbacks also probe the world from inside a step, where it is locked and
 * refuses structural changes. Steps use fixed-point numbers, so many checks demand equality to the
 * last raw bit, and the process-wide statics are reset before each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "physics/dynamics/tests/test_world.h"
#include "testing/throws.h"

namespace Ostrel::Physics2D::Dynamics {
namespace {

using namespace Testing;
using Corvane::Testing::ThrowsExactly;

// Statics are shared by all worlds in the process. Resetting them first keeps a test's result
// independent of which tests ran before it.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

// Independent oracle: the velocity and position integration of one free body,
// written out step by step.
struct FreeBody {
    FixedVector2 c, v;
    void Step(Fixed h, FixedVector2 g, Fixed damping) {
        // Velocity goes first, so the position below already uses the new velocity. Swapping the
        // two would change the result by g * h * h in each step.
        v = v + h * g;
        // The reciprocal is taken first and then multiplied. Dividing v directly would round
        // differently and break the raw comparison; with damping 0 the factor is exactly 1.
        v = v * (Fixed(1) / (Fixed(1) + h * damping));
        c = c + h * v;
    }
};

TEST_F(WorldTest, FreeFallMatchesStepByStepIntegrationExactly) {
    World world(V(F(0), F(-10)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(100)), false);
    const Fixed h = Q(1, 60);
    FreeBody oracle{V(F(0), F(100)), V(F(0), F(0))};
    for (int i = 0; i < 120; ++i) {
        world.Step(h, 8, 3);
        oracle.Step(h, V(F(0), F(-10)), F(0));
    }
    // Raw equality holds only if the world rounds in the same places as the oracle. The closed
    // forms below need a tolerance because 1/60 is itself rounded: 120 steps give about 79.833 for
    // y and -20 for the velocity.
    EXPECT_EQ(body->GetPosition().y.RawValue(), oracle.c.y.RawValue());
    EXPECT_EQ(body->GetPosition().x, F(0));
    // Semi-implicit Euler: y = y0 - g h^2 n (n + 1) / 2.
    EXPECT_NEAR(D(body->GetPosition().y), 100.0 - 10.0 * 120.0 * 121.0 / 2.0 / 3600.0, 1e-5);
    EXPECT_NEAR(D(body->LinearVelocity.y), -20.0, 1e-5);
}

struct GravityCase {
    const char* name;
    Fixed windScale;
    bool ignoreGravity;
    FixedVector2 force;
    // Each case starts at rest and takes one step of 1/10, so the velocity must be a tenth of
    // this: (6, -10) becomes (0.6, -1).
    FixedVector2 acceleration;  // expected
};

TEST_F(WorldTest, WindScaleGravityScaleAndIgnoreGravity) {
    const GravityCase cases[] = {
        {"no wind falls straight", F(0), false, V(F(0), F(0)), V(F(0), F(-10))},
        {"wind scale 1 adds gravity x", F(1), false, V(F(0), F(0)), V(F(3), F(-10))},
        {"wind scale 2 doubles it", F(2), false, V(F(0), F(0)), V(F(6), F(-10))},
        {"ignore gravity keeps forces", F(1), true, V(F(4), F(0)), V(F(4), F(0))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world(V(F(3), F(-10)));
        auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
        // Scales only the x part of gravity. With gravity (3, -10) a scale of 2 gives 6 sideways,
        // while the fall stays at -10.
        body->WindScale = c.windScale;
        body->IgnoreGravity = c.ignoreGravity;
        // The body's mass is 1, so a force of 4 is an acceleration of 4. IgnoreGravity removes
        // both gravity parts but leaves this force in place.
        body->ApplyForceToCenter(c.force);
        world.Step(Q(1, 10), 8, 3);  // small enough to stay below the translation clamp
        EXPECT_EQ(body->LinearVelocity, Q(1, 10) * c.acceleration);
    }
}

TEST_F(WorldTest, LinearDampingKeepsTwoThirdsAtHalfSecond) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    body->SetLinearDamping(F(1));
    body->SetLinearVelocity(V(F(3), F(0)));
    // In real numbers 3 / 1.5 is 2, which would be raw 0x200000000. The one unit more comes from
    // rounding the reciprocal before multiplying, so this pins the order of operations.
    world.Step(Q(1, 2), 8, 3);
    // 1 / 1.5 rounds to raw 0xAAAAAAAB; 3 times that, floored, is 0x200000001.
    EXPECT_EQ(body->LinearVelocity.x.RawValue(), 0x200000001LL);
}

TEST_F(WorldTest, RestingBodyFallsAsleepAtExactStep) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    const Fixed h = Q(1, 60);  // raw 0x4444444: 30 steps sum to just below 0.5
    // Stays -1 if the body never sleeps within 40 steps. Counting from 1 makes the stored value
    // the number of completed steps.
    int asleepAt = -1;
    for (int i = 1; i <= 40 && asleepAt < 0; ++i) {
        world.Step(h, 8, 3);
        if (!body->IsAwake()) asleepAt = i;
    }
    // 30 * 0x4444444 is 2147483640, which is 8 raw units short of one half (2147483648). The sleep
    // time is therefore reached one step later than 30/60 suggests.
    EXPECT_EQ(asleepAt, 31);
}

TEST_F(WorldTest, BodyWithSleepDisallowedKeepsItsIslandAwake) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, Q(6, 10));
    AddCircle(*b, Q(6, 10));  // overlapping: one island
    // Sleep is decided for a whole island. The radii sum to 1.2 over a distance of 1, so the
    // bodies touch and b's refusal keeps a awake too, even after two seconds, four times the sleep
    // time.
    b->SetIsSleepingAllowed(false);
    for (int i = 0; i < 120; ++i) world.Step(Q(1, 60), 8, 3);
    EXPECT_TRUE(a->IsAwake());
    EXPECT_TRUE(b->IsAwake());
}

TEST_F(WorldTest, ZeroStepOnlyCollidesAndRunsConstraints) {
    struct Counter : IBodyConstraint {
        int calls = 0;
        bool PostStep() override { return ++calls, true; }
    };
    World world(V(F(0), F(-10)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(5)));
    AddCircle(*body, F(1));
    auto counter = std::make_shared<Counter>();
    body->AddBodyConstraint(counter);
    world.Step(F(0), 8, 3);
    EXPECT_EQ(body->GetPosition(), V(F(0), F(5)));
    // One call at the start and one at the end of the step. A zero step skips the integration, so
    // gravity does not move the body, but it doesn't skip the constraints.
    EXPECT_EQ(counter->calls, 2);
}

TEST_F(WorldTest, ConstraintsRunAtStartAndEndAndFalseRemovesThem) {
    std::vector<std::string> log;
    struct Probe : IBodyConstraint {
        // A local struct can't use the test's local variables directly, so the log is passed in as
        // a pointer.
        std::vector<std::string>* log;
        std::string name;
        int keepFor;
        Body* body;
        bool PostStep() override {
            log->push_back(name + (body->World()->IsLocked() ? " locked" : " free"));
            // The result says whether to keep the constraint. keepFor = 1 gives false on the first
            // call; keepFor = 2 gives true once and then false.
            return --keepFor > 0;
        }
    };
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto once = std::make_shared<Probe>();
    once->log = &log;
    once->name = "once";
    once->keepFor = 1;
    once->body = body.get();
    auto twice = std::make_shared<Probe>();
    twice->log = &log;
    twice->name = "twice";
    twice->keepFor = 2;
    twice->body = body.get();
    body->AddBodyConstraint(once);
    body->AddBodyConstraint(twice);
    world.Step(Q(1, 60), 8, 3);
    world.Step(Q(1, 60), 8, 3);
    // Both run at the start of the first step, where "once" finishes. "twice" runs again at the
    // end of that step and finishes too, so the second step logs nothing.
    const std::vector<std::string> expected = {"once free", "twice free", "twice free"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(world.bodyConstraints.empty());
    // The body's own list is not changed by the world.
    EXPECT_EQ(body->bodyConstraints.size(), 2u);
}

TEST_F(WorldTest, ConstraintsMayMoveBodiesOutsideTheLock) {
    struct Mover : IBodyConstraint {
        Body* body;
        bool PostStep() override {
            // SetTransform is ignored while the world is locked, so the body reaches x = 7 only if
            // constraints run outside the lock. The body has no velocity that could take it there.
            body->SetTransform(V(F(7), F(0)), F(0));
            return true;
        }
    };
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto mover = std::make_shared<Mover>();
    mover->body = body.get();
    body->AddBodyConstraint(mover);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(body->GetPosition(), V(F(7), F(0)));
}

// Locked-world rules, checked from inside a step.
struct LockProbe : IContactListener {
    World* world = nullptr;
    std::shared_ptr<Body> victim;
    // Proves that the callback got past the throw. All result flags start as false, so an
    // operation that was never tried can't pass as refused.
    bool checked = false;
    bool createBodyNull = false, createFixtureNull = false, createJointNull = false;
    bool destroyIgnored = false, transformIgnored = false, typeIgnored = false, nestedStepIgnored = false;
    // Throws before anything is probed, so checked stays false in that mode.
    bool throwOnBegin = false;
    bool disableVictim = false;
    bool enabledDuringStep = false;
    void BeginContact(Contacts::Contact* c) override {
        if (throwOnBegin) throw std::runtime_error("listener failed");
        checked = true;
        createBodyNull = world->CreateBody(BodyDef{}) == nullptr;
        createFixtureNull = victim->CreateFixture(std::make_shared<CircleShape>(), F(1), {}) == nullptr;
        Joints::JointDef* none = nullptr;
        (void)none;
        const int bodies = world->BodyCount();
        // Refused without an error: the count stays the same and the body isn't disposed, so the
        // victim can still be used in the lines below.
        world->DestroyBody(victim);
        destroyIgnored = world->BodyCount() == bodies && !victim->IsDisposed();
        const FixedVector2 before = victim->GetPosition();
        // (40, 40) is far from both bodies, so an applied move could not be mistaken for the old
        // position.
        victim->SetTransform(V(F(40), F(40)), F(0));
        transformIgnored = victim->GetPosition() == before;
        victim->SetBodyType(BodyType::Static);
        typeIgnored = victim->BodyType() == BodyType::Dynamic;
        const FixedVector2 v = victim->LinearVelocity;
        world->Step(F(1), 8, 3);  // nested step: ignored
        // The lock must still be held afterwards. A nested call that released it would leave the
        // rest of the outer step unprotected.
        nestedStepIgnored = victim->LinearVelocity == v && world->IsLocked();
        if (disableVictim) {
            // Accepted but put off until the step ends, so IsEnabled still answers true here.
            victim->SetIsEnabled(false);
            enabledDuringStep = victim->IsEnabled();
        }
        (void)c;
    }
    void EndContact(Contacts::Contact*) override {}
    void PreSolve(Contacts::Contact*, const Collision::Collider::Manifold&) override {}
    void PostSolve(Contacts::Contact*, const ContactImpulse&) override {}
};

TEST_F(WorldTest, StructuralOperationsAreRefusedWhileLocked) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    LockProbe probe;
    probe.world = &world;
    probe.victim = b;
    world.SetContactListener(&probe);
    world.Step(Q(1, 60), 8, 3);
    // Asserted first, because the flags below mean nothing if no contact began. Radius 1 circles
    // at distance 1 overlap, so the first step begins one.
    ASSERT_TRUE(probe.checked);
    EXPECT_TRUE(probe.createBodyNull);
    EXPECT_TRUE(probe.createFixtureNull);
    EXPECT_TRUE(probe.destroyIgnored);
    EXPECT_TRUE(probe.transformIgnored);
    EXPECT_TRUE(probe.typeIgnored);
    EXPECT_TRUE(probe.nestedStepIgnored);
    EXPECT_FALSE(world.IsLocked());
    // Locals are destroyed in reverse order, so the probe goes before the world. Detaching it
    // keeps the world from holding a pointer to a dead listener while it is torn down.
    world.SetContactListener(nullptr);
}

// Sound behaviour: disabling a body from a listener used to free proxies and
// contacts the step was still walking.
TEST_F(WorldTest, DisablingInsideStepIsAppliedWhenTheStepEnds) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    LockProbe probe;
    probe.world = &world;
    probe.victim = b;
    probe.disableVictim = true;
    world.SetContactListener(&probe);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_TRUE(probe.enabledDuringStep);
    EXPECT_FALSE(b->IsEnabled());
    // Disabling removes the body's proxies and, with them, its contact. The one proxy left in the
    // world belongs to a.
    EXPECT_EQ(b->Fixtures[0]->ProxyCount, 0);
    EXPECT_EQ(world.ContactCount(), 0);
    EXPECT_EQ(world.ProxyCount(), 1);
    // Must come before b is enabled again: the probe would otherwise disable b in the next step as
    // well, and the contact would be gone once more.
    world.SetContactListener(nullptr);
    b->SetIsEnabled(true);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(world.ContactCount(), 1);
}

TEST_F(WorldTest, ExceptionInsideStepLeavesTheWorldUnlocked) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    LockProbe probe;
    probe.world = &world;
    probe.victim = b;
    probe.throwOnBegin = true;
    world.SetContactListener(&probe);
    EXPECT_THROW(world.Step(Q(1, 60), 8, 3), std::runtime_error);
    EXPECT_FALSE(world.IsLocked());
    // A locked world returns null here, so a real body shows that the lock was released while the
    // exception passed through Step.
    EXPECT_NE(world.CreateBody(BodyDef{}), nullptr);
    probe.throwOnBegin = false;
    world.Step(Q(1, 60), 8, 3);
    world.SetContactListener(nullptr);
}

TEST_F(WorldTest, ConstraintThrowingDoesNotLeaveScratchState) {
    struct Thrower : IBodyConstraint {
        bool PostStep() override { throw std::runtime_error("constraint failed"); }
    };
    struct Done : IBodyConstraint {
        bool PostStep() override { return false; }
    };
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    // Added before the thrower, and constraints run in the order they were added, so this one has
    // already finished when the exception is thrown.
    body->AddBodyConstraint(std::make_shared<Done>());
    auto thrower = std::make_shared<Thrower>();
    body->AddBodyConstraint(thrower);
    EXPECT_THROW(world.Step(Q(1, 60), 8, 3), std::runtime_error);
    EXPECT_FALSE(world.IsLocked());
    ASSERT_EQ(world.bodyConstraints.size(), 1u);  // the finished one is gone
    // Removal through the body also clears the world's list. The reverse doesn't hold: the world
    // drops finished constraints without touching the body's own list.
    body->RemoveBodyConstraint(thrower);
    EXPECT_TRUE(world.bodyConstraints.empty());
    world.Step(Q(1, 60), 8, 3);
}

TEST_F(WorldTest, DisablingHierarchyParentDisablesChildButEnablingDoesNot) {
    struct Hierarchy : IBodyConstraint {
        std::shared_ptr<Body> child;
        bool PostStep() override { return true; }
        // This is how the body finds its child: disabling the parent follows it, enabling the
        // parent does not.
        std::shared_ptr<Body> HierarchyChild() const override { return child; }
    };
    World world(V(F(0), F(0)));
    auto parent = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto child = MakeBody(world, BodyType::Dynamic, V(F(5), F(0)));
    AddCircle(*parent, F(1));
    AddCircle(*child, F(1));
    auto h = std::make_shared<Hierarchy>();
    h->child = child;
    parent->AddBodyConstraint(h);
    parent->SetIsEnabled(false);
    EXPECT_FALSE(child->IsEnabled());
    EXPECT_EQ(world.ProxyCount(), 0);
    parent->SetIsEnabled(true);
    EXPECT_FALSE(child->IsEnabled());
    // Only the parent's proxy is back. The child has to be enabled by its own call.
    EXPECT_EQ(world.ProxyCount(), 1);
}

struct Hits : IRayCastCallback {
    std::vector<Fixture*> fixtures;
    std::vector<FixedVector2> points, normals;
    std::vector<Fixed> fractions;
    // The returned value steers the cast: 1 keeps the full ray, 0 ends it, the hit's own fraction
    // cuts the ray there, and -1 skips the fixture.
    Fixed answer = Fixed(1);
    bool useFraction = false;
    Fixture* ignore = nullptr;
    Fixed RayCastCallback(Fixture* f, FixedVector2 p, FixedVector2 n, Fixed fraction) override {
        // Returns before recording, so skipped fixtures don't show up in the lists.
        if (f == ignore) return F(-1);
        fixtures.push_back(f);
        points.push_back(p);
        normals.push_back(n);
        fractions.push_back(fraction);
        return useFraction ? fraction : answer;
    }
};

TEST_F(WorldTest, RayCastReportsHitPointNormalAndFraction) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Static, V(F(5), F(0)));
    auto circle = AddCircle(*body, F(1));
    Hits hits;
    world.RayCast(&hits, V(F(0), F(0)), V(F(10), F(0)));
    ASSERT_EQ(hits.fixtures.size(), 1u);
    EXPECT_EQ(hits.fixtures[0], circle.get());
    // The ray runs from x = 0 to 10 and meets the circle (centre 5, radius 1) at x = 4, so the
    // fraction is 4 / 10. The normal points back towards the start of the ray.
    EXPECT_NEAR(D(hits.fractions[0]), 0.4, 1e-6);
    EXPECT_NEAR(D(hits.points[0].x), 4.0, 1e-6);
    EXPECT_NEAR(D(hits.points[0].y), 0.0, 1e-6);
    EXPECT_NEAR(D(hits.normals[0].x), -1.0, 1e-6);
}

TEST_F(WorldTest, RayCastCallbackAnswersControlTheCast) {
    World world(V(F(0), F(0)));
    auto nearBody = MakeBody(world, BodyType::Static, V(F(3), F(0)));
    auto farBody = MakeBody(world, BodyType::Static, V(F(7), F(0)));
    auto nearFixture = AddCircle(*nearBody, Q(1, 2));
    auto farFixture = AddCircle(*farBody, Q(1, 2));
    {
        SCOPED_TRACE("continue reports both");
        Hits hits;
        world.RayCast(&hits, V(F(0), F(0)), V(F(10), F(0)));
        EXPECT_EQ(hits.fixtures.size(), 2u);
    }
    {
        SCOPED_TRACE("0 stops after the first report");
        Hits hits;
        hits.answer = F(0);
        world.RayCast(&hits, V(F(0), F(0)), V(F(10), F(0)));
        // Only the number is checked, because the tree may offer either circle first.
        EXPECT_EQ(hits.fixtures.size(), 1u);
    }
    {
        SCOPED_TRACE("-1 ignores a fixture and keeps the maximum fraction");
        Hits hits;
        hits.ignore = nearFixture.get();
        world.RayCast(&hits, V(F(0), F(0)), V(F(10), F(0)));
        ASSERT_EQ(hits.fixtures.size(), 1u);
        // The far circle is hit at 6.5, a fraction of 0.65. It is still reported, so skipping the
        // near one did not shorten the ray.
        EXPECT_EQ(hits.fixtures[0], farFixture.get());
    }
    {
        SCOPED_TRACE("clipping to the near hit drops the far one");
        Hits hits;
        hits.useFraction = true;
        world.RayCast(&hits, V(F(0), F(0)), V(F(10), F(0)));
        // Whatever the tree order, the nearest hit is reported and clips the ray.
        ASSERT_FALSE(hits.fixtures.empty());
        // The near hit at 2.5 cuts the ray to 0.25, which rules out the far hit at 0.65. If the
        // tree offers the far circle first, both are recorded, but the near one is still last.
        EXPECT_EQ(hits.fixtures.back(), nearFixture.get());
    }
}

TEST_F(WorldTest, QueryAABBFindsFixturesWhoseFatBoxesOverlap) {
    World world(V(F(0), F(0)));
    std::vector<std::shared_ptr<Fixture>> fixtures;
    for (int i = 0; i < 5; ++i) {
        auto body = MakeBody(world, BodyType::Static, V(F(i * 3), F(0)));
        fixtures.push_back(AddCircle(*body, F(1)));
    }
    struct Found : IQueryCallback {
        std::vector<Fixture*> list;
        // More than the five fixtures, so by default the query is never stopped early.
        size_t stopAfter = 100;
        bool QueryCallback(Fixture* f) override {
            list.push_back(f);
            return list.size() < stopAfter;
        }
    } found;
    // Circles at x = 3 and 6 (radius 1, fat margin 0.1) overlap [3.5, 5.5].
    world.QueryAABB(&found, AABB(V(Q(7, 2), F(-1)), V(Q(11, 2), F(1))));
    // The fat boxes cover [1.9, 4.1] and [4.9, 7.1]. Their neighbours end at 1.1 and start at 7.9,
    // outside the queried range. The order of reports isn't fixed, hence the searches below.
    ASSERT_EQ(found.list.size(), 2u);
    EXPECT_NE(std::find(found.list.begin(), found.list.end(), fixtures[1].get()), found.list.end());
    EXPECT_NE(std::find(found.list.begin(), found.list.end(), fixtures[2].get()), found.list.end());
    found.list.clear();
    found.stopAfter = 1;
    world.QueryAABB(&found, AABB(V(F(-10), F(-10)), V(F(20), F(10))));
    // The second box covers all five circles, but the first report already returns false (1 < 1)
    // and ends the query.
    EXPECT_EQ(found.list.size(), 1u);
}

TEST_F(WorldTest, SensorsReportOverlapWithoutPointsOrResponse) {
    World world(V(F(0), F(0)));
    auto sensorBody = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    AddCircle(*sensorBody, F(2), F(0), FixedConstants::Point2, F(0), true);
    auto ball = MakeBody(world, BodyType::Dynamic, V(F(-5), F(0)));
    AddCircle(*ball, Q(1, 2));
    ball->SetLinearVelocity(V(F(5), F(0)));
    RecordingListener listener;
    world.SetContactListener(&listener);
    // In two seconds the ball goes from x = -5 to 5. It overlaps the sensor while it is within 2 +
    // 1/2 of the centre, roughly from 0.5 s to 1.5 s, so it both enters and leaves during the run.
    for (int i = 0; i < 120; ++i) world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(listener.Begins, 1);
    EXPECT_EQ(listener.Ends, 1);
    EXPECT_EQ(listener.MaxPointsSeen, 0);
    EXPECT_EQ(listener.PreSolves, 0);
    // Passed straight through at constant speed.
    EXPECT_EQ(ball->LinearVelocity, V(F(5), F(0)));
    world.SetContactListener(nullptr);
}

TEST_F(WorldTest, SensorMaskIsSeparateFromSolidMask) {
    World world(V(F(0), F(0)));
    auto probe = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddCircle(*probe, F(1));
    AddCircle(*probe, F(2), F(0), FixedConstants::Point2, F(0), true);
    auto other = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*other, F(1));
    probe->SetCollidesWith(0);  // solid fixture collides with nothing, the sensor still does
    RecordingListener listener;
    world.SetContactListener(&listener);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(listener.Begins, 1);
    // The contact that began has no points, so it belongs to the sensor and not to the solid
    // circle.
    EXPECT_EQ(listener.MaxPointsSeen, 0);
    EXPECT_EQ(world.ContactCount(), 1);
    probe->SetTriggerCollidesWith(0);
    world.Step(Q(1, 60), 8, 3);
    // With both masks at 0 the existing contact is dropped in the next step, although the circles
    // still overlap.
    EXPECT_EQ(world.ContactCount(), 0);
    world.SetContactListener(nullptr);
}

TEST_F(WorldTest, ParentAndChildrenNeverCollideButGrandchildDoes) {
    World world(V(F(0), F(0)));
    auto parent = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto child1 = MakeBody(world, BodyType::Dynamic, V(Q(1, 2), F(0)));
    auto child2 = MakeBody(world, BodyType::Dynamic, V(Q(-1, 2), F(0)));
    auto grandchild = MakeBody(world, BodyType::Dynamic, V(F(0), Q(1, 2)));
    // The centres are at most 1 apart and the radii are 1, so every pair overlaps. A missing
    // contact can therefore come only from the parent rule.
    for (auto* b : {parent.get(), child1.get(), child2.get(), grandchild.get()}) AddCircle(*b, F(1));
    child1->ParentBody = parent;
    child2->ParentBody = parent;
    grandchild->ParentBody = child1;
    world.Step(Q(1, 60), 8, 3);
    auto touching = [&](Body* a, Body* b) {
        // Walks the contacts attached to a. An entry means that a contact exists for the pair,
        // whether or not the solver has acted on it.
        for (ContactEdge* e = a->ContactEdges.First; e; e = e->Next)
            if (e->Other == b) return true;
        return false;
    };
    EXPECT_FALSE(touching(parent.get(), child1.get()));
    EXPECT_FALSE(touching(parent.get(), child2.get()));
    EXPECT_FALSE(touching(child1.get(), child2.get()));
    // Roots parent and child1 differ: the rule looks one level up only.
    EXPECT_TRUE(touching(child1.get(), grandchild.get()));
    EXPECT_TRUE(touching(parent.get(), grandchild.get()));   // only one level is followed
    EXPECT_TRUE(touching(child2.get(), grandchild.get()));
}

TEST_F(WorldTest, EdgePairsRaiseTheFactoryError) {
    World world(V(F(0), F(0)));
    for (int i = 0; i < 2; ++i) {
        // One of the two is dynamic because a pair of static bodies would never get a contact, and
        // the error would not be raised.
        auto body = MakeBody(world, i == 0 ? BodyType::Static : BodyType::Dynamic, V(F(0), F(0)));
        auto edge = std::make_shared<EdgeShape>();
        edge->SetTwoSided(V(F(-1), F(0)), V(F(1), F(0)));
        body->CreateFixture(edge, F(1), {});
    }
    // The error comes from inside Step, when the contact for the overlapping edges is made. Type
    // and message are both checked, and the lock must be released afterwards.
    EXPECT_THAT([&] { world.Step(Q(1, 60), 8, 3); },
                ThrowsExactly<Corvane::Platform::NullReferenceException>("Edge can not contact to Edge"));
    EXPECT_FALSE(world.IsLocked());
}

TEST_F(WorldTest, PolygonCircleContactHoldsPolygonFirst) {
    World world(V(F(0), F(0)));
    auto ball = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto circle = AddCircle(*ball, F(1));
    auto box = MakeBody(world, BodyType::Dynamic, V(Q(3, 2), F(0)));
    auto poly = AddBox(*box, F(1), F(1));
    world.Step(Q(1, 60), 8, 3);
    ASSERT_NE(world.ContactManager->ContactList, nullptr);
    // The circle was created first, so the order comes from the shape types and not from age. Code
    // that reads FixtureA of such a pair can rely on finding the polygon.
    EXPECT_EQ(world.ContactManager->ContactList->FixtureA, poly.get());
    EXPECT_EQ(world.ContactManager->ContactList->FixtureB, circle.get());
}

TEST_F(WorldTest, DestroyingTouchingBodyEndsContactOnce) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    RecordingListener listener;
    world.SetContactListener(&listener);
    world.Step(Q(1, 60), 8, 3);
    ASSERT_EQ(listener.Begins, 1);
    world.DestroyBody(b);
    // EndContact is called during DestroyBody itself, not in the next step. The step below must
    // not report the same end again.
    EXPECT_EQ(listener.Ends, 1);
    EXPECT_EQ(world.ContactCount(), 0);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(listener.Ends, 1);
    world.SetContactListener(nullptr);
}

// Raw state of every body, in list order.
std::vector<int64_t> Snapshot(const World& world) {
    std::vector<int64_t> s;
    for (const auto& b : world.BodyList) {
        s.push_back(b->Sweep.C.x.RawValue());
        s.push_back(b->Sweep.C.y.RawValue());
        s.push_back(b->Sweep.A.RawValue());
        s.push_back(b->LinearVelocity.x.RawValue());
        s.push_back(b->LinearVelocity.y.RawValue());
        s.push_back(b->AngularVelocity.RawValue());
    }
    return s;
}

void BuildPile(World& world, int n) {
    MakeGround(world);
    for (int i = 0; i < n; ++i) {
        // Bodies start one unit apart in height, with x cycling through 0, 1/3, 2/3, 1 and 4/3.
        // Body 7, for example, is a circle at (2/3, 8). The sideways offsets make the pile topple
        // and collide instead of standing as a column.
        auto b = MakeBody(world, BodyType::Dynamic, V(Q(i % 5, 3), F(1 + i)));
        if (i % 2 == 0) AddBox(*b, Q(1, 2), Q(1, 2)); else AddCircle(*b, Q(1, 2));
    }
}

TEST_F(WorldTest, WorldsSteppedAloneOrInterleavedAgree) {
    World alone(V(F(0), F(-10)));
    BuildPile(alone, 12);
    for (int i = 0; i < 200; ++i) alone.Step(Q(1, 60), 8, 3);

    World first(V(F(0), F(-10)));
    World second(V(F(0), F(-10)));
    BuildPile(first, 12);
    BuildPile(second, 12);
    // The statics are reset only before the test, so these two worlds share them while taking
    // turns. Anything that leaked from one world to the other would show up as a difference from
    // the world that ran alone.
    for (int i = 0; i < 200; ++i) {
        first.Step(Q(1, 60), 8, 3);
        second.Step(Q(1, 60), 8, 3);
    }
    EXPECT_EQ(Snapshot(first), Snapshot(alone));
    EXPECT_EQ(Snapshot(second), Snapshot(alone));
}

TEST_F(WorldTest, AllowSleepOffWakesEveryBody) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    body->SetIsAwake(false);
    world.SetAllowSleep(false);
    EXPECT_TRUE(body->IsAwake());
    // One second, twice the time after which a resting body otherwise falls asleep.
    for (int i = 0; i < 60; ++i) world.Step(Q(1, 60), 8, 3);
    EXPECT_TRUE(body->IsAwake());
}

TEST_F(WorldTest, ShiftOriginMovesBodiesAndTree) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(5), F(5)));
    AddCircle(*body, F(1));
    world.ShiftOrigin(V(F(2), F(3)));
    // The shift is subtracted: (5, 5) - (2, 3) = (3, 2). The world centre has to move along with
    // the position.
    EXPECT_EQ(body->GetPosition(), V(F(3), F(2)));
    EXPECT_EQ(body->GetWorldCenter(), V(F(3), F(2)));
    struct Found : IQueryCallback {
        int n = 0;
        bool QueryCallback(Fixture*) override { return ++n, true; }
    } found;
    // A box of zero size at the new centre. It finds the circle only if the tree was shifted too,
    // since no step has run that could refresh it.
    world.QueryAABB(&found, AABB(V(F(3), F(2)), V(F(3), F(2))));
    EXPECT_EQ(found.n, 1);
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics

namespace Ostrel::Physics2D::Dynamics {
namespace {

using namespace Testing;

TEST(WorldStepTest, ContactOfSleepingBodiesIsKeptEvenWhenApart) {
    // These tests don't use the WorldTest fixture, so each resets the statics itself.
    Corvane::Platform::ResetAllStatics();
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(Q(3, 2), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    world.Step(Q(1, 60), 8, 3);
    ASSERT_EQ(world.ContactCount(), 1);
    a->SetIsAwake(false);
    b->SetIsAwake(false);
    b->SetTransform(V(F(10), F(0)), F(0));  // does not wake
    world.Step(Q(1, 60), 8, 3);
    // Contacts between two sleeping bodies are not re-examined, so this one survives although the
    // circles are now 10 apart. Waking b is enough to have it checked and removed.
    EXPECT_EQ(world.ContactCount(), 1);
    b->SetIsAwake(true);
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(world.ContactCount(), 0);
}

TEST(WorldStepTest, KinematicBodiesIgnoreGravityAndContacts) {
    Corvane::Platform::ResetAllStatics();
    World world(V(F(0), F(-10)));
    auto platform = MakeBody(world, BodyType::Kinematic, V(F(0), F(0)));
    AddBox(*platform, F(2), Q(1, 4));
    platform->SetLinearVelocity(V(F(1), F(0)));
    auto box = MakeBody(world, BodyType::Dynamic, V(F(0), F(1)));
    AddBox(*box, Q(1, 2), Q(1, 2));
    for (int i = 0; i < 60; ++i) world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(platform->LinearVelocity, V(F(1), F(0)));
    EXPECT_EQ(platform->GetPosition().y, F(0));
    EXPECT_NEAR(D(platform->GetPosition().x), 1.0, 1e-6);
    EXPECT_EQ(platform->Mass(), F(0));
    // The box landed on the platform and rides along with it.
    EXPECT_NEAR(D(box->GetPosition().y), 0.75, 0.03);
    // Friction alone carries the box sideways, so it lags behind the platform's full distance of
    // 1.
    EXPECT_GT(D(box->GetPosition().x), 0.3);
}

TEST(WorldStepTest, SubSteppingResolvesOneImpactPerStep) {
    Corvane::Platform::ResetAllStatics();
    // Two fast balls, each heading for its own wall in the same step.
    auto build = [](World& world) {
        for (int side : {-1, 1}) {
            auto wall = MakeBody(world, BodyType::Static, V(F(side * 3), F(0)));
            // The wall is only 1/10 thick, with its inner face at 2.95. A ball covers 1.67 in a
            // step, so it could pass from one side to the other between two steps without
            // continuous collision.
            AddBox(*wall, Q(1, 20), F(2));
            auto ball = MakeBody(world, BodyType::Dynamic, V(F(side), F(0)));
            AddCircle(*ball, Q(1, 10));
            ball->SetLinearVelocity(V(F(side * 100), F(0)));
        }
    };
    struct Impacts : IContactListener {
        int begins = 0;
        void BeginContact(Contacts::Contact*) override { ++begins; }
        void EndContact(Contacts::Contact*) override {}
        void PreSolve(Contacts::Contact*, const Collision::Collider::Manifold&) override {}
        void PostSolve(Contacts::Contact*, const ContactImpulse&) override {}
    };
    World world(V(F(0), F(0)));
    // Makes Step stop after one time-of-impact event and leave the remaining ones to later calls.
    world.SubStepping = true;
    build(world);
    // A damped free body shows whether the island solve ran.
    auto probe = MakeBody(world, BodyType::Dynamic, V(F(0), F(10)));
    // Damping lowers this body's speed each time islands are solved, so an unchanged velocity
    // means that the solve was skipped.
    probe->SetLinearDamping(F(1));
    probe->SetLinearVelocity(V(F(0), F(1)));
    Impacts impacts;
    world.SetContactListener(&impacts);
    world.Step(Q(1, 60), 8, 3);  // 1.67 m: short of the walls
    EXPECT_EQ(impacts.begins, 0);
    // Both balls are at about 2.67 and would reach their walls in this step, but only one impact
    // may be handled.
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(impacts.begins, 1);  // one impact resolved, the other waits
    // The next step does not solve islands: it only finishes the event loop.
    const FixedVector2 probeVelocity = probe->LinearVelocity;
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(impacts.begins, 2);
    EXPECT_EQ(probe->LinearVelocity, probeVelocity);
    world.Step(Q(1, 60), 8, 3);  // finds no more impacts: the loop completes
    EXPECT_EQ(probe->LinearVelocity, probeVelocity);
    world.Step(Q(1, 60), 8, 3);
    // The step before completed the event loop, so this one starts a normal step again and the
    // damping takes effect.
    EXPECT_LT(probe->LinearVelocity.y, probeVelocity.y);  // solved again
    world.SetContactListener(nullptr);
    // Neither ball got through its wall.
    for (const auto& b : world.BodyList) {
        if (b->BodyType() != BodyType::Dynamic) continue;
        // 3 is the centre of each wall, so this bound fails for a ball that went through.
        EXPECT_LT(std::abs(D(b->GetPosition().x)), 3.0);
    }
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics
