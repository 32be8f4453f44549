/*
 * Checks fixed-point trigonometry, quaternions and matrices in two ways. Where raw bits matter,
 * results are compared exactly: at special angles, under sign symmetry, and against separate sine
 * and cosine reductions kept here as a reference. Elsewhere they are converted to double and
 * compared with the standard library or hand-worked values within a tolerance. Random sweeps use
 * fixed seeds, so a failure repeats with the same inputs. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_matrix.h"

namespace {

using Corvane::Platform::Fixed;
using Corvane::Platform::FixedMath;
using Corvane::Platform::FixedMatrix3;
using Corvane::Platform::FixedMatrix4;
using Corvane::Platform::FixedQuaternion;
using Corvane::Platform::FixedVector3;

Fixed Raw(int64_t r) { return Fixed::FromRaw(r); }
double D(Fixed f) { return f.ToDouble(); }

TEST(FixedMath, ExactPointsOfSineAndCosine) {
    EXPECT_EQ(FixedMath::Sin(Fixed(0)).RawValue(), 0);
    EXPECT_EQ(FixedMath::Cos(Fixed(0)), Fixed::One());
    // Exact although Pi itself is rounded: the reduction subtracts the same rounded Pi, leaving an
    // angle of 0, whose sine is 0.
    EXPECT_EQ(FixedMath::Sin(FixedMath::Pi).RawValue(), 0);
    EXPECT_EQ(FixedMath::Cos(FixedMath::Pi), -Fixed::One());
    EXPECT_EQ(FixedMath::Cos(FixedMath::TwoPi), Fixed::One());
}

TEST(FixedMath, SymmetryIsExactAndErrorIsSmall) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Draws raw values across [-20, 20), a little over three turns each way, so the modulo
        // reduction runs as well as the quadrant folding.
        const int64_t raw = static_cast<int64_t>(rng() % (int64_t{40} << 32)) - (int64_t{20} << 32);
        const Fixed x = Raw(raw);
        ASSERT_EQ(FixedMath::Sin(-x), -FixedMath::Sin(x)) << raw;
        ASSERT_EQ(FixedMath::Cos(-x), FixedMath::Cos(x)) << raw;
        // double is an independent oracle; the table error is a few raw units,
        // Pi's own rounding adds about |x| * 1e-10 after range reduction.
        ASSERT_NEAR(D(FixedMath::Sin(x)), std::sin(D(x)), 1e-8) << raw;
        ASSERT_NEAR(D(FixedMath::Cos(x)), std::cos(D(x)), 1e-8) << raw;
    }
}

// Sine and cosine each reduced on their own, as they were before they shared
// one reduction: saved states and lockstep peers rely on every raw value.
int64_t SeparateSin(int64_t raw) {
    namespace T = Corvane::Platform::FixedTrig;
    // Sine is odd, so the magnitude is reduced and the sign carried in flip.
    uint64_t u = Corvane::Platform::FixedRaw::Magnitude(raw) % T::kTwoPiRaw;
    bool flip = raw < 0;
    // In the second half turn sin(u) = -sin(u - Pi), so flip is toggled rather than set. For
    // -3Pi/2 it starts true, u becomes Pi/2, flip turns false and the result is +1.
    if (u >= T::kPiRaw) {
        u -= T::kPiRaw;
        flip = !flip;
    }
    // The table is read for the first quarter turn; sin(u) = sin(Pi - u) folds the second quarter
    // onto it without a sign change.
    if (u > T::kHalfPiRaw) u = T::kPiRaw - u;
    const int64_t v = T::Interpolate(Corvane::Platform::FixedTables::kSin, u, Corvane::Platform::FixedTables::kTrigShift);
    return flip ? -v : v;
}
int64_t SeparateCos(int64_t raw) {
    namespace T = Corvane::Platform::FixedTrig;
    // Cosine is even, so the sign of raw is dropped here.
    uint64_t u = Corvane::Platform::FixedRaw::Magnitude(raw) % T::kTwoPiRaw;
    // cos(u) = cos(2Pi - u) keeps the sign, whereas the fold at a quarter turn below negates. For
    // 5Pi/4, u becomes 3Pi/4, then Pi/4 with flip set, giving about -0.7071.
    if (u > T::kPiRaw) u = T::kTwoPiRaw - u;
    bool flip = false;
    if (u > T::kHalfPiRaw) {
        u = T::kPiRaw - u;
        flip = true;
    }
    const int64_t v = T::Interpolate(Corvane::Platform::FixedTables::kCos, u, Corvane::Platform::FixedTables::kTrigShift);
    return flip ? -v : v;
}

// The combined call reduces the angle once; each quadrant's edges (where the
// two reflections differ by one raw unit), large and extreme angles and a
// random sweep must give exactly Sin and Cos, and both exactly what the
// separate reductions gave.
TEST(FixedMath, SinCosEqualsSinAndCos) {
    std::vector<int64_t> raws = {0, INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1};
    const int64_t halfPi = FixedMath::HalfPi.RawValue();
    // Covers 19 multiples of a quarter turn, two and a quarter turns each way, with five
    // neighbouring raw values around each.
    for (int64_t k = -9; k <= 9; ++k)
        for (int64_t d = -2; d <= 2; ++d) raws.push_back(k * halfPi + d);
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t r = rng();
        // The | 1 keeps the shift between 1 and 63. The top bit is then clear, so v is never
        // negative and -v below cannot overflow.
        const int64_t v = static_cast<int64_t>(r >> ((r & 63) | 1));  // every magnitude
        raws.push_back(v);
        raws.push_back(-v);
    }
    for (const int64_t raw : raws) {
        Fixed s, c;
        FixedMath::SinCos(Raw(raw), s, c);
        ASSERT_EQ(s, FixedMath::Sin(Raw(raw))) << raw;
        ASSERT_EQ(c, FixedMath::Cos(Raw(raw))) << raw;
        ASSERT_EQ(s.RawValue(), SeparateSin(raw)) << raw;
        ASSERT_EQ(c.RawValue(), SeparateCos(raw)) << raw;
    }
}

TEST(FixedMath, Atan2AxisAndOriginCases) {
    const Fixed one = Fixed::One();
    struct Case {
        const char* name;
        Fixed y, x, expected;
    } cases[] = {
        {"origin", Fixed(0), Fixed(0), Fixed(0)},
        {"positive x axis", Fixed(0), one, Fixed(0)},
        {"negative x axis is Pi", Fixed(0), -one, FixedMath::Pi},
        {"positive y axis", one, Fixed(0), FixedMath::HalfPi},
        {"negative y axis", -one, Fixed(0), -FixedMath::HalfPi},
        {"diagonal", one, one, Raw(0xC90FDAA2)},  // round(Pi / 4 * 2^32)
    };
    // Comparison is exact. Fixed has a single zero, so the negative x axis has one answer, Pi,
    // with no -Pi twin as double has for -0.0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FixedMath::Atan2(c.y, c.x), c.expected);
    }
}

TEST(FixedMath, Atan2MatchesQuadrantsWithinTolerance) {
    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; ++i) {
        const Fixed y = Raw(static_cast<int64_t>(rng() % (int64_t{2000} << 32)) - (int64_t{1000} << 32));
        const Fixed x = Raw(static_cast<int64_t>(rng() % (int64_t{2000} << 32)) - (int64_t{1000} << 32));
        ASSERT_NEAR(D(FixedMath::Atan2(y, x)), std::atan2(D(y), D(x)), 2e-8) << D(y) << "," << D(x);
        // Oddness in y fails at y = 0 with negative x, where negating y changes nothing and the
        // result stays Pi. The sweep relies on its draws not landing there.
        ASSERT_EQ(FixedMath::Atan2(-y, x), -FixedMath::Atan2(y, x));
    }
}

TEST(FixedMatrix, QuaternionAndMatrixRoundTrip) {
    const FixedVector3 z(Fixed(0), Fixed(0), Fixed(1));
    // AngleAxis takes radians, while Euler and EulerAngles below work in degrees.
    const FixedQuaternion q = FixedQuaternion::AngleAxis(FixedMath::HalfPi, z);
    const FixedMatrix3 m = FixedMatrix3::CreateFromQuaternion(q);
    // A quarter turn about z maps x to y.
    const FixedVector3 v = m.Multiply({Fixed(1), Fixed(0), Fixed(0)});
    EXPECT_NEAR(D(v.x), 0.0, 1e-8);
    EXPECT_NEAR(D(v.y), 1.0, 1e-8);
    const FixedQuaternion back = m.ToQuaternion();
    // A quaternion stores the half angle: for 90 degrees z is sin(45) and w is cos(45), both
    // sqrt(0.5).
    EXPECT_NEAR(D(back.z), std::sqrt(0.5), 1e-8);
    EXPECT_NEAR(D(back.w), std::sqrt(0.5), 1e-8);

    const FixedMatrix4 trs = FixedMatrix4::TRS({Fixed(5), Fixed(6), Fixed(0)}, q, {Fixed(2), Fixed(3), Fixed(1)});
    const FixedVector3 p = trs.MultiplyPoint({Fixed(1), Fixed(1), Fixed(0)});
    // scale (2, 3), turn: (-3, 2), translate: (2, 8)
    EXPECT_NEAR(D(p.x), 2.0, 1e-7);
    EXPECT_NEAR(D(p.y), 8.0, 1e-7);
    // Exact equality holds because multiplying by One or 0 and adding 0 lose no bits.
    EXPECT_EQ(FixedMatrix4::Identity() * trs, trs);
}

TEST(FixedMatrix, EulerRoundTripAndTrsDecomposition) {
    // All three angles lie within 90 degrees of zero, where the triple is unique. The signs must
    // survive too: 325 instead of -35 would fail.
    const FixedVector3 angles(Fixed(20), Fixed(-35), Fixed(70));
    const FixedVector3 back = FixedQuaternion::Euler(angles).EulerAngles();
    EXPECT_NEAR(D(back.x), 20.0, 1e-5);
    EXPECT_NEAR(D(back.y), -35.0, 1e-5);
    EXPECT_NEAR(D(back.z), 70.0, 1e-5);

    // A mirrored 2D transform: translation, 30 degrees about z, scale (-1, 2, 1).
    const FixedMatrix4 m = FixedMatrix4::TRS({Fixed(3), Fixed(4), Fixed(0)},
                                             FixedQuaternion::Euler({Fixed(0), Fixed(0), Fixed(30)}),
                                             {Fixed(-1), Fixed(2), Fixed(1)});
    EXPECT_EQ(m.GetTranslation(), FixedVector3(Fixed(3), Fixed(4), Fixed(0)));
    const FixedVector3 s = m.GetScale();
    // The same matrix is also a turn of 210 degrees with scale (1, -2, 1). This pins the choice:
    // the mirror goes on x, and the 30 degree check below depends on it.
    EXPECT_NEAR(D(s.x), -1.0, 1e-7);
    EXPECT_NEAR(D(s.y), 2.0, 1e-7);
    EXPECT_NEAR(D(m.GetRotation().EulerAngles().z), 30.0, 1e-5);
    // Composition: rotating by 30 then by 60 about z is 90.
    const FixedMatrix4 a = FixedMatrix4::TRS({}, FixedQuaternion::Euler({Fixed(0), Fixed(0), Fixed(60)}), FixedVector3::One());
    // In a * m, m applies first. Its mirror scale acts before both turns, so the angles simply
    // add.
    EXPECT_NEAR(D((a * m).GetRotation().EulerAngles().z), 90.0, 1e-5);
}

}  // namespace
