// MotorJoint: drives body B toward a linear and angular offset from body A,
// within MaxForce and MaxTorque.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

// Holds the motor joint's settings and its solver state. The definition carries the target offsets
// and limits into the constructor; afterwards the setters change them, and the solver reads them
// anew when it runs. Accumulated impulses persist between steps, whereas arms, errors and masses
// are rebuilt at the start of each velocity solve.
class MotorJointDef : public JointDef {
public:
    MotorJointDef() : JointDef(Joints::JointType::MotorJoint) {}
    FixedVector2 LinearOffset;
    Fixed AngularOffset;
    Fixed MaxForce = Fixed(1);
    Fixed MaxTorque = Fixed(1);
    Fixed CorrectionFactor = FixedConstants::EN1 * Fixed(3);
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB);
};

class MotorJoint final : public TwoBodyJoint {
public:
    explicit MotorJoint(const MotorJointDef& def);

    void SetLinearOffset(FixedVector2 v);
    FixedVector2 GetLinearOffset() const { return _linearOffset; }
    void SetAngularOffset(Fixed v);
    Fixed GetAngularOffset() const { return _angularOffset; }
    // Unlike the offset setters, this does not wake the bodies; the new limit is read by the next
    // velocity solve.
    void SetMaxForce(Fixed v) { _maxForce = v; }
    Fixed GetMaxForce() const { return _maxForce; }
    void SetMaxTorque(Fixed v) { _maxTorque = v; }
    Fixed GetMaxTorque() const { return _maxTorque; }
    void SetCorrectionFactor(Fixed v) { _correctionFactor = v; }
    Fixed GetCorrectionFactor() const { return _correctionFactor; }

    FixedVector2 GetAnchorA() const override { return BodyA->GetPosition(); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetPosition(); }
    // Dividing the accumulated impulse by the step time gives the force: an impulse of 0.5 with
    // invDt 60 reports 30.
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * _linearImpulse; }
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * _angularImpulse; }
    void Dump() override;
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    // Reports success at once because the velocity solve already feeds the position error back as
    // a bias.
    bool SolvePositionConstraints(SolverData&) override { return true; }

private:
    FixedVector2 _linearOffset;
    Fixed _angularOffset;
    FixedVector2 _linearImpulse;
    Fixed _angularImpulse;
    Fixed _maxForce, _maxTorque, _correctionFactor;
    // Written by InitVelocityConstraints and held fixed during the iterations, so the errors do
    // not follow movement within the step.
    FixedVector2 _rA, _rB, _linearError;
    Fixed _angularError;
    Common::Matrix2x2 _linearMass;
    Fixed _angularMass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
