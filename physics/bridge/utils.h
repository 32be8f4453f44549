// Conversions between the engine's float vectors, quaternions and colours and
// the fixed-point types. Floats become Fixed by truncation toward zero.
//
//   Vector3 v = Utils::ToEngineVector3(body->GetPosition());   // (x, y, 0)
//   FixedVector2 p = Utils::ToFixedVector2(engineVector2);
#pragma once

#include "physics/common/color.h"
#include "platform/fixed/fixed_matrix.h"
#include "platform/fixed/fixed_vector.h"
#include "platform/scene/math_types.h"

namespace Ostrel {

// Stateless set of static conversions, so no instance is needed. Overloads are picked by argument
// type, and the forms with an out parameter forward to the returning form of the same conversion,
// so a change to the returning form reaches both.
struct Utils {
    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;
    using Quaternion = Corvane::Platform::Quaternion;
    using EngineColor = Corvane::Platform::Color;
    using FixedVector2 = Corvane::Platform::FixedVector2;
    using FixedVector3 = Corvane::Platform::FixedVector3;
    using FixedQuaternion = Corvane::Platform::FixedQuaternion;
    using FixedMatrix3 = Corvane::Platform::FixedMatrix3;

    static Vector3 ToEngineVector3(const FixedVector3& v);
    static Vector3 ToEngineVector3(const FixedVector2& v);
    // Overwrites all of out, z included, which becomes 0.
    static void ToEngineVector3(const FixedVector2& v, Vector3& out) { out = ToEngineVector3(v); }
    static Vector2 ToEngineVector2(const FixedVector3& v);
    static Vector2 ToEngineVector2(const FixedVector2& v);
    static void ToEngineVector2(const FixedVector2& v, Vector2& out) { out = ToEngineVector2(v); }
    // Each byte / 255.
    static EngineColor ToEngineColor(const Physics2D::Common::Color& c);
    static FixedVector2 ToFixedVector2(const Vector2& v);
    static void ToFixedVector2(const Vector2& v, FixedVector2& out) { out = ToFixedVector2(v); }
    static FixedVector2 ToFixedVector2(const Vector3& v);
    // Stays in fixed point, so x and y are carried over exactly and z is dropped.
    static FixedVector2 ToFixedVector2(const FixedVector3& v) { return {v.x, v.y}; }
    static FixedVector3 ToFixedVector3(const FixedVector2& v);
    // Returns its fixed-point argument unchanged; despite the name the result is not the engine's
    // float Vector3.
    static FixedVector3 ToVector3(const FixedVector3& v) { return v; }
    static FixedVector3 ToFixedVector(const Vector3& v);
    static FixedVector3 ToFixedVector(const Vector2& v);
    static FixedQuaternion ToFixedQuaternion(const Quaternion& q);
    static Quaternion ToQuaternion(const FixedQuaternion& q);
    // The inner call is the matrix's own member and yields a FixedQuaternion; the outer call then
    // picks the overload above that turns it into floats.
    static Quaternion ToQuaternion(const FixedMatrix3& m) { return ToQuaternion(m.ToQuaternion()); }
    // The quaternion is converted first and the matrix is built in fixed point, so the truncation
    // of the four components carries into the matrix entries.
    static FixedMatrix3 ToFixedMatrix(const Quaternion& q) { return FixedMatrix3::CreateFromQuaternion(ToFixedQuaternion(q)); }
    static Vector3 ToVector(const FixedVector3& v) { return ToEngineVector3(v); }
    // Same result as ToEngineVector3, with z set to 0.
    static Vector3 ToVector(const FixedVector2& v) { return ToEngineVector3(v); }
    static void ToVector(const FixedVector2& v, Vector3& out) { out = ToEngineVector3(v); }
    static void ToVector2(const FixedVector2& v, Vector2& out) { out = ToEngineVector2(v); }
    static void Set(FixedVector3& target, const FixedVector3& other) { target = other; }
    static Vector3 Abs(const Vector3& v);
};

}  // namespace Ostrel
