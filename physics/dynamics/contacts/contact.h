// Contact: one pair of fixture children whose broad-phase boxes overlap and
// that filtering accepted; holds the manifold, mixed material values and
// state flags. Contacts belong to their world's ContactManager pools; a
// pointer handed to a listener is valid only during the call.
//
//   void BeginContact(Contact* c) override { if (c->IsTouching()) ... }
//   c->SetEnabled(false);   // from PreSolve: skip this contact for one step
#pragma once

#include <cstdint>

#include "physics/collision/collision_utils.h"
#include "physics/collision/manifold.h"
#include "physics/collision/distance.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/fixture.h"

namespace Ostrel::Physics2D::Dynamics {
// A forward declaration is enough because only pointers to it appear here; contact.cpp includes
// the full definition.
class IContactListener;
}

namespace Ostrel::Physics2D::Dynamics::Contacts {

using Collision::Collider::Manifold;
using Collision::Collider::WorldManifold;

// Each value is a separate bit, so several states can be held in Flags at once.
enum class ContactFlag : int32_t {
    None = 0,
    IslandFlag = 1,
    TouchingFlag = 2,
    EnabledFlag = 4,
    FilterFlag = 8,
    BulletHitFlag = 16,
    ToiFlag = 32,
    // Either fixture is a sensor (kept by Initialize and Fixture::SetIsSensor).
    SensorFlag = 64,
};
constexpr ContactFlag operator|(ContactFlag a, ContactFlag b) { return static_cast<ContactFlag>(static_cast<int32_t>(a) | static_cast<int32_t>(b)); }
constexpr ContactFlag operator&(ContactFlag a, ContactFlag b) { return static_cast<ContactFlag>(static_cast<int32_t>(a) & static_cast<int32_t>(b)); }
// Used to clear bits: with touching and enabled set (6), UnsetFlag(EnabledFlag) computes 6 & ~4
// and leaves 2.
constexpr ContactFlag operator~(ContactFlag a) { return static_cast<ContactFlag>(~static_cast<int32_t>(a)); }

// Concrete kinds, in the order of the factory table.
enum class ContactKind : int32_t {
    Circle = 0,
    PolygonAndCircle = 1,
    Polygon = 2,
    EdgeAndCircle = 3,
    EdgeAndPolygon = 4,
    ChainAndCircle = 5,
    ChainAndPolygon = 6,
    // The number of kinds, not a kind itself; it must stay last and grow with each one added.
    Count = 7,
};

// Base of the contact kinds, holding all shared state; a subclass adds only Evaluate. The fixture,
// body and list pointers are not owned, so both fixtures must outlive their use here. The order of
// A and B matters, because the subclasses cast each side to a fixed shape type.
class Contact {
public:
    virtual ~Contact() = default;
    // Lists point at this object and at the edges inside it, so a copy would carry links that no
    // neighbour returns.
    Contact(const Contact&) = delete;
    Contact& operator=(const Contact&) = delete;

    // What the list walks, the island search and the time-of-impact search
    // read comes first, within two cache lines; the manifold follows.
    Fixture* FixtureA = nullptr;
    Fixture* FixtureB = nullptr;
    ContactFlag Flags = ContactFlag::None;
    int32_t ToiCount = 0;
    // Links of the world's contact list (newest first).
    Contact* Prev = nullptr;
    Contact* Next = nullptr;
    Fixed Toi;
    // One edge for each body's contact list. They are embedded, so a contact can sit in both lists
    // without extra allocation, and its address must not change while it is linked.
    ContactEdge NodeA;
    ContactEdge NodeB;
    // Selects the child of a shape made of several parts; for a chain it is the segment to test.
    int32_t ChildIndexA = 0;
    int32_t ChildIndexB = 0;
    Fixed Friction;
    Fixed Restitution;
    Fixed RestitutionThreshold;
    Fixed TangentSpeed;
    // Kept between updates so impulses can carry over. Only the first PointCount entries count;
    // the rest may be left from earlier.
    Collision::Collider::Manifold Manifold;

    virtual void Reset();
    // An override must set the manifold's PointCount even when the shapes are apart, because
    // Update passes in last step's manifold and takes touching from that count.
    virtual void Evaluate(Collision::Collider::Manifold& manifold, const Common::Transform& xfA, const Common::Transform& xfB) = 0;
    ContactKind Kind() const { return _kind; }

    void Initialize(Fixture* fixtureA, int indexA, Fixture* fixtureB, int indexB);
    void Update(IContactListener* listener, Collision::GJkProfile* profile);
    void GetWorldManifold(Collision::Collider::WorldManifold& worldManifold) const;

    bool IsTouching() const { return HasFlag(ContactFlag::TouchingFlag); }
    bool IsSensor() const { return HasFlag(ContactFlag::SensorFlag); }
    // Clears the bit as well as setting it, so it can be called again after either fixture
    // changes. Both fixtures must be set.
    void UpdateSensorFlag() { FixtureA->IsSensor() || FixtureB->IsSensor() ? SetFlag(ContactFlag::SensorFlag) : UnsetFlag(ContactFlag::SensorFlag); }
    // Lasts only until the next Update, which enables the contact again before it calls the
    // listener.
    void SetEnabled(bool flag) { flag ? SetFlag(ContactFlag::EnabledFlag) : UnsetFlag(ContactFlag::EnabledFlag); }
    bool IsEnabled() const { return HasFlag(ContactFlag::EnabledFlag); }
    // Overrides the mixed value across updates, until ResetFriction or Initialize mixes it again.
    void SetFriction(Fixed f) { Friction = f; }
    Fixed GetFriction() const { return Friction; }
    void ResetFriction();
    void SetRestitution(Fixed r) { Restitution = r; }
    Fixed GetRestitution() const { return Restitution; }
    void ResetRestitution();
    void SetRestitutionThreshold(Fixed t) { RestitutionThreshold = t; }
    Fixed GetRestitutionThreshold() const { return RestitutionThreshold; }
    void ResetRestitutionThreshold();
    // Has no fixture value to go back to; Initialize and Reset return it to zero.
    void SetTangentSpeed(Fixed s) { TangentSpeed = s; }
    Fixed GetTangentSpeed() const { return TangentSpeed; }
    // Only marks the contact; no filtering is done in this call.
    void FlagForFiltering() { SetFlag(ContactFlag::FilterFlag); }
    void SetFlag(ContactFlag f) { Flags = Flags | f; }
    void UnsetFlag(ContactFlag f) { Flags = Flags & ~f; }
    // With a combined mask this is true when at least one of the bits is set, not only when all
    // are.
    bool HasFlag(ContactFlag f) const { return (Flags & f) != ContactFlag::None; }

    static Fixed MixFriction(Fixed f1, Fixed f2);
    // The bouncier fixture wins: 0 and 0.8 give 0.8.
    static Fixed MixRestitution(Fixed r1, Fixed r2) { return r1 > r2 ? r1 : r2; }
    // The lower threshold wins, so 1 and 0.5 give 0.5.
    static Fixed MixRestitutionThreshold(Fixed t1, Fixed t2) { return t1 < t2 ? t1 : t2; }

protected:
    explicit Contact(ContactKind kind) : _kind(kind) {}

private:
    // Set once by the subclass constructor and untouched by Reset, so a reused object keeps its
    // kind.
    ContactKind _kind;
};

class CircleContact final : public Contact {
public:
    CircleContact() : Contact(ContactKind::Circle) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
// Fixture A must hold the polygon and B the circle.
class PolygonAndCircleContact final : public Contact {
public:
    PolygonAndCircleContact() : Contact(ContactKind::PolygonAndCircle) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
class PolygonContact final : public Contact {
public:
    PolygonContact() : Contact(ContactKind::Polygon) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
// Fixture A must hold the edge and B the circle.
class EdgeAndCircleContact final : public Contact {
public:
    EdgeAndCircleContact() : Contact(ContactKind::EdgeAndCircle) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
class EdgeAndPolygonContact final : public Contact {
public:
    EdgeAndPolygonContact() : Contact(ContactKind::EdgeAndPolygon) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
// Fixture A must hold the chain, with ChildIndexA naming one of its segments, and B the circle.
class ChainAndCircleContact final : public Contact {
public:
    ChainAndCircleContact() : Contact(ContactKind::ChainAndCircle) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};
// Like the chain and circle pair, but fixture B must hold a polygon.
class ChainAndPolygonContact final : public Contact {
public:
    ChainAndPolygonContact() : Contact(ContactKind::ChainAndPolygon) {}
    void Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) override;
};

}  // namespace Ostrel::Physics2D::Dynamics::Contacts
