// Small helpers shared by the joint solvers (internal).
#pragma once

#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Dynamics::Joints::Detail {

using Common::MathUtils;

// Short forwards to MathUtils keep the solver formulas readable, alongside a clamp for accumulated
// impulses and a bool formatter for dumped text.
inline Fixed Cross(FixedVector2 a, FixedVector2 b) { return MathUtils::Cross(a, b); }
inline FixedVector2 Cross(Fixed s, FixedVector2 a) { return MathUtils::Cross(s, a); }
inline FixedVector2 Cross(FixedVector2 a, Fixed s) { return MathUtils::Cross(a, s); }
// Requires lo <= hi; the solvers pass -maxImpulse and maxImpulse, so a negative maximum would
// break that.
inline Fixed Clamp(Fixed v, Fixed lo, Fixed hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline FixedVector2 Rotate(const Common::Rotation& q, FixedVector2 v) { return MathUtils::Mul(q, v); }
inline std::string Bool(bool b) { return b ? "True" : "False"; }

}  // namespace Ostrel::Physics2D::Dynamics::Joints::Detail
