// WeldJoint: no relative motion; the angular part is a spring when
// Stiffness > 0.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class WeldJointDef : public JointDef {
public:
    WeldJointDef() : JointDef(Joints::JointType::WeldJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // Relative angle, B minus A, that the joint keeps; also the rest angle of the spring when
    // Stiffness is positive.
    Fixed ReferenceAngle;
    Fixed Stiffness;
    // Read only when Stiffness is positive; the rigid mode ignores it.
    Fixed Damping;
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor);
};

class WeldJoint final : public TwoBodyJoint {
public:
    explicit WeldJoint(const WeldJointDef& def);

    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    Fixed ReferenceAngle;
    // Read afresh in each solver method, so a change should be made between steps. Switching
    // halfway through a step would pair one mode's _mass with the other mode's solver.
    Fixed Stiffness;
    Fixed Damping;

    FixedVector2 GetLocalAnchorA() const { return LocalAnchorA; }
    FixedVector2 GetLocalAnchorB() const { return LocalAnchorB; }
    Fixed GetReferenceAngle() const { return ReferenceAngle; }

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * FixedVector2(_impulse.x, _impulse.y); }
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * _impulse.z; }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    // Both are zero in the rigid mode. In the spring mode _bias carries the angle error and _gamma
    // the softness.
    Fixed _bias, _gamma;
    FixedVector3 _impulse;
    FixedVector2 _rA, _rB;
    // Inverse of the constraint matrix. In the spring mode the 2x2 block and Ez.z are used
    // separately, as two independent solves.
    Common::Matrix3x3 _mass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
