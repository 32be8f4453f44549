// FixedVector2 and FixedVector3: vectors of Fixed. Every formula is evaluated
// per component, x first, one Fixed operation at a time in the written order.
//
//   FixedVector2 v(Fixed(3), Fixed(4));
//   Fixed len = v.Length();                    // exactly 5
//   FixedVector2 n = FixedVector2::Normalize(v);
//
// Value types; never allocate. Length and Normalize call Sqrt, which throws
// ArgumentOutOfRangeException when the squared length has wrapped negative.
#pragma once

#include "platform/fixed/fixed.h"

namespace Corvane::Platform {

// Components follow the rules of Fixed: products floor and wrap, quotients round to nearest and
// saturate. Rewriting a formula into an algebraically equal one can therefore change its raw
// result.
struct FixedVector2 {
    Fixed x;
    Fixed y;

    constexpr FixedVector2() = default;
    constexpr FixedVector2(Fixed x_, Fixed y_) : x(x_), y(y_) {}

    static constexpr FixedVector2 Zero() { return {}; }
    static constexpr FixedVector2 One() { return {Fixed::One(), Fixed::One()}; }

    friend constexpr FixedVector2 operator+(FixedVector2 a, FixedVector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr FixedVector2 operator-(FixedVector2 a, FixedVector2 b) { return {a.x - b.x, a.y - b.y}; }
    constexpr FixedVector2 operator-() const { return {-x, -y}; }
    friend constexpr FixedVector2 operator*(Fixed s, FixedVector2 v) { return {s * v.x, s * v.y}; }
    friend constexpr FixedVector2 operator*(FixedVector2 v, Fixed s) { return {v.x * s, v.y * s}; }
    // Divides each component directly, so each is rounded once. A zero s does not throw: Fixed
    // gives -1 for any dividend, so (5, 0) / 0 is (-1, -1).
    friend constexpr FixedVector2 operator/(FixedVector2 v, Fixed s) { return {v.x / s, v.y / s}; }
    constexpr FixedVector2& operator+=(FixedVector2 b) { return *this = *this + b; }
    constexpr FixedVector2& operator-=(FixedVector2 b) { return *this = *this - b; }
    constexpr FixedVector2& operator*=(Fixed s) { return *this = *this * s; }
    friend constexpr bool operator==(FixedVector2 a, FixedVector2 b) = default;

    // Each product is floored before the sum, so the result can lie slightly below the exact dot
    // product. The sum wraps on overflow.
    static constexpr Fixed Dot(FixedVector2 a, FixedVector2 b) { return a.x * b.x + a.y * b.y; }
    // The squares must stay below 2^31. Points 46341 apart on x give 2147488281, which wraps
    // negative and makes Distance throw; 65536 apart wraps to exactly 0, so Distance returns 0.
    static constexpr Fixed DistanceSquared(FixedVector2 a, FixedVector2 b) {
        const Fixed dx = a.x - b.x;
        const Fixed dy = a.y - b.y;
        return dx * dx + dy * dy;
    }
    static Fixed Distance(FixedVector2 a, FixedVector2 b) { return Sqrt(DistanceSquared(a, b)); }
    static constexpr FixedVector2 Min(FixedVector2 a, FixedVector2 b) {
        // Platform:: is required because the member Min hides the free function. The result may
        // equal neither input: (1, 4) and (3, 2) give (1, 2).
        return {Platform::Min(a.x, b.x), Platform::Min(a.y, b.y)};
    }
    static constexpr FixedVector2 Max(FixedVector2 a, FixedVector2 b) {
        return {Platform::Max(a.x, b.x), Platform::Max(a.y, b.y)};
    }
    static constexpr FixedVector2 Abs(FixedVector2 v) { return {Platform::Abs(v.x), Platform::Abs(v.y)}; }
    // t is not clamped: 0 gives a and 1 gives b exactly, while 2 goes as far again beyond b.
    static constexpr FixedVector2 Lerp(FixedVector2 a, FixedVector2 b, Fixed t) { return a + t * (b - a); }

    // Squared distance to zero: (x - 0)(x - 0) + (y - 0)(y - 0).
    constexpr Fixed LengthSquared() const { return DistanceSquared(*this, Zero()); }
    Fixed Length() const { return Sqrt(LengthSquared()); }

    // factor = One / Sqrt(squared length); both components times factor. A zero
    // vector stays zero (One / 0 is -1 and 0 * -1 is 0).
    static FixedVector2 Normalize(FixedVector2 v) {
        // The reciprocal is rounded, then each product is floored, so the result may miss unit
        // length by a few raw units: for (3, 4), x is 0x99999999 where 0.6 rounds to 0x9999999A.
        const Fixed factor = Fixed::One() / Sqrt(v.LengthSquared());
        return {v.x * factor, v.y * factor};
    }
    void Normalize() { *this = Normalize(*this); }
    FixedVector2 Normalized() const { return Normalize(*this); }

    std::string ToString() const;
};

// Follows the same rounding and wrapping rules as FixedVector2, with z evaluated last.
struct FixedVector3 {
    Fixed x;
    Fixed y;
    Fixed z;

    constexpr FixedVector3() = default;
    constexpr FixedVector3(Fixed x_, Fixed y_, Fixed z_) : x(x_), y(y_), z(z_) {}

    static constexpr FixedVector3 Zero() { return {}; }
    static constexpr FixedVector3 One() { return {Fixed::One(), Fixed::One(), Fixed::One()}; }

    friend constexpr FixedVector3 operator+(FixedVector3 a, FixedVector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr FixedVector3 operator-(FixedVector3 a, FixedVector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    constexpr FixedVector3 operator-() const { return {-x, -y, -z}; }
    friend constexpr FixedVector3 operator*(Fixed s, FixedVector3 v) { return {s * v.x, s * v.y, s * v.z}; }
    friend constexpr FixedVector3 operator*(FixedVector3 v, Fixed s) { return {v.x * s, v.y * s, v.z * s}; }
    friend constexpr FixedVector3 operator/(FixedVector3 v, Fixed s) { return {v.x / s, v.y / s, v.z / s}; }
    constexpr FixedVector3& operator+=(FixedVector3 b) { return *this = *this + b; }
    constexpr FixedVector3& operator-=(FixedVector3 b) { return *this = *this - b; }
    friend constexpr bool operator==(FixedVector3 a, FixedVector3 b) = default;

    static constexpr Fixed Dot(FixedVector3 a, FixedVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Right-handed order: (1, 0, 0) cross (0, 1, 0) is (0, 0, 1). Swapping a and b swaps the two
    // products in each difference, which reverses the direction.
    static constexpr FixedVector3 Cross(FixedVector3 a, FixedVector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    constexpr Fixed LengthSquared() const { return x * x + y * y + z * z; }
    Fixed Length() const { return Sqrt(LengthSquared()); }
    static FixedVector3 Normalize(FixedVector3 v) {
        // As in two dimensions, a squared length of 0 makes factor -1: the zero vector stays zero,
        // and a nonzero vector whose squares all floor to 0 is negated.
        const Fixed factor = Fixed::One() / Sqrt(v.LengthSquared());
        return {v.x * factor, v.y * factor, v.z * factor};
    }

    std::string ToString() const;
};

}  // namespace Corvane::Platform
