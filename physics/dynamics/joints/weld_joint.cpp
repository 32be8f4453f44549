/*
 * Holds two bodies together at a point and at a fixed relative angle, where the angle can be
 * either rigid or sprung. Stiffness selects the mode: a positive value solves the angle as a
 * damped spring beside a 2D point constraint, otherwise point and angle are solved together as one
 * 3D system. InitVelocityConstraints prepares _mass, _gamma and _bias for that mode and applies
 * the kept impulse, and the velocity solver then adds to it. The position solver builds its own
 * matrix from current positions but needs the cached body data.
 */
#include "physics/dynamics/joints/weld_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

// Call this with the bodies already in the pose to be welded: the shared anchor and the angle
// difference taken here become the target the joint holds.
void WeldJointDef::Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor) {
    BodyA = std::move(bA);
    BodyB = std::move(bB);
    LocalAnchorA = BodyA->GetLocalPoint(anchor);
    LocalAnchorB = BodyB->GetLocalPoint(anchor);
    ReferenceAngle = BodyB->GetAngle() - BodyA->GetAngle();
}

WeldJoint::WeldJoint(const WeldJointDef& def) : TwoBodyJoint(def) {
    LocalAnchorA = def.LocalAnchorA;
    LocalAnchorB = def.LocalAnchorB;
    ReferenceAngle = def.ReferenceAngle;
    Stiffness = def.Stiffness;
    Damping = def.Damping;
}

namespace {
// Symmetric matrix that turns an impulse (x, y, angular) into the change of relative velocity. The
// upper 2x2 block is the point constraint, Ez.z the angle, and the other terms couple the two.
// With iA = iB = 0 the third row and column are all zero, so callers must test Ez.z before a 3x3
// solve.
Common::Matrix3x3 WeldK(FixedVector2 rA, FixedVector2 rB, Fixed mA, Fixed mB, Fixed iA, Fixed iB) {
    Common::Matrix3x3 K;
    K.Ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
    K.Ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
    K.Ez.x = -rA.y * iA - rB.y * iB;
    K.Ex.y = K.Ey.x;
    K.Ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
    K.Ez.y = rA.x * iA + rB.x * iB;
    K.Ex.z = K.Ez.x;
    K.Ey.z = K.Ez.y;
    K.Ez.z = iA + iB;
    return K;
}
}  // namespace

void WeldJoint::InitVelocityConstraints(SolverData& data) {
    CacheBodies();
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;

    const Fixed aA = data.Positions[_indexA].Angle;
    FixedVector2 vA = data.Velocities[_indexA].V;
    Fixed wA = data.Velocities[_indexA].W;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qA(aA), qB(aB);

    _rA = Rotate(qA, LocalAnchorA - _localCenterA);
    _rB = Rotate(qB, LocalAnchorB - _localCenterB);
    const Common::Matrix3x3 K = WeldK(_rA, _rB, mA, mB, iA, iB);

    if (Stiffness > Fixed(0)) {
        K.GetInverse22(_mass);
        Fixed invM = iA + iB;
        const Fixed C = aB - aA - ReferenceAngle;
        const Fixed d = Damping;
        const Fixed k = Stiffness;
        const Fixed h = data.Step.Dt;
        // Builds the damped spring in implicit form. With h = 0.1, k = 100, d = 0 and C = 0.2,
        // _gamma is 1 and _bias is 2; if iA + iB = 1, Ez.z becomes 1 / 2. From rest the first
        // impulse is then -0.5 * 2 = -1, turning body B back. A zero _gamma is left at zero to
        // avoid the division.
        _gamma = h * (d + h * k);
        _gamma = _gamma != Fixed(0) ? Fixed(1) / _gamma : Fixed(0);
        _bias = C * h * k * _gamma;
        invM += _gamma;
        _mass.Ez.z = invM != Fixed(0) ? Fixed(1) / invM : Fixed(0);
    } else if (K.Ez.z == Fixed(0)) {
        K.GetInverse22(_mass);
        _gamma = Fixed(0);
        _bias = Fixed(0);
    } else {
        K.GetSymInverse33(_mass);
        _gamma = Fixed(0);
        _bias = Fixed(0);
    }

    if (data.Step.WarmStarting) {
        _impulse = _impulse * data.Step.DtRatio;
        const FixedVector2 P(_impulse.x, _impulse.y);
        vA -= mA * P;
        // The z part is a pure angular impulse and is added as it is, while the linear part turns
        // the body through its arm.
        wA -= iA * (Cross(_rA, P) + _impulse.z);
        vB += mB * P;
        wB += iB * (Cross(_rB, P) + _impulse.z);
    } else {
        _impulse = FixedVector3();
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

void WeldJoint::SolveVelocityConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 vA, vB;
    Fixed wA, wB;
    LoadVelocities(data, vA, wA, vB, wB);

    // Stiffness must not change between InitVelocityConstraints and this call, because it decides
    // what _mass contains.
    if (Stiffness > Fixed(0)) {
        const Fixed Cdot2 = wB - wA;
        // The _gamma term feeds the accumulated impulse back in, so repeated iterations settle at
        // the spring's torque instead of forcing the angle error to zero.
        const Fixed impulse2 = -_mass.Ez.z * (Cdot2 + _bias + _gamma * _impulse.z);
        _impulse.z += impulse2;
        wA -= iA * impulse2;
        wB += iB * impulse2;

        // Computed after the angular impulse, since that has changed wA and wB and with them the
        // anchor velocities.
        const FixedVector2 Cdot1 = vB + Cross(wB, _rB) - vA - Cross(wA, _rA);
        const FixedVector2 impulse1 = -Common::MathUtils::Mul22(_mass, Cdot1);
        _impulse.x += impulse1.x;
        _impulse.y += impulse1.y;
        const FixedVector2 P = impulse1;
        vA -= mA * P;
        wA -= iA * Cross(_rA, P);
        vB += mB * P;
        wB += iB * Cross(_rB, P);
    } else {
        const FixedVector2 Cdot1 = vB + Cross(wB, _rB) - vA - Cross(wA, _rA);
        const Fixed Cdot2 = wB - wA;
        const FixedVector3 Cdot(Cdot1.x, Cdot1.y, Cdot2);
        // Point and angle are solved in one go, so correcting one does not disturb the other.
        const FixedVector3 impulse = -Common::MathUtils::Mul(_mass, Cdot);
        _impulse += impulse;
        const FixedVector2 P(impulse.x, impulse.y);
        vA -= mA * P;
        wA -= iA * (Cross(_rA, P) + impulse.z);
        vB += mB * P;
        wB += iB * (Cross(_rB, P) + impulse.z);
    }
    StoreVelocities(data, vA, wA, vB, wB);
}

bool WeldJoint::SolvePositionConstraints(SolverData& data) {
    const Fixed mA = _invMassA, mB = _invMassB, iA = _invIa, iB = _invIb;
    FixedVector2 cA, cB;
    Fixed aA, aB;
    LoadPositions(data, cA, aA, cB, aB);
    const Common::Rotation qA(aA), qB(aB);

    const FixedVector2 rA = Rotate(qA, LocalAnchorA - _localCenterA);
    const FixedVector2 rB = Rotate(qB, LocalAnchorB - _localCenterB);
    Fixed positionError, angularError;
    const Common::Matrix3x3 K = WeldK(rA, rB, mA, mB, iA, iB);

    if (Stiffness > Fixed(0)) {
        const FixedVector2 C1 = cB + rB - cA - rA;
        positionError = C1.Length();
        // The spring is meant to allow an angle error, so it neither counts against convergence
        // nor gets corrected here; only the anchors are pulled together.
        angularError = Fixed(0);
        const FixedVector2 P = -K.Solve22(C1);
        cA -= mA * P;
        aA -= iA * Cross(rA, P);
        cB += mB * P;
        aB += iB * Cross(rB, P);
    } else {
        const FixedVector2 C1 = cB + rB - cA - rA;
        const Fixed C2 = aB - aA - ReferenceAngle;
        positionError = C1.Length();
        angularError = Abs(C2);
        const FixedVector3 C(C1.x, C1.y, C2);
        FixedVector3 impulse;
        // Without any rotation the 3x3 system has no solution to offer, so only the anchor offset
        // is corrected and the angular part is zero.
        if (K.Ez.z > Fixed(0)) {
            impulse = -K.Solve33(C);
        } else {
            const FixedVector2 impulse2 = -K.Solve22(C1);
            impulse = FixedVector3(impulse2.x, impulse2.y, Fixed(0));
        }
        const FixedVector2 P(impulse.x, impulse.y);
        cA -= mA * P;
        aA -= iA * (Cross(rA, P) + impulse.z);
        cB += mB * P;
        aB += iB * (Cross(rB, P) + impulse.z);
    }
    StorePositions(data, cA, aA, cB, aB);
    // Both errors date from before this pass's correction, so the first pass that finds them small
    // enough reports success.
    return positionError <= Settings::LinearSlop && angularError <= Settings::AngularSlop;
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
