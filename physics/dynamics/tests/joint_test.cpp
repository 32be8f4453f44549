/*
 * Checks the joints by building small worlds, creating a joint from its definition, stepping, and
 * comparing angles, lengths and speeds with closed-form results. Most tests follow one path: make
 * the bodies, call Initialize on the definition, change its fields, pass it to CreateJoint and
 * run. The rest cover the bookkeeping around joints: refused definitions, contacts filtered
 * between joined bodies, destruction callbacks, and the text that Dump writes through the shared
 * DumpLogger. Loads and limits are chosen so that the expected value fits in one line of
 * arithmetic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "physics/dynamics/joints/distance_joint.h"
#include "physics/dynamics/joints/friction_joint.h"
#include "physics/dynamics/joints/gear_joint.h"
#include "physics/dynamics/joints/motor_joint.h"
#include "physics/dynamics/joints/mouse_joint.h"
#include "physics/dynamics/joints/prismatic_joint.h"
#include "physics/dynamics/joints/pulley_joint.h"
#include "physics/dynamics/joints/revolute_joint.h"
#include "physics/dynamics/joints/rope_joint_def.h"
#include "physics/dynamics/joints/weld_joint.h"
#include "physics/dynamics/joints/wheel_joint.h"
#include "physics/dynamics/tests/test_world.h"
#include "platform/base/errors.h"
#include "testing/throws.h"

namespace Ostrel::Physics2D::Dynamics::Joints {
namespace {

using namespace Testing;
using Corvane::Testing::ThrowsExactly;

class JointTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
    // Advances by steps of 1/60 s, so 60 steps are one second; the force and torque checks below
    // rely on that.
    void Run(World& world, int steps) {
        for (int i = 0; i < steps; ++i) world.Step(Q(1, 60), 8, 3);
    }
};

// Keeps each Log call as one entry, unchanged, so a newline inside a message stays part of that
// entry.
struct Lines : Common::IDumpLogger {
    std::vector<std::string> lines;
    void Log(const std::string& m) override { lines.push_back(m); }
};

// Released at a positive x, the bob first crosses zero upward after three quarters of a period and
// then once per period. With a period of about 1.99 s the third crossing comes near 5.5 s, inside
// the 10 s allowed.
TEST_F(JointTest, PendulumPeriodMatchesSmallAngleFormula) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    // Bob of mass 1 and central inertia 0.001 on a rod of length 1, released at 0.1 rad.
    const double theta0 = 0.1;
    // The angle is measured from straight down, so the bob starts at (sin, -cos), exactly 1 from
    // the pivot.
    auto bob = MakeBody(world, BodyType::Dynamic, V(Fixed::FromDouble(std::sin(theta0)), Fixed::FromDouble(-std::cos(theta0))), false);
    bob->SetMassData({F(1), V(F(0), F(0)), Q(1, 1000)});
    RevoluteJointDef jd;
    jd.Initialize(ground, bob, V(F(0), F(0)));
    world.CreateJoint(jd);
    // Measure the time between successive upward zero crossings of x.
    double prevX = D(bob->GetPosition().x);
    std::vector<double> crossings;
    const double h = 1.0 / 60.0;
    for (int i = 1; i <= 60 * 10 && crossings.size() < 3; ++i) {
        world.Step(Q(1, 60), 8, 3);
        const double x = D(bob->GetPosition().x);
        // The crossing is placed inside the step by linear interpolation. From -0.01 to 0.03, for
        // example, it lies a quarter of the way in; without this each time could be off by a whole
        // step.
        if (prevX < 0 && x >= 0) crossings.push_back((i - 1 + (-prevX) / (x - prevX)) * h);
        prevX = x;
    }
    ASSERT_EQ(crossings.size(), 3u);
    // Three crossings span two periods, hence the division by 2. Averaging over both also spreads
    // the remaining timing error.
    const double period = (crossings[2] - crossings[0]) / 2.0;
    // Physical pendulum: T = 2 pi sqrt((I + m L^2) / (m g L)), with the small-amplitude correction.
    const double expected = 2.0 * M_PI * std::sqrt((0.001 + 1.0) / 10.0) * (1.0 + theta0 * theta0 / 16.0);
    EXPECT_NEAR(period, expected, expected * 0.02);
    // The rod length is held.
    EXPECT_NEAR(D(bob->GetPosition().Length()), 1.0, 0.01);
}

// The pivot is at the arm's left end, so gravity swings the arm down from 0 until it meets the
// lower limit at -45 degrees. The joint speed is checked as well, so an arm that is only passing
// through that angle fails.
TEST_F(JointTest, RevoluteLimitHoldsTheArm) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto arm = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddBox(*arm, F(1), Q(1, 10));
    RevoluteJointDef jd;
    jd.Initialize(ground, arm, V(F(0), F(0)));
    jd.EnableLimit = true;
    jd.LowerAngle = -FixedMath::Pi / F(4);
    jd.UpperAngle = FixedMath::Pi / F(4);
    auto joint = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(jd));
    Run(world, 240);
    EXPECT_NEAR(D(joint->GetJointAngle()), -M_PI / 4, D(Settings::AngularSlop) * 2);
    EXPECT_NEAR(D(joint->GetJointSpeed()), 0.0, 1e-3);
}

TEST_F(JointTest, RevoluteMotorReachesItsSpeedWithinTorque) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto wheel = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddCircle(*wheel, F(1));
    RevoluteJointDef jd;
    jd.Initialize(ground, wheel, V(F(0), F(0)));
    jd.EnableMotor = true;
    jd.MotorSpeed = F(2);
    jd.MaxMotorTorque = F(1000);
    auto joint = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(jd));
    // With inertia of about 1.571, a torque of 1000 could add over 10 rad/s in a single step, so
    // here the target speed of 2 is the limit and not the torque.
    Run(world, 2);
    EXPECT_NEAR(D(joint->GetJointSpeed()), 2.0, 1e-4);
    // A weak motor accelerates by torque / inertia: I = pi/2 for a unit disc of density 1.
    joint->SetMaxMotorTorque(Q(1, 10));
    // A target of 100 is far out of reach, so the motor pushes at its full torque throughout. The
    // expected gain is 0.1 / 1.571, about 0.064 rad/s after one second.
    joint->SetMotorSpeed(F(100));
    const double w0 = D(joint->GetJointSpeed());
    Run(world, 60);
    EXPECT_NEAR(D(joint->GetJointSpeed()) - w0, 0.1 / (M_PI / 2.0), 1e-3);
}

// The sleeping arm serves as the witness: SetLimits wakes the bodies only when it really changes a
// limit.
TEST_F(JointTest, RevoluteSetLimitsWithinEpsilonChangesNothing) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto arm = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*arm, F(1));
    RevoluteJointDef jd;
    jd.Initialize(ground, arm, V(F(0), F(0)));
    jd.LowerAngle = F(-1);
    jd.UpperAngle = F(1);
    auto joint = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(jd));
    arm->SetIsAwake(false);
    // The difference is too small to count as a change, so the arm sleeps on and the stored limit
    // is still exactly -1, not the nearby value passed in.
    joint->SetLimits(F(-1) + Fixed::FromRaw(0x100), F(1));
    EXPECT_FALSE(arm->IsAwake());
    EXPECT_EQ(joint->GetLowerLimit(), F(-1));
    // A real change is stored and wakes the arm, even though this joint never had its limit
    // enabled.
    joint->SetLimits(F(-2), F(1));
    EXPECT_TRUE(arm->IsAwake());
    EXPECT_EQ(joint->GetLowerLimit(), F(-2));
}

// With both limits at 0.3 and the arm starting at 0, the joint begins outside its range. One run
// spins the arm away from the target; the other sends it towards the target at 3 rad/s, where it
// would shoot past after about 0.1 s if only the lower bound held.
TEST_F(JointTest, RevoluteEqualLimitsHoldTheLowerAngleFromBothSides) {
    for (int side : {-1, 1}) {
        SCOPED_TRACE(side);
        World world(V(F(0), F(0)));
        auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
        auto arm = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
        AddBox(*arm, F(1), Q(1, 10));
        RevoluteJointDef jd;
        jd.Initialize(ground, arm, V(F(0), F(0)));
        jd.EnableLimit = true;
        jd.LowerAngle = Q(3, 10);
        jd.UpperAngle = Q(3, 10);
        auto joint = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(jd));
        arm->SetAngularVelocity(F(side * 3));
        Run(world, 120);
        EXPECT_NEAR(D(joint->GetJointAngle()), 0.3, 0.01);
    }
}

TEST_F(JointTest, PrismaticSlidesAlongItsAxisToTheLimit) {
    // Gravity along -x through the wind scale.
    World world(V(F(-10), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto slider = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*slider, Q(1, 2), Q(1, 2));
    // The pull in this test lies wholly along x, so the slider needs a WindScale of 1 to feel it
    // in full.
    slider->WindScale = F(1);
    PrismaticJointDef jd;
    jd.Initialize(ground, slider, V(F(0), F(0)), V(F(1), F(0)));
    jd.EnableLimit = true;
    jd.LowerTranslation = F(-1);
    jd.UpperTranslation = F(1);
    auto joint = std::static_pointer_cast<PrismaticJoint>(world.CreateJoint(jd));
    // At an acceleration of 10 the slider covers the distance to -1 in about 0.45 s, so for most
    // of the 3 s it is pressed against the lower limit.
    Run(world, 180);
    EXPECT_NEAR(D(joint->GetJointTranslation()), -1.0, D(Settings::LinearSlop) * 2);
    // The tight tolerances on y and angle check the other half of the joint: no sideways movement
    // and no rotation while the limit carries the load.
    EXPECT_NEAR(D(slider->GetPosition().y), 0.0, 1e-4);
    EXPECT_NEAR(D(slider->GetAngle()), 0.0, 1e-4);
}

TEST_F(JointTest, PrismaticMotorForceLimitsAcceleration) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto slider = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);  // mass 1
    AddCircle(*slider, Q(1, 2));
    PrismaticJointDef jd;
    jd.Initialize(ground, slider, V(F(0), F(0)), V(F(0), F(1)));
    jd.EnableMotor = true;
    // A target of 50 can't be reached in one second, so the motor stays at its maximum force and
    // each step adds 3 / 60 = 0.05 to the speed.
    jd.MotorSpeed = F(50);
    jd.MaxMotorForce = F(3);
    auto joint = std::static_pointer_cast<PrismaticJoint>(world.CreateJoint(jd));
    Run(world, 60);
    // a = F / m = 3: one second later the speed is 3.
    EXPECT_NEAR(D(slider->LinearVelocity.y), 3.0, 1e-3);
    EXPECT_NEAR(D(slider->LinearVelocity.x), 0.0, 1e-6);
}

TEST_F(JointTest, PulleyKeepsLengthAPlusRatioLengthB) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(-2), F(5)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(2), F(5)));
    AddBox(*a, Q(1, 2), Q(1, 2), F(1));
    AddBox(*b, Q(1, 2), Q(1, 2), F(2));
    PulleyJointDef jd;
    // The arguments are the two ground anchors, the two body anchors and the ratio. Each rope
    // starts 5 long, so the constant is 5 + 2 * 5 = 15.
    jd.Initialize(a, b, V(F(-2), F(10)), V(F(2), F(10)), V(F(-2), F(5)), V(F(2), F(5)), F(2));
    auto joint = std::static_pointer_cast<PulleyJoint>(world.CreateJoint(jd));
    const double constant = D(joint->GetCurrentLengthA()) + 2.0 * D(joint->GetCurrentLengthB());
    EXPECT_NEAR(constant, 15.0, 1e-6);
    Run(world, 60);
    EXPECT_NEAR(D(joint->GetCurrentLengthA()) + 2.0 * D(joint->GetCurrentLengthB()), constant, 0.01);
    // Ratio 2 balances b (mass 2) against a (mass 1): tension T on a, 2 T on b.
    EXPECT_NEAR(D(a->GetPosition().y), 5.0, 0.05);
}

// Only the first joint has a motor; the second wheel turns solely through the gear. After 2 s at 1
// rad/s the first angle is near 2, and the second must be near -1 to keep angle1 + 2 * angle2 at
// zero.
TEST_F(JointTest, GearCouplesTwoRevoluteJointsByTheRatio) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto g1 = MakeBody(world, BodyType::Dynamic, V(F(-2), F(0)));
    auto g2 = MakeBody(world, BodyType::Dynamic, V(F(2), F(0)));
    AddCircle(*g1, F(1));
    AddCircle(*g2, F(1));
    RevoluteJointDef r1;
    r1.Initialize(ground, g1, V(F(-2), F(0)));
    r1.EnableMotor = true;
    r1.MotorSpeed = F(1);
    r1.MaxMotorTorque = F(1000);
    RevoluteJointDef r2;
    r2.Initialize(ground, g2, V(F(2), F(0)));
    auto j1 = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(r1));
    auto j2 = std::static_pointer_cast<RevoluteJoint>(world.CreateJoint(r2));
    GearJointDef gd;
    gd.Joint1 = j1;
    gd.Joint2 = j2;
    gd.Ratio = F(2);
    auto gear = std::static_pointer_cast<GearJoint>(world.CreateJoint(gd));
    // The gear joins the moving body of each joint, not the ground that both share.
    EXPECT_EQ(gear->BodyA, g1);
    EXPECT_EQ(gear->BodyB, g2);
    Run(world, 120);
    // Guards the next check, which would also pass with both angles at zero if nothing had turned.
    EXPECT_GT(std::abs(D(j1->GetJointAngle())), 0.5);
    EXPECT_NEAR(D(j1->GetJointAngle()) + 2.0 * D(j2->GetJointAngle()), 0.0, 0.01);
}

// The gear is given two references to a distance joint, a kind it can't couple. The count of 1
// afterwards is the distance joint alone, so the failed call leaves nothing behind in the world.
TEST_F(JointTest, GearOfUnsupportedJointIsRefused) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    DistanceJointDef dd;
    dd.Initialize(ground, b, V(F(0), F(0)), V(F(1), F(0)));
    auto dist = world.CreateJoint(dd);
    GearJointDef gd;
    gd.Joint1 = dist;
    gd.Joint2 = dist;
    EXPECT_THROW(world.CreateJoint(gd), Corvane::Platform::ArgumentException);
    EXPECT_EQ(world.JointCount(), 1);
}

// Covers how contradictory lengths are put in order, at creation and in the setters. A length of 0
// is raised to LinearSlop, and a maximum of 1 below the minimum of 2 is raised to 2.
TEST_F(JointTest, DistanceJointLengthRules) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(3), F(0)));
    DistanceJointDef jd;
    jd.BodyA = a;
    jd.BodyB = b;
    jd.Length = F(0);
    jd.MinLength = F(2);
    jd.MaxLength = F(1);
    auto joint = std::static_pointer_cast<DistanceJoint>(world.CreateJoint(jd));
    EXPECT_EQ(joint->GetLength(), Settings::LinearSlop);
    EXPECT_EQ(joint->GetMinLength(), F(2));
    EXPECT_EQ(joint->GetMaxLength(), F(2));
    // The setters return the length they actually kept, not the one asked for, so a caller can
    // notice the clamping.
    EXPECT_EQ(joint->SetMinLength(F(5)), F(2));  // clamped to the maximum
    EXPECT_EQ(joint->SetMaxLength(F(1)), F(2));  // raised to the minimum
}

TEST_F(JointTest, DistanceJointHoldsLengthAndSpringOscillates) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto bob = MakeBody(world, BodyType::Dynamic, V(F(2), F(0)));
    AddCircle(*bob, Q(1, 4));
    DistanceJointDef jd;
    jd.Initialize(ground, bob, V(F(0), F(0)), V(F(2), F(0)));
    // Initialize sets Length only; equal limits make the joint rigid.
    jd.MinLength = jd.Length;
    jd.MaxLength = jd.Length;
    auto rigid = std::static_pointer_cast<DistanceJoint>(world.CreateJoint(jd));
    // The bob starts level with the anchor and swings down, so the joint has to hold the length
    // while the pull on it keeps changing.
    Run(world, 120);
    EXPECT_NEAR(D(rigid->GetCurrentLength()), 2.0, 0.01);

    // A soft spring: bob of mass 1 on k = 40 hangs k x = m g lower, x = 0.25.
    World soft(V(F(0), F(-10)));
    auto top = MakeBody(soft, BodyType::Static, V(F(0), F(0)));
    auto weight = MakeBody(soft, BodyType::Dynamic, V(F(0), F(-1)), false);
    DistanceJointDef sd;
    sd.Initialize(top, weight, V(F(0), F(0)), V(F(0), F(-1)));
    sd.Stiffness = F(40);
    sd.Damping = F(8);
    // The maximum is well above the rest length of 1, which leaves the spring room to stretch to
    // 1.25; equal limits as above would make it rigid.
    sd.MaxLength = F(10);
    // The refused call must leave the definition usable, since the same one is passed to the right
    // world next.
    EXPECT_THROW(world.CreateJoint(sd), Corvane::Platform::ArgumentException);  // bodies of another world
    soft.CreateJoint(sd);
    // Damping of 8 with mass 1 makes the swing die away as exp(-4t), so after 10 s only the
    // resting position is left to measure.
    for (int i = 0; i < 600; ++i) soft.Step(Q(1, 60), 8, 3);
    EXPECT_NEAR(D(weight->GetPosition().y), -1.25, 0.02);
}

TEST_F(JointTest, MouseJointPullsTowardTargetAndUnchangedTargetDoesNotWake) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*body, Q(1, 2), Q(1, 2));
    MouseJointDef md;
    md.BodyA = ground;
    md.BodyB = body;
    md.Target = V(F(0), F(0));
    md.MaxForce = F(1000);
    // Fills Stiffness and Damping of the definition by reference, from a frequency of 5 and a
    // damping ratio of 0.7.
    JointUtils::LinearStiffness(md.Stiffness, md.Damping, F(5), Q(7, 10), *ground, *body);
    auto mouse = std::static_pointer_cast<MouseJoint>(world.CreateJoint(md));
    body->SetIsAwake(false);
    // Setting the target the joint already has must not wake the body; otherwise a caller
    // repeating the same target would keep it awake for good.
    mouse->SetTarget(V(F(0), F(0)));
    EXPECT_FALSE(body->IsAwake());
    mouse->SetTarget(V(F(3), F(1)));
    EXPECT_TRUE(body->IsAwake());
    // 5 s at this frequency and damping is long enough for the box to settle on the target instead
    // of swinging around it.
    Run(world, 300);
    EXPECT_NEAR(D(body->GetPosition().x), 3.0, 0.02);
    EXPECT_NEAR(D(body->GetPosition().y), 1.0, 0.02);
}

// The beam is held only at its left end, so its weight acts 1 away from the weld and tries to bend
// it down. The wider tolerances on y and angle allow a little sag there.
TEST_F(JointTest, WeldJointKeepsTheBodiesTogether) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto beam = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddBox(*beam, F(1), Q(1, 10));
    WeldJointDef wd;
    wd.Initialize(ground, beam, V(F(0), F(0)));
    world.CreateJoint(wd);
    Run(world, 120);
    EXPECT_NEAR(D(beam->GetPosition().x), 1.0, 0.02);
    EXPECT_NEAR(D(beam->GetPosition().y), 0.0, 0.05);
    EXPECT_NEAR(D(beam->GetAngle()), 0.0, 0.05);
}

TEST_F(JointTest, WheelSpringCarriesTheLoad) {
    World world(V(F(0), F(-10)));
    auto chassis = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto wheel = MakeBody(world, BodyType::Dynamic, V(F(0), F(-1)), false);  // mass 1
    AddCircle(*wheel, Q(1, 4), F(0));
    WheelJointDef jd;
    // The joint starts with the wheel at its anchor, so translation begins at 0 and the axis
    // points up. A wheel hanging lower therefore reads as negative.
    jd.Initialize(chassis, wheel, V(F(0), F(-1)), V(F(0), F(1)));
    jd.Stiffness = F(50);
    jd.Damping = F(10);
    auto joint = std::static_pointer_cast<WheelJoint>(world.CreateJoint(jd));
    // The spring balances when 50 * x = 1 * 10, and 10 s let the damped movement settle before the
    // check.
    Run(world, 600);
    // k x = m g: x = -0.2 along the axis.
    EXPECT_NEAR(D(joint->GetJointTranslation()), -0.2, 0.01);
    EXPECT_NEAR(D(wheel->GetPosition().x), 0.0, 1e-4);
}

TEST_F(JointTest, FrictionJointBrakesWithinItsMaximumForce) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto puck = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);  // mass 1
    FrictionJointDef fd;
    fd.Initialize(ground, puck, V(F(0), F(0)));
    fd.MaxForce = F(2);
    world.CreateJoint(fd);
    puck->SetLinearVelocity(V(F(4), F(0)));
    Run(world, 30);
    // Deceleration F / m = 2: after half a second 3 m/s remain.
    EXPECT_NEAR(D(puck->LinearVelocity.x), 3.0, 1e-3);
    // The remaining 3 m/s are used up in another 1.5 s, or 90 steps. The last 30 steps show that
    // friction stops the puck and doesn't push it backwards.
    Run(world, 120);
    EXPECT_NEAR(D(puck->LinearVelocity.x), 0.0, 1e-3);
}

TEST_F(JointTest, MotorJointDrivesBodyToTheOffset) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto body = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    AddBox(*body, Q(1, 2), Q(1, 2));
    MotorJointDef md;
    md.Initialize(ground, body);
    // The offsets are assigned after Initialize so that these values are the ones the joint starts
    // with. The ground sits at the origin unrotated, so they equal the world position and angle
    // expected at the end.
    md.LinearOffset = V(F(2), F(1));
    md.AngularOffset = Q(1, 2);
    md.MaxForce = F(100);
    md.MaxTorque = F(100);
    world.CreateJoint(md);
    Run(world, 600);
    EXPECT_NEAR(D(body->GetPosition().x), 2.0, 0.01);
    EXPECT_NEAR(D(body->GetPosition().y), 1.0, 0.01);
    EXPECT_NEAR(D(body->GetAngle()), 0.5, 0.01);
}

// The circles have radius 1 and centres 1 apart, so they overlap from the start and form a contact
// before the joint exists.
TEST_F(JointTest, CollideConnectedFalseFiltersExistingContacts) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    AddCircle(*a, F(1));
    AddCircle(*b, F(1));
    world.Step(Q(1, 60), 8, 3);
    ASSERT_EQ(world.ContactCount(), 1);
    RevoluteJointDef jd;
    jd.Initialize(a, b, V(Q(1, 2), F(0)));
    auto joint = world.CreateJoint(jd);
    // CreateJoint doesn't have to drop the contact at once; the check comes after the next step,
    // once the pair has been filtered again.
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(world.ContactCount(), 0);
    world.DestroyJoint(joint);
    EXPECT_EQ(world.JointCount(), 0);
    // Destroying the joint must also unhook it from the bodies that live on, or their edge lists
    // would still refer to it.
    EXPECT_EQ(a->JointEdges.Count, 0);
    // The destroyed contact comes back once the pair is searched again.
    a->Fixtures[0]->Refilter();
    world.Step(Q(1, 60), 8, 3);
    EXPECT_EQ(world.ContactCount(), 1);
}

// Removing a body must take its joints and fixtures with it and report each to the destruction
// listener. The surviving body a must end up with no joint edges.
TEST_F(JointTest, DestroyingBodyDestroysItsJointsFirst) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(3), F(0)));
    RevoluteJointDef jd;
    jd.Initialize(a, b, V(F(1), F(0)));
    world.CreateJoint(jd);
    // Counts the callbacks by kind; the overload chosen tells a joint from a fixture.
    struct Goodbyes : IDestructionListener {
        int joints = 0, fixtures = 0;
        void SayGoodbye(Joint*) override { ++joints; }
        void SayGoodbye(Fixture*) override { ++fixtures; }
    } goodbyes;
    world.DestructionListener = &goodbyes;
    AddCircle(*b, F(1));
    world.DestroyBody(b);
    EXPECT_EQ(goodbyes.joints, 1);
    EXPECT_EQ(goodbyes.fixtures, 1);
    EXPECT_EQ(world.JointCount(), 0);
    EXPECT_EQ(a->JointEdges.Count, 0);
    // The body a is still in the world and the listener goes out of scope first, so the pointer is
    // cleared before either is torn down.
    world.DestructionListener = nullptr;
}

// A rope definition can be filled in but no joint can be made from it. CreateJoint rejects its
// type, names JointType as the bad argument and leaves the joint count at 0.
TEST_F(JointTest, RopeJointDefHasNoJointClass) {
    World world(V(F(0), F(0)));
    RopeJointDef rd;
    rd.BodyA = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    rd.BodyB = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    EXPECT_EQ(rd.LocalAnchorA, V(F(-1), F(0)));
    EXPECT_THAT([&] { world.CreateJoint(rd); },
                ThrowsExactly<Corvane::Platform::ArgumentOutOfRangeException>(::testing::_, "JointType"));
    EXPECT_EQ(world.JointCount(), 0);
}

TEST_F(JointTest, JointUtilsSpringFromFrequency) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    auto b = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)), false);
    a->SetMassData({F(2), V(F(0), F(0)), F(0)});
    b->SetMassData({F(2), V(F(0), F(0)), F(0)});
    Fixed k, c;
    // Two bodies of mass 2 act on each other with the reduced mass 2 * 2 / (2 + 2) = 1. A
    // frequency of 1 and a damping ratio of 0.5 then give k of about 39.48 and c of about 6.28.
    JointUtils::LinearStiffness(k, c, F(1), Q(1, 2), *a, *b);
    // m = 1, omega = 2 pi: k = 4 pi^2, c = 2 * 0.5 * 2 pi.
    EXPECT_NEAR(D(k), 4 * M_PI * M_PI, 1e-5);
    EXPECT_NEAR(D(c), 2 * M_PI, 1e-5);
}

// Pins the dump text exactly, including spacing and the way booleans are written. A change to any
// of these strings changes the output format and must be made here too.
TEST_F(JointTest, DumpLinesOfTheWorldAndItsJoints) {
    World world(V(F(0), F(-10)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto arm = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    RevoluteJointDef jd;
    jd.Initialize(ground, arm, V(F(0), F(0)));
    jd.EnableMotor = true;
    world.CreateJoint(jd);
    MouseJointDef md;
    md.BodyA = ground;
    md.BodyB = arm;
    // The mouse joint is created last and so has index 0 and is written first. It prints only a
    // notice between its braces, yet still takes an index, which is why the revolute joint below
    // is joints[1].
    world.CreateJoint(md);
    auto lines = std::make_shared<Lines>();
    Common::DumpLogger::SetInstance(lines);
    world.Dump();
    // BodyList is newest first: the arm is body 0, the ground body 1.
    const std::vector<std::string> expected = {
        "gravity = (0, -10);",
        "bodies  = 2;",
        "joints  = 2;",
        "{",
        "Mouse joint dumping is not supported.",
        "}",
        "{",
        "  RevoluteJointDef jd;",
        "  jd.bodyA = bodies[1];",
        "  jd.bodyB = bodies[0];",
        "  jd.collideConnected = bool(False);",
        "  jd.localAnchorA.Set(0, 0);",
        "  jd.localAnchorB.Set(-1, 0);",
        "  jd.referenceAngle = 0;",
        "  jd.enableLimit = bool(False);",
        "  jd.lowerAngle = 0;",
        "  jd.upperAngle = 0;",
        "  jd.enableMotor = bool(True);",
        "  jd.motorSpeed = 0;",
        "  jd.maxMotorTorque = 0;",
        "  joints[1] = m_world.CreateJoint(&jd);",
        "}",
    };
    EXPECT_EQ(lines->lines, expected);
}

// A gear refers to two other joints, so the dumped code can only create it once those exist. The
// gear is created before the pulley here, so neither plain list order nor its reverse would put it
// last.
TEST_F(JointTest, DumpWritesGearJointsAfterAllOthers) {
    World world(V(F(0), F(0)));
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(0)));
    auto g1 = MakeBody(world, BodyType::Dynamic, V(F(-2), F(0)));
    auto g2 = MakeBody(world, BodyType::Dynamic, V(F(2), F(0)));
    RevoluteJointDef r1;
    r1.Initialize(ground, g1, V(F(-2), F(0)));
    RevoluteJointDef r2;
    r2.Initialize(ground, g2, V(F(2), F(0)));
    auto j1 = world.CreateJoint(r1);
    auto j2 = world.CreateJoint(r2);
    GearJointDef gd;
    gd.Joint1 = j1;
    gd.Joint2 = j2;
    world.CreateJoint(gd);  // newest: first in the joint list
    PulleyJointDef pd;
    pd.Initialize(g1, g2, V(F(-2), F(5)), V(F(2), F(5)), V(F(-2), F(0)), V(F(2), F(0)), F(1));
    world.CreateJoint(pd);
    auto lines = std::make_shared<Lines>();
    Common::DumpLogger::SetInstance(lines);
    world.Dump();
    std::vector<std::string> heads;
    // Collects the line after each opening brace, which names the definition, and so reduces the
    // dump to the order of its blocks.
    for (size_t i = 1; i < lines->lines.size(); ++i)
        if (lines->lines[i - 1] == "{") heads.push_back(lines->lines[i]);
    const std::vector<std::string> expected = {"  PulleyJointDef jd;", "  RevoluteJointDef jd;", "  RevoluteJointDef jd;",
                                               "  GearJointDef jd;"};
    EXPECT_EQ(heads, expected);
    // The gear names its joints by their index in the joint list (pulley 0, gear 1, j2 2, j1 3).
    EXPECT_NE(std::find(lines->lines.begin(), lines->lines.end(), "  jd.joint1 = joints[3];"), lines->lines.end());
    EXPECT_NE(std::find(lines->lines.begin(), lines->lines.end(), "  jd.joint2 = joints[2];"), lines->lines.end());
}

TEST_F(JointTest, JointsWithoutDumpSayNotSupported) {
    World world(V(F(0), F(0)));
    auto a = MakeBody(world, BodyType::Dynamic, V(F(0), F(0)));
    auto b = MakeBody(world, BodyType::Dynamic, V(F(1), F(0)));
    WeldJointDef wd;
    wd.Initialize(a, b, V(F(0), F(0)));
    auto weld = world.CreateJoint(wd);
    auto lines = std::make_shared<Lines>();
    Common::DumpLogger::SetInstance(lines);
    // Dump is called on the joint itself and not through the world, so there are no header lines
    // or braces and exactly one entry is expected.
    weld->Dump();
    ASSERT_EQ(lines->lines.size(), 1u);
    // The newline belongs to the message itself, since the logger stores what it is given without
    // adding anything.
    EXPECT_EQ(lines->lines[0], "// Dump is not supported for this joint type.\n");
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics::Joints
