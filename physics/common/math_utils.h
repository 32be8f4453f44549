// MathUtils and MathExtensions: the engine's vector, rotation and transform
// products, evaluated exactly as written (one Fixed operation at a time; -s*x
// negates s first). Stateless; nothing throws except Sqrt inside lengths and
// GetArraySize for a capacity above 2^30.
//
//   FixedVector2 p = MathUtils::Mul(xf, local);       // rotate, then translate
//   Fixed twiceArea = MathUtils::Area(a, b, c);
#pragma once

#include <cstdint>
#include <utility>

#include "platform/base/errors.h"
#include "physics/common/settings.h"
#include "physics/common/transform.h"

namespace Ostrel::Physics2D::Common {

class MathUtils {
public:
    // The z component of the 3D cross product: positive when b lies counter-clockwise from a. (1,
    // 0) with (0, 1) gives 1, and swapping the arguments gives -1.
    static constexpr Fixed Cross(const FixedVector2& a, const FixedVector2& b) { return a.x * b.y - a.y * b.x; }
    static constexpr void Cross(const FixedVector2& a, const FixedVector2& b, Fixed& c) { c = a.x * b.y - a.y * b.x; }
    // Turns a a quarter clockwise and scales it by s: (1, 0) with s = 1 gives (0, -1). The
    // overload with the scalar first turns the other way, so argument order decides the sign.
    static constexpr FixedVector2 Cross(const FixedVector2& a, Fixed s) { return {s * a.y, -s * a.x}; }
    // Both components are computed before the assignment, so b may be the same object as a.
    static constexpr void Cross(const FixedVector2& a, Fixed s, FixedVector2& b) { b = {s * a.y, -s * a.x}; }
    // Quarter turn counter-clockwise, scaled by s: s = 2 and (1, 0) give (0, 2).
    static constexpr FixedVector2 Cross(Fixed s, const FixedVector2& a) { return {-s * a.y, s * a.x}; }
    static constexpr FixedVector3 Cross(const FixedVector3& a, const FixedVector3& b) { return FixedVector3::Cross(a, b); }
    static constexpr Fixed Dot(const FixedVector2& a, const FixedVector2& b) { return FixedVector2::Dot(a, b); }
    static constexpr Fixed Dot(const FixedVector3& a, const FixedVector3& b) { return FixedVector3::Dot(a, b); }

    // Ex and Ey are the columns of the matrix, so the result is v.x times Ex plus v.y times Ey.
    static constexpr FixedVector2 Mul(const Matrix2x2& m, const FixedVector2& v) {
        return {m.Ex.x * v.x + m.Ey.x * v.y, m.Ex.y * v.x + m.Ey.y * v.y};
    }
    // Multiplies by the transpose, which undoes Mul only when the columns are perpendicular unit
    // vectors.
    static constexpr FixedVector2 MulT(const Matrix2x2& m, const FixedVector2& v) { return {Dot(v, m.Ex), Dot(v, m.Ey)}; }
    static constexpr Matrix2x2 Mul(const Matrix2x2& A, const Matrix2x2& B) { return Matrix2x2(Mul(A, B.Ex), Mul(A, B.Ey)); }
    // Transpose of A times B: each entry is the dot product of a column of A with a column of B.
    static constexpr Matrix2x2 MulT(const Matrix2x2& A, const Matrix2x2& B) {
        return Matrix2x2(FixedVector2(Dot(A.Ex, B.Ex), Dot(A.Ey, B.Ex)), FixedVector2(Dot(A.Ex, B.Ey), Dot(A.Ey, B.Ey)));
    }
    static constexpr FixedVector3 Mul(const Matrix3x3& m, const FixedVector3& v) {
        return v.x * m.Ex + v.y * m.Ey + v.z * m.Ez;
    }
    // Uses only the upper-left 2x2 block; Ez and the z components play no part.
    static constexpr FixedVector2 Mul22(const Matrix3x3& m, const FixedVector2& v) {
        return {m.Ex.x * v.x + m.Ey.x * v.y, m.Ex.y * v.x + m.Ey.y * v.y};
    }

    // Adds the two angles through the sum formulas. The constructor takes the sine first, then the
    // cosine.
    static constexpr Rotation Mul(const Rotation& q, const Rotation& r) {
        return Rotation(q.Sin * r.Cos + q.Cos * r.Sin, q.Cos * r.Cos - q.Sin * r.Sin);
    }
    // Gives the angle of r minus that of q, that is, r as seen from q.
    static constexpr Rotation MulT(const Rotation& q, const Rotation& r) {
        return Rotation(q.Cos * r.Sin - q.Sin * r.Cos, q.Cos * r.Cos + q.Sin * r.Sin);
    }
    static constexpr FixedVector2 Mul(const Rotation& q, const FixedVector2& v) {
        return {q.Cos * v.x - q.Sin * v.y, q.Sin * v.x + q.Cos * v.y};
    }
    // Rotates by the opposite angle: the sine changes sign and the cosine stays.
    static constexpr FixedVector2 MulT(const Rotation& q, const FixedVector2& v) {
        return {q.Cos * v.x + q.Sin * v.y, -q.Sin * v.x + q.Cos * v.y};
    }

    static constexpr FixedVector2 Mul(const Transform& T, const FixedVector2& v) {
        const Fixed c = T.Rotation.Cos, s = T.Rotation.Sin;
        return {(c * v.x - s * v.y) + T.Position.x, (s * v.x + c * v.y) + T.Position.y};
    }
    // Mul(T, v) for a point that is often the origin (a centred circle): a
    // product with zero is zero, so the origin goes to T.Position directly.
    static constexpr FixedVector2 MulPoint(const Transform& T, const FixedVector2& v) {
        return v.x == Fixed(0) && v.y == Fixed(0) ? T.Position : Mul(T, v);
    }
    // Undoes Mul in reverse order: the translation comes off first, then the rotation is reversed.
    // Swapping the steps would rotate the position as well.
    static constexpr FixedVector2 MulT(const Transform& T, const FixedVector2& v) {
        const Fixed c = T.Rotation.Cos, s = T.Rotation.Sin;
        const FixedVector2 d = v - T.Position;
        return {c * d.x + s * d.y, -s * d.x + c * d.y};
    }
    // The result applies B first, then A. B's position lies in A's frame, so it is rotated by A
    // before A's position is added.
    static constexpr Transform Mul(const Transform& A, const Transform& B) {
        return Transform(Mul(A.Rotation, B.Position) + A.Position, Mul(A.Rotation, B.Rotation));
    }
    // Expresses B in the frame of A, the inverse of A followed after B.
    static constexpr Transform MulT(const Transform& A, const Transform& B) {
        return Transform(MulT(A.Rotation, B.Position - A.Position), MulT(A.Rotation, B.Rotation));
    }

    // Twice the signed area of triangle abc, positive counter-clockwise.
    static constexpr Fixed Area(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) {
        return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    }
    // The tolerance bounds twice the triangle's area, not a distance. For a base of 10, a point
    // 0.1 off the line already gives 1, so longer edges are judged more strictly.
    static constexpr bool IsCollinear(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, Fixed tolerance) {
        return FPInRange(Area(a, b, c), -tolerance, tolerance);
    }
    // Reads the mutable Settings::Epsilon, so unlike the overload with delta it cannot be
    // constexpr.
    static bool FPEquals(Fixed a, Fixed b) { return Corvane::Platform::Abs(a - b) <= Settings::Epsilon; }
    // Both ends count: a = 1.5, b = 1 and delta = 0.5 are equal.
    static constexpr bool FPEquals(Fixed a, Fixed b, Fixed delta) { return FPInRange(a, b - delta, b + delta); }
    static constexpr bool FPInRange(Fixed v, Fixed min, Fixed max) { return v >= min && v <= max; }

    static Fixed VectorAngle(const FixedVector2& p1, const FixedVector2& p2) {
        const Fixed pi = Settings::Pi;
        const Fixed twoPi = Fixed(2) * pi;
        // Each Atan2 lies within a half turn either way, so the difference can reach almost a full
        // turn and the loops bring it back. From 170 to -170 degrees the difference is -340, which
        // becomes 20.
        Fixed theta = FixedMath::Atan2(p2.y, p2.x) - FixedMath::Atan2(p1.y, p1.x);
        while (theta > pi) theta -= twoPi;
        while (theta < -pi) theta += twoPi;
        return theta;
    }

    static constexpr Fixed Clamp(Fixed a, Fixed low, Fixed high) { return a < low ? low : (a > high ? high : a); }
    template <class T>
    static void Swap(T& a, T& b) {
        T t = std::move(a);
        a = std::move(b);
        b = std::move(t);
    }

    // Copies the highest set bit into all lower bits and adds one, so the result is strictly
    // greater: 5 gives 8, 8 gives 16 and 0 gives 1.
    static constexpr int32_t NextPowerOfTwo(int32_t x) {
        x |= x >> 1;
        x |= x >> 2;
        x |= x >> 4;
        x |= x >> 8;
        x |= x >> 16;
        // Adds in unsigned arithmetic because the sum can pass the int32_t maximum. Inputs from
        // 2^30 up yield the most negative value, and negative inputs yield 0.
        return static_cast<int32_t>(static_cast<uint32_t>(x) + 1u);
    }
    static constexpr bool IsPowerOfTwo(int32_t x) {
        const uint32_t u = static_cast<uint32_t>(x);
        // u & (u - 1) clears the lowest set bit, leaving zero when it was the only one. Zero
        // itself needs the separate test.
        return u != 0 && (u & (u - 1)) == 0;
    }
    // The power of two at or above capacity; 128 for none. Computed in 64 bits:
    // above 2^30 the size would be 2^31, which no array here can have.
    static constexpr int32_t GetArraySize(int32_t capacity) {
        if (capacity <= 0) return 128;
        if (capacity > (int32_t{1} << 30))
            throw Corvane::Platform::ArgumentOutOfRangeException("Capacity is too large for an array.", "capacity");
        // Subtracting one first keeps an exact power as it is: 64 becomes 63 and returns to 64,
        // while 65 becomes 64, fills to 127 and gives 128.
        int64_t n = int64_t{capacity} - 1;
        n |= n >> 1;
        n |= n >> 2;
        n |= n >> 4;
        n |= n >> 8;
        n |= n >> 16;
        return static_cast<int32_t>(n + 1);
    }
};

class MathExtensions {
public:
    // Only the two infinities are rejected.
    static constexpr bool IsValid(Fixed x) { return x != Fixed::PositiveInfinity() && x != Fixed::NegativeInfinity(); }
    static constexpr bool IsValid(const FixedVector2& v) { return IsValid(v.x) && IsValid(v.y); }
    static constexpr void SetZero(FixedVector2& v) { v = FixedVector2(); }
    static constexpr void SetZero(FixedVector3& v) { v = FixedVector3(); }
    static constexpr void Set(FixedVector2& v, Fixed x, Fixed y) { v = {x, y}; }
    static constexpr void Set(FixedVector3& v, Fixed x, Fixed y, Fixed z) { v = {x, y, z}; }
    // Quarter turn counter-clockwise: (1, 0) becomes (0, 1).
    static constexpr FixedVector2 Skew(const FixedVector2& v) { return {-v.y, v.x}; }
    // Returns the length; below Settings::Epsilon returns 0 and leaves v as it is.
    static Fixed Normalize2(FixedVector2& v) {
        const Fixed length = v.Length();
        if (length < Settings::Epsilon) return Fixed(0);
        // One division and two products. Dividing each component by length instead could round
        // differently in the last bits and change results.
        const Fixed inv = Fixed(1) / length;
        v = {v.x * inv, v.y * inv};
        return length;
    }
};

}  // namespace Ostrel::Physics2D::Common
