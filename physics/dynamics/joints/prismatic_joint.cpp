/*
 * Keeps body B on a line fixed in body A by splitting the problem into an axis direction and its
 * perpendicular. A two-row constraint blocks sideways motion and relative rotation, while the
 * motor and the two limits act along the axis as separate scalar impulses. InitVelocityConstraints
 * caches the world axes, lever arms and masses that the velocity iterations share, and must come
 * before them. The position pass then removes remaining drift, recomputing its geometry from the
 * current poses because these change between its iterations.
 */
#include "physics/dynamics/joints/prismatic_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

void PrismaticJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor, FixedVector2 axis) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    LocalAnchorA = BodyA->GetLocalPoint(anchor);
    LocalAnchorB = BodyB->GetLocalPoint(anchor);
    // The axis is stored in A's frame, so the sliding line turns with A; the current relative
    // angle becomes the one the joint holds.
    LocalAxisA = BodyA->GetLocalVector(axis);
    ReferenceAngle = BodyB->GetAngle() - BodyA->GetAngle();
}

PrismaticJoint::PrismaticJoint(const PrismaticJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    _localXAxisA = def.LocalAxisA;
    // Projections onto the axis are read as distances and speeds, which holds only for unit
    // length. Normalising must precede the next line, which derives the perpendicular by a quarter
    // turn: (1, 0) gives (0, 1).
    Common::MathExtensions::Normalize2(_localXAxisA);
    _localYAxisA = Cross(Fixed(1), _localXAxisA);
    ReferenceAngle = def.ReferenceAngle;
    _lowerTranslation = def.LowerTranslation;
    _upperTranslation = def.UpperTranslation;
    _maxMotorForce = def.MaxMotorForce;
    _motorSpeed = def.MotorSpeed;
    _enableLimit = def.EnableLimit;
    _enableMotor = def.EnableMotor;
}

FixedVector2 PrismaticJoint::GetReactionForce(Fixed invDt) const {
    // The upper impulse is subtracted because it pushes B back along the axis. _impulse.y is left
    // out here as it is a torque, reported by GetReactionTorque.
    return invDt * (_impulse.x * _perp + (_motorImpulse + _lowerImpulse - _upperImpulse) * _axis);
}

Fixed PrismaticJoint::GetJointTranslation() const {
    const FixedVector2 pA = BodyA->GetWorldPoint(LocalAnchorA);
    const FixedVector2 pB = BodyB->GetWorldPoint(LocalAnchorB);
    const FixedVector2 d = pB - pA;
    const FixedVector2 axis = BodyA->GetWorldVector(_localXAxisA);
    return FixedVector2::Dot(d, axis);
}

Fixed PrismaticJoint::GetJointSpeed() const {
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
    // This is the time derivative of Dot(d, axis). The first term covers the axis turning with A,
    // the second the relative velocity of the two anchor points.
    return FixedVector2::Dot(d, Cross(wA, axis)) +
           FixedVector2::Dot(axis, vB + Cross(wB, rB) - vA - Cross(wA, rA));
}

void PrismaticJoint::EnableLimit(bool flag) {
    // Past this return the flag has changed, so the limit impulses are cleared; otherwise warm
    // starting could replay a push from the earlier setting.
    if (!WakeAndSet(_enableLimit, flag)) return;
    _lowerImpulse = Fixed(0);
    _upperImpulse = Fixed(0);
}

void PrismaticJoint::SetLimits(Fixed lower, Fixed upper) {
    if (lower != _lowerTranslation || upper != _upperTranslation) {
        WakeBodies();
        _lowerTranslation = lower;
        _upperTranslation = upper;
        // Impulses gathered against the old bounds say nothing about the new ones, so both start
        // again from zero.
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
}

void PrismaticJoint::EnableMotor(bool flag) {
    WakeAndSet(_enableMotor, flag);
}

void PrismaticJoint::SetMotorSpeed(Fixed speed) {
    WakeAndSet(_motorSpeed, speed);
}

void PrismaticJoint::SetMaxMotorForce(Fixed force) {
    WakeAndSet(_maxMotorForce, force);
}

void PrismaticJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();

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
    const FixedVector2 d = (cB - cA) + rB - rA;
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    _axis = Rotate(qA, _localXAxisA);
    // A's arm reaches to B's anchor, hence d + rA: the axial force acts there, not at A's own
    // anchor. The perpendicular arms below use the same point.
    _a1 = Cross(d + rA, _axis);
    _a2 = Cross(rB, _axis);
    _axialMass = mA + mB + iA * _a1 * _a1 + iB * _a2 * _a2;
    // With no mass response on either body the sum is zero and is left so, which makes the motor
    // and limit impulses zero.
    if (_axialMass > Fixed(0)) _axialMass = Fixed(1) / _axialMass;

    _perp = Rotate(qA, _localYAxisA);
    _s1 = Cross(d + rA, _perp);
    _s2 = Cross(rB, _perp);
    const Fixed k11 = mA + mB + iA * _s1 * _s1 + iB * _s2 * _s2;
    const Fixed k12 = iA * _s1 + iB * _s2;
    Fixed k22 = iA + iB;
    // If neither body can rotate, a zero here would make the matrix singular. Any nonzero value
    // serves, since the resulting angular impulse is multiplied by zero inverse inertias.
    if (k22 == Fixed(0)) k22 = Fixed(1);
    _K.Ex = FixedVector2(k11, k12);
    _K.Ey = FixedVector2(k12, k22);

    if (_enableLimit) {
        _translation = FixedVector2::Dot(_axis, d);
    } else {
        // Clearing the impulses of a disabled limit, and of a disabled motor below, must happen
        // before warm starting, which would otherwise apply them again.
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
    if (!_enableMotor) _motorImpulse = Fixed(0);

    if (data.Step.WarmStarting) {
        _impulse = _impulse * data.Step.DtRatio;
        _motorImpulse = _motorImpulse * data.Step.DtRatio;
        _lowerImpulse = _lowerImpulse * data.Step.DtRatio;
        _upperImpulse = _upperImpulse * data.Step.DtRatio;
        // The three axial impulses share one direction and are applied as one. For example, motor
        // 2, lower 0 and upper 5 give -3, a net push on B against the axis.
        const Fixed axialImpulse = _motorImpulse + _lowerImpulse - _upperImpulse;
        const FixedVector2 P = _impulse.x * _perp + axialImpulse * _axis;
        const Fixed LA = _impulse.x * _s1 + _impulse.y + axialImpulse * _a1;
        const Fixed LB = _impulse.x * _s2 + _impulse.y + axialImpulse * _a2;
        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    } else {
        _impulse = FixedVector2();
        _motorImpulse = Fixed(0);
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void PrismaticJoint::SolveVelocityConstraints(SolverData& data) {
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    if (_enableMotor) {
        // Relative speed along the axis, including each body's spin through its lever arm;
        // positive means B moves along +axis relative to A.
        const Fixed Cdot = FixedVector2::Dot(_axis, vB - vA) + _a2 * wB - _a1 * wA;
        Fixed impulse = _axialMass * (_motorSpeed - Cdot);
        const Fixed oldImpulse = _motorImpulse;
        const Fixed maxImpulse = data.Step.Dt * _maxMotorForce;
        // Clamps the running total so that repeated iterations together stay within maximum force
        // times step time; the line below extracts the part still to be applied.
        _motorImpulse = Clamp(_motorImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = _motorImpulse - oldImpulse;
        const FixedVector2 P = impulse * _axis;
        const Fixed LA = impulse * _a1;
        const Fixed LB = impulse * _a2;
        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    }

    if (_enableLimit) {
        {
            const Fixed C = _translation - _lowerTranslation;
            const Fixed Cdot = FixedVector2::Dot(_axis, vB - vA) + _a2 * wB - _a1 * wA;
            // A positive gap permits approach up to the speed that closes it in one step. With a
            // gap of 0.1 and InvDt of 60, a Cdot of -10 leaves -10 + 6 = -4, so the impulse is 4
            // times the axial mass. A violated limit adds no bias, leaving the overlap to the
            // position pass.
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _lowerImpulse;
            // The total may not fall below zero, so the limit pushes but does not pull. A single
            // iteration may still be negative and take back some earlier push.
            _lowerImpulse = Max(_lowerImpulse + impulse, Fixed(0));
            impulse = _lowerImpulse - oldImpulse;
            const FixedVector2 P = impulse * _axis;
            const Fixed LA = impulse * _a1;
            const Fixed LB = impulse * _a2;
            vA -= mA * P;
            wA -= iA * LA;
            vB += mB * P;
            wB += iB * LB;
        }
        {
            const Fixed C = _upperTranslation - _translation;
            // Mirrors the lower limit with A and B swapped. Its impulse therefore stays
            // non-negative too, and the signs in the updates below are reversed.
            const Fixed Cdot = FixedVector2::Dot(_axis, vA - vB) + _a1 * wA - _a2 * wB;
            Fixed impulse = -_axialMass * (Cdot + Max(C, Fixed(0)) * data.Step.InvDt);
            const Fixed oldImpulse = _upperImpulse;
            _upperImpulse = Max(_upperImpulse + impulse, Fixed(0));
            impulse = _upperImpulse - oldImpulse;
            const FixedVector2 P = impulse * _axis;
            const Fixed LA = impulse * _a1;
            const Fixed LB = impulse * _a2;
            vA += mA * P;
            wA += iA * LA;
            vB -= mB * P;
            wB -= iB * LB;
        }
    }

    {
        FixedVector2 Cdot;
        Cdot.x = FixedVector2::Dot(_perp, vB - vA) + _s2 * wB - _s1 * wA;
        Cdot.y = wB - wA;
        // Solving both rows together accounts for sideways impulses that also cause spin. Running
        // after the motor and limits, this block sees and cancels the sideways motion and relative
        // rotation they introduce. The result needs no clamp, as this constraint may act in either
        // direction.
        const FixedVector2 df = _K.Solve(-Cdot);
        _impulse += df;
        const FixedVector2 P = df.x * _perp;
        const Fixed LA = df.x * _s1 + df.y;
        const Fixed LB = df.x * _s2 + df.y;
        vA -= mA * P;
        wA -= iA * LA;
        vB += mB * P;
        wB += iB * LB;
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

bool PrismaticJoint::SolvePositionConstraints(SolverData& data) {
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);
    const Common::Rotation qA(aA), qB(aB);
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
    const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
    const FixedVector2 d = cB + rB - cA - rA;
    const FixedVector2 axis = Rotate(qA, _localXAxisA);
    const Fixed a1 = Cross(d + rA, axis);
    const Fixed a2 = Cross(rB, axis);
    const FixedVector2 perp = Rotate(qA, _localYAxisA);
    const Fixed s1 = Cross(d + rA, perp);
    const Fixed s2 = Cross(rB, perp);

    // x is the sideways offset from the line, y the deviation from the reference angle. They are
    // judged against separate tolerances at the end.
    const FixedVector2 C1(FixedVector2::Dot(perp, d), aB - aA - ReferenceAngle);
    Fixed linearError = Abs(C1.x);
    const Fixed angularError = Abs(C1.y);
    bool active = false;
    Fixed C2 = Fixed(0);
    if (_enableLimit) {
        const Fixed translation = FixedVector2::Dot(axis, d);
        if (Abs(_upperTranslation - _lowerTranslation) < Fixed(2) * Settings::LinearSlop) {
            C2 = translation;
            linearError = Max(linearError, Abs(translation));
            active = true;
        } else if (translation <= _lowerTranslation) {
            // Below the range the error is negative, so the solve pushes B forward. With a lower
            // bound of 1 and a translation of 0.75, C2 is -0.25 and linearError is at least 0.25.
            C2 = Min(translation - _lowerTranslation, Fixed(0));
            linearError = Max(linearError, _lowerTranslation - translation);
            active = true;
        } else if (translation >= _upperTranslation) {
            // Above the range the sign flips: an upper bound of 2 and a translation of 2.5 give
            // 0.5, and B is pushed back.
            C2 = Max(translation - _upperTranslation, Fixed(0));
            linearError = Max(linearError, translation - _upperTranslation);
            active = true;
        }
    }

    FixedVector3 impulse;
    if (active) {
        const Fixed k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
        const Fixed k12 = iA * s1 + iB * s2;
        const Fixed k13 = iA * s1 * a1 + iB * s2 * a2;
        Fixed k22 = iA + iB;
        if (k22 == Fixed(0)) k22 = Fixed(1);
        const Fixed k23 = iA * a1 + iB * a2;
        const Fixed k33 = mA + mB + iA * a1 * a1 + iB * a2 * a2;
        // With a limit active the axis adds a third row. The matrix is symmetric, so its columns
        // reuse k12, k13 and k23, and the three corrections are solved together because they share
        // the bodies' rotation.
        Common::Matrix3x3 K(FixedVector3(k11, k12, k13), FixedVector3(k12, k22, k23), FixedVector3(k13, k23, k33));
        const FixedVector3 C(C1.x, C1.y, C2);
        impulse = K.Solve33(-C);
    } else {
        const Fixed k11 = mA + mB + iA * s1 * s1 + iB * s2 * s2;
        const Fixed k12 = iA * s1 + iB * s2;
        Fixed k22 = iA + iB;
        if (k22 == Fixed(0)) k22 = Fixed(1);
        Common::Matrix2x2 K(FixedVector2(k11, k12), FixedVector2(k12, k22));
        const FixedVector2 impulse1 = K.Solve(-C1);
        // The zero z component leaves sliding along the axis uncorrected while no limit is active.
        impulse = FixedVector3(impulse1.x, impulse1.y, Fixed(0));
    }

    const FixedVector2 P = impulse.x * perp + impulse.z * axis;
    const Fixed LA = impulse.x * s1 + impulse.y + impulse.z * a1;
    const Fixed LB = impulse.x * s2 + impulse.y + impulse.z * a2;
    // These impulses move the positions directly; velocities and the warm-start totals are not
    // touched.
    cA -= mA * P;
    aA -= iA * LA;
    cB += mB * P;
    aB += iB * LB;
    StorePositions(data, cA, aA, cB, aB);
    // The errors were measured before the correction above, so true means the pose on entry was
    // already within tolerance.
    return linearError <= Settings::LinearSlop && angularError <= Settings::AngularSlop;
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
