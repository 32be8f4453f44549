/*
 * Keeps one contact up to date. Initialize binds a pair of fixture children and mixes their
 * material values. Each later Update recomputes the manifold from the bodies' current transforms,
 * carries impulses over from the previous manifold, wakes the bodies when touching starts or
 * stops, and then notifies the listener. The Evaluate overrides supply the step that depends on
 * the shapes: each casts the two shapes to its own pair of types and runs the matching collision
 * routine. Flags and Manifold hold the state that passes from one Update to the next.
 */
#include "physics/dynamics/contacts/contact.h"

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/dynamics/world_callbacks.h"

namespace Ostrel::Physics2D::Dynamics::Contacts {

using namespace Collision::Shapes;
using Collision::CollisionUtils;

// Geometric mean, so 0.25 and 1 give 0.5, and a frictionless fixture (0) makes the whole pair
// frictionless.
Fixed Contact::MixFriction(Fixed f1, Fixed f2) { return Corvane::Platform::Sqrt(f1 * f2); }

// Blanks everything but the kind. The links are simply nulled, not unlinked, so the contact must
// already be out of the world list and both bodies' edge lists, or its neighbours would still
// point here. Update and GetWorldManifold dereference the fixtures and need Initialize first.
void Contact::Reset() {
    FixtureA = nullptr;
    FixtureB = nullptr;
    Flags = ContactFlag::None;
    Friction = Fixed(0);
    ChildIndexA = 0;
    ChildIndexB = 0;
    Manifold = Collision::Collider::Manifold();
    Prev = Next = nullptr;
    NodeA = ContactEdge();
    NodeB = ContactEdge();
    Restitution = Fixed(0);
    RestitutionThreshold = Fixed(0);
    TangentSpeed = Fixed(0);
    Toi = Fixed(0);
    ToiCount = 0;
}

void Contact::Initialize(Fixture* fixtureA, int indexA, Fixture* fixtureB, int indexB) {
    // A whole assignment, not SetFlag: touching, filter and time-of-impact bits from earlier use
    // are dropped, so the first overlap counts as a new touch.
    Flags = ContactFlag::EnabledFlag;
    FixtureA = fixtureA;
    FixtureB = fixtureB;
    ChildIndexA = indexA;
    ChildIndexB = indexB;
    Manifold.PointCount = 0;
    Prev = Next = nullptr;
    NodeA = ContactEdge();
    NodeB = ContactEdge();
    ToiCount = 0;
    Friction = MixFriction(fixtureA->Friction, fixtureB->Friction);
    Restitution = MixRestitution(fixtureA->Restitution, fixtureB->Restitution);
    RestitutionThreshold = MixRestitutionThreshold(fixtureA->RestitutionThreshold, fixtureB->RestitutionThreshold);
    TangentSpeed = Fixed(0);
    // Must follow the assignments of Flags and of both fixtures, since it reads the fixtures and
    // edits one bit of Flags.
    UpdateSensorFlag();
}

// The mixed values are computed once in Initialize and Update leaves them alone. A later change to
// a fixture's friction therefore reaches this contact only through this call, which also discards
// a value given to SetFriction.
void Contact::ResetFriction() { Friction = MixFriction(FixtureA->Friction, FixtureB->Friction); }
void Contact::ResetRestitution() { Restitution = MixRestitution(FixtureA->Restitution, FixtureB->Restitution); }
void Contact::ResetRestitutionThreshold() {
    RestitutionThreshold = MixRestitutionThreshold(FixtureA->RestitutionThreshold, FixtureB->RestitutionThreshold);
}

void Contact::GetWorldManifold(Collision::Collider::WorldManifold& worldManifold) const {
    const Body* bodyA = FixtureA->Body;
    const Body* bodyB = FixtureB->Body;
    // Uses the bodies' transforms at the time of the call, which may differ from those the
    // manifold was computed with if a body has moved since Update.
    worldManifold.Initialize(Manifold, bodyA->Transform, FixtureA->Shape->Radius(), bodyB->Transform, FixtureB->Shape->Radius());
}

void Contact::Update(IContactListener* listener, Collision::GJkProfile* profile) {
    // Copied before Evaluate overwrites Manifold; both the impulse matching and PreSolve need the
    // previous points.
    const Collision::Collider::Manifold oldManifold = Manifold;
    // Enabling again on every update limits a SetEnabled(false) made in PreSolve to the time until
    // the next Update.
    SetFlag(ContactFlag::EnabledFlag);
    const bool wasTouching = IsTouching();
    const bool sensor = IsSensor();
    Body* bodyA = FixtureA->Body;
    Body* bodyB = FixtureB->Body;
    const Common::Transform& xfA = bodyA->Transform;
    const Common::Transform& xfB = bodyB->Transform;

    bool touching;
    if (sensor) {
        touching = CollisionUtils::TestOverlap(*FixtureA->Shape, ChildIndexA, *FixtureB->Shape, ChildIndexB, xfA, xfB, profile);
        // A sensor pair only reports overlap: with no points there is nothing to push the bodies
        // apart.
        Manifold.PointCount = 0;
    } else {
        Evaluate(Manifold, xfA, xfB);
        touching = Manifold.PointCount > 0;
        // New points start at zero impulse and inherit the old ones when their id keys match,
        // which gives the solver a close first guess. If the old keys were 5 and 9 and the new
        // ones are 9 and 12, point 9 keeps its impulses, 12 starts at zero and those of 5 are
        // lost.
        for (int i = 0; i < Manifold.PointCount; ++i) {
            Collision::Collider::ManifoldPoint& mp2 = Manifold.Points[i];
            mp2.NormalImpulse = Fixed(0);
            mp2.TangentImpulse = Fixed(0);
            const uint32_t id2 = mp2.Id.Key();
            for (int j = 0; j < oldManifold.PointCount; ++j) {
                const Collision::Collider::ManifoldPoint& mp1 = oldManifold.Points[j];
                if (mp1.Id.Key() == id2) {
                    mp2.NormalImpulse = mp1.NormalImpulse;
                    mp2.TangentImpulse = mp1.TangentImpulse;
                    break;
                }
            }
        }
        // Only a change wakes the bodies, so a resting pair can stay asleep, while a sleeping body
        // wakes when its support goes. Sensor pairs never get here and wake nobody.
        if (touching != wasTouching) {
            bodyA->SetIsAwake(true);
            bodyB->SetIsAwake(true);
        }
    }
    // Stored before the callbacks, so IsTouching already gives the new state inside them.
    if (touching) SetFlag(ContactFlag::TouchingFlag); else UnsetFlag(ContactFlag::TouchingFlag);

    if (listener != nullptr) {
        if (touching && !wasTouching) listener->BeginContact(this);
        if (wasTouching && !touching) listener->EndContact(this);
        // Comes after BeginContact when both apply, and repeats on every update while touching.
        // The listener gets the old manifold as an argument and finds the new one in the contact.
        if (!sensor && touching) listener->PreSolve(this, oldManifold);
    }
}

void CircleContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    // The static_cast is unchecked here and in the other overrides: the fixtures must arrive in
    // the order the class expects.
    CollisionUtils::CollideCircles(m, static_cast<const CircleShape&>(*FixtureA->Shape), xfA,
                                   static_cast<const CircleShape&>(*FixtureB->Shape), xfB);
}

void PolygonAndCircleContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    CollisionUtils::CollidePolygonAndCircle(m, static_cast<const PolygonShape&>(*FixtureA->Shape), xfA,
                                            static_cast<const CircleShape&>(*FixtureB->Shape), xfB);
}

void PolygonContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    CollisionUtils::CollidePolygons(m, static_cast<const PolygonShape&>(*FixtureA->Shape), xfA,
                                    static_cast<const PolygonShape&>(*FixtureB->Shape), xfB);
}

void EdgeAndCircleContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    CollisionUtils::CollideEdgeAndCircle(m, static_cast<const EdgeShape&>(*FixtureA->Shape), xfA,
                                         static_cast<const CircleShape&>(*FixtureB->Shape), xfB);
}

void EdgeAndPolygonContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    CollisionUtils::CollideEdgeAndPolygon(m, static_cast<const EdgeShape&>(*FixtureA->Shape), xfA,
                                          static_cast<const PolygonShape&>(*FixtureB->Shape), xfB);
}

void ChainAndCircleContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    // A chain is collided one segment at a time: ChildIndexA picks the segment, which is copied
    // into a temporary edge and handled by the plain edge routine.
    EdgeShape edge;
    static_cast<const ChainShape&>(*FixtureA->Shape).GetChildEdge(edge, ChildIndexA);
    CollisionUtils::CollideEdgeAndCircle(m, edge, xfA, static_cast<const CircleShape&>(*FixtureB->Shape), xfB);
}

void ChainAndPolygonContact::Evaluate(Collision::Collider::Manifold& m, const Common::Transform& xfA, const Common::Transform& xfB) {
    EdgeShape edge;
    static_cast<const ChainShape&>(*FixtureA->Shape).GetChildEdge(edge, ChildIndexA);
    CollisionUtils::CollideEdgeAndPolygon(m, edge, xfA, static_cast<const PolygonShape&>(*FixtureB->Shape), xfB);
}

}  // namespace Ostrel::Physics2D::Dynamics::Contacts
