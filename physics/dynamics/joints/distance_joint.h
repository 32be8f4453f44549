// DistanceJoint: holds the anchor distance at Length (a spring when
// Stiffness > 0), always within [MinLength, MaxLength].
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

// Carries the settings from which a DistanceJoint is built, with both anchors given in the local
// frame of their own body.
class DistanceJointDef : public JointDef {
public:
    DistanceJointDef() : JointDef(Joints::JointType::DistanceJoint) {}
    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    // The default is a length of 1, not zero, and MaxLength starts at the largest value in
    // Settings, so by default the upper limit hardly restricts.
    Fixed Length = Fixed(1);
    Fixed MinLength;
    Fixed MaxLength = Settings::MaxFloat;
    Fixed Stiffness;
    Fixed Damping;
    void Initialize(std::shared_ptr<Body> b1, std::shared_ptr<Body> b2, FixedVector2 anchor1, FixedVector2 anchor2);
};

class DistanceJoint final : public TwoBodyJoint {
public:
    explicit DistanceJoint(const DistanceJointDef& def);

    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;
    Fixed Stiffness;
    Fixed Damping;
    Fixed SoftMass;

    FixedVector2 GetLocalAnchorA() const { return LocalAnchorA; }
    FixedVector2 GetLocalAnchorB() const { return LocalAnchorB; }
    // Returns the stored setting, not a distance measured between the anchors.
    Fixed GetLength() const { return _length; }
    Fixed SetLength(Fixed length);
    Fixed GetMinLength() const { return _minLength; }
    Fixed SetMinLength(Fixed minLength);
    Fixed GetMaxLength() const { return _maxLength; }
    Fixed SetMaxLength(Fixed maxLength);
    Fixed GetCurrentLength() const;

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    // The limit impulses act along the same axis as the main one, the lower added and the upper
    // subtracted. With _impulse 2, _lowerImpulse 0, _upperImpulse 5 and invDt 60 the result is
    // -180 times _u.
    FixedVector2 GetReactionForce(Fixed invDt) const override { return (invDt * (_impulse + _lowerImpulse - _upperImpulse)) * _u; }
    Fixed GetReactionTorque(Fixed) const override { return Fixed(0); }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    Fixed _bias, _gamma, _impulse, _length, _minLength, _maxLength, _currentLength;
    // Kept apart from _impulse, so each limit has its own total.
    Fixed _lowerImpulse, _upperImpulse;
    FixedVector2 _u, _rA, _rB;
    Fixed _mass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
