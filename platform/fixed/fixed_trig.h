// The table interpolation and range reduction behind FixedMath's sine and
// cosine, inline so that the hot callers (rotations in the solver) keep them
// in registers. Not for direct use: call FixedMath.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_math_tables.h"

namespace Corvane::Platform::FixedTrig {

// Linear interpolation between samples; the fraction product is floored.
template <size_t N>
inline int64_t Interpolate(const int64_t (&table)[N], uint64_t u, int shift) {
    const uint64_t i = u >> shift;
    if (i >= N - 1) return table[N - 1];
    const int64_t f = static_cast<int64_t>(u & ((uint64_t{1} << shift) - 1));
    const int64_t a = table[i];
    if (f == 0) return a;
    const int64_t d = table[i + 1] - a;
    return a + ((d * f) >> shift);
}

inline constexpr uint64_t kPiRaw = static_cast<uint64_t>(0x3243F6A88LL);
inline constexpr uint64_t kHalfPiRaw = kPiRaw / 2;
inline constexpr uint64_t kTwoPiRaw = kPiRaw * 2;

// |radians| reduced into [0, Pi / 2] by the symmetries of sine and cosine,
// with the sign each takes there. Sine and cosine of one angle reduce to the
// same point; only their signs differ.
struct Reduced {
    uint64_t u;
    bool negateSin;
    bool negateCos;
};

inline Reduced Reduce(Fixed radians) {
    // Odd symmetry first, so that Sin(-x) = -Sin(x) holds bit for bit.
    uint64_t u = FixedRaw::Magnitude(radians.RawValue()) % kTwoPiRaw;
    // From [Pi, 2 Pi) to [0, Pi): sine changes sign; cosine, reflected to
    // 2 Pi - u and then to Pi - (2 Pi - u), is negative below 3/2 Pi.
    const bool wrapped = u >= kPiRaw;
    if (wrapped) u -= kPiRaw;
    // From (Pi / 2, Pi) to (0, Pi / 2): Pi - u; cosine changes sign.
    const bool far = u > kHalfPiRaw;
    Reduced r;
    r.negateSin = (radians.RawValue() < 0) != wrapped;
    r.negateCos = wrapped ? u < kHalfPiRaw : far;
    r.u = far ? kPiRaw - u : u;
    return r;
}

inline Fixed SinAt(const Reduced& r) {
    const int64_t v = Interpolate(FixedTables::kSin, r.u, FixedTables::kTrigShift);
    return Fixed::FromRaw(r.negateSin ? -v : v);
}
inline Fixed CosAt(const Reduced& r) {
    const int64_t v = Interpolate(FixedTables::kCos, r.u, FixedTables::kTrigShift);
    return Fixed::FromRaw(r.negateCos ? -v : v);
}

}  // namespace Corvane::Platform::FixedTrig
