// AABB: an axis-aligned bounding box. Value type; nothing throws.
//
//   AABB box(lower, upper);
//   if (CollisionUtils::TestOverlap(box, other)) ...
#pragma once

#include "physics/collision/ray_cast.h"
#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Collision {

using Common::Transform;

// Both corners belong to the box. The two-corner constructor stores them as given, without
// sorting, so swapped corners stay swapped until IsValid reports them.
struct AABB {
    FixedVector2 LowerBound;
    FixedVector2 UpperBound;

    constexpr AABB() = default;
    constexpr AABB(FixedVector2 lowerBound, FixedVector2 upperBound) : LowerBound(lowerBound), UpperBound(upperBound) {}

    // Equal corners pass, so a box of zero width or height is valid.
    constexpr bool IsValid() const {
        const FixedVector2 d = UpperBound - LowerBound;
        return d.x >= Fixed(0) && d.y >= Fixed(0) && Common::MathExtensions::IsValid(LowerBound) &&
               Common::MathExtensions::IsValid(UpperBound);
    }
    constexpr FixedVector2 GetCenter() const { return Fixed::Half() * (LowerBound + UpperBound); }
    // Extents are half sizes: corners (0, 0) and (4, 2) give (2, 1), not (4, 2).
    constexpr FixedVector2 GetExtents() const { return Fixed::Half() * (UpperBound - LowerBound); }
    // For those corners the result is 2 * (4 + 2) = 12.
    constexpr Fixed GetPerimeter() const {
        const Fixed wx = UpperBound.x - LowerBound.x;
        const Fixed wy = UpperBound.y - LowerBound.y;
        return Fixed(2) * (wx + wy);
    }

    // Grows this box to the smallest one that covers both, so it never shrinks.
    constexpr void Combine(const AABB& aabb) {
        LowerBound = FixedVector2::Min(LowerBound, aabb.LowerBound);
        UpperBound = FixedVector2::Max(UpperBound, aabb.UpperBound);
    }
    // Replaces the old bounds instead of extending them. Either argument may be this same box,
    // since each corner is computed only from the matching corners.
    constexpr void Combine(const AABB& aabb1, const AABB& aabb2) {
        LowerBound = FixedVector2::Min(aabb1.LowerBound, aabb2.LowerBound);
        UpperBound = FixedVector2::Max(aabb1.UpperBound, aabb2.UpperBound);
    }
    // The result goes into the third argument, whose previous bounds are discarded.
    static constexpr void Combine(const AABB& left, const AABB& right, AABB& aabb) { aabb.Combine(left, right); }

    // Shared edges count as inside, so a box contains itself.
    constexpr bool Contains(const AABB& aabb) const {
        return LowerBound.x <= aabb.LowerBound.x && LowerBound.y <= aabb.LowerBound.y &&
               aabb.UpperBound.x <= UpperBound.x && aabb.UpperBound.y <= UpperBound.y;
    }
    // Points on an edge or corner count as inside.
    constexpr bool Contains(const FixedVector2& point) const {
        return LowerBound.x <= point.x && point.x <= UpperBound.x && LowerBound.y <= point.y &&
               point.y <= UpperBound.y;
    }

    // Slab test; the normal is that of the last slab entered.
    bool RayCast(RayCastOutput& output, const RayCastInput& input) const;

    friend constexpr bool operator==(const AABB&, const AABB&) = default;
};

}  // namespace Ostrel::Physics2D::Collision
