// Small value types of the engine's float math: vectors, quaternion, colour, rectangle.
#pragma once

#include <cmath>

namespace Corvane::Platform {

struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    static Vector3 One() { return {1, 1, 1}; }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(Quaternion a, Quaternion b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
    static Quaternion Identity() { return {0, 0, 0, 1}; }
};

// Hamilton product: a * b rotates by b first, then by a.
inline Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// The inverse of a unit quaternion.
inline Quaternion Conjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
inline Vector3 Rotate(Quaternion q, Vector3 v) {
    Quaternion p = q * Quaternion{v.x, v.y, v.z, 0} * Conjugate(q);
    return {p.x, p.y, p.z};
}
// Euler angles in degrees (x, y, z), applied z first, then x, then y: the
// rotation is Ry * Rx * Rz, each a right-handed rotation about a world axis.
// Angles read back are each wrapped into [0, 360); at x = 90 or 270 (gimbal
// lock) z reads as 0 and y carries the combined turn.
Quaternion QuaternionFromEuler(Vector3 degrees);
// The Euler angles of a unit quaternion, each in [0, 360).
Vector3 EulerFromQuaternion(Quaternion q);

struct Color {
    float r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Color p, Color q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
    static Color White() { return {1, 1, 1, 1}; }
    static Color Black() { return {0, 0, 0, 1}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    Vector2 size() const { return {width, height}; }
    friend bool operator==(Rect p, Rect q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    }
};

// An axis-aligned box by centre and size.
struct Bounds {
    Vector3 center{};
    Vector3 size{};
    Vector3 min() const { return center - size * 0.5f; }
    Vector3 max() const { return center + size * 0.5f; }
};

// Row-major float 4x4: m[row][column], points as columns (translation in column 3).
struct Matrix44 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix44 Identity() { return {}; }
    static Matrix44 Scale(Vector3 s) {
        Matrix44 r;
        r.m[0][0] = s.x;
        r.m[1][1] = s.y;
        r.m[2][2] = s.z;
        return r;
    }
    friend Matrix44 operator*(const Matrix44& a, const Matrix44& b) {
        Matrix44 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
                r.m[i][j] = s;
            }
        return r;
    }
    friend bool operator==(const Matrix44& a, const Matrix44& b) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if (a.m[i][j] != b.m[i][j]) return false;
        return true;
    }
    // (x, y, z, 1) times the matrix, then divided by w (w = 0 leaves it undivided).
    Vector3 MultiplyPoint(Vector3 p) const {
        float v[4] = {p.x, p.y, p.z, 1};
        float r[4];
        for (int i = 0; i < 4; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2] + m[i][3] * v[3];
        if (r[3] != 0 && r[3] != 1) return {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
        return {r[0], r[1], r[2]};
    }
    // The inverse; a singular matrix gives all zeros.
    Matrix44 Inverse() const;
};

}  // namespace Corvane::Platform
