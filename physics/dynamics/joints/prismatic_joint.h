// PrismaticJoint: motion only along an axis fixed in body A, no relative
// rotation; optional translation range and motor.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

// Carries the slider's configuration and the state its solver keeps between and within steps. The
// definition supplies anchors, axis, limits and motor values, which the constructor copies.
// Setters for the limits and motor wake the bodies when a value changes, and accumulated impulses
// live on from step to step for warm starting.
class PrismaticJointDef : public JointDef {
public:
    PrismaticJointDef() : JointDef(Joints::JointType::PrismaticJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // Need not have unit length, as the constructor normalises its own copy.
    FixedVector2 LocalAxisA{Fixed(1), Fixed(0)};
    // B's angle minus A's angle that the joint holds.
    Fixed ReferenceAngle;
    bool EnableLimit = false;
    Fixed LowerTranslation;
    Fixed UpperTranslation;
    bool EnableMotor = false;
    Fixed MaxMotorForce;
    Fixed MotorSpeed;
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 anchor, FixedVector2 axis);
};

class PrismaticJoint final : public TwoBodyJoint {
public:
    explicit PrismaticJoint(const PrismaticJointDef& def);

    // Writing these public fields directly wakes neither body; the new values are read at the next
    // solve.
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    Fixed ReferenceAngle;

    FixedVector2 GetLocalAnchorA() const { return LocalAnchorA; }
    FixedVector2 GetLocalAnchorB() const { return LocalAnchorB; }
    FixedVector2 GetLocalAxisA() const { return _localXAxisA; }
    Fixed GetReferenceAngle() const { return ReferenceAngle; }
    Fixed GetJointTranslation() const;
    Fixed GetJointSpeed() const;
    bool IsLimitEnabled() const { return _enableLimit; }
    void EnableLimit(bool flag);
    Fixed GetLowerLimit() const { return _lowerTranslation; }
    Fixed GetUpperLimit() const { return _upperTranslation; }
    void SetLimits(Fixed lower, Fixed upper);
    bool IsMotorEnabled() const { return _enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(Fixed speed);
    Fixed GetMotorSpeed() const { return _motorSpeed; }
    void SetMaxMotorForce(Fixed force);
    Fixed GetMaxMotorForce() const { return _maxMotorForce; }
    Fixed GetMotorForce(Fixed invDt) const { return invDt * _motorImpulse; }

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    FixedVector2 GetReactionForce(Fixed invDt) const override;
    Fixed GetReactionTorque(Fixed invDt) const override { return invDt * _impulse.y; }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    // The constructor derives the y axis from the x axis, so the two must be changed together to
    // stay perpendicular.
    FixedVector2 _localXAxisA;
    FixedVector2 _localYAxisA;
    // x is the impulse along _perp and y the angular impulse, which is why GetReactionTorque reads
    // y.
    FixedVector2 _impulse;
    Fixed _motorImpulse;
    // Both limit impulses are kept at zero or above; their opposite directions appear as signs
    // where they are applied.
    Fixed _lowerImpulse;
    Fixed _upperImpulse;
    Fixed _lowerTranslation;
    Fixed _upperTranslation;
    Fixed _maxMotorForce;
    Fixed _motorSpeed;
    bool _enableLimit;
    bool _enableMotor;
    // World-space directions from the last InitVelocityConstraints. GetReactionForce also uses
    // them, so its result belongs to that step's pose.
    FixedVector2 _axis, _perp;
    Fixed _s1, _s2, _a1, _a2;
    Common::Matrix2x2 _K;
    // Refreshed only while the limit is enabled, and held constant through the velocity
    // iterations.
    Fixed _translation;
    Fixed _axialMass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
