/*
 * Pins two bodies together at one point, with an optional motor and angle range acting on their
 * relative rotation. InitVelocityConstraints caches arms, effective masses and the joint angle for
 * the step and applies the impulses kept from the previous one. SolveVelocityConstraints then
 * refines those accumulated impulses, and SolvePositionConstraints removes the drift left in the
 * positions. Both solvers read values cached by the first method, so it must run before them.
 * Every impulse is applied to the two bodies with opposite signs, and the setters change limit and
 * motor settings that the next solve picks up.
 */
#include "physics/dynamics/joints/revolute_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

// Both local anchors come from the same world point, so the joint starts without position error,
// provided the bodies are already placed. The parameters are moved from, so the code below must
// read BodyA and BodyB, not bA and bB. ReferenceAngle records the present angle difference, which
// makes the joint angle start at zero.
void RevoluteJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    LocalAnchorA = BodyA->GetLocalPoint(anchor);
    LocalAnchorB = BodyB->GetLocalPoint(anchor);
    ReferenceAngle = BodyB->GetAngle() - BodyA->GetAngle();
}

RevoluteJoint::RevoluteJoint(const RevoluteJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    ReferenceAngle = def.ReferenceAngle;
    _lowerAngle = def.LowerAngle;
    _upperAngle = def.UpperAngle;
    _maxMotorTorque = def.MaxMotorTorque;
    _motorSpeed = def.MotorSpeed;
    _enableLimit = def.EnableLimit;
    _enableMotor = def.EnableMotor;
}

// Measured from ReferenceAngle and not wrapped to one turn. With body angles 0.25 and 1.0 and a
// reference of 0.5, the result is 0.25.
Fixed RevoluteJoint::GetJointAngle() const { return BodyB->Sweep.A - BodyA->Sweep.A - ReferenceAngle; }
Fixed RevoluteJoint::GetJointSpeed() const { return BodyB->AngularVelocity - BodyA->AngularVelocity; }

// When WakeAndSet returns false the accumulated limit impulses are kept, so they can still warm
// start the next step. Otherwise they are cleared, because they belong to the former limit state.
void RevoluteJoint::EnableLimit(bool flag) {
    if (!WakeAndSet(_enableLimit, flag)) return;
    _lowerImpulse = Fixed(0);
    _upperImpulse = Fixed(0);
}

// Differences up to Epsilon are ignored, which keeps the warm-start impulses when the same range
// is set again. A real change drops them, since they were built up against the old bounds. The
// values are stored as given, so the caller keeps lower <= upper.
void RevoluteJoint::SetLimits(Fixed lower, Fixed upper) {
    if (Abs(lower - _lowerAngle) > Settings::Epsilon || Abs(upper - _upperAngle) > Settings::Epsilon) {
        WakeBodies();
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
        _lowerAngle = lower;
        _upperAngle = upper;
    }
}

// The motor impulse is not cleared here; InitVelocityConstraints zeroes it at the next step if the
// motor is off. Until then GetMotorTorque still reports the last value.
void RevoluteJoint::EnableMotor(bool flag) {
    WakeAndSet(_enableMotor, flag);
}

void RevoluteJoint::SetMotorSpeed(Fixed speed) {
    WakeAndSet(_motorSpeed, speed);
}

// Must not be negative, because the solver clamps the motor impulse to plus or minus this torque
// times the step length.
void RevoluteJoint::SetMaxMotorTorque(Fixed torque) {
    WakeAndSet(_maxMotorTorque, torque);
}

void RevoluteJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();

    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qA(aA), qB(aB);

    _rA = Rotate(qA, LocalAnchorA - _localCenterA);
    _rB = Rotate(qB, LocalAnchorB - _localCenterB);

    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    // K maps an impulse at the anchor to the change in relative anchor velocity. Ex and Ey are its
    // columns, and it is symmetric. With mA = iA = 0, mB = iB = 1 and _rB = (0, 2), Ex.x is 1 + 4
    // = 5, Ey.y is 1 and the mixed terms are 0.
    _K.Ex.x = mA + mB + _rA.y * _rA.y * iA + _rB.y * _rB.y * iB;
    _K.Ey.x = -_rA.y * _rA.x * iA - _rB.y * _rB.x * iB;
    _K.Ex.y = _K.Ey.x;
    _K.Ey.y = mA + mB + _rA.x * _rA.x * iA + _rB.x * _rB.x * iB;

    _axialMass = iA + iB;
    bool fixedRotation;
    // If neither body can rotate, the sum stays zero instead of being inverted, and the motor and
    // limit impulses are dropped below so that warm starting cannot apply them.
    if (_axialMass > Fixed(0)) {
        _axialMass = Fixed(1) / _axialMass;
        fixedRotation = false;
    } else {
        fixedRotation = true;
    }
    _angle = aB - aA - ReferenceAngle;
    if (!_enableLimit || fixedRotation) {
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
    if (!_enableMotor || fixedRotation) _motorImpulse = Fixed(0);

    if (data.Step.WarmStarting) {
        // Rescales the kept impulses to the new step length; with DtRatio 0.5 an impulse of 4
        // starts at 2.
        _impulse = _impulse * data.Step.DtRatio;
        _motorImpulse = _motorImpulse * data.Step.DtRatio;
        _lowerImpulse = _lowerImpulse * data.Step.DtRatio;
        _upperImpulse = _upperImpulse * data.Step.DtRatio;
        const Fixed axialImpulse = _motorImpulse + _lowerImpulse - _upperImpulse;
        const FixedVector2 P(_impulse.x, _impulse.y);
        vA -= mA * P;
        wA -= iA * (Cross(_rA, P) + axialImpulse);
        vB += mB * P;
        wB += iB * (Cross(_rB, P) + axialImpulse);
    } else {
        _impulse = FixedVector2();
        _motorImpulse = Fixed(0);
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void RevoluteJoint::SolveVelocityConstraints(SolverData& data) {
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    const bool fixedRotation = iA + iB == Fixed(0);

    if (_enableMotor && !fixedRotation) {
        // Speed error relative to the motor target. With iA = 0, iB = 2, wB = 1 and a target of 3,
        // the error is -2, _axialMass is 0.5 and the impulse is 1, which brings wB to 3.
        const Fixed Cdot = wB - wA - _motorSpeed;
        Fixed impulse = -_axialMass * Cdot;
        const Fixed oldImpulse = _motorImpulse;
        const Fixed maxImpulse = data.Step.Dt * _maxMotorTorque;
        // The clamp is on the running total, not on this increment, so repeated iterations cannot
        // exceed the torque allowed for the step. Only the difference from the old total is
        // applied to the bodies.
        _motorImpulse = Clamp(_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = _motorImpulse - oldImpulse;
        wA -= iA * impulse;
        wB += iB * impulse;
    }

    if (_enableLimit && !fixedRotation) {
        {
            const Fixed C = _angle - _lowerAngle;
            const Fixed Cdot = wB - wA;
            // While there is still room above the limit, C * InvDt permits the speed that would
            // just use it up in this step. With C = 0.1 and InvDt = 60, a Cdot of -4 needs no
            // impulse, while -10 is reduced to -6. Once the limit is passed, Max drops C and only
            // further motion is stopped; SolvePositionConstraints repairs the overlap.
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _lowerImpulse;
            _lowerImpulse = Max(_lowerImpulse + impulse, Fixed(0));
            impulse = _lowerImpulse - oldImpulse;
            wA -= iA * impulse;
            wB += iB * impulse;
        }
        {
            // Mirror image of the lower limit: C and Cdot change sign so the accumulated impulse
            // can again be held at zero or above, and it is applied to the bodies the other way
            // round.
            const Fixed C = _upperAngle - _angle;
            const Fixed Cdot = wA - wB;
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _upperImpulse;
            _upperImpulse = Max(_upperImpulse + impulse, Fixed(0));
            impulse = _upperImpulse - oldImpulse;
            wA += iA * impulse;
            wB -= iB * impulse;
        }
    }

    {
        // Solved after the motor and limit, because their angular changes also move the anchors.
        // Coming last, it leaves the two anchor velocities matched.
        const FixedVector2 Cdot = vB + Cross(wB, _rB) - vA - Cross(wA, _rA);
        const FixedVector2 impulse = _K.Solve(-Cdot);
        _impulse.x += impulse.x;
        _impulse.y += impulse.y;
        vA -= mA * impulse;
        wA -= iA * Cross(_rA, impulse);
        vB += mB * impulse;
        wB += iB * Cross(_rB, impulse);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

bool RevoluteJoint::SolvePositionConstraints(SolverData& data) {
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    Fixed angularError = Fixed(0);
    Fixed positionError = Fixed(0);
    const bool fixedRotation = _invIa + _invIb == Fixed(0);

    if (_enableLimit && !fixedRotation) {
        const Fixed angle = aB - aA - ReferenceAngle;
        Fixed C = Fixed(0);
        if (Abs(_upperAngle - _lowerAngle) < Fixed(2) * Settings::AngularSlop) {
            C = Clamp(angle - _lowerAngle, -Settings::MaxAngularCorrection, Settings::MaxAngularCorrection);
        } else if (angle <= _lowerAngle) {
            // Aims one AngularSlop short of the limit, so that contact with the limit is kept
            // instead of flickering. If the slop were 0.02, an angle 0.10 below the limit would
            // give C = -0.08, and one 0.01 below would clamp to 0.
            C = Clamp(angle - _lowerAngle + Settings::AngularSlop, -Settings::MaxAngularCorrection, Fixed(0));
        } else if (angle >= _upperAngle) {
            C = Clamp(angle - _upperAngle - Settings::AngularSlop, Fixed(0), Settings::MaxAngularCorrection);
        }
        const Fixed limitImpulse = -_axialMass * C;
        aA -= iA * limitImpulse;
        aB += iB * limitImpulse;
        angularError = Abs(C);
    }

    {
        // Rotations, arms and K are rebuilt from aA and aB because the limit step above may have
        // just turned the bodies.
        const Common::Rotation qA(aA), qB(aB);
        const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
        const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
        const FixedVector2 C = cB + rB - cA - rA;
        positionError = C.Length();
        Common::Matrix2x2 K;
        K.Ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
        K.Ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
        K.Ex.y = K.Ey.x;
        K.Ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
        const FixedVector2 impulse = -K.Solve(C);
        cA -= mA * impulse;
        aA -= iA * Cross(rA, impulse);
        cB += mB * impulse;
        aB += iB * Cross(rB, impulse);
    }
    StorePositions(data, cA, aA, cB, aB);
    // Each error was taken before the correction it led to, so true means that the pass found the
    // joint within tolerance, not that it has just been brought there.
    return positionError <= Settings::LinearSlop && angularError <= Settings::AngularSlop;
}

void RevoluteJoint::Dump() {
    using Common::DumpLogger;
    DumpLogger::Log("  RevoluteJointDef jd;");
    // Bodies and joints are written as array indices, so IslandIndex and Index must match the
    // order of the bodies and joints arrays in the dumped text.
    DumpLogger::Log("  jd.bodyA = bodies[" + std::to_string(BodyA->IslandIndex) + "];");
    DumpLogger::Log("  jd.bodyB = bodies[" + std::to_string(BodyB->IslandIndex) + "];");
    DumpLogger::Log("  jd.collideConnected = bool(" + Bool(CollideConnected) + ");");
    DumpLogger::Log("  jd.localAnchorA.Set(" + DumpNumber(LocalAnchorA.x) + ", " + DumpNumber(LocalAnchorA.y) + ");");
    DumpLogger::Log("  jd.localAnchorB.Set(" + DumpNumber(LocalAnchorB.x) + ", " + DumpNumber(LocalAnchorB.y) + ");");
    DumpLogger::Log("  jd.referenceAngle = " + DumpNumber(ReferenceAngle) + ";");
    DumpLogger::Log("  jd.enableLimit = bool(" + Bool(_enableLimit) + ");");
    DumpLogger::Log("  jd.lowerAngle = " + DumpNumber(_lowerAngle) + ";");
    DumpLogger::Log("  jd.upperAngle = " + DumpNumber(_upperAngle) + ";");
    DumpLogger::Log("  jd.enableMotor = bool(" + Bool(_enableMotor) + ");");
    DumpLogger::Log("  jd.motorSpeed = " + DumpNumber(_motorSpeed) + ";");
    DumpLogger::Log("  jd.maxMotorTorque = " + DumpNumber(_maxMotorTorque) + ";");
    DumpLogger::Log("  joints[" + std::to_string(Index) + "] = m_world.CreateJoint(&jd);");
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
