// FrictionJoint: resists relative linear and angular velocity up to MaxForce
// and MaxTorque (top-down friction).
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class FrictionJointDef : public JointDef {
public:
    FrictionJointDef() : JointDef(Joints::JointType::FrictionJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // Limits are a force and a torque; the solver multiplies them by the step time to cap its
    // impulses.
    Fixed MaxForce;
    Fixed MaxTorque;
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor);
};

class FrictionJoint final : public TwoBodyJoint {
public:
    explicit FrictionJoint(const FrictionJointDef& def);

    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    Fixed MaxForce;
    Fixed MaxTorque;

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    // Multiplying the accumulated impulse by the inverse step time turns it into a force.
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * _linearImpulse; }
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * _angularImpulse; }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    // Friction acts on velocity alone and has no target position, so there is no error to correct
    // and the joint reports itself solved.
    bool SolvePositionConstraints(SolverData&) override { return true; }

private:
    // Totals that persist between steps for warm starting.
    FixedVector2 _linearImpulse;
    Fixed _angularImpulse;
    // Refreshed by InitVelocityConstraints and read by SolveVelocityConstraints in the same step.
    FixedVector2 _rA, _rB;
    Common::Matrix2x2 _linearMass;
    Fixed _angularMass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
