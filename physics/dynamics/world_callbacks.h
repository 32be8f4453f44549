// Listener and callback interfaces of a world, and the per-step records that
// the island, the contact solver and the joints share.
//
//   class Hits : public IContactListener { void BeginContact(Contacts::Contact* c) override { ... } ... };
//   world.SetContactListener(&hits);   // the world does not own listeners
#pragma once

#include <cstdint>

#include "physics/collision/collision_utils.h"
#include "physics/collision/manifold.h"
#include "physics/common/fixed_array.h"
#include "physics/dynamics/fixture.h"

namespace Ostrel::Physics2D::Dynamics {

namespace Contacts {
class Contact;
}
namespace Joints {
class Joint;
}

struct ContactImpulse {
    Common::FixedArray2<Fixed> NormalImpulses;
    Common::FixedArray2<Fixed> TangentImpulses;
    int32_t Count = 0;
};

class IContactListener {
public:
    virtual ~IContactListener() = default;
    virtual void BeginContact(Contacts::Contact* contact) = 0;
    virtual void EndContact(Contacts::Contact* contact) = 0;
    virtual void PreSolve(Contacts::Contact* contact, const Collision::Collider::Manifold& oldManifold) = 0;
    virtual void PostSolve(Contacts::Contact* contact, const ContactImpulse& impulse) = 0;
};

class IDestructionListener {
public:
    virtual ~IDestructionListener() = default;
    virtual void SayGoodbye(Joints::Joint* joint) = 0;
    virtual void SayGoodbye(Fixture* fixture) = 0;
};

class IQueryCallback {
public:
    virtual ~IQueryCallback() = default;
    // False stops the query.
    virtual bool QueryCallback(Fixture* fixture) = 0;
};

class IRayCastCallback {
public:
    virtual ~IRayCastCallback() = default;
    // -1 ignores the fixture, 0 stops, a fraction clips the ray, 1 continues.
    virtual Fixed RayCastCallback(Fixture* fixture, FixedVector2 point, FixedVector2 normal, Fixed fraction) = 0;
};

struct TimeStep {
    Fixed Dt;
    Fixed InvDt;
    Fixed DtRatio;
    int32_t VelocityIterations = 0;
    int32_t PositionIterations = 0;
    bool WarmStarting = false;
};

// Milliseconds of the last step, from wall clocks: display only.
struct Profile {
    Fixed Step;
    Fixed Collide;
    Fixed Solve;
    Fixed SolveInit;
    Fixed SolveVelocity;
    Fixed SolvePosition;
    Fixed Broadphase;
    Fixed SolveTOI;
};

struct Position {
    FixedVector2 Center;
    Fixed Angle;
};

struct Velocity {
    FixedVector2 V;
    Fixed W;
};

struct SolverData {
    TimeStep Step;
    Position* Positions = nullptr;
    Velocity* Velocities = nullptr;
};

}  // namespace Ostrel::Physics2D::Dynamics
