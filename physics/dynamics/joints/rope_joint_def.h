// RopeJointDef: a definition without a joint class; World::CreateJoint and
// Joint::Create refuse it (ArgumentOutOfRangeException, "JointType").
#pragma once

#include "physics/dynamics/joints/joint.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

class RopeJointDef : public JointDef {
public:
    RopeJointDef() : JointDef(Joints::JointType::RopeJoint) {}
    FixedVector2 LocalAnchorA{Fixed(-1), Fixed(0)};
    FixedVector2 LocalAnchorB{Fixed(1), Fixed(0)};
    Fixed MaxLength;
};

}  // namespace Ostrel::Physics2D::Dynamics::Joints
