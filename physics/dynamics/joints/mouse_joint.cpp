/*
 * Pulls one point of body B toward a movable target with a damped spring folded into a velocity
 * constraint. The initialisation step turns stiffness and damping into a softness and a bias, then
 * reapplies the previous impulse. Each solver iteration refines that impulse under the force
 * limit, writing B's velocity and leaving body A alone.
 */
#include "physics/dynamics/joints/mouse_joint.h"

#include "physics/dynamics/joints/joint_math.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

using namespace Detail;

MouseJoint::MouseJoint(const MouseJointDef& def) : Joint(def) {
    Target = def.Target;
    // The grabbed point is whatever part of B lies under the target at construction, so B's
    // transform must be current by then.
    _localAnchorB = Common::MathUtils::MulT(BodyB->GetTransform(), Target);
    MaxForce = def.MaxForce;
    Stiffness = def.Stiffness;
    Damping = def.Damping;
}

void MouseJoint::SetTarget(FixedVector2 target) {
    if (target != Target) {
        BodyB->SetIsAwake(true);
        Target = target;
    }
}

void MouseJoint::Dump() { Common::DumpLogger::Log("Mouse joint dumping is not supported."); }

void MouseJoint::InitVelocityConstraints(SolverData& data) {
    _indexB = BodyB->IslandIndex;
    _localCenterB = BodyB->Sweep.LocalCenter;
    _invMassB = BodyB->InvMass;
    _invIb = BodyB->InverseInertia;

    const FixedVector2 cB = data.Positions[_indexB].Center;
    const Fixed aB = data.Positions[_indexB].Angle;
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const Common::Rotation qB(aB);

    const Fixed d = Damping;
    const Fixed k = Stiffness;
    const Fixed h = data.Step.Dt;
    // For h = 0.1, d = 1 and k = 10 the product is 0.2, so gamma becomes 5 and beta 0.1 * 10 * 5 =
    // 5. If damping and stiffness are both zero, gamma and beta stay zero.
    _gamma = h * (d + h * k);
    if (_gamma != Fixed(0)) _gamma = Fixed(1) / _gamma;
    _beta = h * k * _gamma;

    _rB = Rotate(qB, _localAnchorB - _localCenterB);
    Common::Matrix2x2 K;
    K.Ex.x = _invMassB + _invIb * _rB.y * _rB.y + _gamma;
    K.Ex.y = -_invIb * _rB.x * _rB.y;
    K.Ey.x = K.Ex.y;
    K.Ey.y = _invMassB + _invIb * _rB.x * _rB.x + _gamma;
    _mass = K.GetInverse();

    _C = cB + _rB - Target;
    _C = _C * _beta;

    // Applied once per step without scaling by Dt, so the loss of spin depends on the step rate.
    wB = wB * FixedConstants::Point98;

    if (data.Step.WarmStarting) {
        _impulse = _impulse * data.Step.DtRatio;
        vB += _invMassB * _impulse;
        wB += _invIb * Cross(_rB, _impulse);
    } else {
        _impulse = FixedVector2();
    }
    data.Velocities[_indexB].V = vB;
    data.Velocities[_indexB].W = wB;
}

void MouseJoint::SolveVelocityConstraints(SolverData& data) {
    FixedVector2 vB = data.Velocities[_indexB].V;
    Fixed wB = data.Velocities[_indexB].W;
    const FixedVector2 Cdot = vB + Cross(wB, _rB);
    // The gamma term feeds back the total impulse so far, which makes the constraint yield like a
    // spring instead of holding rigidly.
    FixedVector2 impulse = Common::MathUtils::Mul(_mass, -(Cdot + _C + _gamma * _impulse));
    const FixedVector2 oldImpulse = _impulse;
    _impulse += impulse;
    const Fixed maxImpulse = data.Step.Dt * MaxForce;
    if (_impulse.LengthSquared() > maxImpulse * maxImpulse) _impulse = _impulse * (maxImpulse / _impulse.Length());
    impulse = _impulse - oldImpulse;
    vB += _invMassB * impulse;
    wB += _invIb * Cross(_rB, impulse);
    data.Velocities[_indexB].V = vB;
    data.Velocities[_indexB].W = wB;
}

}  // namespace Ostrel::Physics2D::Dynamics::Joints
