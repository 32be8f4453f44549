// Rotation, Transform, Matrix2x2 and Matrix3x3: the small value types of the
// engine. Copied by value; no allocation; nothing throws.
//
//   Transform xf(FixedVector2(Fixed(1), Fixed(2)), angle);
//   FixedVector2 world = MathUtils::Mul(xf, local);
#pragma once

#include <string>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common {

// A rotation by its sine and cosine.
struct Rotation {
    // Set fills both fields from one angle, and the two-value constructor stores its arguments
    // unchecked, so the caller must pass a matching sine and cosine; nothing here normalizes them.
    Fixed Sin;
    Fixed Cos;

    // Cos is not set to 1 here, so a default rotation is not the identity; call SetIdentity or Set
    // before rotating anything with it.
    constexpr Rotation() = default;
    constexpr Rotation(Fixed sin, Fixed cos) : Sin(sin), Cos(cos) {}
    explicit Rotation(Fixed angle) { Set(angle); }

    void Set(Fixed angle) { FixedMath::SinCos(angle, Sin, Cos); }
    constexpr void SetIdentity() {
        Sin = Fixed(0);
        Cos = Fixed(1);
    }
    // Whole turns are lost, because only the sine and cosine are stored: after Set(2 Pi + 1) this
    // gives about 1. Code that needs the running angle has to keep it elsewhere, as Sweep does in
    // A.
    Fixed Angle() const { return FixedMath::Atan2(Sin, Cos); }
    // The two axes are the images of (1, 0) and (0, 1). For a quarter turn, Sin = 1 and Cos = 0,
    // they are (0, 1) and (-1, 0).
    constexpr FixedVector2 GetXAxis() const { return {Cos, Sin}; }
    constexpr FixedVector2 GetYAxis() const { return {-Sin, Cos}; }
    friend constexpr bool operator==(const Rotation&, const Rotation&) = default;
};

// A rigid transform: rotate, then translate. Default is all zero (not identity).
struct Transform {
    FixedVector2 Position;
    // The type is written Common::Rotation because the member of the same name hides it inside
    // this struct.
    Common::Rotation Rotation;

    constexpr Transform() = default;
    constexpr Transform(FixedVector2 position, Common::Rotation rotation) : Position(position), Rotation(rotation) {}
    Transform(FixedVector2 position, Fixed angle) : Position(position), Rotation(angle) {}

    constexpr void SetIdentity() {
        Position = FixedVector2();
        Rotation.SetIdentity();
    }
    void Set(FixedVector2 position, Fixed angle) {
        Position = position;
        Rotation.Set(angle);
    }
    // "({0},{1}), Cos:{2}, Sin:{3})"
    std::string ToString() const {
        std::string s("(");
        s.append(Position.x.ToString()).append(",").append(Position.y.ToString()).append("), Cos:");
        s.append(Rotation.Cos.ToString()).append(", Sin:").append(Rotation.Sin.ToString()).append(")");
        return s;
    }
    friend constexpr bool operator==(const Transform&, const Transform&) = default;
};

// 2x2 matrix by columns.
struct Matrix2x2 {
    FixedVector2 Ex;
    FixedVector2 Ey;

    constexpr Matrix2x2() = default;
    constexpr Matrix2x2(FixedVector2 c1, FixedVector2 c2) : Ex(c1), Ey(c2) {}
    // Arguments come in row order but are stored by columns: Matrix2x2(1, 2, 3, 4) gives Ex = (1,
    // 3) and Ey = (2, 4).
    constexpr Matrix2x2(Fixed a11, Fixed a12, Fixed a21, Fixed a22) : Ex(a11, a21), Ey(a12, a22) {}

    constexpr void Set(FixedVector2 c1, FixedVector2 c2) {
        Ex = c1;
        Ey = c2;
    }
    constexpr void SetIdentity() {
        Ex = {Fixed(1), Fixed(0)};
        Ey = {Fixed(0), Fixed(1)};
    }
    constexpr void SetZero() {
        Ex = FixedVector2();
        Ey = FixedVector2();
    }
    // A singular matrix gives the zero matrix (det stays 0).
    constexpr Matrix2x2 GetInverse() const {
        const Fixed a = Ex.x, b = Ey.x, c = Ex.y, d = Ey.y;
        Fixed det = a * d - b * c;
        // From here det holds the reciprocal of the determinant. For the diagonal matrix 2, 4 it
        // goes from 8 to 1/8, and the result has 1/8 * 4 = 0.5 and 1/8 * 2 = 0.25 on its diagonal.
        if (det != Fixed(0)) det = Fixed(1) / det;
        return Matrix2x2(FixedVector2(det * d, -det * c), FixedVector2(-det * b, det * a));
    }
    // Finds x with M * x = r by Cramer's rule, without building the inverse. With rows (3, 1) and
    // (1, 3) and r = (5, 7), det is 8, so x = ((15 - 7) / 8, (21 - 5) / 8) = (1, 2). A singular
    // matrix gives the zero vector.
    constexpr FixedVector2 Solve(FixedVector2 r) const {
        const Fixed a11 = Ex.x, a12 = Ey.x, a21 = Ex.y, a22 = Ey.y;
        Fixed det = a11 * a22 - a12 * a21;
        if (det != Fixed(0)) det = Fixed(1) / det;
        return {det * (a22 * r.x - a12 * r.y), det * (a11 * r.y - a21 * r.x)};
    }
    friend constexpr Matrix2x2 operator+(const Matrix2x2& A, const Matrix2x2& B) {
        return Matrix2x2(A.Ex + B.Ex, A.Ey + B.Ey);
    }
    friend constexpr bool operator==(const Matrix2x2&, const Matrix2x2&) = default;
};

// 3x3 matrix by columns.
struct Matrix3x3 {
    FixedVector3 Ex;
    FixedVector3 Ey;
    FixedVector3 Ez;

    constexpr Matrix3x3() = default;
    constexpr Matrix3x3(FixedVector3 c1, FixedVector3 c2, FixedVector3 c3) : Ex(c1), Ey(c2), Ez(c3) {}

    constexpr void SetZero() {
        Ex = FixedVector3();
        Ey = FixedVector3();
        Ez = FixedVector3();
    }
    // Cramer's rule with triple products: each component is the determinant with that column
    // replaced by b, divided by the full determinant. A zero determinant gives the zero vector.
    constexpr FixedVector3 Solve33(FixedVector3 b) const {
        Fixed det = FixedVector3::Dot(Ex, FixedVector3::Cross(Ey, Ez));
        if (det != Fixed(0)) det = Fixed(1) / det;
        return {det * FixedVector3::Dot(b, FixedVector3::Cross(Ey, Ez)),
                det * FixedVector3::Dot(Ex, FixedVector3::Cross(b, Ez)),
                det * FixedVector3::Dot(Ex, FixedVector3::Cross(Ey, b))};
    }
    // Uses the upper-left 2x2 block alone; Ez and the z parts of Ex and Ey are ignored.
    constexpr FixedVector2 Solve22(FixedVector2 b) const {
        const Fixed a11 = Ex.x, a12 = Ey.x, a21 = Ex.y, a22 = Ey.y;
        Fixed det = a11 * a22 - a12 * a21;
        if (det != Fixed(0)) det = Fixed(1) / det;
        return {det * (a22 * b.x - a12 * b.y), det * (a11 * b.y - a21 * b.x)};
    }
    constexpr void GetInverse22(Matrix3x3& M) const {
        // The four elements are copied before M is written, so M may be this same matrix.
        const Fixed a = Ex.x, b = Ey.x, c = Ex.y, d = Ey.y;
        Fixed det = a * d - b * c;
        if (det != Fixed(0)) det = Fixed(1) / det;
        // The unused third row and column are cleared, so M holds the 2x2 inverse padded with
        // zeros.
        M.Ex = {det * d, -det * c, Fixed(0)};
        M.Ey = {-det * b, det * a, Fixed(0)};
        M.Ez = FixedVector3();
    }
    // Inverse of a symmetric matrix by cofactors.
    constexpr void GetSymInverse33(Matrix3x3& M) const {
        Fixed det = FixedVector3::Dot(Ex, FixedVector3::Cross(Ey, Ez));
        if (det != Fixed(0)) det = Fixed(1) / det;
        // The cofactors read the upper triangle, while the determinant above reads all nine
        // elements, so the matrix must really be symmetric. All inputs are copied before M is
        // written, so M may be this matrix.
        const Fixed a11 = Ex.x, a12 = Ey.x, a13 = Ez.x;
        const Fixed a22 = Ey.y, a23 = Ez.y;
        const Fixed a33 = Ez.z;
        M.Ex.x = det * (a22 * a33 - a23 * a23);
        M.Ex.y = det * (a13 * a23 - a12 * a33);
        M.Ex.z = det * (a12 * a23 - a13 * a22);
        // The lower triangle is copied from the results above, which keeps M exactly symmetric.
        // For the diagonal 1, 2, 4 the reciprocal is 1/8 and the diagonal becomes 1, 0.5, 0.25.
        M.Ey.x = M.Ex.y;
        M.Ey.y = det * (a11 * a33 - a13 * a13);
        M.Ey.z = det * (a13 * a12 - a11 * a23);
        M.Ez.x = M.Ex.z;
        M.Ez.y = M.Ey.z;
        M.Ez.z = det * (a11 * a22 - a12 * a12);
    }
    friend constexpr bool operator==(const Matrix3x3&, const Matrix3x3&) = default;
};

}  // namespace Ostrel::Physics2D::Common
