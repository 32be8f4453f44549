/*
 * Checks how bodies, fixtures and the default contact filter behave, mostly by calling one setter
 * and reading back the state it should or should not touch. The fixture class gives each test a
 * new world without gravity and resets the process-wide statics first. Tests that need live
 * contacts build a world of their own and step it, since contacts are read from its contact
 * manager. Results that fixed-point arithmetic yields exactly are compared for equality, and
 * rounded ones as doubles with a tolerance.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "physics/dynamics/tests/test_world.h"
#include "platform/base/errors.h"
#include "testing/throws.h"

namespace Ostrel::Physics2D::Dynamics {
namespace {

using namespace Testing;
using Corvane::Testing::ThrowsExactly;

// With no gravity, a body that moves or turns after a step does so because of what the test did.
class BodyTest : public ::testing::Test {
protected:
    // Fixture ids come from a shared counter, so without this reset the expected ids would depend
    // on which tests ran earlier. The tests declared with TEST do not pass through here, and they
    // check no ids.
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    World world{V(F(0), F(0))};
};

TEST_F(BodyTest, DefaultDynamicBodyHasUnitMassAndNoInertiaUntilMassIsSet) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), /*autoMass=*/false);
    EXPECT_EQ(body->Mass(), F(1));
    EXPECT_EQ(body->InvMass, F(1));
    EXPECT_EQ(body->Inertia(), F(0));
    // Densities have no effect while the game sets the mass itself.
    AddBox(*body, F(1), F(1), F(5));
    EXPECT_EQ(body->Mass(), F(1));
    // An inverse inertia of 0 means that the body cannot be turned, so the box has added neither
    // mass nor inertia.
    EXPECT_EQ(body->InverseInertia, F(0));
}

TEST_F(BodyTest, AutoMassComesFromDensities) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*body, F(1), Q(1, 2), F(3));  // 2 x 1 box, area 2
    // Density 3 times area 2. The tolerance allows for rounding in the polygon's area sums.
    EXPECT_NEAR(D(body->Mass()), 6.0, 1e-6);
    // Box inertia m (w^2 + h^2) / 12 = 6 * 5 / 12.
    EXPECT_NEAR(D(body->Inertia()), 2.5, 1e-5);
    EXPECT_NEAR(D(body->InverseInertia), 0.4, 1e-5);
}

// A total mass of zero has no inverse, so a dynamic body falls back to mass 1 with its centre at
// the origin.
TEST_F(BodyTest, AutoMassWithOnlyZeroDensityFixturesIsUnitMass) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*body, F(1), F(1), F(0));
    body->ResetMassData();
    EXPECT_EQ(body->Mass(), F(1));
    EXPECT_EQ(body->InvMass, F(1));
    EXPECT_EQ(body->GetLocalCenter(), V(F(0), F(0)));
}

// Both calls offer mass 4. The kinematic body stays at 0, and the automatic one keeps 1 because it
// has no fixtures to take mass from.
TEST_F(BodyTest, SetMassDataIsIgnoredForKinematicAndAutoMassBodies) {
    MassData md{F(4), V(F(0), F(0)), F(2)};
    auto kinematic = MakeBody(world, BodyType::Kinematic, V(F(0), F(0)), false);
    kinematic->SetMassData(md);
    EXPECT_EQ(kinematic->Mass(), F(0));
    auto automatic = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), true);
    automatic->SetMassData(md);
    EXPECT_EQ(automatic->Mass(), F(1));
}

TEST_F(BodyTest, SetMassDataTakesInertiaAboutTheOrigin) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    // The arguments are mass, centre and inertia about the body's origin, not about the centre.
    body->SetMassData({F(2), V(F(1), F(0)), F(5)});
    EXPECT_EQ(body->Mass(), F(2));
    EXPECT_EQ(body->InvMass, Q(1, 2));
    // Central inertia 5 - 2 * 1 = 3; Inertia() reports it about the origin again.
    EXPECT_EQ(body->InverseInertia, Q(1, 3));
    EXPECT_EQ(body->Inertia(), F(5));
    EXPECT_EQ(body->GetWorldCenter(), V(F(1), F(0)));
    // A mass <= 0 is taken as 1.
    body->SetMassData({F(-3), V(F(0), F(0)), F(0)});
    EXPECT_EQ(body->Mass(), F(1));
}

// Sound behaviour: an origin inertia below m |c|^2 used to give a negative inverse inertia.
TEST_F(BodyTest, SetMassDataWithInconsistentInertiaDoesNotRotate) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    // Moving the inertia to the centre gives 1 - 2 * 1 = -1, which no body can have; the inverse
    // is then 0, so the body does not turn.
    body->SetMassData({F(2), V(F(1), F(0)), F(1)});
    EXPECT_EQ(body->InverseInertia, F(0));
}

// Sound behaviour: a static body made dynamic used to keep mass 0 and ignore impulses.
TEST_F(BodyTest, StaticBodyMadeDynamicHasMassAndMoves) {
    auto body = MakeBody(world, BodyType::Static, V(F(0), F(0)), false);
    body->SetBodyType(BodyType::Dynamic);
    EXPECT_EQ(body->Mass(), F(1));
    EXPECT_EQ(body->InvMass, F(1));
    // An impulse of 2 on mass 1 gives velocity 2. With an inverse mass of 0 the velocity would
    // stay 0.
    body->ApplyLinearImpulseToCenter(V(F(2), F(0)));
    EXPECT_EQ(body->LinearVelocity, V(F(2), F(0)));
}

// Sound behaviour: a fixed-rotation body with set mass data used to keep its inertia.
TEST_F(BodyTest, FixedRotationBodyDoesNotTurn) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    body->SetMassData({F(1), V(F(0), F(0)), F(1)});
    // Must hold first: if the body had no inertia to begin with, the checks after the lock would
    // prove nothing.
    ASSERT_EQ(body->InverseInertia, F(1));
    body->SetIsFixedRotation(true);
    EXPECT_EQ(body->InverseInertia, F(0));
    body->ApplyAngularImpulse(F(5));
    body->ApplyTorque(F(5));
    // A torque is merely accumulated until a step integrates it, so the step is needed to show
    // that it has no effect.
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(body->AngularVelocity, F(0));
    EXPECT_EQ(body->GetAngle(), F(0));
}

TEST_F(BodyTest, FixedRotationFalseOnSpinningBodyStopsTheSpin) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*body, F(1), F(1));
    body->SetAngularVelocity(F(3));
    // Passing false clears the spin as well: the angular velocity is reset by the call itself, not
    // just when rotation gets locked.
    body->SetIsFixedRotation(false);
    EXPECT_EQ(body->AngularVelocity, F(0));
}

TEST_F(BodyTest, AngleIsInDegreesAndRepeatedSetIsNoOp) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    body->SetAngle(F(90));
    // SetAngle takes degrees while Sweep.A holds radians, so 90 is stored as pi / 2.
    EXPECT_EQ(body->Sweep.A, F(90) * FixedMath::Deg2Rad);
    // The flag serves as a probe. It is cleared by hand, and a transform update sets it again,
    // which shows whether SetAngle did any work.
    world.HasNewContacts = false;
    body->SetAngle(body->Angle());
    EXPECT_FALSE(world.HasNewContacts);  // no SetTransform
    body->SetAngle(F(45));
    EXPECT_TRUE(world.HasNewContacts);
}

TEST_F(BodyTest, VelocitySettersWakeButPlainStoresDoNot) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    body->SetIsAwake(false);
    // Writing the field directly bypasses the setter, so the body changes velocity but stays
    // asleep.
    body->LinearVelocity = V(F(1), F(0));
    EXPECT_FALSE(body->IsAwake());
    body->SetLinearVelocity(V(F(1), F(0)));
    EXPECT_TRUE(body->IsAwake());
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    ground->SetLinearVelocity(V(F(1), F(0)));
    // The setter refuses a static body, whose velocity stays zero.
    EXPECT_EQ(ground->LinearVelocity, V(F(0), F(0)));
}

// The last argument says whether to wake the body. Without it, the force on a sleeping body is
// discarded, not saved for later, as the total after the second call shows.
TEST_F(BodyTest, ForcesOnSleepingBodyWithoutWakeAreDropped) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    body->SetIsAwake(false);
    body->ApplyForce(V(F(1), F(0)), V(F(0), F(1)), false);
    EXPECT_EQ(body->Force, V(F(0), F(0)));
    body->ApplyForce(V(F(1), F(0)), V(F(0), F(1)), true);
    EXPECT_EQ(body->Force, V(F(1), F(0)));
    // Torque = d x f = (0, 1) x (1, 0) = -1.
    EXPECT_EQ(body->Torque, F(-1));
}

// The polygon is mirrored in x, while the circle's centre has both coordinates negated: (1, 2)
// becomes (-1, -2). Code that relies on FlipX has to expect this difference.
TEST_F(BodyTest, FlipXMirrorsPolygonAndReflectsCircleCentre) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto poly = std::make_shared<PolygonShape>();
    // A 2 by 1 rectangle, listed counter-clockwise.
    const FixedVector2 pts[] = {V(F(0), F(0)), V(F(2), F(0)), V(F(2), F(1)), V(F(0), F(1))};
    poly->Set(pts);
    FixtureDef fd;
    fd.Shape = poly;
    auto pf = body->CreateFixture(fd);
    auto circle = std::make_shared<CircleShape>();
    circle->SetRadius(F(1));
    circle->Position = V(F(1), F(2));
    fd.Shape = circle;
    auto cf = body->CreateFixture(fd);

    // Refers to the fixture's own shape, which FlipX changes in place, so the checks below read
    // the new values through the same reference.
    auto& p = static_cast<PolygonShape&>(*pf->Shape);
    // Copies, not references, because the flip overwrites the originals.
    const FixedVector2 before0 = p.Vertices[0];
    const FixedVector2 centroid = p.Centroid;  // (1, 0.5) up to the centroid's own rounding
    BodyExtensions::FlipX(*body, true);
    ASSERT_EQ(p.Count, 4);
    // Mirrored set, still counter-clockwise: twice the area stays positive.
    Fixed area2 = F(0);
    // The cross products of neighbouring vertices add up to twice the signed area, here 2 * 2 * 1
    // = 4. If mirroring had left the order clockwise, the sum would be -4.
    for (int i = 0; i < 4; ++i) area2 += Common::MathUtils::Cross(p.Vertices[i], p.Vertices[(i + 1) % 4]);
    EXPECT_EQ(area2, F(4));
    std::vector<FixedVector2> got;
    for (int i = 0; i < 4; ++i) got.push_back(p.Vertices[i]);
    // Looks each corner up anywhere in the list, so the test does not depend on which vertex comes
    // first.
    for (FixedVector2 want : {V(F(0), F(1)), V(F(-2), F(1)), V(F(-2), F(0)), V(F(0), F(0))})
        EXPECT_NE(std::find(got.begin(), got.end(), want), got.end()) << want.ToString();
    for (int i = 0; i < 4; ++i) {
        // Each normal is perpendicular to its edge and points outwards (centroid behind it).
        const FixedVector2 e = p.Vertices[(i + 1) % 4] - p.Vertices[i];
        // The product is exactly 0 because the edges run along the axes.
        EXPECT_EQ(FixedVector2::Dot(e, p.Normals[i]), F(0));
        EXPECT_LT(FixedVector2::Dot(p.Centroid - p.Vertices[i], p.Normals[i]), F(0));
    }
    // Compared with the centroid read before the flip, so any rounding in it appears on both
    // sides.
    EXPECT_EQ(p.Centroid, V(-centroid.x, centroid.y));
    EXPECT_EQ(static_cast<CircleShape&>(*cf->Shape).Position, V(F(-1), F(-2)));
    int64_t x, y, a;
    int32_t flip;
    BodyExtensions::GetTransformSerializedValue(*body, x, y, a, flip);
    EXPECT_EQ(flip, -1);
    // Flipping back restores the shapes.
    BodyExtensions::FlipX(*body, false);
    // Vertex 0 is back at its index, so a double flip also restores the vertex order.
    EXPECT_EQ(p.Vertices[0], before0);
    EXPECT_EQ(static_cast<CircleShape&>(*cf->Shape).Position, V(F(1), F(2)));
}

TEST_F(BodyTest, FlipXWithCurrentValueDoesNothing) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddCircle(*body, F(1));
    // Creating the body and circle may have set the flag, so it is cleared before the call under
    // test.
    world.HasNewContacts = false;
    BodyExtensions::FlipX(*body, false);
    EXPECT_FALSE(world.HasNewContacts);
}

// Coordinates are written as raw fixed-point numbers with 32 fractional bits: 1.5 * 2^32 is
// 0x180000000 and -2 * 2^32 is -0x200000000.
TEST_F(BodyTest, SerializedTransformIsRawPositionAndDegrees) {
    auto body = MakeBody(world, BodyType::Dynamic, V(Q(3, 2), F(-2)));
    body->SetTransform(V(Q(3, 2), F(-2)), FixedMath::Pi / F(2));
    int64_t x, y, a;
    int32_t flip;
    BodyExtensions::GetTransformSerializedValue(*body, x, y, a, flip);
    EXPECT_EQ(x, 0x180000000LL);
    EXPECT_EQ(y, -0x200000000LL);
    // The expected value repeats the conversion from radians, because pi is rounded in fixed point
    // and the result need not be exactly 90.
    EXPECT_EQ(a, ((FixedMath::Pi / F(2)) * FixedMath::Rad2Deg).RawValue());
    EXPECT_EQ(flip, 1);
}

// The ids 0, 1 and 2 alternate between two worlds, which shows one shared counter. It starts at 0
// because SetUp reset it.
TEST_F(BodyTest, FixtureIdsIncreaseAcrossWorlds) {
    World other;
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(other, BodyType::Dynamic, V(F(0), F(0)));
    auto f0 = AddCircle(*a, F(1));
    auto f1 = AddCircle(*b, F(1));
    auto f2 = AddCircle(*a, F(1));
    EXPECT_EQ(f0->FixtureId, 0);
    EXPECT_EQ(f1->FixtureId, 1);
    EXPECT_EQ(f2->FixtureId, 2);
}

// Sound behaviour: destroying a fixture through another body used to corrupt both bodies.
TEST_F(BodyTest, DestroyFixtureOfAnotherBodyIsRefused) {
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(5), F(0)));
    auto fb = AddCircle(*b, F(1));
    // The exact exception type is required, as are the message and the parameter name.
    EXPECT_THAT([&] { a->DestroyFixture(fb); },
                ThrowsExactly<Corvane::Platform::ArgumentException>("The fixture does not belong to this body.", "fixture"));
    // After the refusal the fixture is still listed, still owned by its body and still holds its
    // broad-phase proxy, so the failed call changed nothing.
    EXPECT_EQ(b->Fixtures.size(), 1u);
    EXPECT_EQ(fb->Body, b.get());
    EXPECT_EQ(world.ProxyCount(), 1);
    b->DestroyFixture(fb);
    // The local pointer keeps the fixture alive after removal, so its cleared owner can be read.
    EXPECT_EQ(fb->Body, nullptr);
    EXPECT_EQ(world.ProxyCount(), 0);
    a->DestroyFixture(nullptr);  // nothing
}

// The test's own shared pointers keep body and fixture readable after the world has let go of
// them. DestroyBody clears the fixture's back pointer and removes its proxy.
TEST_F(BodyTest, DestroyedBodyIsFlaggedAndFixturesLoseTheirOwner) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto f = AddCircle(*body, F(1));
    world.DestroyBody(body);
    EXPECT_TRUE(body->IsDisposed());
    EXPECT_EQ(f->Body, nullptr);
    EXPECT_EQ(world.BodyCount(), 0);
    EXPECT_EQ(world.ProxyCount(), 0);
}

TEST_F(BodyTest, BodiesOutliveTheirWorldSafely) {
    std::shared_ptr<Body> body;
    {
        // The inner scope ends the world's life while the outer pointer still holds the body.
        World temp;
        body = MakeBody(temp, BodyType::Dynamic, V(F(0), F(0)));
        AddCircle(*body, F(1));
    }
    EXPECT_TRUE(body->IsDisposed());
    // These calls must work without the world. Moving and disabling are accepted, and
    // CreateFixture reports the refusal with a null pointer instead of an exception.
    body->SetTransform(V(F(1), F(1)), F(0));
    body->SetIsEnabled(false);
    EXPECT_EQ(body->CreateFixture(std::make_shared<CircleShape>(), F(1), {}), nullptr);
}

// One row of the filter table: group, category and mask bits for both fixtures, and whether the
// pair should collide.
struct FilterCase {
    const char* name;
    uint16_t groupA, groupB;
    uint16_t catA, maskA, catB, maskB;
    bool collide;
};

// Groups are tested first, and the masks decide if that test does not reject the pair. Groups
// 0x0001 and 0x0002 share no bits, so the mask rows apply: A's mask 0x0002 against B's category 1
// gives 0, and the pair is refused. Either mask alone can refuse a pair.
TEST(DefaultContactFilterTest, GroupCategoryAndMaskRules) {
    const FilterCase cases[] = {
        {"fresh filters collide", 0, 0, 1, 0xFFFF, 1, 0xFFFF, true},
        {"group bits contain other", 0x0003, 0x0001, 1, 0xFFFF, 1, 0xFFFF, false},
        {"equal groups", 0x0002, 0x0002, 1, 0xFFFF, 1, 0xFFFF, false},
        {"disjoint groups fall through", 0x0001, 0x0002, 1, 0xFFFF, 1, 0xFFFF, true},
        {"disjoint groups then mask", 0x0001, 0x0002, 1, 0x0002, 1, 0xFFFF, false},
        {"zero group skips group test", 0, 0x0001, 1, 0xFFFF, 1, 0xFFFF, true},
        {"A mask misses B category", 0, 0, 1, 0x0004, 2, 0xFFFF, false},
        {"B mask misses A category", 0, 0, 1, 0xFFFF, 2, 0x0002, false},
    };
    World world(V(F(0), F(0)));
    // Both circles sit on one body. That does not matter here, because the filter is called
    // directly on the two fixtures.
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto a = AddCircle(*body, F(1));
    auto b = AddCircle(*body, F(1));
    DefaultContactFilter filter;
    for (const auto& c : cases) {
        // Names the row in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.name);
        Filter fa, fb;
        // Argument order is category, mask, group, unlike the table, where the groups come first.
        fa.Set(c.catA, c.maskA, c.groupA);
        fb.Set(c.catB, c.maskB, c.groupB);
        a->SetFilter(fa);
        b->SetFilter(fb);
        EXPECT_EQ(filter.ShouldCollide(a.get(), b.get()), c.collide);
        // Swapping the fixtures must give the same answer.
        EXPECT_EQ(filter.ShouldCollide(b.get(), a.get()), c.collide);
    }
}

// The ignore entry is stored on one fixture only, but the filter consults both, so the pair is
// refused in either order.
TEST(DefaultContactFilterTest, IgnoreSetsAreOneSidedButFilterBoth) {
    World world(V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto a = AddCircle(*body, F(1));
    auto b = AddCircle(*body, F(1));
    DefaultContactFilter filter;
    a->IgnoreCollisionWith(*b);
    EXPECT_TRUE(a->IsFixtureIgnored(*b));
    EXPECT_FALSE(b->IsFixtureIgnored(*a));
    EXPECT_FALSE(filter.ShouldCollide(a.get(), b.get()));
    EXPECT_FALSE(filter.ShouldCollide(b.get(), a.get()));
    a->RestoreCollisionWith(*b);
    EXPECT_TRUE(filter.ShouldCollide(a.get(), b.get()));
}

TEST_F(BodyTest, SolidAndSensorFilterViewsAreSeparate) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto solid = AddCircle(*body, F(1));
    auto sensor = AddCircle(*body, F(1), F(1), FixedConstants::Point2, F(0), true);
    // The plain setters reach the non-sensor fixtures and the Trigger setters the sensors. The
    // sensor's mask is therefore still the default 0xFFFF after this call.
    body->SetCollidesWith(0x0004);
    EXPECT_EQ(solid->Filter().MaskBits(), 0x0004);
    EXPECT_EQ(sensor->Filter().MaskBits(), 0xFFFF);
    EXPECT_EQ(body->CollidesWith(), 0x0004);
    body->SetTriggerCollidesWith(0x0008);
    body->SetCollisionCategories(0x0010);
    body->SetTriggerCollisionCategories(0x0020);
    EXPECT_EQ(sensor->Filter().MaskBits(), 0x0008);
    EXPECT_EQ(solid->Filter().CategoryBits(), 0x0010);
    EXPECT_EQ(sensor->Filter().CategoryBits(), 0x0020);
    body->SetCollisionGroup(3);
    body->SetTriggerCollisionGroup(5);
    EXPECT_EQ(solid->Filter().GroupIndex, 3);
    EXPECT_EQ(sensor->Filter().GroupIndex, 5);
    // The getters are split the same way: one answers from the solid fixture, the other from the
    // sensor.
    EXPECT_EQ(body->CollisionGroup(), 3);
    EXPECT_EQ(body->TriggerCollisionGroup(), 5);
}

TEST_F(BodyTest, SameCollisionGroupDoesNotRefilterButNewGroupDoes) {
    World stepped(V(F(0), F(0)));
    auto a = MakeBody(stepped, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(stepped, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    // Circles of radius 1 at distance 1 overlap, so this step creates the contact examined below.
    stepped.Step(Q(1, 60), 8, 3);
    Contacts::Contact* c = stepped.ContactManager->ContactList;
    ASSERT_NE(c, nullptr);
    // Group 0 is the value the fixtures already have, so the contact must not be marked for
    // another filter pass.
    a->SetCollisionGroup(0);
    EXPECT_FALSE(c->HasFlag(Contacts::ContactFlag::FilterFlag));
    a->SetCollisionGroup(4);
    EXPECT_TRUE(c->HasFlag(Contacts::ContactFlag::FilterFlag));
}

TEST_F(BodyTest, ChangingSensorFlagWakesTheBody) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto f = AddCircle(*body, F(1));
    body->SetIsAwake(false);
    // Writing the current value must not wake the body, which is why it is tested before the real
    // change.
    f->SetIsSensor(false);  // unchanged
    EXPECT_FALSE(body->IsAwake());
    f->SetIsSensor(true);
    EXPECT_TRUE(body->IsAwake());
    EXPECT_TRUE(f->IsSensor());
}

// A live contact follows a sensor change of either of its fixtures: while one
// is a sensor the pair overlaps without points and is not pushed apart.
TEST_F(BodyTest, SensorChangeOfEitherFixtureReachesItsLiveContact) {
    // One round per fixture of the pair, each in a new world, so that the contact has to react to
    // both its first and its second fixture.
    for (int side = 0; side < 2; ++side) {
        World stepped(V(F(0), F(0)));
        auto a = MakeBody(stepped, BodyType::Dynamic, V(F(0), F(0)));
        auto b = MakeBody(stepped, BodyType::Dynamic, V(F(1), F(0)));
        auto fa = AddCircle(*a, F(1));
        auto fb = AddCircle(*b, F(1));
        stepped.Step(Q(1, 60), 8, 3);
        Contacts::Contact* c = stepped.ContactManager->ContactList;
        ASSERT_NE(c, nullptr);
        // The contact must be solid first, or a point count of 0 later would prove nothing.
        ASSERT_GT(c->Manifold.PointCount, 0);
        // The first step has pushed the circles apart. Clearing the velocities makes sure that any
        // later movement comes from the contact itself.
        a->SetLinearVelocity(V(F(0), F(0)));
        b->SetLinearVelocity(V(F(0), F(0)));
        const FixedVector2 before = b->GetPosition();
        Fixture& toggled = side == 0 ? *fa : *fb;
        toggled.SetIsSensor(true);
        stepped.Step(Q(1, 60), 8, 3);
        // The same contact pointer is used throughout, as the circles still overlap and the
        // contact stays alive. As a sensor pair they still touch, but with no points there is
        // nothing to push on.
        EXPECT_TRUE(c->IsTouching()) << side;
        EXPECT_EQ(c->Manifold.PointCount, 0) << side;
        EXPECT_EQ(b->GetPosition(), before) << side;
        toggled.SetIsSensor(false);
        stepped.Step(Q(1, 60), 8, 3);
        // Back to solid, the overlap yields points again and the solver separates the bodies.
        EXPECT_GT(c->Manifold.PointCount, 0) << side;
        EXPECT_NE(b->GetPosition(), before) << side;
    }
}

TEST_F(BodyTest, RestitutionAndFrictionReadFirstSolidWriteAll) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto sensor = AddCircle(*body, F(1), F(1), F(7), F(7), true);
    // The sensor's value of 7 is not reported: without a solid fixture the getter returns 0.
    EXPECT_EQ(body->Friction(), F(0));
    auto solid = AddCircle(*body, F(1), F(1), F(3), F(2));
    EXPECT_EQ(body->Friction(), F(3));
    EXPECT_EQ(body->Restitution(), F(2));
    body->SetFriction(F(1));
    body->SetRestitution(F(0));
    // Reading skips sensors, but writing does not; the sensor now has the body's new values too.
    EXPECT_EQ(sensor->Friction, F(1));
    EXPECT_EQ(sensor->Restitution, F(0));
}

// Guards the defaults that apply when a definition is left untouched, including that a new body is
// static.
TEST_F(BodyTest, FixtureDefDefaults) {
    FixtureDef fd;
    // Compared as a raw value because 0.2 has no exact binary form; 0x33333334 / 2^32 lies just
    // above it.
    EXPECT_EQ(fd.GetFriction().RawValue(), 0x33333334);
    EXPECT_EQ(fd.GetRestitutionThreshold(), F(1));
    Filter f;
    EXPECT_EQ(f.CategoryBits(), 1);
    EXPECT_EQ(f.MaskBits(), 0xFFFF);
    BodyDef bd;
    auto body = world.CreateBody(bd);
    EXPECT_EQ(body->BodyType(), BodyType::Static);
    EXPECT_TRUE(body->IsEnabled());
    EXPECT_TRUE(body->IsSleepingAllowed());
    EXPECT_FALSE(body->IsAwake());  // static bodies are never awake
    EXPECT_EQ(body->GravityScale, F(1));
    EXPECT_EQ(body->WindScale, F(0));
}

// Dump must fail loudly rather than return as if it had written something.
TEST_F(BodyTest, FixtureDumpIsNotImplemented) {
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto f = AddCircle(*body, F(1));
    EXPECT_THROW(f->Dump(0), Corvane::Platform::NotImplementedException);
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics
