// MouseJoint: a soft pull of body B's anchor toward a world target (body A is
// only a reference), limited by MaxForce.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class MouseJointDef : public JointDef {
public:
    MouseJointDef() : JointDef(Joints::JointType::MouseJoint) {}
    FixedVector2 Target;
    Fixed MaxForce;
    Fixed Stiffness = Fixed(5);
    Fixed Damping = FixedConstants::EN1 * Fixed(7);
};

class MouseJoint final : public Joint {
public:
    explicit MouseJoint(const MouseJointDef& def);

    FixedVector2 Target;
    Fixed MaxForce;
    Fixed Stiffness;
    Fixed Damping;

    // Wakes body B only when the target changes.
    void SetTarget(FixedVector2 target);
    FixedVector2 GetTarget() const { return Target; }

    FixedVector2 GetAnchorA() const override { return Target; }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(_localAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * _impulse; }
    Fixed GetReactionTorque(Fixed) const override { return Fixed(0); }
    void Dump() override;
    void ShiftOrigin(FixedVector2 newOrigin) override { Target -= newOrigin; }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData&) override { return true; }

private:
    FixedVector2 _localAnchorB;
    FixedVector2 _impulse;
    Fixed _beta, _gamma;
    int32_t _indexB = 0;
    FixedVector2 _rB, _localCenterB, _C;
    Fixed _invMassB, _invIb;
    Common::Matrix2x2 _mass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
