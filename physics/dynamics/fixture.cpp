/*
 * Builds fixtures from a definition and keeps their contacts and broad-phase proxies in step with
 * later changes. Create clones the shape and sizes the proxy array, CreateProxies enters one box
 * per shape child into the broad phase, and Synchronize moves those boxes as the body moves.
 * Filter and ignore-set changes end in Refilter, which has existing contacts and proxies looked at
 * again; DefaultContactFilter then decides from both fixtures' data. DestroyProxies has to run
 * before Dispose, because Dispose discards the proxy ids.
 */
#include "physics/dynamics/fixture.h"

#include <array>

#include "physics/collision/broad_phase.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/contacts/contact.h"
#include "physics/dynamics/world.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Dynamics {

int32_t Fixture::_fixtureIdCounter = 0;

namespace {
// Ids are the keys of the ignore sets, so a fixture kept across this reset could match an entry
// meant for a newer one.
const bool kFixtureIdReset = Corvane::Platform::RegisterResetHook([] { Fixture::_fixtureIdCounter = 0; });
}

// Only an unset value falls back: a friction explicitly set to zero stays zero.
Fixed FixtureDef::GetFriction() const { return Friction.value_or(FixedConstants::Point2); }
Fixed FixtureDef::GetRestitutionThreshold() const { return RestitutionThreshold.value_or(Settings::VelocityThreshold); }

// The definition's shape must not be null; it is cloned, so one definition can serve several
// fixtures. Body is set before Refilter and SetIsSensor, so creating a sensor already wakes the
// body. ProxyCount stays zero until CreateProxies, so Refilter touches no proxy here.
std::shared_ptr<Fixture> Fixture::Create(Dynamics::Body* body, const FixtureDef& def) {
    (void)kFixtureIdReset;
    auto f = std::make_shared<Fixture>();
    f->UserData = def.UserData;
    f->Friction = def.GetFriction();
    f->Restitution = def.Restitution;
    f->RestitutionThreshold = def.GetRestitutionThreshold();
    f->Body = body;
    f->_filter = def.Filter;
    f->Refilter();
    f->SetIsSensor(def.IsSensor);
    f->Shape = def.Shape->Clone();
    f->ProxyCount = 0;
    f->_density = def.Density;
    const int childCount = f->Shape->GetChildCount();
    f->Proxies.assign(static_cast<size_t>(childCount), FixtureProxy{});
    f->FixtureId = _fixtureIdCounter++;
    return f;
}

void Fixture::SetFilter(const Dynamics::Filter& filter) {
    _filter = filter;
    Refilter();
}

void Fixture::SetIsSensor(bool value) {
    if (value != _isSensor && Body != nullptr) {
        Body->SetIsAwake(true);
        if (Body->World() != nullptr) Body->World()->NoteToiFilterChange();
    }
    // UpdateSensorFlag takes no argument, so the new value is stored before the contacts are told.
    _isSensor = value;
    if (Body == nullptr) return;
    for (ContactEdge* ce = Body->ContactEdges.First; ce != nullptr; ce = ce->Next) {
        Contacts::Contact* c = ce->Contact;
        if (c->FixtureA == this || c->FixtureB == this) c->UpdateSensorFlag();
    }
}

void Fixture::SetFilterMaskBits(uint16_t mask) {
    _filter.SetMaskBits(mask);
    Refilter();
}

void Fixture::SetFilterCategoryBits(uint16_t bits) {
    _filter.SetCategoryBits(bits);
    Refilter();
}

void Fixture::SetFilterGroupIndex(uint16_t group) {
    _filter.GroupIndex = group;
    Refilter();
}

void Fixture::IgnoreCollisionWith(const Fixture& other) {
    // The entry is one-sided, but ShouldCollide asks both fixtures, so one is enough. A repeated
    // call changes nothing and skips the refilter.
    if (_collisionIgnores.insert(other.FixtureId).second) Refilter();
}

void Fixture::RestoreCollisionWith(const Fixture& other) {
    if (_collisionIgnores.erase(other.FixtureId) != 0) Refilter();
}

bool Fixture::TestPoint(const FixedVector2& p) const { return Shape->TestPoint(Body->Transform, p); }

bool Fixture::RayCast(RayCastOutput& output, const RayCastInput& input, int childIndex) const {
    return Shape->RayCast(output, input, Body->Transform, childIndex);
}

AABB Fixture::GetAABB(int childIndex) const {
    // The bound is the array size, not ProxyCount, so after DestroyProxies the last computed box
    // can still be read.
    if (childIndex < 0 || static_cast<size_t>(childIndex) >= Proxies.size())
        throw Corvane::Platform::IndexOutOfRangeException();
    return Proxies[static_cast<size_t>(childIndex)].AABB;
}

void Fixture::GetMassData(MassData& massData) const { Shape->ComputeMass(massData, _density); }

void Fixture::Dump(int bodyIndex) const {
    (void)bodyIndex;
    throw Corvane::Platform::NotImplementedException();
}

void Fixture::Refilter() {
    // A disposed fixture has no body and therefore nothing to refilter.
    if (Body == nullptr) return;
    for (ContactEdge* edge = Body->ContactEdges.First; edge != nullptr; edge = edge->Next) {
        Contacts::Contact* c = edge->Contact;
        if (c->FixtureA == this || c->FixtureB == this) c->FlagForFiltering();
    }
    Dynamics::World* world = Body->World();
    if (world == nullptr) return;
    Collision::BroadPhase& broadPhase = *world->ContactManager->BroadPhase;
    for (int i = 0; i < ProxyCount; ++i) broadPhase.TouchProxy(Proxies[static_cast<size_t>(i)].ProxyId);
}

void Fixture::CreateProxies(Collision::BroadPhase& broadPhase, const Common::Transform& xf) {
    ProxyCount = Shape->GetChildCount();
    for (int i = 0; i < ProxyCount; ++i) {
        FixtureProxy& proxy = Proxies[static_cast<size_t>(i)];
        Shape->ComputeAABB(proxy.AABB, xf, i);
        proxy.Fixture = this;
        proxy.ChildIndex = i;
        // The broad phase is handed the address of this array element, so Proxies must not be
        // resized while its proxies exist.
        proxy.ProxyId = broadPhase.CreateProxy(proxy.AABB, &proxy);
    }
}

void Fixture::DestroyProxies(Collision::BroadPhase& broadPhase) {
    for (int i = 0; i < ProxyCount; ++i) {
        FixtureProxy& proxy = Proxies[static_cast<size_t>(i)];
        broadPhase.DestroyProxy(proxy.ProxyId);
        proxy.ProxyId = -1;
    }
    ProxyCount = 0;
}

void Fixture::Synchronize(Collision::BroadPhase& broadPhase, const Common::Transform& xf1, const Common::Transform& xf2) {
    for (int i = 0; i < ProxyCount; ++i) {
        FixtureProxy& proxy = Proxies[static_cast<size_t>(i)];
        AABB aabb1, aabb2;
        Shape->ComputeAABB(aabb1, xf1, proxy.ChildIndex);
        Shape->ComputeAABB(aabb2, xf2, proxy.ChildIndex);
        // The box covers both the start and the end pose, so a fast body is not missed between
        // them. The displacement is the movement of the box centre.
        proxy.AABB.Combine(aabb1, aabb2);
        const FixedVector2 displacement = Fixed::Half() * (aabb2.LowerBound + aabb2.UpperBound) -
                                          Fixed::Half() * (aabb1.LowerBound + aabb1.UpperBound);
        broadPhase.MoveProxy(proxy.ProxyId, proxy.AABB, displacement);
    }
}

void Fixture::Dispose() {
    Proxies.clear();
    Proxies.shrink_to_fit();
    ProxyCount = 0;
    Body = nullptr;
}

bool DefaultContactFilter::ShouldCollide(Fixture* fixtureA, Fixture* fixtureB) {
    const Filter& a = fixtureA->Filter();
    const Filter& b = fixtureB->Filter();
    // Group zero means no group. Otherwise the pair is rejected when one group's bits are all
    // contained in the other's: 3 and 1 share 1, which equals the second, so they do not collide;
    // 3 and 6 share only 2 and go on to the mask tests.
    if (a.GroupIndex != 0 && b.GroupIndex != 0) {
        const uint16_t both = static_cast<uint16_t>(a.GroupIndex & b.GroupIndex);
        if (both == a.GroupIndex || both == b.GroupIndex) return false;
    }
    if ((a.MaskBits() & b.CategoryBits()) == 0) return false;
    if ((a.CategoryBits() & b.MaskBits()) == 0) return false;
    if (fixtureA->IsFixtureIgnored(*fixtureB)) return false;
    return !fixtureB->IsFixtureIgnored(*fixtureA);
}

void FixtureExtensions::FlipX(Fixture& fixture) {
    using namespace Collision::Shapes;
    const Fixed f = Fixed(-1);
    Shape& shape = *fixture.Shape;
    if (shape.ShapeType() == ShapeType::Polygon) {
        auto& polygon = static_cast<PolygonShape&>(shape);
        const int n = polygon.Count;
        std::array<FixedVector2, PolygonShape::MaxPolygonVertices> vertices{};
        std::array<FixedVector2, PolygonShape::MaxPolygonVertices> normals{};
        for (int i = 0; i < n; ++i) {
            // Mirroring reverses the winding, so the vertices are read backwards to restore it.
            const FixedVector2 v = polygon.Vertices[n - 1 - i];
            vertices[static_cast<size_t>(i)] = {v.x * f, v.y};
            // Normal i belongs to the edge from vertex i to the next. New edge i is old edge
            // n-2-i, and the extra n keeps the index from going negative: with n = 4, i = 0 reads
            // normal 2 and i = 3 reads normal 3.
            const FixedVector2 nn = polygon.Normals[(2 * n - 2 - i) % n];
            normals[static_cast<size_t>(i)] = {nn.x * f, nn.y};
        }
        for (int i = 0; i < n; ++i) {
            polygon.Vertices[i] = vertices[static_cast<size_t>(i)];
            polygon.Normals[i] = normals[static_cast<size_t>(i)];
        }
        polygon.Centroid.x = polygon.Centroid.x * f;
    } else if (shape.ShapeType() == ShapeType::Circle) {
        auto& circle = static_cast<CircleShape&>(shape);
        circle.Position = circle.Position * f;
    }
}

}  // namespace Ostrel::Physics2D::Dynamics
