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
// Euler angles in degrees, applied z first, then x, then y.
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
    friend bool operator==(Rect p, Rect q) {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    }
};

}  // namespace Corvane::Platform
