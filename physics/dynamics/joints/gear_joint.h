// GearJoint: couples two revolute or prismatic joints, each attached to a
// ground body: coordinate1 + Ratio * coordinate2 stays constant. The gear
// keeps both joints alive; destroying one of them does not destroy the gear.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class GearJointDef : public JointDef {
public:
    GearJointDef() : JointDef(Joints::JointType::GearJoint) {}
    std::shared_ptr<Joint> Joint1;
    std::shared_ptr<Joint> Joint2;
    Fixed Ratio = Fixed(1);
};

class GearJoint final : public Joint {
public:
    // Throws ArgumentException unless both joints are revolute or prismatic.
    explicit GearJoint(const GearJointDef& def);

    std::shared_ptr<Joint> GetJoint1() const { return _joint1; }
    std::shared_ptr<Joint> GetJoint2() const { return _joint2; }
    void SetRatio(Fixed ratio) { _ratio = ratio; }
    Fixed GetRatio() const { return _ratio; }

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(_localAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(_localAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * (_impulse * _JvAC); }
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * (_impulse * _JwA); }
    void Dump() override;
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    std::shared_ptr<Joint> _joint1, _joint2;
    Joints::JointType _typeA, _typeB;
    std::shared_ptr<Body> _bodyC, _bodyD;
    FixedVector2 _localAnchorA, _localAnchorB, _localAnchorC, _localAnchorD;
    FixedVector2 _localAxisC, _localAxisD;
    Fixed _referenceAngleA, _referenceAngleB;
    Fixed _constant, _ratio, _impulse;
    int32_t _indexA = 0, _indexB = 0, _indexC = 0, _indexD = 0;
    FixedVector2 _lcA, _lcB, _lcC, _lcD;
    Fixed _mA, _mB, _mC, _mD, _iA, _iB, _iC, _iD;
    FixedVector2 _JvAC, _JvBD;
    Fixed _JwA, _JwB, _JwC, _JwD;
    Fixed _mass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
