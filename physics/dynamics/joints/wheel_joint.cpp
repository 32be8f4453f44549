/*
 * Lets body B slide along an axis fixed in body A and spin freely, while holding it on the line of
 * that axis. A spring along the axis, a translation range and a motor on the relative spin are
 * optional. InitVelocityConstraints turns the axes into world space, derives one scalar mass per
 * constraint and applies the kept impulses. SolveVelocityConstraints then treats spring, motor,
 * limits and the sideways constraint in turn, each seeing the velocities left by the one before.
 * SolvePositionConstraints corrects limit overshoot and sideways drift, using some of the values
 * cached for the step, so initialization must come first.
 */
#include "physics/dynamics/joints/wheel_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

// The axis is given in world space and stored in A's frame, so it turns with A. It is not
// normalized here, so pass a unit vector; an axis of length 2 would double every translation
// measured along it.
void WheelJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor, FixedVector2 axis) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    LocalAnchorA = BodyA->GetLocalPoint(anchor);
    LocalAnchorB = BodyB->GetLocalPoint(anchor);
    LocalAxisA = BodyA->GetLocalVector(axis);
}

WheelJoint::WheelJoint(const WheelJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    _localXAxisA = def.LocalAxisA;
    // Crossing with 1 turns the axis a quarter turn counterclockwise: (1, 0) gives (0, 1). This is
    // the direction in which movement is blocked.
    _localYAxisA = Cross(Fixed(1), _localXAxisA);
    _lowerTranslation = def.LowerTranslation;
    _upperTranslation = def.UpperTranslation;
    _enableLimit = def.EnableLimit;
    _maxMotorTorque = def.MaxMotorTorque;
    _motorSpeed = def.MotorSpeed;
    _enableMotor = def.EnableMotor;
    _stiffness = def.Stiffness;
    _damping = def.Damping;
}

// Sums the sideways impulse along _ay and the net axial impulse along _ax. Both axes are the world
// directions cached by InitVelocityConstraints, so the result describes the latest step.
FixedVector2 WheelJoint::GetReactionForce(Fixed invDt) const {
    return invDt * (_impulse * _ay + (_springImpulse + _lowerImpulse - _upperImpulse) * _ax);
}

// Signed distance from anchor A to anchor B along A's axis. An offset of (3, 4) on the axis (1, 0)
// gives 3; the sideways 4 is ignored.
Fixed WheelJoint::GetJointTranslation() const {
    const FixedVector2 pA = BodyA->GetWorldPoint(LocalAnchorA);
    const FixedVector2 pB = BodyB->GetWorldPoint(LocalAnchorB);
    const FixedVector2 d = pB - pA;
    const FixedVector2 axis = BodyA->GetWorldVector(_localXAxisA);
    return FixedVector2::Dot(d, axis);
}

// Time derivative of the joint translation, by the product rule. The first term is there because
// the axis itself turns with body A, the second is the relative anchor velocity along the axis. It
// reads the bodies directly and not the solver's cached arms, so it does not depend on a step
// having run.
Fixed WheelJoint::GetJointLinearSpeed() const {
    const Body* bA = BodyA.get();
    const Body* bB = BodyB.get();
    const FixedVector2 rA = Rotate(bA->Transform.Rotation, LocalAnchorA - bA->Sweep.LocalCenter);
    const FixedVector2 rB = Rotate(bB->Transform.Rotation, LocalAnchorB - bB->Sweep.LocalCenter);
    const FixedVector2 p1 = bA->Sweep.C + rA;
    const FixedVector2 p2 = bB->Sweep.C + rB;
    const FixedVector2 d = p2 - p1;
    const FixedVector2 axis = Rotate(bA->Transform.Rotation, _localXAxisA);
    const FixedVector2 vA = bA->LinearVelocity, vB = bB->LinearVelocity;
    const Fixed wA = bA->AngularVelocity, wB = bB->AngularVelocity;
    return FixedVector2::Dot(d, Cross(wA, axis)) +
           FixedVector2::Dot(axis, vB + Cross(wB, rB) - vA - Cross(wA, rA));
}

// Plain difference of the body angles with no reference angle, so it need not be zero when the
// joint is created: 0.2 and 0.5 give 0.3.
Fixed WheelJoint::GetJointAngle() const { return BodyB->Sweep.A - BodyA->Sweep.A; }
Fixed WheelJoint::GetJointAngularSpeed() const { return BodyB->AngularVelocity - BodyA->AngularVelocity; }

void WheelJoint::EnableLimit(bool flag) {
    if (!WakeAndSet(_enableLimit, flag)) return;
    _lowerImpulse = Fixed(0);
    _upperImpulse = Fixed(0);
}

// Compared exactly, so any difference at all wakes the bodies and clears the limit impulses, which
// were gathered against the old range. Keep lower <= upper; the values are not reordered.
void WheelJoint::SetLimits(Fixed lower, Fixed upper) {
    if (lower != _lowerTranslation || upper != _upperTranslation) {
        WakeBodies();
        _lowerTranslation = lower;
        _upperTranslation = upper;
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
}

void WheelJoint::EnableMotor(bool flag) {
    WakeAndSet(_enableMotor, flag);
}

// The new target is read at the next velocity solve; the impulse gathered so far stays as its
// starting point.
void WheelJoint::SetMotorSpeed(Fixed speed) {
    WakeAndSet(_motorSpeed, speed);
}

void WheelJoint::SetMaxMotorTorque(Fixed torque) {
    WakeAndSet(_maxMotorTorque, torque);
}

void WheelJoint::InitVelocityConstraints(SolverData& data) {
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

    const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
    const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
    const FixedVector2 d = cB + rB - cA - rA;

    _ay = Rotate(qA, _localYAxisA);
    // A's arm runs from its centre to anchor B, hence d + rA, because the axis turns with A and
    // sweeps past B's anchor. B's arm is just rB. With d + rA = (3, 0) and _ay = (0, 1), _sAy is
    // 3.
    _sAy = Cross(d + rA, _ay);
    _sBy = Cross(rB, _ay);
    _mass = mA + mB + iA * _sAy * _sAy + iB * _sBy * _sBy;
    // Zero means that neither body can respond; it is left as zero so the impulse comes out as
    // zero without a division.
    if (_mass > Fixed(0)) _mass = Fixed(1) / _mass;

    _ax = Rotate(qA, _localXAxisA);
    _sAx = Cross(d + rA, _ax);
    _sBx = Cross(rB, _ax);
    const Fixed invMass = mA + mB + iA * _sAx * _sAx + iB * _sBx * _sBx;
    _axialMass = invMass > Fixed(0) ? Fixed(1) / invMass : Fixed(0);

    _springMass = Fixed(0);
    _bias = Fixed(0);
    _gamma = Fixed(0);
    if (_stiffness > Fixed(0) && invMass > Fixed(0)) {
        _springMass = Fixed(1) / invMass;
        const Fixed C = FixedVector2::Dot(d, _ax);
        const Fixed h = data.Step.Dt;
        // Softens the axial constraint into a damped spring that rests where the translation is
        // zero. With h = 0.1, stiffness 50, damping 0 and C = 0.1, _gamma is 1 / 0.5 = 2 and _bias
        // is 1. An invMass of 2 then gives _springMass 1 / 4, so from rest the first impulse is
        // -0.25, pulling B back.
        _gamma = h * (_damping + h * _stiffness);
        if (_gamma > Fixed(0)) _gamma = Fixed(1) / _gamma;
        _bias = C * h * _stiffness * _gamma;
        _springMass = invMass + _gamma;
        if (_springMass > Fixed(0)) _springMass = Fixed(1) / _springMass;
    } else {
        // Clears what an earlier, active spring left behind, so warm starting does not push along
        // the axis.
        _springImpulse = Fixed(0);
    }

    if (_enableLimit) {
        // Needed only by the limit blocks of the velocity solver, which run under the same flag.
        _translation = FixedVector2::Dot(_ax, d);
    } else {
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }

    if (_enableMotor) {
        _motorMass = iA + iB;
        if (_motorMass > Fixed(0)) _motorMass = Fixed(1) / _motorMass;
    } else {
        // A zero mass and impulse are what switch the motor off: the motor block in
        // SolveVelocityConstraints does not test the flag.
        _motorMass = Fixed(0);
        _motorImpulse = Fixed(0);
    }

    if (data.Step.WarmStarting) {
        _impulse = _impulse * data.Step.DtRatio;
        _springImpulse = _springImpulse * data.Step.DtRatio;
        _motorImpulse = _motorImpulse * data.Step.DtRatio;
        // The lower limit pushes B along +_ax and the upper one along -_ax, so they enter with
        // opposite signs. Spring 1, lower 3 and upper 0 give 4.
        const Fixed axialImpulse = _springImpulse + _lowerImpulse - _upperImpulse;
        const FixedVector2 P = _impulse * _ay + axialImpulse * _ax;
        // The motor impulse is a pure torque and joins the angular sums only; it must not appear
        // in P.
        const Fixed LA = _impulse * _sAy + axialImpulse * _sAx + _motorImpulse;
        const Fixed LB = _impulse * _sBy + axialImpulse * _sBx + _motorImpulse;
        vA -= _invMassA * P;
        wA -= _invIa * LA;
        vB += _invMassB * P;
        wB += _invIb * LB;
    } else {
        _impulse = Fixed(0);
        _springImpulse = Fixed(0);
        _motorImpulse = Fixed(0);
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void WheelJoint::SolveVelocityConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);

    {
        const Fixed Cdot = FixedVector2::Dot(_ax, vB - vA) + _sBx * wB - _sAx * wA;
        // Without a spring _springMass is zero and this block does nothing. With one, the _gamma
        // term accounts for the impulse already applied, so iterations converge on the spring
        // force instead of a rigid stop.
        const Fixed impulse = -_springMass * (Cdot + _bias + _gamma * _springImpulse);
        _springImpulse += impulse;
        const FixedVector2 P = impulse * _ax;
        const Fixed LA = impulse * _sAx;
        const Fixed LB = impulse * _sBx;
        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    }
    {
        const Fixed Cdot = wB - wA - _motorSpeed;
        Fixed impulse = -_motorMass * Cdot;
        const Fixed oldImpulse = _motorImpulse;
        const Fixed maxImpulse = data.Step.Dt * _maxMotorTorque;
        // Bounds the total for the step, not the single increment; the bodies receive just the
        // change. With a bound of 2, a total of 1.5 and a new impulse of 1, only 0.5 is applied.
        _motorImpulse = Clamp(_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = _motorImpulse - oldImpulse;
        wA -= iA * impulse;
        wB += iB * impulse;
    }
    if (_enableLimit) {
        {
            const Fixed C = _translation - _lowerTranslation;
            const Fixed Cdot = FixedVector2::Dot(_ax, vB - vA) + _sBx * wB - _sAx * wA;
            // Lets B approach the lower bound as fast as it can without passing it in this step.
            // With C = 0.5 and InvDt = 10 the allowed speed is 5; at Cdot = -8 and _axialMass 0.5
            // the impulse is 1.5, which brings the speed to -5. Past the bound C counts as zero,
            // and the overlap is left to the position solver.
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _lowerImpulse;
            _lowerImpulse = Max(_lowerImpulse + impulse, Fixed(0));
            impulse = _lowerImpulse - oldImpulse;
            const FixedVector2 P = impulse * _ax;
            const Fixed LA = impulse * _sAx;
            const Fixed LB = impulse * _sBx;
            vA -= mA * P;
            wA -= iA * LA;
            vB += mB * P;
            wB += iB * LB;
        }
        {
            const Fixed C = _upperTranslation - _translation;
            // Sign-flipped twin of the lower bound, so that a positive impulse again means pushing
            // back into the range; hence the reversed signs where it is applied.
            const Fixed Cdot = FixedVector2::Dot(_ax, vA - vB) + _sAx * wA - _sBx * wB;
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _upperImpulse;
            _upperImpulse = Max(_upperImpulse + impulse, Fixed(0));
            impulse = _upperImpulse - oldImpulse;
            const FixedVector2 P = impulse * _ax;
            const Fixed LA = impulse * _sAx;
            const Fixed LB = impulse * _sBx;
            vA += mA * P;
            wA += iA * LA;
            vB -= mB * P;
            wB -= iB * LB;
        }
    }
    {
        // Comes last, so the sideways velocity is cancelled after the spring, motor and limits
        // have had their effect, and B leaves the solver moving along the axis only.
        const Fixed Cdot = FixedVector2::Dot(_ay, vB - vA) + _sBy * wB - _sAy * wA;
        const Fixed impulse = -_mass * Cdot;
        _impulse += impulse;
        const FixedVector2 P = impulse * _ay;
        const Fixed LA = impulse * _sAy;
        const Fixed LB = impulse * _sBy;
        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

bool WheelJoint::SolvePositionConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);

    Fixed linearError = Fixed(0);
    if (_enableLimit) {
        const Common::Rotation qA(aA), qB(aB);
        const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
        const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
        const FixedVector2 d = (cB - cA) + rB - rA;
        const FixedVector2 ax = Rotate(qA, _localXAxisA);
        const Fixed sAx = Cross(d + rA, _ax);
        const Fixed sBx = Cross(rB, _ax);
        Fixed C = Fixed(0);
        const Fixed translation = FixedVector2::Dot(ax, d);
        if (Abs(_upperTranslation - _lowerTranslation) < Fixed(2) * Settings::LinearSlop) {
            C = translation;
        } else if (translation <= _lowerTranslation) {
            // C is the signed overshoot. At translation -1.2 with a lower bound of -1 it is -0.2,
            // which gives a positive impulse and moves B forward along the axis. Inside the range
            // C stays zero and the correction is skipped.
            C = Min(translation - _lowerTranslation, Fixed(0));
        } else if (translation >= _upperTranslation) {
            C = Max(translation - _upperTranslation, Fixed(0));
        }
        if (C != Fixed(0)) {
            const Fixed invMass = mA + mB + iA * sAx * sAx + iB * sBx * sBx;
            Fixed impulse = Fixed(0);
            if (invMass != Fixed(0)) impulse = -C / invMass;
            const FixedVector2 P = impulse * ax;
            const Fixed LA = impulse * sAx;
            const Fixed LB = impulse * sBx;
            cA -= mA * P;
            aA -= iA * LA;
            cB += mB * P;
            aB += iB * LB;
            linearError = Abs(C);
        }
    }
    {
        // The limit correction may have moved and turned both bodies, so rotations, arms and
        // offset are taken again before the sideways drift is measured.
        const Common::Rotation qA(aA), qB(aB);
        const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
        const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
        const FixedVector2 d = (cB - cA) + rB - rA;
        const FixedVector2 ay = Rotate(qA, _localYAxisA);
        const Fixed sAy = Cross(d + rA, ay);
        const Fixed sBy = Cross(rB, ay);
        // Distance of anchor B from A's axis line. Movement along the axis does not enter it, so
        // the spring's travel is not treated as an error.
        const Fixed C = FixedVector2::Dot(d, ay);
        const Fixed invMass = mA + mB + iA * _sAy * _sAy + iB * _sBy * _sBy;
        Fixed impulse = Fixed(0);
        if (invMass != Fixed(0)) impulse = -C / invMass;
        const FixedVector2 P = impulse * ay;
        const Fixed LA = impulse * sAy;
        const Fixed LB = impulse * sBy;
        cA -= mA * P;
        aA -= iA * LA;
        cB += mB * P;
        aB += iB * LB;
        // Keeps the larger of limit overshoot and sideways drift, both as found before their
        // corrections. The angle is free in this joint, so no angular error takes part in the
        // result.
        linearError = Max(linearError, Abs(C));
    }
    StorePositions(data, cA, aA, cB, aB);
    return linearError <= Settings::LinearSlop;
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
