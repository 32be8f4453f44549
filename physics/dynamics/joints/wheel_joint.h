// WheelJoint: a point of body B on a line fixed in body A, with a suspension
// spring along the line; optional translation range and rotational motor.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class WheelJointDef : public JointDef {
public:
    // The type tag is fixed at construction, so code that holds the definition as a plain JointDef
    // can still tell which kind of joint is wanted.
    WheelJointDef() : JointDef(Joints::JointType::WheelJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // Given in body A's local frame. The default is A's own x axis and already has length 1.
    FixedVector2 LocalAxisA{Fixed(1), Fixed(0)};
    bool EnableLimit = false;
    Fixed LowerTranslation;
    Fixed UpperTranslation;
    bool EnableMotor = false;
    Fixed MaxMotorTorque;
    Fixed MotorSpeed;
    Fixed Stiffness;
    Fixed Damping;
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor, FixedVector2 axis);
};

class WheelJoint final : public TwoBodyJoint {
public:
    explicit WheelJoint(const WheelJointDef& def);

    // Public and writable. GetAnchorA and GetAnchorB read these on each call, so a changed value
    // shows up in the very next call.
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;

    FixedVector2 GetLocalAnchorA() const { return LocalAnchorA; }
    FixedVector2 GetLocalAnchorB() const { return LocalAnchorB; }
    FixedVector2 GetLocalAxisA() const { return _localXAxisA; }
    Fixed GetJointTranslation() const;
    Fixed GetJointLinearSpeed() const;
    Fixed GetJointAngle() const;
    Fixed GetJointAngularSpeed() const;
    bool IsLimitEnabled() const { return _enableLimit; }
    void EnableLimit(bool flag);
    Fixed GetLowerLimit() const { return _lowerTranslation; }
    Fixed GetUpperLimit() const { return _upperTranslation; }
    void SetLimits(Fixed lower, Fixed upper);
    bool IsMotorEnabled() const { return _enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(Fixed speed);
    Fixed GetMotorSpeed() const { return _motorSpeed; }
    void SetMaxMotorTorque(Fixed torque);
    Fixed GetMaxMotorTorque() const { return _maxMotorTorque; }
    // Turns the motor impulse of a step into a torque; invDt must be the inverse of that step's
    // length. An impulse of 0.5 at 60 steps per second gives 60 * 0.5 = 30.
    Fixed GetMotorTorque(Fixed invDt) const { return invDt * _motorImpulse; }
    // A plain store: it replaces the stored value and does nothing to either body.
    void SetStiffness(Fixed v) { _stiffness = v; }
    Fixed GetStiffness() const { return _stiffness; }
    void SetDamping(Fixed v) { _damping = v; }
    Fixed GetDamping() const { return _damping; }

    // Computed from the body's current transform. The two anchors need not coincide, since B's
    // point may slide along the line.
    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override;
    // Reports the motor's share, so it equals GetMotorTorque for the same invDt.
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * _motorImpulse; }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    FixedVector2 _localXAxisA, _localYAxisA;
    Fixed _impulse, _motorImpulse, _springImpulse, _lowerImpulse, _upperImpulse;
    Fixed _translation, _lowerTranslation, _upperTranslation;
    Fixed _maxMotorTorque, _motorSpeed;
    // These have no initialiser here, so the constructor must set both before IsLimitEnabled or
    // IsMotorEnabled is read.
    bool _enableLimit, _enableMotor;
    Fixed _stiffness, _damping;
    FixedVector2 _ax, _ay;
    Fixed _sAx, _sBx, _sAy, _sBy;
    Fixed _mass, _motorMass, _axialMass, _springMass, _bias, _gamma;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
