// Fixed: a signed 64-bit fixed-point number with 32 fraction bits
// (raw value = number * 2^32), the one number type of the deterministic
// physics. Every operation is plain integer arithmetic with fixed rounding, so
// peers on any processor or compiler get the same bits.
//
//   Fixed a = Fixed(3) / Fixed(4);              // raw 0xC0000000
//   int64_t wire = a.RawValue();                 // crosses into game logic as int64
//
// Rules: + and - wrap modulo 2^64; a * b is floor(a * b / 2^32) wrapped (no
// saturation); a / b is rounded to nearest, halves away from zero, saturates to
// MaxValue / MinValue, and a zero divisor gives -1; -MinRaw gives MaxValue.
// Integers convert by a 32-bit shift (wrapping), Fixed to integer by an
// arithmetic shift (floor). From floating point: truncation toward zero, NaN
// gives 0, out of range saturates; to floating point: raw * 2^-32 in double.
// Value type; no allocation; thread-agnostic. Only Sqrt of a negative value
// throws (ArgumentOutOfRangeException).
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <string>

#include "platform/fixed/fixed_raw.h"

namespace Corvane::Platform {

class Fixed {
public:
    constexpr Fixed() = default;
    // Integer n to Fixed: n shifted left by 32 bits (wrapping).
    template <std::integral T>
    constexpr Fixed(T n) : m_raw(FixedRaw::ToSigned(static_cast<uint64_t>(static_cast<int64_t>(n)) << 32)) {}

    static constexpr Fixed FromRaw(int64_t raw) {
        Fixed f;
        f.m_raw = raw;
        return f;
    }
    static Fixed FromDouble(double value);
    static Fixed FromFloat(float value) { return FromDouble(static_cast<double>(value)); }

    constexpr int64_t RawValue() const { return m_raw; }
    // Arithmetic shift right by 32 (floor).
    constexpr int64_t ToInt64() const { return m_raw >> 32; }
    constexpr int32_t ToInt() const { return static_cast<int32_t>(m_raw >> 32); }
    double ToDouble() const { return static_cast<double>(m_raw) * (1.0 / 4294967296.0); }
    float ToFloat() const { return static_cast<float>(ToDouble()); }
    // Decimal text of the value as a double, for logs and dumps only.
    std::string ToString() const;

    static constexpr Fixed Zero() { return FromRaw(0); }
    static constexpr Fixed One() { return FromRaw(FixedRaw::kOne); }
    static constexpr Fixed Half() { return FromRaw(0x80000000LL); }
    static constexpr Fixed MaxValue() { return FromRaw(FixedRaw::kMaxValue); }
    static constexpr Fixed MinValue() { return FromRaw(FixedRaw::kMinValue); }
    static constexpr Fixed PositiveInfinity() { return FromRaw(FixedRaw::kPositiveInfinity); }
    static constexpr Fixed NegativeInfinity() { return FromRaw(FixedRaw::kNegativeInfinity); }
    static constexpr Fixed Pi() { return FromRaw(0x3243F6A88LL); }
    static constexpr Fixed Epsilon() { return FromRaw(0x200); }

    friend constexpr Fixed operator+(Fixed a, Fixed b) { return FromRaw(FixedRaw::Add(a.m_raw, b.m_raw)); }
    friend constexpr Fixed operator-(Fixed a, Fixed b) { return FromRaw(FixedRaw::Sub(a.m_raw, b.m_raw)); }
    friend constexpr Fixed operator*(Fixed a, Fixed b) { return FromRaw(FixedRaw::Mul(a.m_raw, b.m_raw)); }
    friend constexpr Fixed operator/(Fixed a, Fixed b) { return FromRaw(FixedRaw::Div(a.m_raw, b.m_raw)); }
    constexpr Fixed operator-() const { return FromRaw(FixedRaw::Neg(m_raw)); }
    constexpr Fixed operator+() const { return *this; }

    constexpr Fixed& operator+=(Fixed b) { return *this = *this + b; }
    constexpr Fixed& operator-=(Fixed b) { return *this = *this - b; }
    constexpr Fixed& operator*=(Fixed b) { return *this = *this * b; }
    constexpr Fixed& operator/=(Fixed b) { return *this = *this / b; }

    friend constexpr bool operator==(Fixed a, Fixed b) = default;
    friend constexpr std::strong_ordering operator<=>(Fixed a, Fixed b) { return a.m_raw <=> b.m_raw; }

private:
    int64_t m_raw = 0;
};

// Exact functions on raw values.
constexpr Fixed Abs(Fixed a) {
    // The lowest raw value has no positive counterpart: it maps to MaxValue.
    return a.RawValue() < 0 ? -a : a;
}
constexpr Fixed Min(Fixed a, Fixed b) { return a < b ? a : b; }
constexpr Fixed Max(Fixed a, Fixed b) { return a > b ? a : b; }
constexpr Fixed Floor(Fixed a) {
    return Fixed::FromRaw(FixedRaw::ToSigned(FixedRaw::ToUnsigned(a.RawValue()) & 0xFFFFFFFF00000000ULL));
}
namespace FixedDetail {
[[noreturn]] void ThrowSqrtOfNegative();
}

// Integer square root of raw * 2^32, rounded up when the remainder exceeds the
// root. Throws ArgumentOutOfRangeException for a negative argument.
inline Fixed Sqrt(Fixed a) {
    if (a.RawValue() < 0) [[unlikely]] FixedDetail::ThrowSqrtOfNegative();
    return Fixed::FromRaw(FixedRaw::SqrtNonNegative(a.RawValue()));
}

}  // namespace Corvane::Platform
