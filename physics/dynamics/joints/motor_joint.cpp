/*
 * Solves the motor joint as two velocity constraints, one angular and one linear, whose targets
 * include a share of the current position error. InitVelocityConstraints must run first in a step:
 * it caches arms, masses and errors and reapplies the previous impulses. SolveVelocityConstraints
 * can then be repeated, reading and writing the shared velocity arrays and refining the
 * accumulated impulses within the force and torque limits. No position pass follows, so drift is
 * removed through the velocity bias alone.
 */
#include "physics/dynamics/joints/motor_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

void MotorJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    // Both offsets are taken from the current pose, so a joint built from this definition starts
    // with no error. The linear one is in A's local frame and therefore turns with A.
    LinearOffset = BodyA->GetLocalPoint(BodyB->GetPosition());
    AngularOffset = BodyB->GetAngle() - BodyA->GetAngle();
}

MotorJoint::MotorJoint(const MotorJointDef& def) : TwoBodyJoint(def) {
    _linearOffset = def.LinearOffset;
    _angularOffset = def.AngularOffset;
    _maxForce = def.MaxForce;
    _maxTorque = def.MaxTorque;
    _correctionFactor = def.CorrectionFactor;
}

void MotorJoint::SetLinearOffset(FixedVector2 v) {
    // Setting an unchanged offset does not call WakeBodies, so repeating the same value has no
    // effect.
    if (v.x != _linearOffset.x || v.y != _linearOffset.y) {
        WakeBodies();
        _linearOffset = v;
    }
}

void MotorJoint::SetAngularOffset(Fixed v) {
    WakeAndSet(_angularOffset, v);
}

void MotorJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    const FixedVector2 cA = data.Positions[_indexA].Center;
    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const FixedVector2 cB = data.Positions[_indexB].Center;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qA(aA), qB(aB);

    // The offset is measured from A's origin but impulses act about the centre of mass, hence the
    // subtraction. On B the controlled point is its origin, so its arm is just the negated local
    // centre.
    _rA = Rotate(qA, _linearOffset - _localCenterA);
    _rB = Rotate(qB, -_localCenterB);
    Common::Matrix2x2 K;
    K.Ex.x = mA + mB + iA * _rA.y * _rA.y + iB * _rB.y * _rB.y;
    K.Ex.y = -iA * _rA.x * _rA.y - iB * _rB.x * _rB.y;
    K.Ey.x = K.Ex.y;
    K.Ey.y = mA + mB + iA * _rA.x * _rA.x + iB * _rB.x * _rB.x;
    _linearMass = K.GetInverse();
    _angularMass = iA + iB;
    // Two bodies without rotational response give a sum of zero, which must not be divided; the
    // mass then stays zero and no angular impulse arises.
    if (_angularMass > Fixed(0)) _angularMass = Fixed(1) / _angularMass;

    _linearError = cB + _rB - cA - _rA;
    _angularError = aB - aA - _angularOffset;

    if (data.Step.WarmStarting) {
        // An impulse is force times time, so the stored value is rescaled when the step length
        // changes. A step half as long (DtRatio 0.5) turns 4 into 2.
        _linearImpulse = _linearImpulse * data.Step.DtRatio;
        _angularImpulse = _angularImpulse * data.Step.DtRatio;
        const FixedVector2 P = _linearImpulse;
        vA -= mA * P;
        wA -= iA * (Cross(_rA, P) + _angularImpulse);
        vB += mB * P;
        wB += iB * (Cross(_rB, P) + _angularImpulse);
    } else {
        _linearImpulse = FixedVector2();
        _angularImpulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void MotorJoint::SolveVelocityConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    const Fixed h = data.Step.Dt;
    const Fixed inv_h = data.Step.InvDt;
    {
        // The bias asks for part of the error to be removed within this step. With an error of
        // 0.2, a factor of 0.3 and InvDt of 60, it adds 3.6 to the relative spin.
        const Fixed Cdot = wB - wA + inv_h * _correctionFactor * _angularError;
        Fixed impulse = -_angularMass * Cdot;
        const Fixed oldImpulse = _angularImpulse;
        const Fixed maxImpulse = h * _maxTorque;
        // The limit applies to the running total, not to one iteration. With a total of 0.8, a new
        // 0.5 and a maximum of 1, the total becomes 1 and just 0.2 is applied.
        _angularImpulse = Clamp(_angularImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = _angularImpulse - oldImpulse;
        wA -= iA * impulse;
        wB += iB * impulse;
    }
    {
        // The angular block has already changed wA and wB, so this uses the updated spins.
        const FixedVector2 Cdot = vB + Cross(wB, _rB) - vA - Cross(wA, _rA) + (inv_h * _correctionFactor) * _linearError;
        FixedVector2 impulse = -Common::MathUtils::Mul(_linearMass, Cdot);
        const FixedVector2 oldImpulse = _linearImpulse;
        _linearImpulse += impulse;
        const Fixed maxImpulse = h * _maxForce;
        // Clamping by length keeps the direction, unlike clamping x and y separately: (3, 4) with
        // a maximum of 2.5 becomes (1.5, 2).
        if (_linearImpulse.LengthSquared() > maxImpulse * maxImpulse) {
            _linearImpulse = FixedVector2::Normalize(_linearImpulse);
            _linearImpulse = _linearImpulse * maxImpulse;
        }
        impulse = _linearImpulse - oldImpulse;
        vA -= mA * impulse;
        wA -= iA * Cross(_rA, impulse);
        vB += mB * impulse;
        wB += iB * Cross(_rB, impulse);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void MotorJoint::Dump() {
    using Common::DumpLogger;
    DumpLogger::Log("  MotorJointDef jd;");
    DumpLogger::Log("  jd.bodyA = bodies[" + std::to_string(BodyA->IslandIndex) + "];");
    DumpLogger::Log("  jd.bodyB = bodies[" + std::to_string(BodyB->IslandIndex) + "];");
    DumpLogger::Log("  jd.collideConnected = bool(" + Bool(CollideConnected) + ");");
    DumpLogger::Log("  jd.linearOffset.Set(" + DumpNumber(_linearOffset.x) + ", " + DumpNumber(_linearOffset.y) + ");");
    DumpLogger::Log("  jd.angularOffset = " + DumpNumber(_angularOffset) + ";");
    DumpLogger::Log("  jd.maxForce = " + DumpNumber(_maxForce) + ";");
    DumpLogger::Log("  jd.maxTorque = " + DumpNumber(_maxTorque) + ";");
    DumpLogger::Log("  jd.correctionFactor = " + DumpNumber(_correctionFactor) + ";");
    DumpLogger::Log("  joints[" + std::to_string(Index) + "] = m_world.CreateJoint(&jd);");
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
