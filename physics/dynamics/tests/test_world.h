// Small builders shared by the dynamics tests.
#pragma once

#include <memory>

#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/dynamics/fixture.h"
#include "physics/dynamics/world.h"
#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Dynamics::Testing {

using Collision::Shapes::CircleShape;
using Collision::Shapes::EdgeShape;
using Collision::Shapes::PolygonShape;

// Whole numbers convert exactly, so results built from them can be compared with EXPECT_EQ.
inline Fixed F(int n) { return Fixed(n); }
// n / d as the Fixed division rounds it.
inline Fixed Q(int n, int d) { return Fixed(n) / Fixed(d); }
inline FixedVector2 V(Fixed x, Fixed y) { return FixedVector2(x, y); }
// Meant for checks with a tolerance; exact checks compare Fixed or RawValue instead.
inline double D(Fixed f) { return f.ToDouble(); }

// The body starts without fixtures. Pass autoMass = false for a body that keeps its own mass of 1
// instead of deriving it from shapes, which makes a force equal to its acceleration.
inline std::shared_ptr<Body> MakeBody(World& world, BodyType type, FixedVector2 position, bool autoMass = true) {
    BodyDef def;
    def.BodyType = type;
    def.Position = position;
    auto body = world.CreateBody(def);
    body->UseAutoMass = autoMass;
    return body;
}

// hx and hy are half extents: AddBox(body, 1/2, 1/2) makes a unit square around the body's origin.
inline std::shared_ptr<Fixture> AddBox(Body& body, Fixed hx, Fixed hy, Fixed density = Fixed(1), Fixed friction = FixedConstants::Point2,
                                       Fixed restitution = Fixed(0)) {
    auto box = std::make_shared<PolygonShape>();
    box->SetAsBox(hx, hy);
    FixtureDef fd;
    fd.Shape = box;
    fd.Density = density;
    fd.Friction = friction;
    fd.Restitution = restitution;
    return body.CreateFixture(fd);
}

// A sensor reports overlap through the listener but gets no contact points and no response.
inline std::shared_ptr<Fixture> AddCircle(Body& body, Fixed radius, Fixed density = Fixed(1), Fixed friction = FixedConstants::Point2,
                                          Fixed restitution = Fixed(0), bool sensor = false) {
    auto circle = std::make_shared<CircleShape>();
    circle->SetRadius(radius);
    FixtureDef fd;
    fd.Shape = circle;
    fd.Density = density;
    fd.Friction = friction;
    fd.Restitution = restitution;
    fd.IsSensor = sensor;
    return body.CreateFixture(fd);
}

// A static ground box whose top face lies at y = 0.
inline std::shared_ptr<Body> MakeGround(World& world, Fixed friction = FixedConstants::Point2) {
    // Centre at -1 plus half height 1 puts the top at 0; the box spans x from -50 to 50.
    auto ground = MakeBody(world, BodyType::Static, V(F(0), F(-1)));
    AddBox(*ground, F(50), F(1), F(0), friction);
    return ground;
}

// Records listener calls.
struct RecordingListener : IContactListener {
    int Begins = 0, Ends = 0, PreSolves = 0, PostSolves = 0;
    // Sampled only when a contact begins, so points added later are not counted. It stays 0 if
    // only sensor contacts begin.
    int MaxPointsSeen = 0;
    void BeginContact(Contacts::Contact* c) override {
        ++Begins;
        MaxPointsSeen = std::max(MaxPointsSeen, c->Manifold.PointCount);
    }
    void EndContact(Contacts::Contact*) override { ++Ends; }
    void PreSolve(Contacts::Contact*, const Collision::Collider::Manifold&) override { ++PreSolves; }
    void PostSolve(Contacts::Contact*, const ContactImpulse&) override { ++PostSolves; }
};

}  // namespace Ostrel::Physics2D::Dynamics::Testing
