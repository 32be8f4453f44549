// PulleyJoint: two bodies hung from two ground anchors; keeps
// lengthA + Ratio * lengthB constant.
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

// The ground anchors are points in world coordinates, while the local anchors are in the frame of
// their own body. That is why PulleyJoint shifts the first pair when the world origin moves and
// passes the second pair through GetWorldPoint.
class PulleyJointDef : public JointDef {
public:
    PulleyJointDef() : JointDef(Joints::JointType::PulleyJoint) { CollideConnected = true; }
    FixedVector2 GroundAnchorA{Fixed(-1), Fixed(1)};
    FixedVector2 GroundAnchorB{Fixed(1), Fixed(1)};
    FixedVector2 LocalAnchorA{Fixed(-1), Fixed(0)};
    FixedVector2 LocalAnchorB{Fixed(1), Fixed(0)};
    Fixed LengthA;
    Fixed LengthB;
    // Weights side B in the constant sum. With Ratio 2 and lengths 4 and 3 the sum is 10, so
    // shortening B by 1 lets A grow by 2.
    Fixed Ratio = Fixed(1);
    void Initialize(std::shared_ptr<Body> bA, std::shared_ptr<Body> bB, FixedVector2 groundA, FixedVector2 groundB,
                    FixedVector2 anchorA, FixedVector2 anchorB, Fixed ratio);
};

class PulleyJoint final : public TwoBodyJoint {
public:
    explicit PulleyJoint(const PulleyJointDef& def);

    FixedVector2 LocalAnchorA;
    FixedVector2 LocalAnchorB;

    FixedVector2 GetGroundAnchorA() const { return _groundAnchorA; }
    FixedVector2 GetGroundAnchorB() const { return _groundAnchorB; }
    Fixed GetLengthA() const { return _lengthA; }
    Fixed GetLengthB() const { return _lengthB; }
    Fixed GetRatio() const { return _ratio; }
    Fixed GetCurrentLengthA() const;
    Fixed GetCurrentLengthB() const;

    FixedVector2 GetAnchorA() const override { return BodyA->GetWorldPoint(LocalAnchorA); }
    FixedVector2 GetAnchorB() const override { return BodyB->GetWorldPoint(LocalAnchorB); }
    // The stored impulse is a scalar along _uB; invDt turns it into a force, so impulse 2 at invDt
    // 60 gives 120 along _uB.
    FixedVector2 GetReactionForce(Fixed invDt) const override { return invDt * (_impulse * _uB); }
    Fixed GetReactionTorque(Fixed) const override { return Fixed(0); }
    void Dump() override;
    // Ground anchors are stored in world coordinates and must move with the origin; the local
    // anchors follow their bodies. With newOrigin (10, 0), a ground anchor at (10, 5) becomes (0,
    // 5).
    void ShiftOrigin(FixedVector2 newOrigin) override {
        _groundAnchorA -= newOrigin;
        _groundAnchorB -= newOrigin;
    }
    void InitVelocityConstraints(SolverData& data) override;
    void SolveVelocityConstraints(SolverData& data) override;
    bool SolvePositionConstraints(SolverData& data) override;

private:
    FixedVector2 _groundAnchorA, _groundAnchorB;
    Fixed _lengthA, _lengthB, _constant, _ratio, _impulse;
    FixedVector2 _uA, _uB, _rA, _rB;
    Fixed _mass;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
