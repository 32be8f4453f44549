// FixedMath: the scalar functions of the fixed-point package. Sine, cosine and
// arc tangent are pure integer interpolations of generated tables, so every
// peer computes the same bits; no floating point and no C library involved.
//
//   Fixed s = FixedMath::Sin(FixedMath::HalfPi);     // One, within a few raw units
//   Fixed a = FixedMath::Atan2(Fixed(1), Fixed(-1)); // 3/4 Pi
//
// Exact properties: Sin(0) = 0, Cos(0) = One, Sin(-x) = -Sin(x), Cos(-x) = Cos(x);
// Atan2(0, 0) = 0, Atan2(0, x > 0) = 0, Atan2(0, x < 0) = Pi,
// Atan2(y > 0, 0) = Pi / 2, Atan2(y < 0, 0) = -Pi / 2.
// Stateless; only Sqrt throws (ArgumentOutOfRangeException for a negative value).
#pragma once

#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_trig.h"

namespace Corvane::Platform {

class FixedMath {
public:
    static constexpr Fixed Pi = Fixed::Pi();
    static constexpr Fixed HalfPi = Fixed::FromRaw(0x3243F6A88LL / 2);
    static constexpr Fixed TwoPi = Fixed::FromRaw(0x3243F6A88LL * 2);
    static constexpr Fixed Deg2Rad = Fixed::Pi() / Fixed(180);
    static constexpr Fixed Rad2Deg = Fixed(180) / Fixed::Pi();

    static Fixed Sin(Fixed radians) { return FixedTrig::SinAt(FixedTrig::Reduce(radians)); }
    static Fixed Cos(Fixed radians) { return FixedTrig::CosAt(FixedTrig::Reduce(radians)); }
    // Both at once, with one range reduction: exactly Sin(radians) and Cos(radians).
    static void SinCos(Fixed radians, Fixed& sin, Fixed& cos) {
        const FixedTrig::Reduced r = FixedTrig::Reduce(radians);
        sin = FixedTrig::SinAt(r);
        cos = FixedTrig::CosAt(r);
    }
    static Fixed Atan2(Fixed y, Fixed x);
    // Arc tangent of a ratio, through Atan2(y, One).
    static Fixed Atan(Fixed y) { return Atan2(y, Fixed::One()); }

    static Fixed Sqrt(Fixed a) { return Platform::Sqrt(a); }
    static constexpr Fixed Abs(Fixed a) { return Platform::Abs(a); }
    static constexpr Fixed Min(Fixed a, Fixed b) { return Platform::Min(a, b); }
    static constexpr Fixed Max(Fixed a, Fixed b) { return Platform::Max(a, b); }
    static constexpr Fixed Floor(Fixed a) { return Platform::Floor(a); }
    static constexpr Fixed Clamp(Fixed v, Fixed low, Fixed high) { return v < low ? low : (v > high ? high : v); }
    static constexpr int Sign(Fixed a) { return a.RawValue() < 0 ? -1 : (a.RawValue() > 0 ? 1 : 0); }
};

}  // namespace Corvane::Platform
