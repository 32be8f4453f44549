/*
 * Pins the raw results of Fixed arithmetic, conversions and square root, and of FixedVector2
 * normalization. Tables of named cases fix the rounding, wrapping and saturation rules at their
 * edges. The FixedRaw tests then run the portable and the wide forms of each operation on the same
 * operands and demand identical bits, with a 128-bit model as a third opinion where the compiler
 * has that type. Most expectations are raw integers, where one unit is 2^-32, because a comparison
 * through double could hide a difference in the last bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/fixed/fixed.h"
#include "platform/fixed/fixed_math.h"
#include "platform/fixed/fixed_vector.h"

namespace {

using Corvane::Platform::Fixed;
using Corvane::Platform::FixedMath;
using Corvane::Platform::FixedVector2;
namespace FixedRaw = Corvane::Platform::FixedRaw;

// Reinterprets a bit pattern as signed: 0xFFFFFFFF00000000 becomes -2^32, the raw form of -1.
constexpr int64_t R(uint64_t bits) { return static_cast<int64_t>(bits); }
Fixed Raw(int64_t r) { return Fixed::FromRaw(r); }

// Operands and result are raw values, not whole numbers: 1 means 2^-32 and 1 << 32 means one.
struct BinaryCase {
    const char* name;
    char op;
    int64_t a;
    int64_t b;
    int64_t expected;
};

TEST(Fixed, RoundingAndWrappingRules) {
    const int64_t one = int64_t{1} << 32;
    // One tenth is 429496729.6 raw units, rounded up to 0x1999999A. Ten times that is 4294967300,
    // four units above one, as the third case expects.
    const int64_t en1 = 0x1999999A;
    // Multiplication floors and wraps, but division rounds to nearest and saturates, so each needs
    // its own edge cases. For example, raw -3 times (2^31 + 1) is about -1.5 raw units and floors
    // to -2.
    const BinaryCase cases[] = {
        // each product is floored by itself
        {"tiny times half rounds down to 0", '*', 1, 0x80000000, 0},
        {"minus tiny times half floors to -1", '*', -1, 0x80000000, -1},
        {"EN1 times ten is not one", '*', en1, 10 * one, 0x100000004},
        {"product wraps, no saturation", '*', 65536 * one, 65536 * one, 0},
        {"negative product floors", '*', -3, one / 2 + 1, -2},
        // quotient: nearest, halves away from zero, sign applied last
        {"one third", '/', one, 3 * one, 0x55555555},
        {"minus one third keeps magnitude", '/', -one, 3 * one, -0x55555555},
        {"two thirds rounds up", '/', 2 * one, 3 * one, 0xAAAAAAAB},
        {"half a raw unit goes away from zero", '/', 1, 2 * one, 1},
        {"negative half raw unit goes away from zero", '/', -1, 2 * one, -1},
        {"zero divisor gives minus one", '/', 5 * one, 0, R(0xFFFFFFFF00000000ULL)},
        {"zero divided by zero gives minus one", '/', 0, 0, R(0xFFFFFFFF00000000ULL)},
        {"overflow saturates to MaxValue", '/', FixedRaw::kMaxValue, one / 2, FixedRaw::kMaxValue},
        {"overflow with mixed signs saturates to MinValue", '/', -(int64_t{1} << 62), 1, FixedRaw::kMinValue},
        {"quotient of exactly 2^31 saturates", '/', int64_t{1} << 62, int64_t{1} << 31, FixedRaw::kMaxValue},
        {"lowest raw divided by minus one saturates", '/', INT64_MIN, -one, FixedRaw::kMaxValue},
        {"rounded quotient of exactly 2^63 - 1 fits", '/', 6828124522403594239, 3179593255, INT64_MAX},
        {"negative rounded quotient of exactly 2^63 - 1 fits", '/', -6828124522403594239, 3179593255, -INT64_MAX},
        {"one raw unit above that saturates", '/', 6828124522403594240, 3179593255, FixedRaw::kMaxValue},
        {"Pi over 180 is the table's Deg2Rad", '/', 0x3243F6A88LL, 180 * one, 0x477D1A9},
        {"180 over Pi is the table's Rad2Deg", '/', 180 * one, 0x3243F6A88LL, 0x394BB834D1LL},
        // sums wrap
        {"sum wraps", '+', FixedRaw::kPositiveInfinity, 1, INT64_MIN},
        {"difference wraps", '-', INT64_MIN, 1, INT64_MAX},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed r;
        switch (c.op) {
            case '*': r = Raw(c.a) * Raw(c.b); break;
            case '/': r = Raw(c.a) / Raw(c.b); break;
            case '+': r = Raw(c.a) + Raw(c.b); break;
            // Any operator character other than the three above is treated as subtraction.
            default: r = Raw(c.a) - Raw(c.b); break;
        }
        EXPECT_EQ(r.RawValue(), c.expected);
    }
}

TEST(Fixed, NegationAndAbsOfLowestRawGiveMaxValue) {
    // The lowest raw value has no positive counterpart in 64 bits, so negation and Abs give
    // MaxValue instead of wrapping back to a negative number.
    EXPECT_EQ((-Raw(INT64_MIN)).RawValue(), FixedRaw::kMaxValue);
    EXPECT_EQ(Abs(Raw(INT64_MIN)).RawValue(), FixedRaw::kMaxValue);
    EXPECT_EQ(Abs(Raw(-5)).RawValue(), 5);
    EXPECT_EQ((-Fixed::MinValue()).RawValue(), FixedRaw::kMaxValue);
}

TEST(Fixed, IntegerConversionsShiftAndFloor) {
    EXPECT_EQ(Fixed(3).RawValue(), int64_t{3} << 32);
    EXPECT_EQ(Fixed(-2).RawValue(), R(0xFFFFFFFE00000000ULL));
    // Integer construction wraps here, whereas FromDouble of the same 2^31 saturates; the next
    // test pins that.
    EXPECT_EQ(Fixed(int64_t{1} << 31).RawValue(), INT64_MIN);  // wraps
    EXPECT_EQ(Raw(-1).ToInt64(), -1);                          // floor, not truncation
    EXPECT_EQ(Raw(0x180000000LL).ToInt(), 1);
    // Raw -0x80000000 is -0.5, and its floor is -1, not 0.
    EXPECT_EQ(Floor(Raw(-0x80000000LL)).RawValue(), R(0xFFFFFFFF00000000ULL));
}

// FromDouble scales by 2^32 and drops the fraction toward zero, unlike the flooring of ToInt64:
// -1.75 raw units become -1, where a floor would give -2. NaN and out-of-range inputs have defined
// results and do not throw.
TEST(Fixed, FloatConversionsTruncateAndSaturate) {
    struct Case {
        const char* name;
        double in;
        int64_t expected;
    } cases[] = {
        {"exact", -1.5, R(0xFFFFFFFE80000000ULL)},
        {"below one raw unit truncates to zero", 1.0 / 8589934592.0, 0},
        {"negative below one raw unit truncates to zero", -1.0 / 8589934592.0, 0},
        {"truncates toward zero", -1.75 / 4294967296.0, -1},
        {"NaN gives zero", std::numeric_limits<double>::quiet_NaN(), 0},
        {"too large saturates", 1e30, FixedRaw::kMaxValue},
        {"2^31 saturates", 2147483648.0, FixedRaw::kMaxValue},
        {"too small saturates", -1e30, FixedRaw::kMinValue},
        {"infinity saturates", -std::numeric_limits<double>::infinity(), FixedRaw::kMinValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Fixed::FromDouble(c.in).RawValue(), c.expected);
    }
    EXPECT_EQ(Fixed::FromFloat(0.25f).RawValue(), 0x40000000);
    EXPECT_EQ(Raw(0x40000000).ToDouble(), 0.25);
    EXPECT_EQ(Raw(1).ToDouble(), std::ldexp(1.0, -32));
}

// The root of raw r is sqrt(r * 2^32) rounded to nearest. Raw 3 gives 113511.68, hence 113512; raw
// 1 gives 65536. Small inputs therefore have roots far larger in raw units than themselves.
TEST(Fixed, SqrtRoundsToNearestAndRejectsNegative) {
    struct Case {
        const char* name;
        int64_t in;
        int64_t expected;
    } cases[] = {
        {"zero", 0, 0},
        {"perfect square", int64_t{4} << 32, int64_t{2} << 32},
        {"one", int64_t{1} << 32, int64_t{1} << 32},
        {"two rounds up", int64_t{2} << 32, 0x16A09E668LL},
        {"three rounds up", int64_t{3} << 32, 0x1BB67AE86LL},
        {"three raw units", 3, 113512},
        {"one raw unit", 1, 0x10000},
        {"MaxValue", FixedRaw::kMaxValue, 0xB504F333F9DELL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sqrt(Raw(c.in)).RawValue(), c.expected);
    }
    // Caught by hand rather than with EXPECT_THROW so that both the message and the parameter name
    // can be checked. FAIL covers the case where nothing is thrown.
    try {
        Sqrt(Raw(-1));
        FAIL() << "no throw";
    } catch (const Corvane::Platform::ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "Negative value passed to Sqrt");
        EXPECT_EQ(e.ParamName(), "x");
    }
}

// Reference model written with plain unsigned __int128 arithmetic, kept apart
// from the production code paths.
#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 I128;
// Integer division truncates toward zero, so a negative product is floored by rounding its
// magnitude up. For -1 times 0x80000000 the magnitude 2^31 rounds up to one unit, giving -1.
int64_t ModelMul(int64_t a, int64_t b) {
    I128 p = static_cast<I128>(a) * b;
    I128 f = p >= 0 ? p / (I128{1} << 32) : -((-p + (I128{1} << 32) - 1) / (I128{1} << 32));
    // Going through uint64_t keeps the low 64 bits, which is the wrap that Fixed multiplication
    // shows on overflow.
    return static_cast<int64_t>(static_cast<uint64_t>(f));
}
int64_t ModelDiv(int64_t a, int64_t b) {
    if (b == 0) return R(0xFFFFFFFF00000000ULL);
    // Widened before negation, so the magnitude of INT64_MIN, 2^63, is representable.
    I128 ua = a < 0 ? -static_cast<I128>(a) : a;
    I128 ub = b < 0 ? -static_cast<I128>(b) : b;
    // Shifting by 33 instead of 32 yields twice the quotient; adding 1 and halving then rounds to
    // nearest, with halves away from zero. For one third q is 0xAAAAAAAA and m is 0x55555555.
    I128 q = (ua << 33) / ub;
    I128 m = (q + 1) / 2;
    bool neg = (a < 0) != (b < 0);
    // The limit applies to the magnitude after rounding and before the sign, so INT64_MAX is the
    // largest magnitude that passes for either sign.
    if (q >= (I128{1} << 64) || m > INT64_MAX) return neg ? FixedRaw::kMinValue : FixedRaw::kMaxValue;
    return static_cast<int64_t>(neg ? -m : m);
}
#endif

// Edge operands for both sides of an operation: signs around zero, the 32-bit and 64-bit limits,
// and the pair whose rounded quotient is exactly 2^63 - 1.
std::vector<int64_t> BoundaryRaws() {
    return {0, 1, -1, 2, -2, 0x7FFFFFFF, 0x80000000, -0x80000000LL, int64_t{1} << 32, -(int64_t{1} << 32),
            INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1, INT64_MIN + 2, int64_t{1} << 62,
            -(int64_t{1} << 62), 0xFFFFFFFFLL, 0x100000001LL, 3, 0x1999999A, 6828124522403594239, 3179593255};
}

// Dividends whose doubled quotient sits just below, at and above 2^64: the
// wide quotient must fit exactly when the portable one does (a wrong test
// there faults the hardware divide or keeps a wrapped quotient).
TEST(FixedRawPaths, QuotientAtTheWidthEdgeAgrees) {
    for (const uint64_t b : {uint64_t{1}, uint64_t{3}, uint64_t{0x80000000}, uint64_t{1} << 32, (uint64_t{1} << 40) + 7,
                             uint64_t{0x7FFFFFFFFFFFFFFF} >> 31}) {
        for (const uint64_t hi : {b - 1, b, b + 1}) {
            for (const uint64_t low : {uint64_t{0}, uint64_t{0x7FFFFFFF}}) {
                // The doubled quotient is a * 2^33 / b, which reaches 2^64 exactly when a >> 31
                // reaches b. Building a from hi = b - 1, b or b + 1 therefore places it just
                // below, at or above the edge.
                const int64_t a = static_cast<int64_t>((hi << 31) | low);
                // Skips combinations that do not fit a positive int64_t: a large hi either sets
                // the sign bit or loses its top bits in the shift.
                if (a < 0 || static_cast<uint64_t>(a) >> 31 != hi) continue;
                for (const int64_t sa : {a, -a}) {
                    for (const int64_t sb : {static_cast<int64_t>(b), -static_cast<int64_t>(b)}) {
                        ASSERT_EQ(FixedRaw::DivPortable(sa, sb), FixedRaw::Div(sa, sb)) << sa << " / " << sb;
                    }
                }
            }
        }
    }
}

TEST(FixedRawPaths, PortableAndWideFormsAgreeWithModel) {
    std::mt19937_64 rng(12345);
    std::vector<int64_t> values = BoundaryRaws();
    for (int i = 0; i < 2000; ++i) {
        const int shift = static_cast<int>(rng() % 64);
        // The arithmetic shift by 0 to 63 bits keeps the sign and spreads the samples over all
        // magnitudes; unshifted draws would nearly all be huge.
        values.push_back(static_cast<int64_t>(rng()) >> shift);
    }
    for (int64_t a : values) {
        for (size_t k = 0; k < 40; ++k) {
            // Pairs each value with 40 others instead of the full grid, 80,920 pairs rather than
            // about four million. A negative a wraps in the cast, and the modulo still yields a
            // valid index.
            const int64_t b = values[(static_cast<size_t>(a) * 31 + k * 977) % values.size()];
            ASSERT_EQ(FixedRaw::MulPortable(a, b), FixedRaw::Mul(a, b)) << a << " * " << b;
            ASSERT_EQ(FixedRaw::DivPortable(a, b), FixedRaw::Div(a, b)) << a << " / " << b;
#if defined(__SIZEOF_INT128__)
            // The two forms could agree on the same wrong answer; the model catches that.
            ASSERT_EQ(FixedRaw::Mul(a, b), ModelMul(a, b)) << a << " * " << b;
            ASSERT_EQ(FixedRaw::Div(a, b), ModelDiv(a, b)) << a << " / " << b;
#endif
        }
        if (a >= 0) {
            const uint64_t r = FixedRaw::SqrtPortable(static_cast<uint64_t>(a));
            ASSERT_EQ(static_cast<int64_t>(r), FixedRaw::SqrtNonNegative(a)) << a;
            // The seeded form gives the same bits for a seed a few units off either way.
            for (uint64_t seed : {r, r + 3, r > 3 ? r - 3 : 0}) {
                // The low seed falls back to 0 when r is 3 or less, since r - 3 would wrap to a
                // huge unsigned value.
                ASSERT_EQ(FixedRaw::SqrtFromSeed(static_cast<uint64_t>(a), seed), r) << a << " seed " << seed;
            }
        }
    }
}

TEST(FixedVector2, NormalizeKeepsZeroAndScalesByReciprocalRoot) {
    EXPECT_EQ(FixedVector2::Normalize(FixedVector2()), FixedVector2());
    const FixedVector2 n = FixedVector2::Normalize({Fixed(3), Fixed(4)});
    // factor = One / 5 = raw 0x33333333 (0x33333333.33 rounded); 3 * factor, 4 * factor exact.
    EXPECT_EQ(n.x.RawValue(), 3 * 0x33333333LL);
    EXPECT_EQ(n.y.RawValue(), 4 * 0x33333333LL);
    // 9 + 16 = 25 is computed without rounding, so the root is exactly 5.
    EXPECT_EQ(FixedVector2(Fixed(3), Fixed(4)).Length(), Fixed(5));
}

// Intended behaviour, kept: a vector whose squared length underflows to 0 (but which
// is not zero) is scaled by One / 0 = -1, so it flips instead of growing.
TEST(FixedVector2, NormalizeOfAnUnderflowingVectorFlipsIt) {
    const FixedVector2 tiny(Raw(0xFFFF), Raw(5));  // 0xFFFF^2 < 2^32: squared length 0
    EXPECT_EQ(tiny.LengthSquared().RawValue(), 0);
    const FixedVector2 n = FixedVector2::Normalize(tiny);
    // The factor is exactly -1, so the magnitudes stay unchanged and only the signs turn.
    EXPECT_EQ(n.x.RawValue(), -0xFFFF);
    EXPECT_EQ(n.y.RawValue(), -5);
    // Just above the underflow the result is a unit vector again.
    const FixedVector2 small = FixedVector2::Normalize({Raw(0x10000), Raw(0)});
    // The square is raw 1, its root raw 0x10000, or 2^-16. The reciprocal is 65536, which scales x
    // to exactly One.
    EXPECT_EQ(small.x, Fixed::One());
}

}  // namespace
