// Body: a rigid body of a physics world: pose, velocities, mass and flags,
// with its fixtures, contact edges, joint edges and body constraints.
// Bodies are created only by World::CreateBody and shared between the world
// and the game logic; a destroyed body is flagged (IsDisposed), never freed
// under a holder.
//
//   BodyDef def;  def.BodyType = BodyType::Dynamic;  def.Position = {Fixed(0), Fixed(5)};
//   std::shared_ptr<Body> body = world.CreateBody(def);
//   body->CreateFixture(shape, Fixed(1), {});
//
// One world, one thread (the game logic's). While the world is locked (inside
// Step) structural operations do nothing or return none, without an error.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "physics/collision/shapes/shape.h"
#include "physics/common/sweep.h"
#include "physics/dynamics/body_constraint.h"
#include "platform/base/value.h"

namespace Ostrel::Physics2D::Dynamics {

using Collision::Shapes::MassData;
using Corvane::Platform::Value;

class World;
class Fixture;
struct FixtureDef;
namespace Contacts {
class Contact;
}
namespace Joints {
class Joint;
}

enum class BodyType : int32_t { Static = 0, Kinematic = 1, Dynamic = 2 };

enum class BodyFlags : int32_t {
    None = 0,
    Island = 1,
    IsAwake = 2,
    AutoSleep = 4,
    IsBullet = 8,
    FixedRotation = 16,
    IsEnabled = 32,
    Toi = 64,
};
constexpr BodyFlags operator|(BodyFlags a, BodyFlags b) { return static_cast<BodyFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b)); }
constexpr BodyFlags operator&(BodyFlags a, BodyFlags b) { return static_cast<BodyFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b)); }
constexpr BodyFlags operator~(BodyFlags a) { return static_cast<BodyFlags>(~static_cast<int32_t>(a)); }

// A contact's entry in one body's edge list (intrusive, newest first).
struct ContactEdge {
    Body* Other = nullptr;
    Contacts::Contact* Contact = nullptr;
    ContactEdge* Prev = nullptr;
    ContactEdge* Next = nullptr;
};

// A joint's entry in one body's edge list (intrusive, newest first).
struct JointEdge {
    Body* Other = nullptr;
    Joints::Joint* Joint = nullptr;
    JointEdge* Prev = nullptr;
    JointEdge* Next = nullptr;
    void Dispose() { Other = nullptr; Joint = nullptr; Prev = Next = nullptr; }
};

// Intrusive doubly linked list of edges; pushes at the front.
template <class Edge>
struct EdgeList {
    Edge* First = nullptr;
    int Count = 0;
    void PushFront(Edge* e) {
        e->Prev = nullptr;
        e->Next = First;
        if (First) First->Prev = e;
        First = e;
        ++Count;
    }
    void Remove(Edge* e) {
        if (e->Prev) e->Prev->Next = e->Next; else First = e->Next;
        if (e->Next) e->Next->Prev = e->Prev;
        e->Prev = e->Next = nullptr;
        --Count;
    }
    void Clear() { First = nullptr; Count = 0; }
};

struct BodyDef {
    std::optional<bool> Enabled;     // unset reads as true
    std::optional<bool> AllowSleep;  // unset reads as true
    Fixed Angle;                     // radians
    Fixed AngularDamping;
    Fixed AngularVelocity;
    std::optional<bool> Awake;       // unset reads as true
    Dynamics::BodyType BodyType = Dynamics::BodyType::Static;
    bool Bullet = false;
    bool FixedRotation = false;
    std::optional<Fixed> GravityScale;  // unset reads as 1
    Fixed LinearDamping;
    FixedVector2 LinearVelocity;
    FixedVector2 Position;
    Value UserData;
};

class Body : public std::enable_shared_from_this<Body> {
public:
    // Called only by World::CreateBody.
    Body(const BodyDef& def, Dynamics::World* world);
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    bool IsFlipX = false;
    std::vector<std::shared_ptr<IBodyConstraint>> bodyConstraints;
    EdgeList<ContactEdge> ContactEdges;
    std::vector<std::shared_ptr<Fixture>> Fixtures;
    EdgeList<JointEdge> JointEdges;
    BodyFlags Flags = BodyFlags::None;
    FixedVector2 Force;
    Fixed GravityScale;
    Fixed InverseInertia;
    Fixed InvMass;
    int32_t IslandIndex = 0;
    std::list<std::shared_ptr<Body>>::iterator Node;
    bool HasNode = false;
    Common::Sweep Sweep;
    Fixed Torque;
    Common::Transform Transform;
    bool IgnoreGravity = false;
    bool UseAutoMass = false;
    Fixed WindScale;
    std::string Name;
    Fixed AngularVelocity;
    FixedVector2 LinearVelocity;
    std::weak_ptr<Body> ParentBody;
    Fixed SleepTime;
    Value UserData;

    // Properties.
    const std::vector<std::shared_ptr<Fixture>>& FixtureList() const { return Fixtures; }
    Fixed Mass() const { return _mass; }
    // About the body origin.
    Fixed Inertia() const;
    Dynamics::World* World() const { return _world; }
    bool IsDisposed() const { return _world == nullptr; }

    Dynamics::BodyType BodyType() const { return _type; }
    void SetBodyType(Dynamics::BodyType type);
    bool IsAwake() const { return HasFlag(BodyFlags::IsAwake); }
    void SetIsAwake(bool value);
    bool IsEnabled() const { return HasFlag(BodyFlags::IsEnabled); }
    // Inside a step the change waits until the step ends (see World).
    void SetIsEnabled(bool value);
    bool IsFixedRotation() const { return HasFlag(BodyFlags::FixedRotation); }
    void SetIsFixedRotation(bool value);
    bool IsBullet() const { return HasFlag(BodyFlags::IsBullet); }
    void SetIsBullet(bool value);
    bool IsSleepingAllowed() const { return HasFlag(BodyFlags::AutoSleep); }
    void SetIsSleepingAllowed(bool value);

    FixedVector2 Position() const { return Transform.Position; }
    void SetPosition(FixedVector2 value) { SetTransform(value, Sweep.A); }
    // Radians.
    Fixed Rotation() const { return Sweep.A; }
    void SetRotation(Fixed value);
    // Degrees.
    Fixed Angle() const;
    void SetAngle(Fixed degrees);

    Fixed AngularDamping() const { return _angularDamping; }
    void SetAngularDamping(Fixed v) { _angularDamping = v; }
    Fixed LinearDamping() const { return _linearDamping; }
    void SetLinearDamping(Fixed v) { _linearDamping = v; }

    // Filter views: non-sensor fixtures, then sensor fixtures.
    void SetCollisionCategories(uint16_t v);
    uint16_t CollidesWith() const;
    void SetCollidesWith(uint16_t v);
    uint16_t CollisionGroup() const { return _collisionGroup; }
    void SetCollisionGroup(uint16_t g);
    void SetTriggerCollisionCategories(uint16_t v);
    void SetTriggerCollidesWith(uint16_t v);
    uint16_t TriggerCollisionGroup() const { return _triggerCollisionGroup; }
    void SetTriggerCollisionGroup(uint16_t g);
    Fixed Restitution() const;
    void SetRestitution(Fixed v);
    Fixed Friction() const;
    void SetFriction(Fixed v);

    void AddBodyConstraint(std::shared_ptr<IBodyConstraint> constraint);
    void RemoveBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint);

    // Null while the world is locked.
    std::shared_ptr<Fixture> CreateFixture(const FixtureDef& def);
    std::shared_ptr<Fixture> CreateFixture(std::shared_ptr<Collision::Shapes::Shape> shape, Fixed density, Value userData);
    // Throws ArgumentException when the fixture belongs to another body.
    void DestroyFixture(const std::shared_ptr<Fixture>& fixture);

    void SetTransform(FixedVector2 position, Fixed angle);
    Common::Transform GetTransform() const { return Transform; }
    FixedVector2 GetPosition() const { return Transform.Position; }
    Fixed GetAngle() const { return Sweep.A; }
    FixedVector2 GetWorldCenter() const { return Sweep.C; }
    FixedVector2 GetLocalCenter() const { return Sweep.LocalCenter; }

    void SetLinearVelocity(FixedVector2 v);
    void SetAngularVelocity(Fixed w);
    void ApplyForce(FixedVector2 force, FixedVector2 point, bool wake = true);
    void ApplyForceToCenter(FixedVector2 force, bool wake = true);
    void ApplyTorque(Fixed torque, bool wake = true);
    void ApplyLinearImpulse(FixedVector2 impulse, FixedVector2 point, bool wake = true);
    void ApplyLinearImpulseToCenter(FixedVector2 impulse, bool wake = true);
    void ApplyAngularImpulse(Fixed impulse, bool wake = true);

    void GetMassData(MassData& data) const;
    void SetMassData(const MassData& data);
    void ResetMassData();
    void ResetDynamics();

    FixedVector2 GetWorldPoint(FixedVector2 local) const;
    FixedVector2 GetWorldVector(FixedVector2 local) const;
    FixedVector2 GetLocalPoint(FixedVector2 world) const;
    FixedVector2 GetLocalVector(FixedVector2 world) const;
    FixedVector2 GetLinearVelocityFromWorldPoint(FixedVector2 p) const;
    FixedVector2 GetLinearVelocityFromLocalPoint(FixedVector2 p) const;

    bool ShouldCollide(const Body* other) const;

    // World step helpers.
    void SynchronizeFixtures();
    void SynchronizeTransform();
    void Advance(Fixed alpha);
    void SetFlag(BodyFlags f) { Flags = Flags | f; }
    void UnsetFlag(BodyFlags f) { Flags = Flags & ~f; }
    bool HasFlag(BodyFlags f) const { return (Flags & f) != BodyFlags::None; }

    void Dump() {}
    // Flags the body as destroyed: drops the world link, the edge lists and the
    // fixtures (whose owner link is cleared). The world destroys proxies and
    // contacts first.
    void Dispose();

private:
    friend class Dynamics::World;
    void ApplyEnabled(bool value);
    void MoveCentre(FixedVector2 centre);
    void DestroyContacts();

    Fixed _angularDamping;
    Fixed _inertia;
    Fixed _linearDamping;
    Fixed _mass;
    Dynamics::BodyType _type = Dynamics::BodyType::Static;
    Dynamics::World* _world = nullptr;
    uint16_t _collisionGroup = 0;
    uint16_t _triggerCollisionGroup = 0;
};

struct BodyExtensions {
    static void FlipX(Body& body, bool flip);
    // Raw Transform.Position, raw Angle (degrees), flip -1 when mirrored else 1.
    static void GetTransformSerializedValue(const Body& body, int64_t& x, int64_t& y, int64_t& angle, int32_t& flip);
};

}  // namespace Ostrel::Physics2D::Dynamics
