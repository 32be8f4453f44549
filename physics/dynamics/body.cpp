/*
 * Holds a rigid body's state and applies the changes made to it from outside the solver. The pose
 * is kept in two forms: Transform places the body origin, Sweep follows the centre of mass over a
 * step. SetTransform derives the sweep from the transform, SynchronizeTransform does the reverse.
 * Mass comes from the fixtures through ResetMassData or from the caller through SetMassData, and
 * for a dynamic body both end in MoveCentre. Changes to pose, fixtures or type are refused while
 * the world is locked, whereas enabling is deferred; what affects collision is passed on to the
 * broad phase and contact manager.
 */
#include "physics/dynamics/body.h"

#include <algorithm>

#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/dynamics/fixture.h"
#include "physics/dynamics/joints/joint.h"
#include "physics/dynamics/world.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics {

using Common::MathUtils;

namespace {
// w x d for a scalar w and a vector d.
FixedVector2 CrossSV(Fixed w, FixedVector2 d) { return {-w * d.y, w * d.x}; }
// Transform of a local point, written out as the mass rules state it.
FixedVector2 TransformPoint(const Common::Transform& xf, FixedVector2 c) {
    // Rotates first, then translates: with a quarter turn (Sin 1, Cos 0) and Position (5, 5), the
    // point (1, 0) becomes (5, 6).
    return {(xf.Rotation.Cos * c.x - xf.Rotation.Sin * c.y) + xf.Position.x,
            (xf.Rotation.Sin * c.x + xf.Rotation.Cos * c.y) + xf.Position.y};
}
}  // namespace

Body::Body(const BodyDef& def, Dynamics::World* world) {
    Flags = BodyFlags::None;
    _collisionGroup = 0;
    _triggerCollisionGroup = 0;
    if (def.Bullet) SetFlag(BodyFlags::IsBullet);
    if (def.FixedRotation) SetFlag(BodyFlags::FixedRotation);
    // The optional settings count as true when left unset, so a plain definition gives an enabled
    // body that may sleep and, unless static, starts awake.
    if (def.AllowSleep.value_or(true)) SetFlag(BodyFlags::AutoSleep);
    if (def.Awake.value_or(true) && def.BodyType != Dynamics::BodyType::Static) SetFlag(BodyFlags::IsAwake);
    if (def.Enabled.value_or(true)) SetFlag(BodyFlags::IsEnabled);

    _world = world;
    Transform.Position = def.Position;
    Transform.Rotation = Common::Rotation(def.Angle);

    // Without fixtures the centre of mass is the body origin, so both ends of the sweep are the
    // start position and describe no motion.
    Sweep.LocalCenter = FixedVector2();
    Sweep.C0 = def.Position;
    Sweep.C = def.Position;
    Sweep.A0 = def.Angle;
    Sweep.A = def.Angle;
    Sweep.Alpha0 = Fixed(0);

    LinearVelocity = def.LinearVelocity;
    AngularVelocity = def.AngularVelocity;
    _linearDamping = def.LinearDamping;
    _angularDamping = def.AngularDamping;
    GravityScale = def.GravityScale.value_or(Fixed(1));
    Force = FixedVector2();
    Torque = Fixed(0);
    SleepTime = Fixed(0);

    _type = def.BodyType;
    // A new dynamic body has mass 1 but no inertia: impulses move it, yet cannot turn it until
    // mass data provide an inertia.
    if (_type == Dynamics::BodyType::Dynamic) {
        _mass = Fixed(1);
        InvMass = Fixed(1);
    } else {
        _mass = Fixed(0);
        InvMass = Fixed(0);
    }
    _inertia = Fixed(0);
    InverseInertia = Fixed(0);
    UserData = def.UserData;
}

Body::~Body() = default;

// _inertia is about the centre of mass; this returns the inertia about the body origin by the
// parallel axis rule. With mass 2, centre (3, 0) and _inertia 1 the result is 1 + 2 * 9 = 19.
Fixed Body::Inertia() const { return _inertia + _mass * FixedVector2::Dot(Sweep.LocalCenter, Sweep.LocalCenter); }

void Body::SetBodyType(Dynamics::BodyType type) {
    if (_world != nullptr && _world->IsLocked()) return;
    if (_type == type) return;
    // Set before ResetMassData and SetIsAwake, which both branch on the type.
    _type = type;
    if (_type == Dynamics::BodyType::Dynamic && _mass <= Fixed(0)) {
        // A dynamic body never has zero mass (it would ignore every impulse):
        // start from the construction values, as a new dynamic body would.
        _mass = Fixed(1);
        InvMass = Fixed(1);
        _inertia = Fixed(0);
        InverseInertia = Fixed(0);
    }
    // A dynamic body with UseAutoMass off returns from this at once and keeps its mass values,
    // including those just set above.
    ResetMassData();
    if (_type == Dynamics::BodyType::Static) {
        LinearVelocity = FixedVector2();
        AngularVelocity = Fixed(0);
        Sweep.A0 = Sweep.A;
        Sweep.C0 = Sweep.C;
        // The flag is cleared directly because SetIsAwake ignores static bodies. It must happen
        // before SynchronizeFixtures, which then takes its not-awake branch and uses the current
        // Transform at both ends.
        UnsetFlag(BodyFlags::IsAwake);
        SynchronizeFixtures();
    }
    SetIsAwake(true);
    Force = FixedVector2();
    Torque = Fixed(0);
    // Existing contacts were accepted under the old type, which ShouldCollide reads. They are
    // dropped, and touching the proxies below makes the broad phase look for their pairs again.
    DestroyContacts();
    if (_world != nullptr) {
        Collision::BroadPhase& broadPhase = *_world->ContactManager->BroadPhase;
        for (const auto& fixture : Fixtures)
            for (int i = 0; i < fixture->ProxyCount; ++i) broadPhase.TouchProxy(fixture->Proxies[static_cast<size_t>(i)].ProxyId);
    }
}

void Body::DestroyContacts() {
    ContactEdge* ce = ContactEdges.First;
    while (ce != nullptr) {
        // Read before Destroy, which ends the contact this edge belongs to.
        ContactEdge* next = ce->Next;
        if (_world != nullptr) _world->ContactManager->Destroy(ce->Contact);
        ce = next;
    }
    ContactEdges.Clear();
}

// Waking also restarts the sleep timer of a body that is already awake. Putting a body to sleep
// discards its velocity and any force and torque gathered so far, so waking it later does not
// resume the old motion.
void Body::SetIsAwake(bool value) {
    if (_type == Dynamics::BodyType::Static) return;
    if (value) {
        SetFlag(BodyFlags::IsAwake);
        SleepTime = Fixed(0);
    } else {
        UnsetFlag(BodyFlags::IsAwake);
        SleepTime = Fixed(0);
        LinearVelocity = FixedVector2();
        AngularVelocity = Fixed(0);
        Force = FixedVector2();
        Torque = Fixed(0);
    }
}

// During a step IsEnabled keeps its old value until the deferred change is applied. That path
// needs the body to be owned by a shared_ptr, as shared_from_this throws otherwise.
void Body::SetIsEnabled(bool value) {
    if (_world != nullptr && _world->IsLocked()) {
        // Proxies and contacts are still in use by the step: apply at its end.
        _world->DeferEnable(shared_from_this(), value);
        return;
    }
    ApplyEnabled(value);
}

void Body::ApplyEnabled(bool value) {
    // Besides saving work, this keeps proxies from being created twice for the same fixtures.
    if (value == IsEnabled()) return;
    if (value) {
        SetFlag(BodyFlags::IsEnabled);
        if (_world == nullptr) return;
        Collision::BroadPhase& broadPhase = *_world->ContactManager->BroadPhase;
        for (const auto& fixture : Fixtures) fixture->CreateProxies(broadPhase, Transform);
        // No contact is made here; the flag asks the world to look for new pairs.
        _world->HasNewContacts = true;
    } else {
        // Cleared before the children are visited, so a chain of constraints leading back to this
        // body stops at the equality test above.
        UnsetFlag(BodyFlags::IsEnabled);
        // Copy: a child's own changes must not disturb this walk.
        const auto constraints = bodyConstraints;
        for (const auto& constraint : constraints) {
            // Disabling spreads to the children, but the enabling branch does not visit them, so
            // each child has to be enabled again by itself.
            if (auto child = constraint->HierarchyChild()) child->SetIsEnabled(false);
        }
        if (_world == nullptr) return;
        Collision::BroadPhase& broadPhase = *_world->ContactManager->BroadPhase;
        // The fixtures and mass stay; only the collision side is removed, and enabling the body
        // creates the proxies anew.
        for (const auto& fixture : Fixtures) fixture->DestroyProxies(broadPhase);
        DestroyContacts();
    }
}

void Body::SetIsFixedRotation(bool value) {
    const bool status = IsFixedRotation();
    if (status && value) return;
    if (value) SetFlag(BodyFlags::FixedRotation); else UnsetFlag(BodyFlags::FixedRotation);
    AngularVelocity = Fixed(0);
    // Must follow the flag change, because ResetMassData reads IsFixedRotation to decide whether
    // to keep an inertia.
    ResetMassData();
    if (value && _type == Dynamics::BodyType::Dynamic && !UseAutoMass) {
        // ResetMassData keeps set mass data on such a body; a fixed-rotation
        // body must still not turn.
        _inertia = Fixed(0);
        InverseInertia = Fixed(0);
    }
}

void Body::SetIsBullet(bool value) {
    // Compared before the flag is written, since IsBullet reflects that flag; the world is
    // notified only on a real change.
    if (value != IsBullet() && _world != nullptr) _world->NoteToiFilterChange();
    if (value) SetFlag(BodyFlags::IsBullet); else UnsetFlag(BodyFlags::IsBullet);
}

void Body::SetIsSleepingAllowed(bool value) {
    if (value) {
        SetFlag(BodyFlags::AutoSleep);
    } else {
        UnsetFlag(BodyFlags::AutoSleep);
        // A body that is asleep when sleeping is forbidden must be woken, as clearing the flag
        // alone would leave it asleep.
        SetIsAwake(true);
    }
}

// Takes radians, unlike SetAngle. An equal value returns without SetTransform, so the sweep and
// the proxies are left alone.
void Body::SetRotation(Fixed value) {
    if (value != Sweep.A) SetTransform(Position(), value);
}

Fixed Body::Angle() const { return Sweep.A * FixedMath::Rad2Deg; }

// Takes degrees, the unit Angle returns, and converts to the radians kept in Sweep: 180 becomes
// about Pi.
void Body::SetAngle(Fixed degrees) {
    if (degrees != Angle()) SetTransform(Position(), degrees * FixedMath::Deg2Rad);
}

// The plain collision setters reach solid fixtures and the Trigger ones reach sensors, so a body
// can carry both with separate filters.
void Body::SetCollisionCategories(uint16_t v) {
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) f->SetFilterCategoryBits(v);
}

// The first fixture that is not a sensor speaks for the body; without one the mask is 0. Friction
// and Restitution read their values in the same way.
uint16_t Body::CollidesWith() const {
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) return f->Filter().MaskBits();
    return 0;
}

void Body::SetCollidesWith(uint16_t v) {
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) f->SetFilterMaskBits(v);
}

void Body::SetCollisionGroup(uint16_t g) {
    if (g == _collisionGroup) return;
    _collisionGroup = g;
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) f->SetFilterGroupIndex(g);
}

void Body::SetTriggerCollisionCategories(uint16_t v) {
    for (const auto& f : Fixtures)
        if (f->IsSensor()) f->SetFilterCategoryBits(v);
}

void Body::SetTriggerCollidesWith(uint16_t v) {
    for (const auto& f : Fixtures)
        if (f->IsSensor()) f->SetFilterMaskBits(v);
}

void Body::SetTriggerCollisionGroup(uint16_t g) {
    if (g == _triggerCollisionGroup) return;
    _triggerCollisionGroup = g;
    for (const auto& f : Fixtures)
        if (f->IsSensor()) f->SetFilterGroupIndex(g);
}

Fixed Body::Restitution() const {
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) return f->Restitution;
    return Fixed(0);
}

// Writes to sensors too, although Restitution skips them when reading.
void Body::SetRestitution(Fixed v) {
    for (const auto& f : Fixtures) f->Restitution = v;
}

Fixed Body::Friction() const {
    for (const auto& f : Fixtures)
        if (!f->IsSensor()) return f->Friction;
    return Fixed(0);
}

void Body::SetFriction(Fixed v) {
    for (const auto& f : Fixtures) f->Friction = v;
}

void Body::AddBodyConstraint(std::shared_ptr<IBodyConstraint> constraint) {
    if (!constraint) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "constraint");
    // The body's list gets a copy of the pointer before the world's list takes it by move; in the
    // other order the body would store null. Duplicates are not checked, and RemoveBodyConstraint
    // takes out one entry per list.
    bodyConstraints.push_back(constraint);
    if (_world != nullptr) _world->bodyConstraints.push_back(std::move(constraint));
}

void Body::RemoveBodyConstraint(const std::shared_ptr<IBodyConstraint>& constraint) {
    auto it = std::find(bodyConstraints.begin(), bodyConstraints.end(), constraint);
    if (it != bodyConstraints.end()) bodyConstraints.erase(it);
    if (_world != nullptr) {
        auto& list = _world->bodyConstraints;
        auto wit = std::find(list.begin(), list.end(), constraint);
        if (wit != list.end()) list.erase(wit);
    }
}

// Returns null without a world or during a step, while a missing shape throws. A caller has to
// handle both outcomes.
std::shared_ptr<Fixture> Body::CreateFixture(const FixtureDef& def) {
    if (_world == nullptr || _world->IsLocked()) return nullptr;
    if (!def.Shape) throw Corvane::Platform::ArgumentNullException("Value cannot be null.", "Shape");
    std::shared_ptr<Fixture> fixture = Fixture::Create(this, def);
    // A disabled body gets no proxies now; ApplyEnabled creates them for all its fixtures later.
    if (IsEnabled()) fixture->CreateProxies(*_world->ContactManager->BroadPhase, Transform);
    Fixtures.push_back(fixture);
    // The fixture must be in Fixtures by now, because ResetMassData sums over that list. A fixture
    // without density adds no mass, so nothing needs recomputing.
    if (fixture->Density() > Fixed(0)) ResetMassData();
    _world->HasNewContacts = true;
    return fixture;
}

std::shared_ptr<Fixture> Body::CreateFixture(std::shared_ptr<Collision::Shapes::Shape> shape, Fixed density, Value userData) {
    FixtureDef def;
    def.Shape = std::move(shape);
    def.Density = density;
    def.UserData = std::move(userData);
    return CreateFixture(def);
}

void Body::DestroyFixture(const std::shared_ptr<Fixture>& fixture) {
    if (!fixture) return;
    if (_world == nullptr || _world->IsLocked()) return;
    if (fixture->Body != this) {
        throw Corvane::Platform::ArgumentException("The fixture does not belong to this body.", "fixture");
    }
    ContactEdge* edge = ContactEdges.First;
    while (edge != nullptr) {
        Contacts::Contact* c = edge->Contact;
        // Moves on before the contact may be destroyed, since its edge goes with it.
        edge = edge->Next;
        if (c->FixtureA == fixture.get() || c->FixtureB == fixture.get()) _world->ContactManager->Destroy(c);
    }
    // Only an enabled body has proxies, matching the check in CreateFixture.
    if (IsEnabled()) fixture->DestroyProxies(*_world->ContactManager->BroadPhase);
    auto it = std::find(Fixtures.begin(), Fixtures.end(), fixture);
    if (it != Fixtures.end()) Fixtures.erase(it);
    fixture->Dispose();
    // Comes after the erase, so the removed fixture no longer counts towards mass, centre and
    // inertia.
    ResetMassData();
}

// Places the body origin, not the centre of mass. With LocalCenter (1, 0), position (2, 0) and
// angle 0, Sweep.C becomes (3, 0). Velocity and sleep state do not change.
void Body::SetTransform(FixedVector2 position, Fixed angle) {
    if (_world != nullptr && _world->IsLocked()) return;
    Transform.Rotation = Common::Rotation(angle);
    Transform.Position = position;
    Sweep.C = TransformPoint(Transform, Sweep.LocalCenter);
    Sweep.A = angle;
    // Start and end of the sweep are made equal, so the jump is a teleport and not a motion that
    // continuous collision would follow.
    Sweep.A0 = angle;
    Sweep.C0 = Sweep.C;
    if (_world == nullptr) return;
    Collision::BroadPhase& broadPhase = *_world->ContactManager->BroadPhase;
    for (const auto& f : Fixtures) f->Synchronize(broadPhase, Transform, Transform);
    _world->HasNewContacts = true;
}

void Body::SetLinearVelocity(FixedVector2 v) {
    if (_type == Dynamics::BodyType::Static) return;
    // A zero velocity does not wake a sleeping body. Waking leaves the velocity fields alone, so
    // the assignment can follow.
    if (FixedVector2::Dot(v, v) > Fixed(0)) SetIsAwake(true);
    LinearVelocity = v;
}

void Body::SetAngularVelocity(Fixed w) {
    if (_type == Dynamics::BodyType::Static) return;
    if (w * w > Fixed(0)) SetIsAwake(true);
    AngularVelocity = w;
}

void Body::ApplyForce(FixedVector2 force, FixedVector2 point, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    // An awake body is skipped here, so pushing it does not reset its SleepTime. If the body is
    // still asleep after this line, the force is dropped, not stored.
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    Force += force;
    const FixedVector2 d = point - Sweep.C;
    // The lever arm runs from the centre of mass: an offset of (2, 0) with force (0, 3) adds a
    // torque of 6.
    Torque += d.x * force.y - d.y * force.x;
}

void Body::ApplyForceToCenter(FixedVector2 force, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    Force += force;
}

void Body::ApplyTorque(Fixed torque, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    Torque += torque;
}

void Body::ApplyLinearImpulse(FixedVector2 impulse, FixedVector2 point, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    // An impulse changes velocity at once, whereas ApplyForce gathers into Force and Torque.
    LinearVelocity += InvMass * impulse;
    const FixedVector2 d = point - Sweep.C;
    // With InverseInertia 0, as on a fixed-rotation body, an off-centre impulse gives no spin.
    AngularVelocity += InverseInertia * (d.x * impulse.y - d.y * impulse.x);
}

void Body::ApplyLinearImpulseToCenter(FixedVector2 impulse, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    LinearVelocity += InvMass * impulse;
}

void Body::ApplyAngularImpulse(Fixed impulse, bool wake) {
    if (_type != Dynamics::BodyType::Dynamic) return;
    if (wake && !IsAwake()) SetIsAwake(true);
    if (!IsAwake()) return;
    AngularVelocity += InverseInertia * impulse;
}

void Body::GetMassData(MassData& data) const {
    data.Mass = _mass;
    data.Center = Sweep.LocalCenter;
    // Given about the body origin, the same convention SetMassData expects, so the data can be
    // passed back to it.
    data.RotationInertia = Inertia();
}

// Shifts the centre of mass while the body's pose stays put. LinearVelocity belongs to the centre,
// so it is corrected to leave the motion of every body point unchanged: at angular velocity 2,
// moving the centre by (1, 0) adds (0, 2).
void Body::MoveCentre(FixedVector2 centre) {
    const FixedVector2 oldCenter = Sweep.C;
    Sweep.LocalCenter = centre;
    Sweep.C = TransformPoint(Transform, Sweep.LocalCenter);
    Sweep.C0 = Sweep.C;
    LinearVelocity += CrossSV(AngularVelocity, Sweep.C - oldCenter);
}

void Body::SetMassData(const MassData& data) {
    if (_world != nullptr && _world->IsLocked()) return;
    if (_type != Dynamics::BodyType::Dynamic || UseAutoMass) return;
    InvMass = Fixed(0);
    _inertia = Fixed(0);
    InverseInertia = Fixed(0);
    _mass = data.Mass;
    // Keeps the division below away from zero and a dynamic body from having no mass.
    if (_mass <= Fixed(0)) _mass = Fixed(1);
    InvMass = Fixed(1) / _mass;
    if (data.RotationInertia > Fixed(0) && !IsFixedRotation()) {
        // Moves the inertia from the origin to the centre, undoing what Inertia() adds. Mass 2,
        // centre (1, 0) and inertia 5 leave 3; an inertia of 1 would leave -1 and is replaced by
        // 0.
        _inertia = data.RotationInertia - _mass * FixedVector2::Dot(data.Center, data.Center);
        if (_inertia > Fixed(0)) {
            InverseInertia = Fixed(1) / _inertia;
        } else {
            // An inertia about the origin below m * |c|^2 has no valid
            // central inertia; dividing would give a negative inverse.
            _inertia = Fixed(0);
        }
    }
    MoveCentre(data.Center);
}

void Body::ResetMassData() {
    if (!UseAutoMass && _type == Dynamics::BodyType::Dynamic) return;
    _mass = Fixed(0);
    InvMass = Fixed(0);
    _inertia = Fixed(0);
    InverseInertia = Fixed(0);
    // Sweep.C still holds the old centre for a dynamic body; MoveCentre needs it at the end to
    // correct the velocity.
    Sweep.LocalCenter = FixedVector2();
    // These types have no mass or inertia, and their centre is the body origin, so both ends of
    // the sweep return to the current pose.
    if (_type == Dynamics::BodyType::Static || _type == Dynamics::BodyType::Kinematic) {
        Sweep.C0 = Transform.Position;
        Sweep.C = Transform.Position;
        Sweep.A0 = Sweep.A;
        return;
    }
    FixedVector2 localCenter;
    for (const auto& f : Fixtures) {
        if (f->Density() == Fixed(0)) continue;
        MassData md;
        f->GetMassData(md);
        _mass += md.Mass;
        // Adds up mass times centre; the division follows once the total is known. Mass 1 at (0,
        // 0) and mass 3 at (4, 0) sum to 12, which over 4 gives x = 3.
        localCenter += md.Mass * md.Center;
        // Each fixture's inertia is taken about the body origin, which lets them be summed; the
        // shift to the common centre is subtracted once below.
        _inertia += md.RotationInertia;
    }
    if (_mass > Fixed(0)) {
        InvMass = Fixed(1) / _mass;
        localCenter = localCenter * InvMass;
    } else {
        // Without any mass from fixtures, a dynamic body falls back to mass 1, as at construction.
        _mass = Fixed(1);
        InvMass = Fixed(1);
    }
    if (_inertia > Fixed(0) && !IsFixedRotation()) {
        _inertia = _inertia - _mass * FixedVector2::Dot(localCenter, localCenter);
        if (_inertia > Fixed(0)) InverseInertia = Fixed(1) / _inertia; else _inertia = Fixed(0);
    } else {
        _inertia = Fixed(0);
        InverseInertia = Fixed(0);
    }
    MoveCentre(localCenter);
}

void Body::ResetDynamics() {
    LinearVelocity = FixedVector2();
    Force = FixedVector2();
    AngularVelocity = Fixed(0);
    Torque = Fixed(0);
}

// Points use the full transform, vectors the rotation alone; the MulT pair goes back from world to
// body frame.
FixedVector2 Body::GetWorldPoint(FixedVector2 local) const { return MathUtils::Mul(Transform, local); }
FixedVector2 Body::GetWorldVector(FixedVector2 local) const { return MathUtils::Mul(Transform.Rotation, local); }
FixedVector2 Body::GetLocalPoint(FixedVector2 world) const { return MathUtils::MulT(Transform, world); }
FixedVector2 Body::GetLocalVector(FixedVector2 world) const { return MathUtils::MulT(Transform.Rotation, world); }

FixedVector2 Body::GetLinearVelocityFromWorldPoint(FixedVector2 p) const {
    // Adds the turning part about the centre of mass, so the offset is taken from Sweep.C and not
    // from the body origin.
    return LinearVelocity + CrossSV(AngularVelocity, p - Sweep.C);
}

FixedVector2 Body::GetLinearVelocityFromLocalPoint(FixedVector2 p) const {
    return GetLinearVelocityFromWorldPoint(GetWorldPoint(p));
}

bool Body::ShouldCollide(const Body* other) const {
    // At least one of the two bodies must be dynamic. After that, a single joint between them with
    // CollideConnected off is enough to block the pair.
    if (_type != Dynamics::BodyType::Dynamic && other->_type != Dynamics::BodyType::Dynamic) return false;
    for (JointEdge* je = JointEdges.First; je != nullptr; je = je->Next) {
        if (je->Other == other && !je->Joint->CollideConnected) return false;
    }
    return true;
}

void Body::SynchronizeFixtures() {
    if (_world == nullptr) return;
    Collision::BroadPhase& broadPhase = *_world->ContactManager->BroadPhase;
    if (!IsAwake()) {
        for (const auto& f : Fixtures) f->Synchronize(broadPhase, Transform, Transform);
        return;
    }
    // Rebuilds the pose at the start of the sweep, so each proxy covers the way from there to
    // Transform. Transform must already hold the end pose, so SynchronizeTransform has to run
    // first after a change to Sweep.
    Common::Transform xf1;
    xf1.Rotation = Common::Rotation(Sweep.A0);
    xf1.Position = Sweep.C0 - MathUtils::Mul(xf1.Rotation, Sweep.LocalCenter);
    for (const auto& f : Fixtures) f->Synchronize(broadPhase, xf1, Transform);
}

void Body::SynchronizeTransform() {
    Transform.Rotation = Common::Rotation(Sweep.A);
    // The origin lies at the centre minus the rotated LocalCenter, the reverse of the step in
    // SetTransform.
    Transform.Position = Sweep.C - MathUtils::Mul(Transform.Rotation, Sweep.LocalCenter);
}

void Body::Advance(Fixed alpha) {
    // Alpha0 must be below 1, as the sweep divides by 1 - Alpha0. From Alpha0 0.5 to alpha 0.75
    // covers half of what remains: C0 (0, 0) and C (4, 0) give (2, 0).
    Sweep.Advance(alpha);
    // The end is pulled back to the reached point, so the rest of the step's motion is dropped
    // before the transform is rebuilt.
    Sweep.C = Sweep.C0;
    Sweep.A = Sweep.A0;
    SynchronizeTransform();
}

void Body::Dispose() {
    // Cleared first, so later calls on this body take their paths without a world. Contacts and
    // joints are only unlinked here, not destroyed.
    _world = nullptr;
    ContactEdges.Clear();
    JointEdges.Clear();
    for (const auto& f : Fixtures) f->Dispose();
    Fixtures.clear();
    ParentBody.reset();
    // Constraints hold their bodies; dropping them here breaks the cycle.
    bodyConstraints.clear();
}

void BodyExtensions::FlipX(Body& body, bool flip) {
    if (flip == body.IsFlipX) return;
    body.IsFlipX = flip;
    for (const auto& f : body.Fixtures) FixtureExtensions::FlipX(*f);
    // Sets the same pose again for its side effect: the proxies are synchronized with the flipped
    // shapes and the world looks for new pairs.
    body.SetTransform(body.GetPosition(), body.GetAngle());
}

void BodyExtensions::GetTransformSerializedValue(const Body& body, int64_t& x, int64_t& y, int64_t& angle, int32_t& flip) {
    // Raw fixed-point values keep every bit, with no rounding through text or floating point. The
    // angle is in degrees, as Angle() gives it, and flip is a sign: -1 when flipped, otherwise 1.
    x = body.Transform.Position.x.RawValue();
    y = body.Transform.Position.y.RawValue();
    angle = body.Angle().RawValue();
    flip = body.IsFlipX ? -1 : 1;
}

}  // namespace Ostrel::Physics2D::Dynamics
