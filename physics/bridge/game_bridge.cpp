/*
 * Translates between integer game values and the fixed-point physics objects. Inputs pass through
 * FromGameUnits, with angles turned from degrees into radians on the way in and back on the way
 * out. Results are written to reference parameters, either as Fixed or as raw 64-bit values. Raw
 * results are on a different scale from the integer inputs, so a value read here can't be passed
 * straight back to an update method. The edge, cast and matrix helpers work on Fixed throughout.
 */
#include "physics/bridge/game_bridge.h"

#include "physics/bridge/constraints.h"
#include "physics/bridge/shape_helper.h"
#include "physics/common/object_pool.h"
#include "physics/common/settings.h"
#include "platform/console/console.h"

namespace Ostrel {

using Physics2D::FixedMath;
using Physics2D::Common::ListPool;

Fixed FromGameUnits(int n) { return Fixed(n) * Physics2D::FixedConstants::EN4; }

void PhysicsBodyExtensions::DestroyWeakness(Body& body) { DestroyFixtureByUserData(body, "weakness"); }

void PhysicsBodyExtensions::DestroyFixtureByUserData(Body& body, const std::string& userData) {
    ListPool<std::shared_ptr<Fixture>>::List copy;
    auto held = ListPool<std::shared_ptr<Fixture>>::Get(copy);
    // Walks a copy, so destroying fixtures can't disturb the loop through changes to
    // body.Fixtures.
    copy->assign(body.Fixtures.begin(), body.Fixtures.end());
    for (const auto& fixture : *copy) {
        // Null when the user data isn't a string; such fixtures are kept.
        const std::string* text = fixture->UserData.As<std::string>();
        if (text != nullptr && *text == userData) body.DestroyFixture(fixture);
    }
}

void PhysicsBodyExtensions::SetRestitutionFrictionWindScale(Body& body, Fixed r, Fixed f, Fixed ws) {
    body.SetRestitution(r);
    body.SetFriction(f);
    body.WindScale = ws;
}

// Sorts the children first and changes them afterwards, so a state that matches no child leaves
// every body as it was. Constraints of other kinds, and children without the "body_state_" prefix,
// are passed over.
void PhysicsBodyExtensions::SetChildBodyActive(Body& body, const std::string& state) {
    ListPool<std::shared_ptr<Body>>::List others;
    auto held = ListPool<std::shared_ptr<Body>>::Get(others);
    std::shared_ptr<Body> chosen;
    for (const auto& constraint : body.bodyConstraints) {
        const auto* h = dynamic_cast<const Physics2D::ConstraintHierarchy2D*>(constraint.get());
        if (h == nullptr || !h->child || !h->child->Name.starts_with("body_state_")) continue;
        if (h->child->Name == state) {
            // If two children carry the wanted name, the later one is chosen and the earlier is
            // neither enabled nor disabled.
            chosen = h->child;
        } else {
            others->push_back(h->child);
        }
    }
    if (!chosen) return;
    chosen->SetIsEnabled(true);
    chosen->SetIsAwake(true);
    for (const auto& other : *others) {
        if (other != chosen) other->SetIsEnabled(false);
    }
}

void PhysicsBodyExtensions::UpdateBodyInfo(Body& body, int linearDamping, int angularDamping, int gravityScale,
                                           int mass, const std::string& userData, int inertia) {
    body.SetLinearDamping(FromGameUnits(linearDamping));
    body.SetAngularDamping(FromGameUnits(angularDamping));
    body.GravityScale = FromGameUnits(gravityScale);
    // Zero inertia, which is the default argument, means a body that doesn't rotate. The test is
    // on the integer, before any conversion.
    body.SetIsFixedRotation(inertia == 0);
    Physics2D::Collision::Shapes::MassData data;
    data.Mass = FromGameUnits(mass);
    data.RotationInertia = FromGameUnits(inertia);
    body.SetMassData(data);
    body.UserData = userData;
}

void PhysicsBodyExtensions::UpdateBodyTransform(Body& body, int x, int y, int r) {
    // r is scaled to degrees first, then to radians: 450000 becomes about 45 degrees, or 0.785.
    body.SetTransform(FixedVector2(FromGameUnits(x), FromGameUnits(y)), FromGameUnits(r) * FixedMath::Deg2Rad);
}

std::shared_ptr<Fixture> PhysicsBodyExtensions::CreateCircleFixture(Body& body, int x, int y, int radius) {
    PooledShape<Shapes::CircleShape> shape(FSHelper::circleShapePool());
    // The shape comes from a shared pool and may hold values from earlier use, so both radius and
    // position are set each time.
    shape->SetRadius(FromGameUnits(radius));
    shape->Position = FixedVector2(FromGameUnits(x), FromGameUnits(y));
    return body.CreateFixture(shape.Get(), Fixed(0), {});
}

std::shared_ptr<Fixture> PhysicsBodyExtensions::CreatePolygonFixture(Body& body, const FixedVector2* arr, int count) {
    PooledShape<Shapes::PolygonShape> shape(FSHelper::polygonShapePool());
    // A negative count gives an empty span, since casting it to size_t would produce a huge
    // length; Set still receives the count as given.
    shape->Set(std::span<const FixedVector2>(arr, count < 0 ? 0 : static_cast<size_t>(count)), count);
    return body.CreateFixture(shape.Get(), Fixed(0), {});
}

void PhysicsBodyExtensions::UpdateFixtureInfo(Fixture& fixture, bool isSensor, int friction, int bounciness,
                                              const std::string& name) {
    fixture.Friction = FromGameUnits(friction);
    fixture.Restitution = FromGameUnits(bounciness);
    fixture.SetIsSensor(isSensor);
    fixture.Name = name;
    // DestroyFixtureByUserData matches on this string, so a fixture named "weakness" is one that
    // DestroyWeakness removes.
    fixture.UserData = name;
}

void PhysicsBodyExtensions::GetGravityScale(const Body& body, Fixed& result) { result = body.GravityScale; }

// Raw values carry 32 fractional bits: a position of 1.5 comes out as 6442450944.
void PhysicsBodyExtensions::GetXY(const Body& body, int64_t& x, int64_t& y) {
    const FixedVector2 p = body.GetPosition();
    x = p.x.RawValue();
    y = p.y.RawValue();
}

void PhysicsBodyExtensions::GetXYAndAngle(const Body& body, int64_t& x, int64_t& y, int64_t& r) {
    GetXY(body, x, y);
    // Converted to degrees before the raw value is taken, so r is raw degrees, not radians.
    r = (body.GetAngle() * FixedMath::Rad2Deg).RawValue();
}

void PhysicsBodyExtensions::GetTransform(const Body& body, FixedVector2& position, Fixed& rotation, int64_t& x,
                                         int64_t& y) {
    position = body.GetPosition();
    rotation = body.GetAngle() * FixedMath::Rad2Deg;
    x = position.x.RawValue();
    y = position.y.RawValue();
}

void PhysicsBodyExtensions::GetPosition(const Body& body, FixedVector2& position) { position = body.GetPosition(); }

void PhysicsBodyExtensions::GetAngle(const Body& body, Fixed& rotation) { rotation = body.GetAngle() * FixedMath::Rad2Deg; }

void PhysicsBodyExtensions::GetVelocity(const Body& body, FixedVector2& result, int64_t& x, int64_t& y) {
    result = body.LinearVelocity;
    x = result.x.RawValue();
    y = result.y.RawValue();
}

// Code that destroys fixtures while walking this list should take a copy first, as
// DestroyFixtureByUserData does.
std::vector<std::shared_ptr<Fixture>>& PhysicsBodyExtensions::GetInternalFixtures(Body& body) { return body.Fixtures; }

namespace {

// Rotates, then translates: at 90 degrees and position (5, 0), the local point (1, 0) lands on (5,
// 1).
FixedVector2 ToWorld(const Physics2D::Common::Transform& xf, FixedVector2 v) {
    const Fixed s = xf.Rotation.Sin, c = xf.Rotation.Cos;
    return FixedVector2(c * v.x - s * v.y + xf.Position.x, s * v.x + c * v.y + xf.Position.y);
}

// d = v2 - v1 of the edge, zero for a non-edge fixture.
FixedVector2 EdgeDirection(const Fixture& fixture) {
    FixedVector2 v1, v2;
    PhysicsFixtureExtensions::GetVertexes(fixture, v1, v2);
    return v2 - v1;
}

}  // namespace

// v1 and v2 are written only for an edge on a live body. A missing or disposed body returns
// silently and another shape logs an error, both leaving the caller's values in place, so
// initialise them first.
void PhysicsFixtureExtensions::GetVertexes(const Fixture& fixture, FixedVector2& v1, FixedVector2& v2) {
    if (fixture.Body == nullptr || fixture.Body->IsDisposed()) return;
    if (fixture.Shape && fixture.Shape->ShapeType() == Shapes::ShapeType::Edge) {
        // The cast is valid only because the shape type was tested just above.
        const auto& edge = static_cast<const Shapes::EdgeShape&>(*fixture.Shape);
        const Physics2D::Common::Transform xf = fixture.Body->GetTransform();
        v1 = ToWorld(xf, edge.Vertex1);
        v2 = ToWorld(xf, edge.Vertex2);
        return;
    }
    Corvane::Platform::Console::LogError("not is edgeShape!");
}

// Turns the edge direction a quarter turn clockwise: an edge from (0, 0) to (2, 0) has the normal
// (0, -1). Swapping the end points reverses it.
void PhysicsFixtureExtensions::GetEdgeNormal(const Fixture& fixture, FixedVector2& normal) {
    const FixedVector2 d = EdgeDirection(fixture);
    normal = FixedVector2::Normalize(FixedVector2(Fixed::One() * d.y, (-Fixed::One()) * d.x));
}

// Two quarter turns make b the negated edge direction, so an edge from (0, 0) to (2, 0) answers
// 180, not 0. Length doesn't affect Atan2, so nothing is normalised.
void PhysicsFixtureExtensions::GetEdgeSlope(const Fixture& fixture, Fixed& angle) {
    const FixedVector2 d = EdgeDirection(fixture);
    const FixedVector2 n(Fixed::One() * d.y, (-Fixed::One()) * d.x);
    const FixedVector2 b(Fixed::One() * n.y, (-Fixed::One()) * n.x);
    angle = FixedMath::Atan2(b.y, b.x) * FixedMath::Rad2Deg;
}

// Lambda is the fraction of the path covered: from (0, 0) to (10, 0), 0.25 gives (2.5, 0). Pass
// the same begin and end as the cast used.
void ShapeCastOutputExtensions::GetEndPos(const Output& output, FixedVector2 begin, FixedVector2 end,
                                          FixedVector2& result) {
    const FixedVector2 d = end - begin;
    result = FixedVector2(begin.x + output.Lambda * d.x, begin.y + output.Lambda * d.y);
}

// Ex and Ey are the matrix columns, and scaling applies before rotation. At 90 degrees with scale
// (2, 3), Ex is (0, 2) and Ey is (-3, 0).
void Matrix2x2Extensions::SetRS(Fixed degree, FixedVector2 scale, Matrix2x2& m) {
    const Fixed a = degree * FixedMath::Deg2Rad;
    const Fixed c = FixedMath::Cos(a), s = FixedMath::Sin(a);
    const FixedVector2 rx(c, s), ry(-s, c);
    const FixedVector2 sx(scale.x, Fixed(0)), sy(Fixed(0), scale.y);
    m.Ex = FixedVector2(rx.x * sx.x + ry.x * sx.y, rx.y * sx.x + ry.y * sx.y);
    m.Ey = FixedVector2(rx.x * sy.x + ry.x * sy.y, rx.y * sy.x + ry.y * sy.y);
}

// With scaleX -1 this mirrors in x and then rotates.
void Matrix2x2Extensions::CreateRotationZS(Fixed degree, Fixed scaleX, Matrix2x2& result) {
    SetRS(degree, FixedVector2(scaleX, Fixed::One()), result);
}

// v is taken by value and the product is complete before it is assigned, so result may be the same
// variable as the input vector.
void Matrix2x2Extensions::Mul(const Matrix2x2& m, FixedVector2 v, FixedVector2& result) {
    result = FixedVector2(m.Ex.x * v.x + m.Ey.x * v.y, m.Ex.y * v.x + m.Ey.y * v.y);
}

}  // namespace Ostrel
