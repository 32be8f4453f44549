/*
 * Supplies the parts of Fixed, FixedVector2, FixedVector3 and FixedMath that are not inline in
 * their headers: conversion from double, decimal text, the throw behind Sqrt, and Atan2. Floating
 * point appears only in the conversion and the text, while Atan2 stays on raw integers and the arc
 * tangent table. The vector texts are put together from the text of each component.
 */
#include "platform/fixed/fixed.h"

#include <cmath>
#include <cstdio>

#include "platform/base/errors.h"
#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_math_tables.h"
#include "platform/fixed/fixed_vector.h"

namespace Corvane::Platform {

Fixed Fixed::FromDouble(double value) {
    // NaN compares false with both limits below, so it would otherwise reach the integer cast,
    // which is undefined for it.
    if (std::isnan(value)) return Zero();
    // value * 2^32 is exact in double; saturate before converting.
    const double scaled = value * 4294967296.0;
    // The limit is 2^63 itself, which a double holds exactly, while INT64_MAX would round up to
    // it.
    if (scaled >= 9223372036854775808.0) return MaxValue();
    if (scaled <= -9223372036854775808.0) return MinValue();
    return FromRaw(static_cast<int64_t>(scaled));  // truncates toward zero
}

std::string Fixed::ToString() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", ToDouble());
    return buf;
}

// Built by appending: GCC 12 warns falsely on literal + string temporaries at -O3.
std::string FixedVector2::ToString() const {
    std::string s("(");
    s.append(x.ToString()).append(", ").append(y.ToString()).append(")");
    return s;
}
std::string FixedVector3::ToString() const {
    std::string s("(");
    s.append(x.ToString()).append(", ").append(y.ToString()).append(", ").append(z.ToString()).append(")");
    return s;
}

void FixedDetail::ThrowSqrtOfNegative() { throw ArgumentOutOfRangeException("Negative value passed to Sqrt", "x"); }

using FixedTrig::Interpolate;

Fixed FixedMath::Atan2(Fixed y, Fixed x) {
    if (y.RawValue() == 0) {
        if (x.RawValue() < 0) return Pi;
        return Fixed::Zero();
    }
    if (x.RawValue() == 0) return y.RawValue() > 0 ? HalfPi : -HalfPi;
    const Fixed ax = Platform::Abs(x);
    const Fixed ay = Platform::Abs(y);
    Fixed angle;
    // Dividing the smaller magnitude by the larger keeps the ratio within the table. For y = 2, x
    // = 1 the ratio is 0.5 and the angle is Pi / 2 - atan(0.5).
    if (ay <= ax) {
        const uint64_t t = static_cast<uint64_t>((ay / ax).RawValue());  // in [0, One]
        angle = Fixed::FromRaw(Interpolate(FixedTables::kAtan, t, FixedTables::kAtanShift));
    } else {
        const uint64_t t = static_cast<uint64_t>((ax / ay).RawValue());
        angle = HalfPi - Fixed::FromRaw(Interpolate(FixedTables::kAtan, t, FixedTables::kAtanShift));
    }
    // The left half-plane is mirrored before the sign of y is applied: (y, x) = (-1, -1) gives Pi
    // / 4, then 3/4 Pi, then -3/4 Pi.
    if (x.RawValue() < 0) angle = Pi - angle;
    return y.RawValue() < 0 ? -angle : angle;
}

}  // namespace Corvane::Platform
