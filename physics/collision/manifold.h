// Contact manifold types: the points where two shapes touch, in local
// coordinates so that they can be matched from step to step by feature key.
//
//   Manifold m;  CollisionUtils::CollidePolygons(m, a, xfA, b, xfB);
//   WorldManifold wm;  wm.Initialize(m, xfA, a.Radius(), xfB, b.Radius());
//
// Value types; indexing Points outside 0 .. 1 raises IndexOutOfRangeException.
#pragma once

#include <cstdint>

#include "physics/common/fixed_array.h"
#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Collision::Collider {

enum class FeatureType : uint8_t { Vertex = 0, Face = 1 };

// The features that intersect to form a contact point.
struct ContactFeature {
    uint8_t IndexA = 0;
    uint8_t IndexB = 0;
    uint8_t TypeA = 0;  // FeatureType
    uint8_t TypeB = 0;
    friend constexpr bool operator==(const ContactFeature&, const ContactFeature&) = default;
};

// A ContactFeature seen as one 32-bit key: IndexA, IndexB, TypeA, TypeB from low to high byte.
struct ContactId {
    Collider::ContactFeature ContactFeature;

    constexpr uint32_t Key() const {
        return static_cast<uint32_t>(ContactFeature.IndexA) | (static_cast<uint32_t>(ContactFeature.IndexB) << 8) |
               (static_cast<uint32_t>(ContactFeature.TypeA) << 16) | (static_cast<uint32_t>(ContactFeature.TypeB) << 24);
    }
    constexpr void SetKey(uint32_t key) {
        ContactFeature.IndexA = static_cast<uint8_t>(key);
        ContactFeature.IndexB = static_cast<uint8_t>(key >> 8);
        ContactFeature.TypeA = static_cast<uint8_t>(key >> 16);
        ContactFeature.TypeB = static_cast<uint8_t>(key >> 24);
    }
    friend constexpr bool operator==(const ContactId&, const ContactId&) = default;
};

struct ClipVertex {
    FixedVector2 Vector;
    ContactId Id;
};

struct ManifoldPoint {
    FixedVector2 LocalPoint;
    Fixed NormalImpulse;
    Fixed TangentImpulse;
    ContactId Id;
};

enum class ManifoldType : int32_t { Circles = 0, FaceA = 1, FaceB = 2 };

enum class PointState : int32_t { NullState = 0, AddState = 1, PersistState = 2, RemoveState = 3 };

// Circles: LocalPoint is the centre on A, Points[0].LocalPoint the centre on B.
// FaceA: LocalNormal and LocalPoint describe the reference face on A, each
// point is a clip point in B's frame. FaceB is the mirror image.
struct Manifold {
    Common::FixedArray2<ManifoldPoint> Points;
    FixedVector2 LocalNormal;
    FixedVector2 LocalPoint;
    ManifoldType Type = ManifoldType::Circles;
    int32_t PointCount = 0;
};

struct WorldManifold {
    FixedVector2 Normal;  // from A to B
    Common::FixedArray2<FixedVector2> Points;
    Common::FixedArray2<Fixed> Separations;

    void Initialize(const Manifold& manifold, const Common::Transform& xfA, Fixed radiusA,
                    const Common::Transform& xfB, Fixed radiusB);
};

}  // namespace Ostrel::Physics2D::Collision::Collider
