// RevoluteJoint: the two anchors coincide; optional angle range and motor.
//
//   RevoluteJointDef jd;  jd.Initialize(ground, wheel, anchor);  jd.EnableMotor = true;
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class RevoluteJointDef : public JointDef {
public:
    RevoluteJointDef() : JointDef(Joints::JointType::RevoluteJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // Angle of body B minus angle of body A at which the joint angle counts as zero. LowerAngle
    // and UpperAngle are measured from it, not from the world axes.
    Fixed ReferenceAngle;
    bool EnableLimit = false;
    Fixed LowerAngle;
    Fixed UpperAngle;
    bool EnableMotor = false;
    Fixed MotorSpeed;
    // Upper bound on the motor's torque in either direction, so MotorSpeed is only reached if this
    // is large enough for the load.
    Fixed MaxMotorTorque;
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor);
};

class RevoluteJoint final : public TwoBodyJoint {
public:
    explicit RevoluteJoint(const RevoluteJointDef& def);

    Fixed ReferenceAngle;
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;

    FixedVector2 GetLocalAnchorA() const { return LocalAnchorA; }
    FixedVector2 GetLocalAnchorB() const { return LocalAnchorB; }
    Fixed GetReferenceAngle() const { return ReferenceAngle; }
    Fixed GetJointAngle() const;
    Fixed GetJointSpeed() const;
    bool IsLimitEnabled() const { return _enableLimit; }
    void EnableLimit(bool flag);
    Fixed GetLowerLimit() const { return _lowerAngle; }
    Fixed GetUpperLimit() const { return _upperAngle; }
    void SetLimits(Fixed lower, Fixed upper);
    bool IsMotorEnabled() const { return _enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(Fixed speed);
    Fixed GetMotorSpeed() const { return _motorSpeed; }
    void SetMaxMotorTorque(Fixed torque);
    Fixed GetMaxMotorTorque() const { return _maxMotorTorque; }
    // Divides the impulse by the step length: impulse 0.5 at invDt 60 is a torque of 30. The value
    // is the one left by the latest solve.
    Fixed GetMotorTorque(Fixed invDt) const { return invDt * _motorImpulse; }

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * _impulse; }
    // The two limit impulses are both kept at zero or above, so the upper one is subtracted to
    // show that it turns body B the opposite way.
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * (_motorImpulse + _lowerImpulse - _upperImpulse); }
    void Dump() override;
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    bool _enableLimit;
    bool _enableMotor;
    FixedVector2 _impulse;
    Common::Matrix2x2 _K;
    // Joint angle taken once in InitVelocityConstraints; the velocity iterations compare it with
    // the limits and do not update it.
    Fixed _angle;
    // Inverse of the summed inverse inertias, or zero when neither body can rotate. The position
    // solver uses it too.
    Fixed _axialMass;
    Fixed _lowerAngle;
    Fixed _maxMotorTorque;
    // Running totals over the iterations of a step, also carried into the next step as its
    // starting guess when warm starting is on.
    Fixed _motorImpulse;
    Fixed _lowerImpulse;
    Fixed _upperImpulse;
    Fixed _motorSpeed;
    FixedVector2 _rA, _rB;
    Fixed _upperAngle;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
