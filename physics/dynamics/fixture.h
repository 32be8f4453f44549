// Fixture: attaches one collision shape (its own copy) to a body, with the
// material, the sensor flag, the collision filter and a per-fixture ignore
// set. Created by Body::CreateFixture, shared with the game logic; a
// destroyed fixture has Body() == null.
//
//   FixtureDef fd;  fd.Shape = box;  fd.Density = Fixed(1);  fd.SetFilter(2, 0xFFFF, 0);
//   auto fixture = body->CreateFixture(fd);
//   fixture->IgnoreCollisionWith(*other);
//
// One thread. Dump throws NotImplementedException.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "physics/collision/aabb.h"
#include "physics/collision/shapes/shape.h"
#include "platform/base/value.h"

namespace Ostrel::Physics2D::Collision {
class BroadPhase;
}

namespace Ostrel::Physics2D::Dynamics {

class Body;
class Fixture;
using Collision::AABB;
using Collision::RayCastInput;
using Collision::RayCastOutput;
using Collision::Shapes::MassData;
using Collision::Shapes::Shape;
using Collision::Shapes::ShapeType;
using Corvane::Platform::Value;

struct Filter {
    uint16_t GroupIndex = 0;
    std::optional<uint16_t> _categoryBits;
    std::optional<uint16_t> _maskBits;

    uint16_t CategoryBits() const { return _categoryBits.value_or(1); }
    void SetCategoryBits(uint16_t v) { _categoryBits = v; }
    uint16_t MaskBits() const { return _maskBits.value_or(0xFFFF); }
    void SetMaskBits(uint16_t v) { _maskBits = v; }
    void Set(uint16_t categoryBits, uint16_t maskBits, uint16_t groupIndex) {
        _categoryBits = categoryBits;
        _maskBits = maskBits;
        GroupIndex = groupIndex;
    }
};

struct FixtureDef {
    Fixed Density;
    Dynamics::Filter Filter;
    std::optional<Fixed> Friction;  // unset reads as 0.2
    bool IsSensor = false;
    Fixed Restitution;
    std::optional<Fixed> RestitutionThreshold;  // unset reads as Settings::VelocityThreshold
    std::shared_ptr<Collision::Shapes::Shape> Shape;
    Value UserData;

    void SetFilter(uint16_t categoryBits, uint16_t maskBits, uint16_t groupIndex) {
        Filter.Set(categoryBits, maskBits, groupIndex);
    }
    Fixed GetFriction() const;
    Fixed GetRestitutionThreshold() const;
};

struct FixtureProxy {
    Collision::AABB AABB;
    int32_t ChildIndex = 0;
    Dynamics::Fixture* Fixture = nullptr;
    int32_t ProxyId = -1;
};

// 128-bit free key of the game.
struct FixtureUserKey {
    uint64_t Low = 0;
    uint64_t High = 0;
    friend bool operator==(const FixtureUserKey&, const FixtureUserKey&) = default;
};

class Fixture {
public:
    Fixture() = default;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    Fixed Restitution;
    Fixed RestitutionThreshold;
    Dynamics::Body* Body = nullptr;
    Fixed Friction;
    std::vector<FixtureProxy> Proxies;
    int32_t ProxyCount = 0;
    std::shared_ptr<Collision::Shapes::Shape> Shape;
    Value UserData;
    std::string Name;
    FixtureUserKey UserKey;
    int32_t FixtureId = 0;

    Collision::Shapes::ShapeType ShapeType() const { return Shape->ShapeType(); }
    Fixed Density() const { return _density; }
    void SetDensity(Fixed v) { _density = v; }
    const Dynamics::Filter& Filter() const { return _filter; }
    void SetFilter(const Dynamics::Filter& filter);
    bool IsSensor() const { return _isSensor; }
    void SetIsSensor(bool value);
    void SetFilterMaskBits(uint16_t mask);
    // Used by the body's filter views.
    void SetFilterCategoryBits(uint16_t bits);
    void SetFilterGroupIndex(uint16_t group);

    void IgnoreCollisionWith(const Fixture& other);
    void RestoreCollisionWith(const Fixture& other);
    bool IsFixtureIgnored(const Fixture& other) const { return _collisionIgnores.count(other.FixtureId) != 0; }

    bool TestPoint(const FixedVector2& p) const;
    bool RayCast(RayCastOutput& output, const RayCastInput& input, int childIndex) const;
    AABB GetAABB(int childIndex) const;
    void GetMassData(MassData& massData) const;
    [[noreturn]] void Dump(int bodyIndex) const;

    void Refilter();
    static std::shared_ptr<Fixture> Create(Dynamics::Body* body, const FixtureDef& def);
    static void Destroy(Fixture& fixture) { fixture.Dispose(); }
    void CreateProxies(Collision::BroadPhase& broadPhase, const Common::Transform& xf);
    void DestroyProxies(Collision::BroadPhase& broadPhase);
    void Synchronize(Collision::BroadPhase& broadPhase, const Common::Transform& xf1, const Common::Transform& xf2);
    void Dispose();

    // Next FixtureId (process-wide, never reused; reset between tests).
    static int32_t _fixtureIdCounter;

private:
    Fixed _density;
    Dynamics::Filter _filter;
    bool _isSensor = false;
    std::set<int32_t> _collisionIgnores;
};

class IContactFilter {
public:
    virtual ~IContactFilter() = default;
    virtual bool ShouldCollide(Fixture* fixtureA, Fixture* fixtureB) = 0;
};

class DefaultContactFilter final : public IContactFilter {
public:
    bool ShouldCollide(Fixture* fixtureA, Fixture* fixtureB) override;
};

struct FixtureExtensions {
    // Mirrors the shape about the body's y axis (polygons; circles are
    // reflected through the origin; edges and chains unchanged).
    static void FlipX(Fixture& fixture);
};

}  // namespace Ostrel::Physics2D::Dynamics
