// Settings: the engine's tunables. Every value is computed by the Fixed rules
// and checked against its raw value at compile time; the mutable ones are
// process-wide statics that the engine reads but never writes (a reset hook
// restores them for tests).
//
//   if (distance < Settings::LinearSlop) ...
//   int n = Settings::MaxPolygonVertices;
#pragma once

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D {

// Raw constants of the platform that the engine relies on.
namespace FixedConstants {
// A Fixed has 32 fractional bits, so One is raw 0x100000000 and Half is raw 0x80000000. The
// asserts below pin the raw results.
inline constexpr Fixed Zero = Fixed::Zero();
inline constexpr Fixed One = Fixed::One();
inline constexpr Fixed Half = Fixed::Half();
// One tenth has no exact binary form: 2^32 / 10 is 429496729.6, stored as 429496730. That error
// grows with every multiplication built on it.
inline constexpr Fixed EN1 = Fixed(1) / Fixed(10);
inline constexpr Fixed EN2 = Fixed(1) / Fixed(100);
inline constexpr Fixed EN3 = Fixed(1) / Fixed(1000);
inline constexpr Fixed EN4 = Fixed(1) / Fixed(10000);
inline constexpr Fixed Pi = Fixed::Pi();
inline constexpr Fixed Epsilon = Fixed::Epsilon();
inline constexpr Fixed Deg2Rad = Pi / Fixed(180);
inline constexpr Fixed Rad2Deg = Fixed(180) / Pi;
inline constexpr Fixed MaxValue = Fixed::MaxValue();
inline constexpr Fixed MinValue = Fixed::MinValue();
inline constexpr Fixed PositiveInfinity = Fixed::PositiveInfinity();
inline constexpr Fixed NegativeInfinity = Fixed::NegativeInfinity();
// 0.2, 0.25 and 0.98 as the engine builds them.
inline constexpr Fixed Point2 = EN1 * Fixed(2);
// 42949673 * 25 is 1073741825, one raw unit above an exact quarter. Replacing the product with
// Fixed(1) / Fixed(4) would change the value and fail the assert.
inline constexpr Fixed Point25 = EN2 * Fixed(25);
// 42949673 * 98 gives 4209067954, four raw units above 0.98 rounded directly.
inline constexpr Fixed Point98 = EN2 * Fixed(98);

static_assert(EN1.RawValue() == 0x1999999A);
static_assert(EN2.RawValue() == 0x28F5C29);
static_assert(EN3.RawValue() == 0x418937);
static_assert(EN4.RawValue() == 0x68DB9);
// Twice the rounded tenth, one raw unit above 0.2 rounded directly (0x33333333).
static_assert(Point2.RawValue() == 0x33333334);
static_assert(Point25.RawValue() == 0x40000001);
static_assert(Point98.RawValue() == 0xFAE147B2);
static_assert(Pi.RawValue() == 0x3243F6A88);
static_assert(Deg2Rad.RawValue() == 0x477D1A9);
static_assert(Rad2Deg.RawValue() == 0x394BB834D1);
static_assert(MaxValue.RawValue() == 0x7FFFFFFFFFFFFFFE);
// The raw value is the exact negative of MaxValue's, so the range is symmetric. The cast lets it
// be compared with an unsigned literal too large for int64_t.
static_assert(static_cast<uint64_t>(MinValue.RawValue()) == 0x8000000000000002ULL);
// Ten times EN1 is four raw units above One, so an equality test against One fails.
static_assert((EN1 * Fixed(10)).RawValue() == 0x100000004);
}  // namespace FixedConstants

// The single source of the start-up values: the initialisers in Settings and Settings::Reset both
// read it. Entries build on earlier ones, so a constant must stay below those it uses.
struct SettingsDefaults {
    static constexpr Fixed MaxFloat = FixedConstants::MaxValue;
    static constexpr Fixed MaxFP = FixedConstants::MaxValue;
    static constexpr Fixed Epsilon = FixedConstants::Epsilon;
    // The product is too small for the format and rounds to zero, as the assert below confirms. A
    // comparison with it is a comparison with zero.
    static constexpr Fixed EpsilonSqr = Epsilon * Epsilon;
    static constexpr Fixed Pi = FixedConstants::Pi;
    static constexpr Fixed LengthUnitsPerMeter = Fixed(1);
    // Lengths and speeds carry the LengthUnitsPerMeter factor, so changing that constant here
    // rescales them at compile time.
    static constexpr Fixed VelocityThreshold = Fixed(1) * LengthUnitsPerMeter;
    static constexpr bool UseFPECollisionCategories = true;
    static constexpr Fixed AABBExtension = FixedConstants::EN1 * LengthUnitsPerMeter;
    static constexpr Fixed AABBMultiplier = Fixed(4);
    // 5 * 4294967 gives raw 21474835. The parentheses fix the order of the products and so the
    // rounding.
    static constexpr Fixed LinearSlop = (Fixed(5) * FixedConstants::EN3) * LengthUnitsPerMeter;
    // Two degrees in radians. Multiplying before dividing rounds once, giving 0x8EFA351; twice
    // Deg2Rad would give 0x8EFA352.
    static constexpr Fixed AngularSlop = (Fixed(2) * Pi) / Fixed(180);
    // Twice LinearSlop is raw 0x28F5C26, three units below EN2, although both stand for about
    // 0.01.
    static constexpr Fixed PolygonRadius = Fixed(2) * LinearSlop;
    static constexpr Fixed MaxLinearCorrection = FixedConstants::Point2 * LengthUnitsPerMeter;
    // Eight degrees in radians, about 0.14.
    static constexpr Fixed MaxAngularCorrection = (Fixed(8) * Pi) / Fixed(180);
    static constexpr Fixed MaxTranslation = Fixed(2) * LengthUnitsPerMeter;
    static constexpr Fixed MaxTranslationSquared = MaxTranslation * MaxTranslation;
    // A quarter turn, about 1.57 radians; its square below is about 2.47.
    static constexpr Fixed MaxRotation = FixedConstants::Half * Pi;
    static constexpr Fixed MaxRotationSquared = MaxRotation * MaxRotation;
    static constexpr Fixed Baumgarte = FixedConstants::Point2;
    // 42949673 * 75 is 0xC0000003, three raw units above an exact 0.75.
    static constexpr Fixed ToiBaumgarte = FixedConstants::EN2 * Fixed(75);
    static constexpr Fixed TimeToSleep = FixedConstants::Half;
    static constexpr Fixed LinearSleepTolerance = FixedConstants::EN2 * LengthUnitsPerMeter;
    static constexpr Fixed AngularSleepTolerance = (Fixed(2) * Pi) / Fixed(180);
    static constexpr bool ContinuousPhysics = false;
    static constexpr int32_t VelocityIterations = 8;
    static constexpr int32_t PositionIterations = 3;
};

// Changing a default, or the order in which it is computed, must be matched here or the build
// stops. Whole numbers are exact, so those entries compare with a Fixed instead of a raw value.
static_assert(SettingsDefaults::EpsilonSqr.RawValue() == 0);
static_assert(SettingsDefaults::VelocityThreshold == Fixed(1));
static_assert(SettingsDefaults::AABBExtension.RawValue() == 0x1999999A);
static_assert(SettingsDefaults::LinearSlop.RawValue() == 0x147AE13);
static_assert(SettingsDefaults::AngularSlop.RawValue() == 0x8EFA351);
static_assert(SettingsDefaults::PolygonRadius.RawValue() == 0x28F5C26);
static_assert(SettingsDefaults::MaxLinearCorrection.RawValue() == 0x33333334);
static_assert(SettingsDefaults::MaxAngularCorrection.RawValue() == 0x23BE8D45);
static_assert(SettingsDefaults::MaxTranslation == Fixed(2));
static_assert(SettingsDefaults::MaxTranslationSquared == Fixed(4));
static_assert(SettingsDefaults::MaxRotation.RawValue() == 0x1921FB544);
static_assert(SettingsDefaults::MaxRotationSquared.RawValue() == 0x277A79936);
static_assert(SettingsDefaults::Baumgarte.RawValue() == 0x33333334);
static_assert(SettingsDefaults::ToiBaumgarte.RawValue() == 0xC0000003);
static_assert(SettingsDefaults::TimeToSleep.RawValue() == 0x80000000);
static_assert(SettingsDefaults::LinearSleepTolerance.RawValue() == 0x28F5C29);
static_assert(SettingsDefaults::AngularSleepTolerance.RawValue() == 0x8EFA351);

// The inline statics are one set shared by the whole process and have no lock, so a write must not
// overlap a read on another thread. The constexpr members cannot change at run time, which is why
// Reset leaves them out.
class Settings {
public:
    inline static Fixed MaxFloat = SettingsDefaults::MaxFloat;
    inline static Fixed MaxFP = SettingsDefaults::MaxFP;
    inline static Fixed Epsilon = SettingsDefaults::Epsilon;
    inline static Fixed EpsilonSqr = SettingsDefaults::EpsilonSqr;
    inline static Fixed Pi = SettingsDefaults::Pi;
    // Writing this at run time does not rescale the other fields, which were derived from the
    // default at compile time.
    inline static Fixed LengthUnitsPerMeter = SettingsDefaults::LengthUnitsPerMeter;
    inline static Fixed VelocityThreshold = SettingsDefaults::VelocityThreshold;
    inline static bool UseFPECollisionCategories = SettingsDefaults::UseFPECollisionCategories;
    static constexpr int32_t MaxManifoldPoints = 2;
    // Being constexpr, this can serve as an array bound.
    static constexpr int32_t MaxPolygonVertices = 64;
    inline static Fixed AABBExtension = SettingsDefaults::AABBExtension;
    inline static Fixed AABBMultiplier = SettingsDefaults::AABBMultiplier;
    inline static Fixed LinearSlop = SettingsDefaults::LinearSlop;
    inline static Fixed AngularSlop = SettingsDefaults::AngularSlop;
    inline static Fixed PolygonRadius = SettingsDefaults::PolygonRadius;
    static constexpr int32_t MaxSubSteps = 8;
    static constexpr int32_t MaxToiContacts = 32;
    inline static Fixed MaxLinearCorrection = SettingsDefaults::MaxLinearCorrection;
    inline static Fixed MaxAngularCorrection = SettingsDefaults::MaxAngularCorrection;
    inline static Fixed MaxTranslation = SettingsDefaults::MaxTranslation;
    // Stored separately from MaxTranslation: code that changes one must set the other, for example
    // 3 and 9. The same holds for MaxRotation and its square.
    inline static Fixed MaxTranslationSquared = SettingsDefaults::MaxTranslationSquared;
    inline static Fixed MaxRotation = SettingsDefaults::MaxRotation;
    inline static Fixed MaxRotationSquared = SettingsDefaults::MaxRotationSquared;
    inline static Fixed Baumgarte = SettingsDefaults::Baumgarte;
    inline static Fixed ToiBaumgarte = SettingsDefaults::ToiBaumgarte;
    inline static Fixed TimeToSleep = SettingsDefaults::TimeToSleep;
    inline static Fixed LinearSleepTolerance = SettingsDefaults::LinearSleepTolerance;
    inline static Fixed AngularSleepTolerance = SettingsDefaults::AngularSleepTolerance;
    // A compile-time constant, so a branch that tests it is decided when the code is built.
    static constexpr bool SkipSanityChecks = false;
    inline static bool ContinuousPhysics = SettingsDefaults::ContinuousPhysics;
    inline static int32_t VelocityIterations = SettingsDefaults::VelocityIterations;
    inline static int32_t PositionIterations = SettingsDefaults::PositionIterations;

    // Puts every mutable field back to its start-up value (also run by ResetAllStatics).
    static void Reset();
};

}  // namespace Ostrel::Physics2D
