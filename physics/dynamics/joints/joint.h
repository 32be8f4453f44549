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

    void WakeBodies() {
        BodyA->SetIsAwake(true);
        BodyB->SetIsAwake(true);
    }
    // Setter body: unless the field already holds value, wakes both bodies and
    // stores it. True when it changed.
    template <class T>
    bool WakeAndSet(T& field, T value) {
        if (value == field) return false;
        WakeBodies();
        field = value;
        return true;
    }

private:
    Joints::JointType _jointType;
};

// A joint solved between the island slots of its two bodies: their slots and
// mass are read once per solve (CacheBodies), and the solver state of both
// moves in and out with the load and store helpers.
class TwoBodyJoint : public Joint {
protected:
    using Joint::Joint;

    void CacheBodies() {
        _indexA = BodyA->IslandIndex;
        _indexB = BodyB->IslandIndex;
        _localCenterA = BodyA->Sweep.LocalCenter;
        _localCenterB = BodyB->Sweep.LocalCenter;
        _invMassA = BodyA->InvMass;
        _invMassB = BodyB->InvMass;
        _invIa = BodyA->InverseInertia;
        _invIb = BodyB->InverseInertia;
    }
    void LoadVelocities(const SolverData& data, FixedVector2& vA, Fixed& wA, FixedVector2& vB, Fixed& wB) const {
        vA = data.Velocities[_indexA].V;
        wA = data.Velocities[_indexA].W;
        vB = data.Velocities[_indexB].V;
        wB = data.Velocities[_indexB].W;
    }
    void StoreVelocities(SolverData& data, FixedVector2 vA, Fixed wA, FixedVector2 vB, Fixed wB) const {
        data.Velocities[_indexA].V = vA;
        data.Velocities[_indexA].W = wA;
        data.Velocities[_indexB].V = vB;
        data.Velocities[_indexB].W = wB;
    }
    void LoadPositions(const SolverData& data, FixedVector2& cA, Fixed& aA, FixedVector2& cB, Fixed& aB) const {
        cA = data.Positions[_indexA].Center;
        aA = data.Positions[_indexA].Angle;
        cB = data.Positions[_indexB].Center;
        aB = data.Positions[_indexB].Angle;
    }
    void StorePositions(SolverData& data, FixedVector2 cA, Fixed aA, FixedVector2 cB, Fixed aB) const {
        data.Positions[_indexA].Center = cA;
        data.Positions[_indexA].Angle = aA;
        data.Positions[_indexB].Center = cB;
        data.Positions[_indexB].Angle = aB;
    }

    int32_t _indexA = 0, _indexB = 0;
    FixedVector2 _localCenterA, _localCenterB;
    Fixed _invMassA, _invMassB, _invIa, _invIb;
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
