/*
 * Ties the motion of two revolute or prismatic joints together across four bodies: A and B are the
 * driven bodies, C and D the ones their joints are attached to. The constructor measures a
 * coordinate for each joint, an angle or a distance along the axis, and stores their weighted sum
 * as the constant to keep. In a step, InitVelocityConstraints caches slots, masses and Jacobians,
 * which the velocity passes use to cancel any change of that sum. The position passes rebuild the
 * Jacobians from the current positions and push the sum back to the constant.
 */
#include "physics/dynamics/joints/gear_joint.h"

#include "physics/dynamics/joints/joint_math.h"
#include "physics/dynamics/joints/prismatic_joint.h"
#include "physics/dynamics/joints/revolute_joint.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;
using Common::MathUtils;

namespace {
// The gear's own bodies are body B of each coupled joint.
const GearJointDef& Checked(const GearJointDef& def) {
    // When both joints are null, the exception names Joint1.
    if (!def.Joint1 || !def.Joint2)
        throw Corvane::Platform::ArgumentNullException("Value cannot be null.", !def.Joint1 ? "Joint1" : "Joint2");
    return def;
}

// Copies the geometry of one coupled joint into the gear and measures its present coordinate. The
// values are copies, so later changes to that joint's anchors do not reach the gear. Joint types
// other than revolute and prismatic end in an exception.
void Couple(const std::shared_ptr<Joint>& joint, const Body& ground, const Body& body, Joints::JointType& type,
            FixedVector2& localAnchorGround, FixedVector2& localAnchorBody, Fixed& referenceAngle,
            FixedVector2& localAxisGround, Fixed& coordinate) {
    type = joint->JointType();
    const Common::Transform xfA = body.Transform;
    const Fixed aA = body.Sweep.A;
    const Common::Transform xfC = ground.Transform;
    const Fixed aC = ground.Sweep.A;
    if (type == Joints::JointType::RevoluteJoint) {
        // The static cast relies on the type tag tested just above.
        auto* revolute = static_cast<RevoluteJoint*>(joint.get());
        localAnchorGround = revolute->LocalAnchorA;
        localAnchorBody = revolute->LocalAnchorB;
        referenceAngle = revolute->ReferenceAngle;
        // A revolute coordinate is a pure angle, so the axis is cleared and the solver does not
        // read it for this type.
        localAxisGround = FixedVector2();
        // The body's angle relative to the ground, less the reference angle: 1.5 - 0.25 - 0.25
        // gives 1.
        coordinate = aA - aC - referenceAngle;
    } else if (type == Joints::JointType::PrismaticJoint) {
        auto* prismatic = static_cast<PrismaticJoint*>(joint.get());
        localAnchorGround = prismatic->LocalAnchorA;
        localAnchorBody = prismatic->LocalAnchorB;
        referenceAngle = prismatic->ReferenceAngle;
        localAxisGround = prismatic->GetLocalAxisA();
        const FixedVector2 pC = localAnchorGround;
        // Brings the body's anchor into the ground's frame: rotate it to world axes, add the
        // offset between the origins, then undo the ground's rotation. Unrotated, with the ground
        // at (1, 0), the body at (4, 0) and a zero body anchor, pA is (3, 0). A ground anchor of
        // (1, 0) and axis (1, 0) then give a coordinate of 2.
        const FixedVector2 pA = MathUtils::MulT(xfC.Rotation, MathUtils::Mul(xfA.Rotation, localAnchorBody) + (xfA.Position - xfC.Position));
        coordinate = FixedVector2::Dot(pA - pC, localAxisGround);
    } else {
        throw Corvane::Platform::ArgumentException("A gear joint couples revolute or prismatic joints only.", "JointType");
    }
}
}  // namespace

GearJoint::GearJoint(const GearJointDef& def)
    : Joint(def, Checked(def).Joint1->BodyB, def.Joint2->BodyB) {
    _joint1 = def.Joint1;
    _joint2 = def.Joint2;
    // The base constructor took body B of each joint as the gear's own pair; body A of each joint
    // serves as its ground.
    _bodyC = _joint1->BodyA;
    _bodyD = _joint2->BodyA;
    Fixed coordinateA, coordinateB;
    Couple(_joint1, *_bodyC, *BodyA, _typeA, _localAnchorC, _localAnchorA, _referenceAngleA, _localAxisC, coordinateA);
    Couple(_joint2, *_bodyD, *BodyB, _typeB, _localAnchorD, _localAnchorB, _referenceAngleB, _localAxisD, coordinateB);
    _ratio = def.Ratio;
    // The sum the position solver returns to. With coordinates 0.5 and 0.25 and a ratio of 2 it is
    // 1.
    _constant = coordinateA + _ratio * coordinateB;
}

void GearJoint::InitVelocityConstraints(SolverData& data) {
    // All four bodies need valid island slots before this runs, because the solver reads and
    // writes the velocities and positions of the grounds as well.
    _indexA = BodyA->IslandIndex;
    _indexB = BodyB->IslandIndex;
    _indexC = _bodyC->IslandIndex;
    _indexD = _bodyD->IslandIndex;
    _lcA = BodyA->Sweep.LocalCenter;
    _lcB = BodyB->Sweep.LocalCenter;
    _lcC = _bodyC->Sweep.LocalCenter;
    _lcD = _bodyD->Sweep.LocalCenter;
    _mA = BodyA->InvMass;
    _mB = BodyB->InvMass;
    _mC = _bodyC->InvMass;
    _mD = _bodyD->InvMass;
    _iA = BodyA->InverseInertia;
    _iB = BodyB->InverseInertia;
    _iC = _bodyC->InverseInertia;
    _iD = _bodyD->InverseInertia;

    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Fixed aC = data.Positions[_indexC].Angle;
    FixedVector2 vC = data.Velocities[_indexC].V;
    Fixed wC = data.Velocities[_indexC].W;
    const Fixed aD = data.Positions[_indexD].Angle;
    FixedVector2 vD = data.Velocities[_indexD].V;
    Fixed wD = data.Velocities[_indexD].W;
    const Common::Rotation qA(aA), qB(aB), qC(aC), qD(aD);

    // Gathers the inverse effective mass from both halves of the gear and is inverted once at the
    // end.
    _mass = Fixed(0);
    if (_typeA == Joints::JointType::RevoluteJoint) {
        // An angle depends on rotation only, so the linear part is zero and both angular factors
        // are 1. The minus sign for the ground is applied where the factors are used.
        _JvAC = FixedVector2();
        _JwA = Fixed(1);
        _JwC = Fixed(1);
        _mass += _iA + _iC;
    } else {
        // The axis is fixed in the ground body and turns with it. The cross products give how much
        // each body's spin moves its anchor along that axis.
        const FixedVector2 u = Rotate(qC, _localAxisC);
        const FixedVector2 rC = Rotate(qC, _localAnchorC - _lcC);
        const FixedVector2 rA = Rotate(qA, _localAnchorA - _lcA);
        _JvAC = u;
        _JwC = Cross(rC, u);
        _JwA = Cross(rA, u);
        _mass += _mC + _mA + _iC * _JwC * _JwC + _iA * _JwA * _JwA;
    }
    if (_typeB == Joints::JointType::RevoluteJoint) {
        _JvBD = FixedVector2();
        // The second coordinate is weighted by the ratio, so its factors carry the ratio and its
        // mass term the square. With ratio 2 and inverse inertias of 0.5 each, the term is 4 * 1 =
        // 4.
        _JwB = _ratio;
        _JwD = _ratio;
        _mass += _ratio * _ratio * (_iB + _iD);
    } else {
        const FixedVector2 u = Rotate(qD, _localAxisD);
        const FixedVector2 rD = Rotate(qD, _localAnchorD - _lcD);
        const FixedVector2 rB = Rotate(qB, _localAnchorB - _lcB);
        _JvBD = _ratio * u;
        _JwD = _ratio * Cross(rD, u);
        _JwB = _ratio * Cross(rB, u);
        _mass += _ratio * _ratio * (_mD + _mB) + _iD * _JwD * _JwD + _iB * _JwB * _JwB;
    }
    // If no body can respond, the zero mass turns every impulse into zero instead of dividing by
    // zero.
    _mass = _mass > Fixed(0) ? Fixed(1) / _mass : Fixed(0);

    if (data.Step.WarmStarting) {
        // Starts from the impulse of the previous solve, so the passes have less left to correct.
        // A and B take it with a plus sign, the grounds with a minus sign.
        vA += (_mA * _impulse) * _JvAC;
        wA += _iA * _impulse * _JwA;
        vB += (_mB * _impulse) * _JvBD;
        wB += _iB * _impulse * _JwB;
        vC -= (_mC * _impulse) * _JvAC;
        wC -= _iC * _impulse * _JwC;
        vD -= (_mD * _impulse) * _JvBD;
        wD -= _iD * _impulse * _JwD;
    } else {
        _impulse = Fixed(0);
    }
    data.Velocities[_indexA].V = vA;
    data.Velocities[_indexA].W = wA;
    data.Velocities[_indexB].V = vB;
    data.Velocities[_indexB].W = wB;
    data.Velocities[_indexC].V = vC;
    data.Velocities[_indexC].W = wC;
    data.Velocities[_indexD].V = vD;
    data.Velocities[_indexD].W = wD;
}

void GearJoint::SolveVelocityConstraints(SolverData& data) {
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    FixedVector2 vC = data.Velocities[_indexC].V;
    Fixed wC = data.Velocities[_indexC].W;
    FixedVector2 vD = data.Velocities[_indexD].V;
    Fixed wD = data.Velocities[_indexD].W;

    // Rate at which the weighted sum of the coordinates changes; the gear holds when it is zero.
    Fixed Cdot = FixedVector2::Dot(_JvAC, vA - vC) + FixedVector2::Dot(_JvBD, vB - vD);
    Cdot += (_JwA * wA - _JwC * wC) + (_JwB * wB - _JwD * wD);
    // With _mass 0.25 and Cdot 2 the impulse is -0.5. The total is not clamped, since the gear
    // must push in both directions.
    const Fixed impulse = -_mass * Cdot;
    _impulse += impulse;

    vA += (_mA * impulse) * _JvAC;
    wA += _iA * impulse * _JwA;
    vB += (_mB * impulse) * _JvBD;
    wB += _iB * impulse * _JwB;
    vC -= (_mC * impulse) * _JvAC;
    wC -= _iC * impulse * _JwC;
    vD -= (_mD * impulse) * _JvBD;
    wD -= _iD * impulse * _JwD;
    data.Velocities[_indexA].V = vA;
    data.Velocities[_indexA].W = wA;
    data.Velocities[_indexB].V = vB;
    data.Velocities[_indexB].W = wB;
    data.Velocities[_indexC].V = vC;
    data.Velocities[_indexC].W = wC;
    data.Velocities[_indexD].V = vD;
    data.Velocities[_indexD].W = wD;
}

// Works on local Jacobians and a local mass, so the cached members the velocity solver and the
// reaction getters read stay as they were.
bool GearJoint::SolvePositionConstraints(SolverData& data) {
    FixedVector2 cA = data.Positions[_indexA].Center;
    Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 cB = data.Positions[_indexB].Center;
    Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 cC = data.Positions[_indexC].Center;
    Fixed aC = data.Positions[_indexC].Angle;
    FixedVector2 cD = data.Positions[_indexD].Center;
    Fixed aD = data.Positions[_indexD].Angle;
    const Common::Rotation qA(aA), qB(aB), qC(aC), qD(aD);

    const Fixed linearError = Fixed(0);
    Fixed coordinateA, coordinateB;
    FixedVector2 JvAC, JvBD;
    Fixed JwA, JwB, JwC, JwD;
    Fixed mass = Fixed(0);

    if (_typeA == Joints::JointType::RevoluteJoint) {
        JvAC = FixedVector2();
        JwA = Fixed(1);
        JwC = Fixed(1);
        mass += _iA + _iC;
        coordinateA = aA - aC - _referenceAngleA;
    } else {
        const FixedVector2 u = Rotate(qC, _localAxisC);
        const FixedVector2 rC = Rotate(qC, _localAnchorC - _lcC);
        const FixedVector2 rA = Rotate(qA, _localAnchorA - _lcA);
        JvAC = u;
        JwC = Cross(rC, u);
        JwA = Cross(rA, u);
        mass += _mC + _mA + _iC * JwC * JwC + _iA * JwA * JwA;
        const FixedVector2 pC = _localAnchorC - _lcC;
        // Solver positions are centres of mass, not body origins. Both pA and pC are therefore
        // measured from the ground's centre of mass, and their difference equals the one measured
        // in Couple.
        const FixedVector2 pA = MathUtils::MulT(qC, rA + (cA - cC));
        coordinateA = FixedVector2::Dot(pA - pC, _localAxisC);
    }
    if (_typeB == Joints::JointType::RevoluteJoint) {
        JvBD = FixedVector2();
        JwB = _ratio;
        JwD = _ratio;
        mass += _ratio * _ratio * (_iB + _iD);
        coordinateB = aB - aD - _referenceAngleB;
    } else {
        const FixedVector2 u = Rotate(qD, _localAxisD);
        const FixedVector2 rD = Rotate(qD, _localAnchorD - _lcD);
        const FixedVector2 rB = Rotate(qB, _localAnchorB - _lcB);
        JvBD = _ratio * u;
        JwD = _ratio * Cross(rD, u);
        JwB = _ratio * Cross(rB, u);
        mass += _ratio * _ratio * (_mD + _mB) + _iD * JwD * JwD + _iB * JwB * JwB;
        const FixedVector2 pD = _localAnchorD - _lcD;
        const FixedVector2 pB = MathUtils::MulT(qD, rB + (cB - cD));
        coordinateB = FixedVector2::Dot(pB - pD, _localAxisD);
    }

    // Drift from the stored constant. Coordinates 0.75 and 0.25 with ratio 2 and constant 1 give
    // 0.25.
    const Fixed C = (coordinateA + _ratio * coordinateB) - _constant;
    Fixed impulse = Fixed(0);
    // Here mass is still the uninverted sum, so it divides; a drift of 0.25 with mass 4 gives
    // -0.0625. Zero mass means nothing can move and leaves the impulse at zero.
    if (mass > Fixed(0)) impulse = -C / mass;

    cA += (_mA * impulse) * JvAC;
    aA += _iA * impulse * JwA;
    cB += (_mB * impulse) * JvBD;
    aB += _iB * impulse * JwB;
    cC -= (_mC * impulse) * JvAC;
    aC -= _iC * impulse * JwC;
    cD -= (_mD * impulse) * JvBD;
    aD -= _iD * impulse * JwD;
    data.Positions[_indexA].Center = cA;
    data.Positions[_indexA].Angle = aA;
    data.Positions[_indexB].Center = cB;
    data.Positions[_indexB].Angle = aB;
    data.Positions[_indexC].Center = cC;
    data.Positions[_indexC].Angle = aC;
    data.Positions[_indexD].Center = cD;
    data.Positions[_indexD].Angle = aD;
    return linearError < Settings::LinearSlop;
}

// Logs C++ statements that would build this gear again. Bodies are named by their island index and
// joints by Index, so those numbers must be current when this is called.
void GearJoint::Dump() {
    using Common::DumpLogger;
    DumpLogger::Log("  GearJointDef jd;");
    DumpLogger::Log("  jd.bodyA = bodies[" + std::to_string(BodyA->IslandIndex) + "];");
    DumpLogger::Log("  jd.bodyB = bodies[" + std::to_string(BodyB->IslandIndex) + "];");
    DumpLogger::Log("  jd.collideConnected = bool(" + Bool(CollideConnected) + ");");
    // The emitted code reads both coupled joints from the array, so their own statements have to
    // run before these.
    DumpLogger::Log("  jd.joint1 = joints[" + std::to_string(_joint1->Index) + "];");
    DumpLogger::Log("  jd.joint2 = joints[" + std::to_string(_joint2->Index) + "];");
    DumpLogger::Log("  jd.ratio = " + DumpNumber(_ratio) + ";");
    DumpLogger::Log("  joints[" + std::to_string(Index) + "] = m_world.CreateJoint(&jd);");
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
