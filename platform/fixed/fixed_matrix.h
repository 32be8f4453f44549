// FixedQuaternion, FixedMatrix3 and FixedMatrix4: rotations and affine
// transforms in Fixed, for the game bridge of the physics and for helpers that
// move engine transforms. Row-major fields M<row><column>; vectors are columns
// (p' = M * p). Every product sum is evaluated left to right.
//
//   FixedMatrix4 m = FixedMatrix4::TRS(pos, FixedQuaternion::AngleAxis(a, axisZ), scale);
//   FixedVector3 p = m.MultiplyPoint(localPoint);
//
// Value types; nothing allocates or throws except through Sqrt (Normalize).
#pragma once

#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_vector.h"

namespace Corvane::Platform {

// Default construction gives all zeros, which is not a rotation; Identity has w = 1. The rotation
// methods expect unit length and do not check it.
struct FixedQuaternion {
    Fixed x, y, z, w;

    constexpr FixedQuaternion() = default;
    constexpr FixedQuaternion(Fixed x_, Fixed y_, Fixed z_, Fixed w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr FixedQuaternion Identity() { return {Fixed(0), Fixed(0), Fixed(0), Fixed(1)}; }

    // Rotation by angle (radians) about a unit axis.
    static FixedQuaternion AngleAxis(Fixed radians, FixedVector3 axis) {
        // Rotate applies the quaternion on both sides of the vector, so each side carries half the
        // angle. A quarter turn about z gives about (0, 0, 0.7071, 0.7071), which takes (1, 0, 0)
        // to (0, 1, 0).
        const Fixed half = radians * Fixed::Half();
        const Fixed s = FixedMath::Sin(half);
        return {axis.x * s, axis.y * s, axis.z * s, FixedMath::Cos(half)};
    }

    // Rotation by Euler angles in degrees, applied about z, then x, then y.
    static FixedQuaternion Euler(FixedVector3 degrees) {
        const Fixed toHalfRad = FixedMath::Deg2Rad * Fixed::Half();
        const Fixed hx = degrees.x * toHalfRad, hy = degrees.y * toHalfRad, hz = degrees.z * toHalfRad;
        const FixedQuaternion qx(FixedMath::Sin(hx), Fixed(0), Fixed(0), FixedMath::Cos(hx));
        const FixedQuaternion qy(Fixed(0), FixedMath::Sin(hy), Fixed(0), FixedMath::Cos(hy));
        const FixedQuaternion qz(Fixed(0), Fixed(0), FixedMath::Sin(hz), FixedMath::Cos(hz));
        // The rightmost factor acts first, so this product fixes the z, x, y order. EulerAngles
        // reads its matrix fields on the strength of that order, so the two must change together.
        return (qy * qx) * qz;
    }
    // The Euler angles (degrees, each in (-180, 180]) that Euler turns back into this rotation.
    FixedVector3 EulerAngles() const;

    // The product is not commutative: a * b turns by b first, then by a. With unit x as a and unit
    // y as b the result is +z; swapped, it is -z.
    friend constexpr FixedQuaternion operator*(FixedQuaternion a, FixedQuaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Compares raw components, so q and -q are unequal although they describe the same rotation.
    friend constexpr bool operator==(FixedQuaternion a, FixedQuaternion b) = default;

    static constexpr Fixed Dot(FixedQuaternion a, FixedQuaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // This is the inverse rotation only for a unit quaternion.
    constexpr FixedQuaternion Conjugate() const { return {-x, -y, -z, w}; }
    static FixedQuaternion Normalize(FixedQuaternion q) {
        // The squares must sum to less than 2^31, or the sum wraps and Sqrt throws if it comes out
        // negative. For a zero quaternion the division by zero yields -1, and the products leave
        // it zero.
        const Fixed f = Fixed::One() / Sqrt(Dot(q, q));
        return {q.x * f, q.y * f, q.z * f, q.w * f};
    }
    // Rotates v: q * (v, 0) * conjugate(q).
    constexpr FixedVector3 Rotate(FixedVector3 v) const {
        // The w of the result is zero apart from rounding and is dropped. Length enters twice, so
        // a quaternion of length 2 would stretch v by 4.
        const FixedQuaternion r = (*this * FixedQuaternion(v.x, v.y, v.z, Fixed(0))) * Conjugate();
        return {r.x, r.y, r.z};
    }
};

// The fields start at zero, so Identity has to set only the diagonal.
struct FixedMatrix3 {
    Fixed M11, M12, M13;
    Fixed M21, M22, M23;
    Fixed M31, M32, M33;

    static constexpr FixedMatrix3 Identity() {
        FixedMatrix3 m;
        m.M11 = m.M22 = m.M33 = Fixed(1);
        return m;
    }
    friend constexpr bool operator==(const FixedMatrix3&, const FixedMatrix3&) = default;

    // b is applied first, then a. The sums go into a separate r, so assigning the product back to
    // one of its operands works.
    friend constexpr FixedMatrix3 operator*(const FixedMatrix3& a, const FixedMatrix3& b) {
        FixedMatrix3 r;
        r.M11 = a.M11 * b.M11 + a.M12 * b.M21 + a.M13 * b.M31;
        r.M12 = a.M11 * b.M12 + a.M12 * b.M22 + a.M13 * b.M32;
        r.M13 = a.M11 * b.M13 + a.M12 * b.M23 + a.M13 * b.M33;
        r.M21 = a.M21 * b.M11 + a.M22 * b.M21 + a.M23 * b.M31;
        r.M22 = a.M21 * b.M12 + a.M22 * b.M22 + a.M23 * b.M32;
        r.M23 = a.M21 * b.M13 + a.M22 * b.M23 + a.M23 * b.M33;
        r.M31 = a.M31 * b.M11 + a.M32 * b.M21 + a.M33 * b.M31;
        r.M32 = a.M31 * b.M12 + a.M32 * b.M22 + a.M33 * b.M32;
        r.M33 = a.M31 * b.M13 + a.M32 * b.M23 + a.M33 * b.M33;
        return r;
    }
    constexpr FixedVector3 Multiply(FixedVector3 v) const {
        return {M11 * v.x + M12 * v.y + M13 * v.z, M21 * v.x + M22 * v.y + M23 * v.z,
                M31 * v.x + M32 * v.y + M33 * v.z};
    }
    // For a pure rotation the transpose is also the inverse.
    constexpr FixedMatrix3 Transposed() const {
        FixedMatrix3 r;
        r.M11 = M11; r.M12 = M21; r.M13 = M31;
        r.M21 = M12; r.M22 = M22; r.M23 = M32;
        r.M31 = M13; r.M32 = M23; r.M33 = M33;
        return r;
    }
    constexpr Fixed Determinant() const {
        // Expansion along the first row. The result is negative for a mirrored basis and zero for
        // a collapsed one; a diagonal of 2, 3, 4 gives 24.
        return M11 * (M22 * M33 - M23 * M32) - M12 * (M21 * M33 - M23 * M31) + M13 * (M21 * M32 - M22 * M31);
    }

    // The rotation matrix of a unit quaternion.
    static constexpr FixedMatrix3 CreateFromQuaternion(FixedQuaternion q) {
        // The diagonal terms rely on x² + y² + z² + w² = 1. A quarter turn about z has zz and wz
        // near 0.5, giving M11 = 0, M12 = -1, M21 = 1, M22 = 0. Negating q changes no product, so
        // both signs give the same matrix.
        const Fixed two = Fixed(2);
        const Fixed xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const Fixed xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const Fixed wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        FixedMatrix3 m;
        m.M11 = Fixed(1) - two * (yy + zz);
        m.M12 = two * (xy - wz);
        m.M13 = two * (xz + wy);
        m.M21 = two * (xy + wz);
        m.M22 = Fixed(1) - two * (xx + zz);
        m.M23 = two * (yz - wx);
        m.M31 = two * (xz - wy);
        m.M32 = two * (yz + wx);
        m.M33 = Fixed(1) - two * (xx + yy);
        return m;
    }

    // The quaternion of a rotation matrix (largest-diagonal branch for accuracy).
    FixedQuaternion ToQuaternion() const {
        const Fixed one = Fixed(1);
        const Fixed quarter = Fixed::FromRaw(0x40000000);
        const Fixed trace = M11 + M22 + M33;
        FixedQuaternion q;
        // The trace of a rotation is 4w² - 1, so a positive trace means the root is taken of more
        // than 1 and s exceeds 2, well away from a zero divisor. A quarter turn about z has trace
        // 1, s about 2.828, and w and z about 0.7071.
        if (trace > Fixed(0)) {
            const Fixed s = Sqrt(trace + one) * Fixed(2);  // 4w
            q.w = quarter * s;
            q.x = (M32 - M23) / s;
            q.y = (M13 - M31) / s;
            q.z = (M21 - M12) / s;
        } else if (M11 > M22 && M11 > M33) {
            const Fixed s = Sqrt(one + M11 - M22 - M33) * Fixed(2);  // 4x
            q.w = (M32 - M23) / s;
            q.x = quarter * s;
            q.y = (M12 + M21) / s;
            q.z = (M13 + M31) / s;
        } else if (M22 > M33) {
            const Fixed s = Sqrt(one + M22 - M11 - M33) * Fixed(2);  // 4y
            q.w = (M13 - M31) / s;
            q.x = (M12 + M21) / s;
            q.y = quarter * s;
            q.z = (M23 + M32) / s;
        } else {
            const Fixed s = Sqrt(one + M33 - M11 - M22) * Fixed(2);  // 4z
            q.w = (M21 - M12) / s;
            q.x = (M13 + M31) / s;
            q.y = (M23 + M32) / s;
            q.z = quarter * s;
        }
        return q;
    }
};

// The upper left 3x3 block holds rotation and scale, and the fourth column the translation. The
// point, vector and decomposition methods do not read the fourth row, so they suit affine matrices
// only.
struct FixedMatrix4 {
    Fixed M11, M12, M13, M14;
    Fixed M21, M22, M23, M24;
    Fixed M31, M32, M33, M34;
    Fixed M41, M42, M43, M44;

    static constexpr FixedMatrix4 Identity() {
        FixedMatrix4 m;
        m.M11 = m.M22 = m.M33 = m.M44 = Fixed(1);
        return m;
    }
    friend constexpr bool operator==(const FixedMatrix4&, const FixedMatrix4&) = default;

    // Translation * rotation * scale.
    static constexpr FixedMatrix4 TRS(FixedVector3 t, FixedQuaternion q, FixedVector3 s) {
        const FixedMatrix3 r = FixedMatrix3::CreateFromQuaternion(q);
        FixedMatrix4 m;
        // Each scale factor multiplies a whole column, so a point is scaled along its own axes
        // before it is turned and moved. With t = (10, 0, 0), a quarter turn about z and s = (2,
        // 1, 1), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
        m.M11 = r.M11 * s.x; m.M12 = r.M12 * s.y; m.M13 = r.M13 * s.z; m.M14 = t.x;
        m.M21 = r.M21 * s.x; m.M22 = r.M22 * s.y; m.M23 = r.M23 * s.z; m.M24 = t.y;
        m.M31 = r.M31 * s.x; m.M32 = r.M32 * s.y; m.M33 = r.M33 * s.z; m.M34 = t.z;
        m.M44 = Fixed(1);
        return m;
    }

    friend constexpr FixedMatrix4 operator*(const FixedMatrix4& a, const FixedMatrix4& b) {
        // Member pointers let the loops index separate fields, with row i and column j at i * 4 +
        // j; the list must stay in row order. For i = 1, j = 2 the target is M23, the sum of M21 *
        // M13, M22 * M23, M23 * M33 and M24 * M43.
        constexpr Fixed FixedMatrix4::*f[16] = {
            &FixedMatrix4::M11, &FixedMatrix4::M12, &FixedMatrix4::M13, &FixedMatrix4::M14,
            &FixedMatrix4::M21, &FixedMatrix4::M22, &FixedMatrix4::M23, &FixedMatrix4::M24,
            &FixedMatrix4::M31, &FixedMatrix4::M32, &FixedMatrix4::M33, &FixedMatrix4::M34,
            &FixedMatrix4::M41, &FixedMatrix4::M42, &FixedMatrix4::M43, &FixedMatrix4::M44};
        FixedMatrix4 r;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                r.*f[i * 4 + j] = a.*f[i * 4] * b.*f[j] + a.*f[i * 4 + 1] * b.*f[4 + j] +
                                  a.*f[i * 4 + 2] * b.*f[8 + j] + a.*f[i * 4 + 3] * b.*f[12 + j];
            }
        }
        return r;
    }
    // Treats p as having a fourth component of 1, which brings in the translation; there is no
    // division by a fourth result.
    constexpr FixedVector3 MultiplyPoint(FixedVector3 p) const {
        return {M11 * p.x + M12 * p.y + M13 * p.z + M14, M21 * p.x + M22 * p.y + M23 * p.z + M24,
                M31 * p.x + M32 * p.y + M33 * p.z + M34};
    }
    // Leaves out the translation, as suits directions and offsets. Scale still applies, so a unit
    // vector may change length.
    constexpr FixedVector3 MultiplyVector(FixedVector3 v) const {
        return {M11 * v.x + M12 * v.y + M13 * v.z, M21 * v.x + M22 * v.y + M23 * v.z,
                M31 * v.x + M32 * v.y + M33 * v.z};
    }
    constexpr FixedVector3 GetTranslation() const { return {M14, M24, M34}; }

    // Column lengths; x is negative when the basis is mirrored (negative determinant).
    FixedVector3 GetScale() const {
        const FixedVector3 c0(M11, M21, M31), c1(M12, M22, M32), c2(M13, M23, M33);
        Fixed sx = c0.Length();
        // Lengths lose their sign, so the determinant's sign is put on x. A scale of (1, -2, 1)
        // comes back as (-1, 2, 1), with a half turn about z in GetRotation making up the
        // difference.
        const Fixed det = FixedVector3::Dot(c0, FixedVector3::Cross(c1, c2));
        if (det < Fixed(0)) sx = -sx;
        return {sx, c1.Length(), c2.Length()};
    }
    // The rotation left after dividing the columns by GetScale (a zero scale leaves that column zero).
    FixedQuaternion GetRotation() const {
        const FixedVector3 s = GetScale();
        // Fixed division by zero returns -1 instead of failing, so a zero scale needs its own
        // case. The negative x scale of a mirrored basis flips the first column, leaving the
        // proper rotation that ToQuaternion expects.
        auto inv = [](Fixed v) { return v == Fixed(0) ? Fixed(0) : Fixed(1) / v; };
        const Fixed ix = inv(s.x), iy = inv(s.y), iz = inv(s.z);
        FixedMatrix3 r;
        r.M11 = M11 * ix; r.M12 = M12 * iy; r.M13 = M13 * iz;
        r.M21 = M21 * ix; r.M22 = M22 * iy; r.M23 = M23 * iz;
        r.M31 = M31 * ix; r.M32 = M32 * iy; r.M33 = M33 * iz;
        return r.ToQuaternion();
    }
};

// Defined down here because it needs the complete FixedMatrix3, which itself uses FixedQuaternion.
inline FixedVector3 FixedQuaternion::EulerAngles() const {
    const FixedMatrix3 m = FixedMatrix3::CreateFromQuaternion(*this);
    const Fixed one = Fixed(1);
    // x = asin(-m23), as an arc tangent so that only the table functions are used.
    Fixed sx = -m.M23;
    // Rounding can carry the sine slightly past 1; without the clamp, one - sx * sx could turn
    // negative and Sqrt would throw.
    sx = sx > one ? one : (sx < -one ? -one : sx);
    // The root is not negative, so x lies between -90 and 90 degrees.
    const Fixed cx = Sqrt(one - sx * sx);
    const Fixed x = FixedMath::Atan2(sx, cx);
    // In Euler's order M13 and M33 are cos x times the sine and cosine of y, and M21 and M22 the
    // same for z, so a positive cos x cancels inside Atan2. For (30, 90, 0) degrees, M23 = -0.5
    // gives x = 30, and M13 near 0.866 with M33 near 0 gives y = 90.
    const Fixed y = FixedMath::Atan2(m.M13, m.M33);
    const Fixed z = FixedMath::Atan2(m.M21, m.M22);
    return {x * FixedMath::Rad2Deg, y * FixedMath::Rad2Deg, z * FixedMath::Rad2Deg};
}

}  // namespace Corvane::Platform
