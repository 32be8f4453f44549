/*
 * Resists the relative motion of two bodies at an anchor by applying impulses whose running totals
 * are capped. InitVelocityConstraints has to run first in a step: it caches the lever arms and
 * effective masses and either reapplies or clears the stored impulses. SolveVelocityConstraints
 * can then be repeated, each pass adding to the same totals and writing the changed velocities
 * back for the next constraint.
 */
#include "physics/dynamics/joints/friction_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

void FrictionJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    // Both local anchors come from one world point, so they coincide at setup. The members are
    // used here because bA and bB have already been moved from, and neither body may be null.
    LocalAnchorA = BodyA->GetLocalPoint(anchor);
    LocalAnchorB = BodyB->GetLocalPoint(anchor);
}

FrictionJoint::FrictionJoint(const FrictionJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    MaxForce = def.MaxForce;
    MaxTorque = def.MaxTorque;
}

void FrictionJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qA(aA), qB(aB);

    // Lever arms run from the centre of mass, hence the subtraction of the local centre before
    // rotating.
    _rA = Rotate(qA, LocalAnchorA - _localCenterA);
    _rB = Rotate(qB, LocalAnchorB - _localCenterB);
    Common::Matrix2x2 K;
    // K maps an impulse at the anchor to the change in relative velocity, and its inverse does the
    // reverse. With both inverse masses 1 and no inverse inertia, K is 2 on the diagonal and the
    // inverse 0.5.
    K.Ex.x = mA + mB + iA * _rA.y * _rA.y + iB * _rB.y * _rB.y;
    K.Ex.y = -iA * _rA.x * _rA.y - iB * _rB.x * _rB.y;
    K.Ey.x = K.Ex.y;
    K.Ey.y = mA + mB + iA * _rA.x * _rA.x + iB * _rB.x * _rB.x;
    _linearMass = K.GetInverse();
    _angularMass = iA + iB;
    // If neither body can rotate the sum stays zero, which avoids a division by zero and makes the
    // angular impulse zero.
    if (_angularMass > Fixed(0)) _angularMass = Fixed(1) / _angularMass;

    if (data.Step.WarmStarting) {
        _linearImpulse = _linearImpulse * data.Step.DtRatio;
        _angularImpulse = _angularImpulse * data.Step.DtRatio;
        const FixedVector2 P = _linearImpulse;
        vA -= mA * P;
        wA -= iA * (Cross(_rA, P) + _angularImpulse);
        vB += mB * P;
        wB += iB * (Cross(_rB, P) + _angularImpulse);
    } else {
        // The solver adds to these totals, so old values must not leak into a step without warm
        // starting.
        _linearImpulse = FixedVector2();
        _angularImpulse = Fixed(0);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void FrictionJoint::SolveVelocityConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);
    const Fixed h = data.Step.Dt;
    {
        const Fixed Cdot = wB - wA;
        Fixed impulse = -_angularMass * Cdot;
        const Fixed oldImpulse = _angularImpulse;
        const Fixed maxImpulse = h * MaxTorque;
        // The cap applies to the total, not to one pass. With a total of 4, an increment of 3 and
        // a cap of 5, the total becomes 5 and only 1 is applied.
        _angularImpulse = Clamp(_angularImpulse + impulse, -maxImpulse, maxImpulse);
        impulse = _angularImpulse - oldImpulse;
        wA -= iA * impulse;
        wB += iB * impulse;
    }
    {
        // Uses the angular velocities just changed by the block above.
        const FixedVector2 Cdot = vB + Cross(wB, _rB) - vA - Cross(wA, _rA);
        FixedVector2 impulse = -Common::MathUtils::Mul(_linearMass, Cdot);
        const FixedVector2 oldImpulse = _linearImpulse;
        _linearImpulse += impulse;
        const Fixed maxImpulse = h * MaxForce;
        // The length is capped, not each component, so the direction is kept. A total of (6, 8)
        // with a cap of 5 becomes (3, 4).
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

}  // namespace Ostrel::Physics2D::Dynamics::Joints
