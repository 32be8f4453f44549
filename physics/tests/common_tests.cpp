/*
 * Checks the numeric and storage helpers under the physics engine against results worked out by
 * hand: settings, integer and vector math, matrices, transforms, sweeps, fixed arrays, colours and
 * pools. Many expected values are compared as raw fixed-point integers, so a rounding change of
 * one unit fails a test. Settings are mutable statics, and the fixture resets them before each
 * test so that test order does not matter. The pool tests follow objects from creation through Get
 * and Return, first on one thread and then across four.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "physics/common/color.h"
#include "physics/common/fixed_array.h"
#include "physics/common/math_utils.h"
#include "physics/common/object_pool.h"
#include "physics/common/settings.h"
#include "physics/common/sweep.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

namespace {

using namespace Ostrel::Physics2D;
using namespace Ostrel::Physics2D::Common;
namespace P = Corvane::Platform;
using Corvane::Testing::ThrowsExactly;

// Raw values carry 32 fractional bits: one is 1 << 32, a half is 0x80000000 and raw 1 is 2^-32.
Fixed Raw(int64_t r) { return Fixed::FromRaw(r); }
FixedVector2 V(int x, int y) { return {Fixed(x), Fixed(y)}; }

class PhysicsCommon : public ::testing::Test {
protected:
    // Resets before the test body rather than after it, so settings changed by a test that stopped
    // early cannot reach the next one.
    void SetUp() override { P::ResetAllStatics(); }
};

// Epsilon is raw 512; 512 * 512 = 2^18, and shifting right by 32 bits leaves 0, so a comparison
// with EpsilonSqr is a comparison with zero. PolygonRadius doubles the already rounded LinearSlop,
// which puts it three raw units below LinearSleepTolerance.
TEST_F(PhysicsCommon, SettingsHaveTheirRawValues) {
    struct Row {
        const char* name;
        Fixed value;
        int64_t raw;
    } rows[] = {
        {"MaxFloat", Settings::MaxFloat, 0x7FFFFFFFFFFFFFFE},
        {"Epsilon", Settings::Epsilon, 0x200},
        {"EpsilonSqr underflows to zero", Settings::EpsilonSqr, 0},
        {"AABBExtension", Settings::AABBExtension, 0x1999999A},
        {"AABBMultiplier", Settings::AABBMultiplier, 4LL << 32},
        {"LinearSlop", Settings::LinearSlop, 0x147AE13},
        {"AngularSlop", Settings::AngularSlop, 0x8EFA351},
        {"PolygonRadius is 2 * LinearSlop, not 0.01", Settings::PolygonRadius, 0x28F5C26},
        {"MaxAngularCorrection", Settings::MaxAngularCorrection, 0x23BE8D45},
        {"MaxRotationSquared", Settings::MaxRotationSquared, 0x277A79936},
        {"ToiBaumgarte", Settings::ToiBaumgarte, 0xC0000003},
        {"LinearSleepTolerance", Settings::LinearSleepTolerance, 0x28F5C29},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.value.RawValue(), r.raw);
    }
    EXPECT_EQ(Settings::MaxPolygonVertices, 64);
    EXPECT_EQ(Settings::VelocityIterations, 8);
    EXPECT_EQ(Settings::PositionIterations, 3);
    EXPECT_TRUE(Settings::UseFPECollisionCategories);
    EXPECT_FALSE(Settings::ContinuousPhysics);
}

TEST_F(PhysicsCommon, SettingsResetRestoresDefaults) {
    // Both values differ from the defaults, so the checks below can pass only if the reset really
    // rewrote them.
    Settings::LinearSlop = Fixed(1);
    Settings::VelocityIterations = 1;
    P::ResetAllStatics();
    EXPECT_EQ(Settings::LinearSlop.RawValue(), 0x147AE13);
    EXPECT_EQ(Settings::VelocityIterations, 8);
}

// GetArraySize turns a capacity of zero or less into 128 and otherwise rounds up, keeping exact
// powers of two: 1 stays 1 and 100 becomes 128. NextPowerOfTwo goes strictly above its input, so
// 128 gives 256, and 2^30 gives 2^31, which wraps to INT32_MIN.
TEST_F(PhysicsCommon, IntegerHelpers) {
    struct Row {
        const char* name;
        int32_t in, arraySize, nextPow2;
    } rows[] = {
        {"zero capacity gives 128", 0, 128, 1},
        {"negative capacity gives 128", -5, 128, 0},
        {"one", 1, 1, 2},
        {"hundred rounds up", 100, 128, 128},
        {"power of two stays, next goes up", 128, 128, 256},
        {"just above", 129, 256, 256},
        {"largest that fits: 2^30", 1 << 30, 1 << 30, INT32_MIN},
        {"lowest int", INT32_MIN, 128, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(MathUtils::GetArraySize(r.in), r.arraySize);
        // NextPowerOfTwo is not called for negative inputs, so the 0 in their last column is a
        // filler, not an expected result.
        if (r.in >= 0) {
            EXPECT_EQ(MathUtils::NextPowerOfTwo(r.in), r.nextPow2);
        }
    }
    // Above 2^30 the size overflowed an int; now it is refused.
    for (int32_t capacity : {(1 << 30) + 1, INT32_MAX}) {
        SCOPED_TRACE(capacity);
        EXPECT_THROW(MathUtils::GetArraySize(capacity), Corvane::Platform::ArgumentOutOfRangeException);
    }
    EXPECT_TRUE(MathUtils::IsPowerOfTwo(64));
    // Zero needs its own case because the usual bit test, n & (n - 1) == 0, also holds for it.
    EXPECT_FALSE(MathUtils::IsPowerOfTwo(0));
    EXPECT_FALSE(MathUtils::IsPowerOfTwo(6));
}

TEST_F(PhysicsCommon, CrossFormsNegateTheScalarFirst) {
    // -s * x with s = raw 1 and x = Half: (-1 raw) * Half floors to -1 raw, while -(s * x) would be 0.
    const FixedVector2 a(Raw(0x80000000), Raw(0x80000000));
    const FixedVector2 c = MathUtils::Cross(a, Raw(1));
    EXPECT_EQ(c.x.RawValue(), 0);
    EXPECT_EQ(c.y.RawValue(), -1);
    const FixedVector2 d = MathUtils::Cross(Raw(1), a);
    EXPECT_EQ(d.x.RawValue(), -1);
    EXPECT_EQ(d.y.RawValue(), 0);
    EXPECT_EQ(MathUtils::Cross(V(1, 2), V(3, 4)), Fixed(-2));
    // Area returns the cross product, which is twice the triangle's area: legs of 2 and 2 enclose
    // 2, and the result is 4.
    EXPECT_EQ(MathUtils::Area(V(0, 0), V(2, 0), V(0, 2)), Fixed(4));
    EXPECT_TRUE(MathUtils::IsCollinear(V(0, 0), V(1, 1), V(2, 2), Fixed(0)));
}

TEST_F(PhysicsCommon, VectorAngleWrapsIntoMinusPiToPi) {
    EXPECT_EQ(MathUtils::VectorAngle(V(1, 0), V(0, 1)), FixedMath::HalfPi);
    // Pi - (-Pi/2) = 3 Pi / 2, wrapped by one 2 Pi to -Pi / 2.
    EXPECT_EQ(MathUtils::VectorAngle(V(0, -1), V(-1, 0)).RawValue(), -0x1921FB544LL);
}

// Normalize2 changes the vector in place and returns its former length. Below Epsilon it returns 0
// and leaves the vector as it was, so a caller must look at the result before treating the vector
// as a unit vector.
TEST_F(PhysicsCommon, Normalize2LeavesTinyVectorsAlone) {
    FixedVector2 zero;
    EXPECT_EQ(MathExtensions::Normalize2(zero), Fixed(0));
    EXPECT_EQ(zero, FixedVector2());
    FixedVector2 tiny(Raw(0x100), Raw(0));  // below Epsilon
    EXPECT_EQ(MathExtensions::Normalize2(tiny), Fixed(0));
    EXPECT_EQ(tiny.x.RawValue(), 0x100);
    FixedVector2 v = V(0, 4);
    EXPECT_EQ(MathExtensions::Normalize2(v), Fixed(4));
    EXPECT_EQ(v, V(0, 1));
    EXPECT_EQ(MathExtensions::Skew(V(1, 2)), V(-2, 1));
    EXPECT_FALSE(MathExtensions::IsValid(FixedVector2(Fixed::PositiveInfinity(), Fixed(0))));
}

TEST_F(PhysicsCommon, MatrixSolvesAndInverses) {
    const Matrix2x2 m(Fixed(2), Fixed(0), Fixed(0), Fixed(4));
    EXPECT_EQ(m.Solve(V(2, 8)), V(1, 2));
    const Matrix2x2 inv = m.GetInverse();
    EXPECT_EQ(inv.Ex, FixedVector2(Fixed::Half(), Fixed(0)));
    EXPECT_EQ(inv.Ey, FixedVector2(Fixed(0), Raw(0x40000000)));
    // The determinant is 1 * 4 - 2 * 2 = 0. Solve and GetInverse then answer with default values
    // instead of dividing, so a caller cannot tell a singular matrix from a true zero solution.
    const Matrix2x2 singular(Fixed(1), Fixed(2), Fixed(2), Fixed(4));
    EXPECT_EQ(singular.Solve(V(1, 1)), FixedVector2());
    EXPECT_EQ(singular.GetInverse(), Matrix2x2());
    // Columns (a11, a21), (a12, a22): Mul picks the rows by the column layout.
    const Matrix2x2 rot(Fixed(0), Fixed(-1), Fixed(1), Fixed(0));
    EXPECT_EQ(MathUtils::Mul(rot, V(1, 0)), V(0, 1));
    EXPECT_EQ(MathUtils::MulT(rot, V(0, 1)), V(1, 0));

    // Unlike the 2x2 constructor, this one takes whole columns. Solve22 works on the upper left
    // block alone: 2 / 2 and 4 / 4 give (1, 1).
    const Matrix3x3 d3({Fixed(2), Fixed(0), Fixed(0)}, {Fixed(0), Fixed(4), Fixed(0)}, {Fixed(0), Fixed(0), Fixed(8)});
    EXPECT_EQ(d3.Solve33({Fixed(2), Fixed(4), Fixed(8)}), FixedVector3(Fixed(1), Fixed(1), Fixed(1)));
    EXPECT_EQ(d3.Solve22(V(2, 4)), V(1, 1));
    Matrix3x3 s;
    d3.GetSymInverse33(s);
    EXPECT_EQ(s.Ex, FixedVector3(Fixed::Half(), Fixed(0), Fixed(0)));
    EXPECT_EQ(s.Ey, FixedVector3(Fixed(0), Raw(0x40000000), Fixed(0)));
    EXPECT_EQ(s.Ez, FixedVector3(Fixed(0), Fixed(0), Raw(0x20000000)));
    Matrix3x3 i22;
    d3.GetInverse22(i22);
    EXPECT_EQ(i22.Ez, FixedVector3());
    EXPECT_EQ(i22.Ey, FixedVector3(Fixed(0), Raw(0x40000000), Fixed(0)));
    const Matrix3x3 zero;
    EXPECT_EQ(zero.Solve33({Fixed(1), Fixed(1), Fixed(1)}), FixedVector3());
}

TEST_F(PhysicsCommon, TransformsRotateThenTranslate) {
    // Rotation takes the sine before the cosine. The point (1, 0) turns to (0, 1) and then moves
    // by (10, 0) to (10, 1); MulT subtracts the translation before it turns back.
    const Transform xf(V(10, 0), Rotation(Fixed(1), Fixed(0)));  // quarter turn
    EXPECT_EQ(MathUtils::Mul(xf, V(1, 0)), V(10, 1));
    EXPECT_EQ(MathUtils::MulT(xf, V(10, 1)), V(1, 0));
    // The inner translation is turned by the outer rotation: (10, 0) becomes (0, 10), and adding
    // (10, 0) gives (10, 10). Two quarter turns make a half turn, with sine 0 and cosine -1.
    const Transform both = MathUtils::Mul(xf, xf);
    EXPECT_EQ(both.Position, V(10, 10));
    EXPECT_EQ(both.Rotation, Rotation(Fixed(0), Fixed(-1)));
    Transform id;
    id.SetIdentity();
    EXPECT_EQ(MathUtils::MulT(xf, xf).Rotation, id.Rotation);
    const Transform t(V(1, 2), Rotation(Fixed(0), Fixed(1)));
    EXPECT_EQ(t.ToString(), "(1,2), Cos:1, Sin:0)");
    Rotation r(Fixed(0));
    EXPECT_EQ(r, Rotation(Fixed(0), Fixed(1)));
    EXPECT_EQ(r.GetYAxis(), V(0, 1));
}

TEST_F(PhysicsCommon, SweepAdvanceNormalizeAndTransform) {
    Sweep s;
    s.C0 = V(0, 0);
    s.C = V(4, 0);
    s.A0 = Fixed(7);
    s.A = Fixed(8);
    // Alpha0 already equals the time passed to Advance, so there is nothing to advance over and
    // the start pose must stay unchanged.
    s.Alpha0 = Fixed::Half();
    const Sweep before = s;
    s.Advance(Fixed::Half());
    EXPECT_EQ(s.C0, before.C0);
    EXPECT_EQ(s.A0, before.A0);
    s.Normalize();
    // Normalize counts whole turns in A0, here floor(7 / 6.283) = 1, and takes the same 2 Pi from
    // both angles. That keeps their difference at 1, so the sweep still turns by the same amount.
    const int64_t twoPi = 2 * 0x3243F6A88LL;
    EXPECT_EQ(s.A0.RawValue(), (int64_t{7} << 32) - twoPi);
    EXPECT_EQ(s.A.RawValue(), (int64_t{8} << 32) - twoPi);
    Sweep m;
    m.C0 = V(0, 0);
    m.C = V(4, 2);
    m.LocalCenter = V(0, 0);
    Transform xf;
    m.GetTransform(xf, Fixed::Half());
    EXPECT_EQ(xf.Position, V(2, 1));
    EXPECT_EQ(xf.Rotation, Rotation(Fixed(0), Fixed(1)));
}

TEST_F(PhysicsCommon, FixedArraysCheckTheirIndex) {
    FixedArray3<int> a;
    a[2] = 5;
    EXPECT_EQ(a.Value2, 5);
    EXPECT_EQ(FixedArrayExtensions::GetRef(a, 2), 5);
    // The length is the first index past the end, and negative indices are refused as well.
    EXPECT_THROW(a[3], P::IndexOutOfRangeException);
    EXPECT_THROW(a[-1], P::IndexOutOfRangeException);
    FixedArray8<int> b;
    EXPECT_EQ(b.Length, 8);
    EXPECT_THROW(b[8], P::IndexOutOfRangeException);
}

TEST_F(PhysicsCommon, ColorPacksArgbAndChecksBytes) {
    const Color c = Color::FromArgb(1, 2, 3, 4);
    EXPECT_EQ(c.Value, 0x01020304);
    EXPECT_EQ(c.A(), 1);
    EXPECT_EQ(c.R(), 2);
    EXPECT_EQ(c.G(), 3);
    EXPECT_EQ(c.B(), 4);
    EXPECT_EQ(Color::FromArgb(255, 0, 0), Color::Red);
    // Alpha 255 sets the top bit, yet Value must compare as a positive number; held in a signed
    // 32-bit integer it would be negative here.
    EXPECT_EQ(Color::Red.Value, 0xFFFF0000LL);
    // A component is scaled by 255 and truncated: 0.5 * 255 = 127.5 gives 127, or 0x7F. The float
    // and Fixed overloads must agree on this.
    EXPECT_EQ(Color::FromArgb(1.0f, 0.5f, 0.0f).Value, 0xFFFF7F00LL);
    EXPECT_EQ(Color::FromArgb(Fixed(1), Fixed::Half(), Fixed(0)).Value, 0xFFFF7F00LL);
    EXPECT_THAT([&] { Color::FromArgb(0, 256, 0, 0); },
                ThrowsExactly<P::ArgumentException>(
                    "Value of '256' is not valid for 'red'. 'red' should be greater than or equal to 0 and less "
                    "than or equal to 255."));
    EXPECT_THROW(Color::FromArgb(2.0f, 0.0f, 0.0f), P::ArgumentException);
}

TEST_F(PhysicsCommon, ObjectPoolRetainsOnlyWhatDestroyAccepts) {
    int created = 0;
    // Objects are numbered as they are created, and the second callback decides whether a returned
    // one is kept: 1 is odd and accepted, 2 is even and refused. The last argument limits how many
    // are retained.
    ObjectPool<std::shared_ptr<int>> pool([&] { ++created; return std::make_shared<int>(created); },
                                          [](std::shared_ptr<int>& p) { return *p % 2 == 1; }, 1);
    auto a = pool.Get();
    auto b = pool.Get();
    pool.Return(b);  // even: refused
    EXPECT_EQ(pool.CountRetained(), 0);
    pool.Return(a);
    EXPECT_EQ(pool.Get(), a);
    pool.Return(a);
    pool.Return(std::make_shared<int>(3));  // over maximumRetained: dropped
    EXPECT_EQ(pool.CountRetained(), 1);
    {
        // Declared before the handle, so it outlives it. The handle gives the object back at the
        // end of the scope, which raises the count from 0 to 1.
        std::shared_ptr<int> v;
        auto handle = pool.Get(v);
        EXPECT_EQ(v, a);
        EXPECT_EQ(pool.CountRetained(), 0);
    }
    EXPECT_EQ(pool.CountRetained(), 1);

    EXPECT_THAT([&] { ObjectPool<int> bad(nullptr, [](int&) { return true; }); },
                ThrowsExactly<P::NullReferenceException>("create"));
    EXPECT_THAT([&] { SimpleObjectPool<int> bad([] { return 0; }, nullptr, -1); },
                ThrowsExactly<P::ArgumentException>("maximumRetained must be greater than 0"));
    // A limit of zero is accepted and means that nothing is kept.
    SimpleObjectPool<int> zero([] { return 0; }, nullptr, 0);
    zero.Return(1);
    EXPECT_EQ(zero.CountRetained(), 0);
}

TEST_F(PhysicsCommon, ObjectPoolIsSafeAcrossThreads) {
    // Atomic because several threads may find the pool empty and create at once. The pooled ints
    // are plain, so the pool itself must order a Return before the Get that hands the same object
    // to another thread.
    std::atomic<int> created{0};
    ObjectPool<std::shared_ptr<int>> pool([&] { ++created; return std::make_shared<int>(0); },
                                          [](std::shared_ptr<int>&) { return true; }, 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool] {
            for (int i = 0; i < 2000; ++i) {
                auto item = pool.Get();
                ++*item;  // each object is used by one thread at a time
                pool.Return(item);
            }
        });
    }
    // The counts and the objects are read only after the joins, when no thread can still hold or
    // change one.
    for (auto& t : threads) t.join();
    // At most four objects are out at once, so none is ever dropped and every
    // use is counted on an object that came back to the bag.
    EXPECT_LE(created.load(), 4);
    EXPECT_EQ(pool.CountRetained(), created.load());
    // The count is checked before each Get, since Get on an empty pool would create another
    // object. The sum must be 4 threads * 2000 uses = 8000; a lost increment or an object shared
    // by two threads could lower it.
    int total = 0;
    while (pool.CountRetained() > 0) total += *pool.Get();
    EXPECT_EQ(total, 8000);
}

TEST_F(PhysicsCommon, ListPoolClearsReleasedLists) {
    auto list = ListPool<int>::Get();
    list->push_back(4);
    ListPool<int>::Release(list);
    // Getting the same list back shows that it is empty because it was cleared, not because it is
    // new.
    auto again = ListPool<int>::Get();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
}

}  // namespace
