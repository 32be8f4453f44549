/*
 * Holds two anchor points at a distance within a minimum and a maximum, with an optional spring
 * towards a rest length; when both limits are equal it acts as a rigid rod.
 * InitVelocityConstraints must run first in a step: it caches the axis, lever arms and effective
 * masses that SolveVelocityConstraints reuses in each iteration. SolvePositionConstraints then
 * removes the remaining length error, with a fresh axis but the cached mass.
 */
#include "physics/dynamics/joints/distance_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

// Both bodies must be non-null. The parameters are moved from, so the anchors are converted
// through the members. Only Length is derived; the limits, stiffness and damping keep their
// values.
void DistanceJointDef::Initialize(std::shared_ptr<Body> b1, std::shared_ptr<Body> b2, FixedVector2 anchor1, FixedVector2 anchor2) {
    BodyA = std::move(b1);
    BodyB = std::move(b2);
    LocalAnchorA = BodyA->GetLocalPoint(anchor1);
    LocalAnchorB = BodyB->GetLocalPoint(anchor2);
    Length = (anchor2 - anchor1).Length();
}

DistanceJoint::DistanceJoint(const DistanceJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    _length = Max(def.Length, Settings::LinearSlop);
    _minLength = Max(def.MinLength, Settings::LinearSlop);
    // The minimum wins over a smaller maximum: 5 and 3 become 5 and 5, a rigid rod.
    _maxLength = Max(def.MaxLength, _minLength);
    Stiffness = def.Stiffness;
    Damping = def.Damping;
}

Fixed DistanceJoint::SetLength(Fixed length) {
    // The accumulated impulse belongs to the old length and would be a wrong start for the next
    // step.
    _impulse = Fixed(0);
    _length = Max(length, Settings::LinearSlop);
    return _length;
}

Fixed DistanceJoint::SetMinLength(Fixed minLength) {
    _lowerImpulse = Fixed(0);
    // The order of the setters matters. Going from the range 1 to 2 up to 3 to 4, calling this
    // first stops at 2; raise the maximum first.
    _minLength = Clamp(minLength, Settings::LinearSlop, _maxLength);
    return _minLength;
}

Fixed DistanceJoint::SetMaxLength(Fixed maxLength) {
    _upperImpulse = Fixed(0);
    _maxLength = Max(maxLength, _minLength);
    return _maxLength;
}

Fixed DistanceJoint::GetCurrentLength() const {
    const FixedVector2 pA = BodyA->GetWorldPoint(LocalAnchorA);
    const FixedVector2 pB = BodyB->GetWorldPoint(LocalAnchorB);
    return (pB - pA).Length();
}

void DistanceJoint::InitVelocityConstraints(SolverData& data) {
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

    _rA = Rotate(qA, LocalAnchorA - _localCenterA);
    _rB = Rotate(qB, LocalAnchorB - _localCenterB);
    // The axis runs from anchor A to anchor B: anchors at (0, 0) and (3, 4) give length 5 and,
    // once normalized, (0.6, 0.8).
    _u = cB + _rB - cA - _rA;

    _currentLength = _u.Length();
    if (_currentLength > Settings::LinearSlop) {
        _u = _u * (Fixed(1) / _currentLength);
    } else {
        // Anchors this close give no usable direction, and dividing by the length could overflow.
        // With a zero axis, impulses along it move nothing.
        _u = FixedVector2();
        _mass = Fixed(0);
        _impulse = Fixed(0);
        _lowerImpulse = Fixed(0);
        _upperImpulse = Fixed(0);
    }

    const Fixed crAu = Cross(_rA, _u);
    const Fixed crBu = Cross(_rB, _u);
    // This is how much the speed along the axis changes per unit of impulse. Two bodies that
    // cannot move give zero, and the mass is then set to zero instead of dividing.
    Fixed invMass = mA + iA * crAu * crAu + mB + iB * crBu * crBu;
    _mass = invMass != Fixed(0) ? Fixed(1) / invMass : Fixed(0);

    if (Stiffness > Fixed(0) && _minLength < _maxLength) {
        const Fixed C = _currentLength - _length;
        const Fixed d = Damping;
        const Fixed k = Stiffness;
        const Fixed h = data.Step.Dt;
        // The spring is solved implicitly, as a softened constraint. With h = 0.1, damping 1 and
        // stiffness 10, h * (d + h * k) is 0.2 and gamma is 5; a stretch of 0.5 gives a bias of
        // 2.5.
        _gamma = h * (d + h * k);
        _gamma = _gamma != Fixed(0) ? Fixed(1) / _gamma : Fixed(0);
        _bias = C * h * k * _gamma;
        // Only SoftMass includes the softness; _mass was computed before this and stays rigid for
        // the limits.
        invMass += _gamma;
        SoftMass = invMass != Fixed(0) ? Fixed(1) / invMass : Fixed(0);
    } else {
        _gamma = Fixed(0);
        _bias = Fixed(0);
        SoftMass = _mass;
    }

    if (data.Step.WarmStarting) {
        // An impulse is force times step length, so last step's values are rescaled: a ratio of
        // 0.5 halves them.
        _impulse = _impulse * data.Step.DtRatio;
        _lowerImpulse = _lowerImpulse * data.Step.DtRatio;
        _upperImpulse = _upperImpulse * data.Step.DtRatio;
        const FixedVector2 P = (_impulse + _lowerImpulse - _upperImpulse) * _u;
        vA -= mA * P;
        wA -= iA * Cross(_rA, P);
        vB += mB * P;
        wB += iB * Cross(_rB, P);
    } else {
        _impulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void DistanceJoint::SolveVelocityConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    auto apply = [&](FixedVector2 P) {
        vA -= mA * P;
        wA -= iA * Cross(_rA, P);
        vB += mB * P;
        wB += iB * Cross(_rB, P);
    };

    if (_minLength < _maxLength) {
        if (Stiffness > Fixed(0)) {
            const FixedVector2 vpA = vA + Cross(wA, _rA);
            const FixedVector2 vpB = vB + Cross(wB, _rB);
            const Fixed Cdot = FixedVector2::Dot(_u, vpB - vpA);
            // The gamma term subtracts what the spring has already applied, so iterating converges
            // instead of adding the full spring force each time. The sum is not clamped, as a
            // spring both pushes and pulls.
            const Fixed impulse = -SoftMass * (Cdot + _bias + _gamma * _impulse);
            _impulse += impulse;
            apply(impulse * _u);
        }
        {
            const Fixed C = _currentLength - _minLength;
            // Remaining slack may be used up within the step: 0.2 of slack at InvDt 10 allows
            // closing at speed 2. Once the length is below the minimum the bias is zero, and the
            // position pass removes the error.
            const Fixed bias = Max(Fixed(0), C) * data.Step.InvDt;
            const FixedVector2 vpA = vA + Cross(wA, _rA);
            const FixedVector2 vpB = vB + Cross(wB, _rB);
            const Fixed Cdot = FixedVector2::Dot(_u, vpB - vpA);
            Fixed impulse = -_mass * (Cdot + bias);
            const Fixed oldImpulse = _lowerImpulse;
            // The sum is clamped, not the increment, so a later iteration can take back part of an
            // earlier push while the total never pulls.
            _lowerImpulse = Max(Fixed(0), _lowerImpulse + impulse);
            impulse = _lowerImpulse - oldImpulse;
            apply(impulse * _u);
        }
        {
            const Fixed C = _maxLength - _currentLength;
            const Fixed bias = Max(Fixed(0), C) * data.Step.InvDt;
            const FixedVector2 vpA = vA + Cross(wA, _rA);
            const FixedVector2 vpB = vB + Cross(wB, _rB);
            const Fixed Cdot = FixedVector2::Dot(_u, vpA - vpB);
            Fixed impulse = -_mass * (Cdot + bias);
            const Fixed oldImpulse = _upperImpulse;
            _upperImpulse = Max(Fixed(0), _upperImpulse + impulse);
            impulse = -_upperImpulse + oldImpulse;
            apply(-impulse * _u);
        }
    } else {
        const FixedVector2 vpA = vA + Cross(wA, _rA);
        const FixedVector2 vpB = vB + Cross(wB, _rB);
        const Fixed Cdot = FixedVector2::Dot(_u, vpB - vpA);
        // A rod resists both ways, so nothing is clamped, and stiffness plays no part.
        const Fixed impulse = -_mass * Cdot;
        _impulse += impulse;
        apply(impulse * _u);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

bool DistanceJoint::SolvePositionConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);
    const Common::Rotation qA(aA), qB(aB);

    // The arms are computed anew because the bodies have moved since the cached ones were made.
    const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
    const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
    FixedVector2 u = cB + rB - cA - rA;
    const Fixed length = Common::MathExtensions::Normalize2(u);
    Fixed C;
    if (_minLength == _maxLength) C = length - _minLength;
    else if (length < _minLength) C = length - _minLength;
    else if (_maxLength < length) C = length - _maxLength;
    else return true;

    // With limits 1 and 2, length 2.5 and two bodies of inverse mass 1 without rotation, C is 0.5
    // and the impulse -0.25; each body moves 0.25 inwards and the length becomes 2.
    const Fixed impulse = -_mass * C;
    const FixedVector2 P = impulse * u;
    cA -= mA * P;
    aA -= iA * Cross(rA, P);
    cB += mB * P;
    aB += iB * Cross(rB, P);
    StorePositions(data, cA, aA, cB, aB);
    // C is the error before this correction, so a large one reports false and gets another
    // iteration.
    return Abs(C) < Settings::LinearSlop;
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
