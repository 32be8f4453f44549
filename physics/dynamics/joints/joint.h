// Joint: constrains the relative motion of two bodies. Joints are created and
// destroyed only through the world (World::CreateJoint / DestroyJoint) and
// shared with the game logic; the island solver calls the three solver
// operations every step.
//
//   RevoluteJointDef jd;  jd.Initialize(ground, arm, anchor);
//   auto joint = world.CreateJoint(jd);   // null while the world is locked
//
// Joint::Create throws ArgumentOutOfRangeException (parameter "JointType")
// for a definition without a joint class (RopeJointDef).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "physics/common/drawer.h"
#include "physics/common/dump_logger.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/world_callbacks.h"

namespace Ostrel::Physics2D::Dynamics::Joints {

enum class JointType : int32_t {
    UnknownJoint = 0,
    RevoluteJoint = 1,
    PrismaticJoint = 2,
    DistanceJoint = 3,
    PulleyJoint = 4,
    MouseJoint = 5,
    GearJoint = 6,
    WheelJoint = 7,
    WeldJoint = 8,
    FrictionJoint = 9,
    RopeJoint = 10,
    MotorJoint = 11,
};

class JointDef {
public:
    virtual ~JointDef() = default;
    std::shared_ptr<Body> BodyA;
    std::shared_ptr<Body> BodyB;
    bool CollideConnected = false;
    Joints::JointType JointType = Joints::JointType::UnknownJoint;
    Value UserData;
    void Dispose() {
        BodyA.reset();
        BodyB.reset();
        UserData.Reset();
    }

protected:
    explicit JointDef(Joints::JointType type) : JointType(type) {}
};

class Joint {
public:
    virtual ~Joint() = default;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    std::shared_ptr<Body> BodyA;
    std::shared_ptr<Body> BodyB;
    bool CollideConnected = false;
    JointEdge EdgeA;
    JointEdge EdgeB;
    int32_t Index = 0;
    bool IslandFlag = false;
    std::list<std::shared_ptr<Joint>>::iterator Node;
    Value UserData;

    Joints::JointType JointType() const { return _jointType; }
    bool IsEnabled() const { return BodyA->IsEnabled() && BodyB->IsEnabled(); }
    bool IsCollideConnected() const { return CollideConnected; }

    virtual FixedVector2 GetAnchorA() const = 0;
    virtual FixedVector2 GetAnchorB() const = 0;
    virtual FixedVector2 GetReactionForce(Fixed invDt) const = 0;
    virtual Fixed GetReactionTorque(Fixed invDt) const = 0;
    virtual void Dump();
    virtual void ShiftOrigin(FixedVector2 newOrigin) { (void)newOrigin; }
    virtual void Draw(Common::IDrawer& drawer);
    virtual void InitVelocityConstraints(SolverData& data) = 0;
    virtual void SolveVelocityConstraints(SolverData& data) = 0;
    virtual bool SolvePositionConstraints(SolverData& data) = 0;

    static std::shared_ptr<Joint> Create(const JointDef& def);

protected:
    explicit Joint(const JointDef& def);
    // For joints whose bodies do not come from the definition's own fields.
    Joint(const JointDef& def, std::shared_ptr<Body> bodyA, std::shared_ptr<Body> bodyB);

private:
    Joints::JointType _jointType;
};

struct JointUtils {
    static void LinearStiffness(Fixed& stiffness, Fixed& damping, Fixed frequencyHertz, Fixed dampingRatio,
                                const Body& bodyA, const Body& bodyB);
    static void AngularStiffness(Fixed& stiffness, Fixed& damping, Fixed frequencyHertz, Fixed dampingRatio,
                                 const Body& bodyA, const Body& bodyB);
};

// Fixed-point text for dump lines.
std::string DumpNumber(Fixed v);

}  // namespace Ostrel::Physics2D::Dynamics::Joints
