/*
 * Holds what the joint classes share: construction from a definition, the factory that picks the
 * concrete class, default debug output, and the conversion of a frequency and damping ratio into
 * spring constants. A definition passed to Create is matched to its class, whose constructor
 * passes it on to one of the Joint constructors, where missing bodies are rejected. The spring
 * helpers stand apart and need only the two bodies' mass or inertia.
 */
#include "physics/dynamics/joints/joint.h"

#include "physics/dynamics/joints/distance_joint.h"
#include "physics/dynamics/joints/friction_joint.h"
#include "physics/dynamics/joints/gear_joint.h"
#include "physics/dynamics/joints/motor_joint.h"
#include "physics/dynamics/joints/mouse_joint.h"
#include "physics/dynamics/joints/prismatic_joint.h"
#include "physics/dynamics/joints/pulley_joint.h"
#include "physics/dynamics/joints/revolute_joint.h"
#include "physics/dynamics/joints/weld_joint.h"
#include "physics/dynamics/joints/wheel_joint.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

std::string DumpNumber(Fixed v) { return v.ToString(); }

Joint::Joint(const JointDef& def)
    : BodyA(def.BodyA), BodyB(def.BodyB), CollideConnected(def.CollideConnected), UserData(def.UserData),
      _jointType(def.JointType) {
    // Checks the members after the copy; if both bodies are missing, the exception names BodyA.
    if (!BodyA || !BodyB) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", !BodyA ? "BodyA" : "BodyB");
}

// Takes the bodies from the arguments and ignores those in the definition, as the gear joint
// needs.
Joint::Joint(const JointDef& def, std::shared_ptr<Body> bodyA, std::shared_ptr<Body> bodyB)
    : BodyA(std::move(bodyA)), BodyB(std::move(bodyB)), CollideConnected(def.CollideConnected), UserData(def.UserData),
      _jointType(def.JointType) {
    if (!BodyA || !BodyB) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", !BodyA ? "BodyA" : "BodyB");
}

void Joint::Dump() { Common::DumpLogger::Log("// Dump is not supported for this joint type.\n"); }

// Draws a line from each body's origin to its anchor and one between the anchors, so a gap between
// the anchors shows up as a segment.
void Joint::Draw(Common::IDrawer& drawer) {
    const FixedVector2 x1 = BodyA->GetTransform().Position;
    const FixedVector2 x2 = BodyB->GetTransform().Position;
    const FixedVector2 p1 = GetAnchorA();
    const FixedVector2 p2 = GetAnchorB();
    const Common::Color color = Common::Color::FromArgb(128, 204, 204);
    drawer.DrawSegment(x1, p1, color);
    drawer.DrawSegment(p1, p2, color);
    drawer.DrawSegment(x2, p2, color);
}

// The choice follows the C++ class of the definition, not its JointType field. A new joint type
// needs a line here, or its definition falls through to the exception.
std::shared_ptr<Joint> Joint::Create(const JointDef& def) {
    if (auto* d = dynamic_cast<const RevoluteJointDef*>(&def)) return std::make_shared<RevoluteJoint>(*d);
    if (auto* d = dynamic_cast<const PrismaticJointDef*>(&def)) return std::make_shared<PrismaticJoint>(*d);
    if (auto* d = dynamic_cast<const DistanceJointDef*>(&def)) return std::make_shared<DistanceJoint>(*d);
    if (auto* d = dynamic_cast<const PulleyJointDef*>(&def)) return std::make_shared<PulleyJoint>(*d);
    if (auto* d = dynamic_cast<const MouseJointDef*>(&def)) return std::make_shared<MouseJoint>(*d);
    if (auto* d = dynamic_cast<const GearJointDef*>(&def)) return std::make_shared<GearJoint>(*d);
    if (auto* d = dynamic_cast<const WheelJointDef*>(&def)) return std::make_shared<WheelJoint>(*d);
    if (auto* d = dynamic_cast<const WeldJointDef*>(&def)) return std::make_shared<WeldJoint>(*d);
    if (auto* d = dynamic_cast<const FrictionJointDef*>(&def)) return std::make_shared<FrictionJoint>(*d);
    if (auto* d = dynamic_cast<const MotorJointDef*>(&def)) return std::make_shared<MotorJoint>(*d);
    throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "JointType");
}

namespace {
// Two masses combine as a product over a sum: 2 and 6 give 12 / 8 = 1.5. A zero mass counts as
// immovable, so the other body's mass is used alone; two zeros give zero and avoid the division.
Fixed EffectiveMass(Fixed mA, Fixed mB) {
    if (mA > Fixed(0) && mB > Fixed(0)) return mA * mB / (mA + mB);
    if (mA > Fixed(0)) return mA;
    return mB;
}
void Spring(Fixed& stiffness, Fixed& damping, Fixed frequencyHertz, Fixed dampingRatio, Fixed m) {
    // Converts hertz to radians per second. With frequency 1, mass 2 and damping ratio 0.5, omega
    // is about 6.28, stiffness about 78.96 and damping about 12.57. Zero mass or zero frequency
    // yields no spring at all.
    const Fixed omega = (Fixed(2) * Settings::Pi) * frequencyHertz;
    stiffness = (m * omega) * omega;
    damping = ((Fixed(2) * m) * dampingRatio) * omega;
}
}  // namespace

void JointUtils::LinearStiffness(Fixed& stiffness, Fixed& damping, Fixed frequencyHertz, Fixed dampingRatio,
                                 const Body& bodyA, const Body& bodyB) {
    Spring(stiffness, damping, frequencyHertz, dampingRatio, EffectiveMass(bodyA.Mass(), bodyB.Mass()));
}

void JointUtils::AngularStiffness(Fixed& stiffness, Fixed& damping, Fixed frequencyHertz, Fixed dampingRatio,
                                  const Body& bodyA, const Body& bodyB) {
    // Same formula as for the linear case, but rotational inertia takes the place of mass, so the
    // results are per radian.
    Spring(stiffness, damping, frequencyHertz, dampingRatio, EffectiveMass(bodyA.Inertia(), bodyB.Inertia()));
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
