/*
 * Defines the out-of-line conversions between the engine's float types and the fixed-point types,
 * copying component by component; going from three components to two drops z, and going from two
 * to three fills z with zero.
 */
#include "physics/bridge/utils.h"

#include <cmath>

namespace Ostrel {

using Corvane::Platform::Fixed;

namespace {
// The float-to-Fixed conversions below go through this helper, so their rounding rule has a single
// place.
Fixed F(float v) { return Fixed::FromFloat(v); }
}  // namespace

Utils::Vector3 Utils::ToEngineVector3(const FixedVector3& v) { return {v.x.ToFloat(), v.y.ToFloat(), v.z.ToFloat()}; }
Utils::Vector3 Utils::ToEngineVector3(const FixedVector2& v) { return {v.x.ToFloat(), v.y.ToFloat(), 0.0f}; }
Utils::Vector2 Utils::ToEngineVector2(const FixedVector3& v) { return {v.x.ToFloat(), v.y.ToFloat()}; }
Utils::Vector2 Utils::ToEngineVector2(const FixedVector2& v) { return {v.x.ToFloat(), v.y.ToFloat()}; }

// The divisor is a float, so the byte is not divided as an integer: 51 gives 0.2 and 255 gives
// 1.0.
Utils::EngineColor Utils::ToEngineColor(const Physics2D::Common::Color& c) {
    return {c.R() / 255.0f, c.G() / 255.0f, c.B() / 255.0f, c.A() / 255.0f};
}

Utils::FixedVector2 Utils::ToFixedVector2(const Vector2& v) { return {F(v.x), F(v.y)}; }
Utils::FixedVector2 Utils::ToFixedVector2(const Vector3& v) { return {F(v.x), F(v.y)}; }
Utils::FixedVector3 Utils::ToFixedVector3(const FixedVector2& v) { return {v.x, v.y, Fixed(0)}; }
Utils::FixedVector3 Utils::ToFixedVector(const Vector3& v) { return {F(v.x), F(v.y), F(v.z)}; }
Utils::FixedVector3 Utils::ToFixedVector(const Vector2& v) { return {F(v.x), F(v.y), Fixed(0)}; }

Utils::FixedQuaternion Utils::ToFixedQuaternion(const Quaternion& q) { return {F(q.x), F(q.y), F(q.z), F(q.w)}; }
Utils::Quaternion Utils::ToQuaternion(const FixedQuaternion& q) {
    return {q.x.ToFloat(), q.y.ToFloat(), q.z.ToFloat(), q.w.ToFloat()};
}

Utils::Vector3 Utils::Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

}  // namespace Ostrel
