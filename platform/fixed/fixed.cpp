#include "platform/fixed/fixed.h"

#include <cmath>
#include <cstdio>

#include "platform/base/errors.h"
#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_math_tables.h"
#include "platform/fixed/fixed_vector.h"

namespace Corvane::Platform {

Fixed Fixed::FromDouble(double value) {
    if (std::isnan(value)) return Zero();
    // value * 2^32 is exact in double; saturate before converting.
    const double scaled = value * 4294967296.0;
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

Fixed Sqrt(Fixed a) {
    if (a.RawValue() < 0) throw ArgumentOutOfRangeException("Negative value passed to Sqrt", "x");
    return Fixed::FromRaw(FixedRaw::SqrtNonNegative(a.RawValue()));
}

namespace {

using FixedTables::kTrigShift;

// Linear interpolation between samples; the fraction product is floored.
template <size_t N>
int64_t Interpolate(const int64_t (&table)[N], uint64_t u, int shift) {
    const uint64_t i = u >> shift;
    if (i >= N - 1) return table[N - 1];
    const int64_t f = static_cast<int64_t>(u & ((uint64_t{1} << shift) - 1));
    const int64_t a = table[i];
    if (f == 0) return a;
    const int64_t d = table[i + 1] - a;
    return a + ((d * f) >> shift);
}

constexpr uint64_t kPiRaw = static_cast<uint64_t>(0x3243F6A88LL);
constexpr uint64_t kHalfPiRaw = kPiRaw / 2;
constexpr uint64_t kTwoPiRaw = kPiRaw * 2;

// |radians| reduced into [0, Pi / 2] by the symmetries of sine and cosine,
// with the sign each takes there. Sine and cosine of one angle reduce to the
// same point; only their signs differ.
struct Reduced {
    uint64_t u;
    bool negateSin;
    bool negateCos;
};

Reduced Reduce(Fixed radians) {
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

Fixed SinAt(const Reduced& r) {
    const int64_t v = Interpolate(FixedTables::kSin, r.u, kTrigShift);
    return Fixed::FromRaw(r.negateSin ? -v : v);
}
Fixed CosAt(const Reduced& r) {
    const int64_t v = Interpolate(FixedTables::kCos, r.u, kTrigShift);
    return Fixed::FromRaw(r.negateCos ? -v : v);
}

}  // namespace

Fixed FixedMath::Sin(Fixed radians) { return SinAt(Reduce(radians)); }
Fixed FixedMath::Cos(Fixed radians) { return CosAt(Reduce(radians)); }

void FixedMath::SinCos(Fixed radians, Fixed& sin, Fixed& cos) {
    const Reduced r = Reduce(radians);
    sin = SinAt(r);
    cos = CosAt(r);
}

Fixed FixedMath::Atan2(Fixed y, Fixed x) {
    if (y.RawValue() == 0) {
        if (x.RawValue() < 0) return Pi;
        return Fixed::Zero();
    }
    if (x.RawValue() == 0) return y.RawValue() > 0 ? HalfPi : -HalfPi;
    const Fixed ax = Platform::Abs(x);
    const Fixed ay = Platform::Abs(y);
    Fixed angle;
    if (ay <= ax) {
        const uint64_t t = static_cast<uint64_t>((ay / ax).RawValue());  // in [0, One]
        angle = Fixed::FromRaw(Interpolate(FixedTables::kAtan, t, FixedTables::kAtanShift));
    } else {
        const uint64_t t = static_cast<uint64_t>((ax / ay).RawValue());
        angle = HalfPi - Fixed::FromRaw(Interpolate(FixedTables::kAtan, t, FixedTables::kAtanShift));
    }
    if (x.RawValue() < 0) angle = Pi - angle;
    return y.RawValue() < 0 ? -angle : angle;
}

}  // namespace Corvane::Platform
