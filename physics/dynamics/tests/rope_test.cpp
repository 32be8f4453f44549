/*
 * Steps a rope built as a chain of point masses and judges it by the positions it reports. One
 * helper makes a level rope definition that differs between tests only in point count and in its
 * bending and stretching models; each rope is created from it and then stepped with a time step,
 * an iteration count and an anchor position. The tests cover long hanging runs, anchor movement,
 * reset, a zero time step, refused definitions and default tuning.
 */
#include <gtest/gtest.h>

#include "physics/dynamics/ropes/rope.h"
#include "physics/dynamics/tests/test_world.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Ropes {
namespace {

using namespace Dynamics::Testing;

// Points lie half a unit apart on the x axis, so n = 9 gives 8 segments and a total length of 4.
// Count, Vertices and Masses must agree, because Create throws on a mismatch. Tuning fields not
// set here keep the RopeTuning defaults.
RopeDef HorizontalRope(int n, BendingModel bending, StretchingModel stretching) {
    RopeDef def;
    def.Count = n;
    for (int i = 0; i < n; ++i) {
        def.Vertices.push_back(V(Q(i, 2), F(0)));
        def.Masses.push_back(i == 0 ? F(0) : F(1));  // the first point is pinned
    }
    def.Gravity = V(F(0), F(-10));
    def.Tuning.BendingModel = bending;
    def.Tuning.StretchingModel = stretching;
    def.Tuning.StretchHertz = F(30);
    def.Tuning.StretchDamping = F(1);
    return def;
}

TEST(RopeTest, HangingRopeKeepsItsSegmentLengthsAndPinnedPoint) {
    const struct {
        const char* name;
        BendingModel bending;
        StretchingModel stretching;
    } cases[] = {
        {"pbd angle, pbd stretch", BendingModel::PbdAngleBendingModel, StretchingModel::PbdStretchingModel},
        {"xpbd angle, xpbd stretch", BendingModel::XpdAngleBendingModel, StretchingModel::XpbdStretchingModel},
        {"spring angle", BendingModel::SpringAngleBendingModel, StretchingModel::PbdStretchingModel},
        {"pbd distance", BendingModel::PbdDistanceBendingModel, StretchingModel::PbdStretchingModel},
        {"pbd height", BendingModel::PbdHeightBendingModel, StretchingModel::PbdStretchingModel},
        {"pbd triangle", BendingModel::PbdTriangleBendingModel, StretchingModel::PbdStretchingModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rope rope;
        rope.Create(HorizontalRope(9, c.bending, c.stretching));
        // 600 steps of 1/60 are ten simulated seconds. The rope starts level at y = 0, so the free
        // end gets below -2 only by swinging down around the pin.
        for (int i = 0; i < 600; ++i) rope.Step(Q(1, 60), 8, V(F(0), F(0)));
        const auto& ps = rope.Positions();
        EXPECT_EQ(ps[0], V(F(0), F(0)));
        // The free end has swung below the pin.
        EXPECT_LT(D(ps[8].y), -2.0);
        for (int i = 0; i < 8; ++i) {
            const double len = D(FixedVector2::Distance(ps[static_cast<size_t>(i)], ps[static_cast<size_t>(i + 1)]));
            EXPECT_NEAR(len, 0.5, 0.08) << "segment " << i;
        }
    }
}

TEST(RopeTest, PinnedPointsFollowTheAnchorPosition) {
    Rope rope;
    rope.Create(HorizontalRope(4, BendingModel::PbdAngleBendingModel, StretchingModel::PbdStretchingModel));
    rope.Step(Q(1, 60), 4, V(F(3), F(1)));
    // Reached through a velocity, so up to the rounding of dt * (1 / dt).
    EXPECT_NEAR(D(rope.Positions()[0].x), 3.0, 1e-8);
    EXPECT_NEAR(D(rope.Positions()[0].y), 1.0, 1e-8);
    rope.Reset(V(F(-1), F(0)));
    // Reset places each point at its defined vertex plus the given position: vertex 2 is at x = 1,
    // and 1 + (-1) = 0. The velocities gained while following the anchor are cleared as well.
    EXPECT_EQ(rope.Positions()[2], V(F(0), F(0)));
    EXPECT_EQ(rope.Velocities()[2], V(F(0), F(0)));
}

TEST(RopeTest, ZeroStepChangesNothingAndShortRopesAreRefused) {
    Rope rope;
    rope.Create(HorizontalRope(3, BendingModel::PbdAngleBendingModel, StretchingModel::PbdStretchingModel));
    const auto before = rope.Positions();
    rope.Step(F(0), 4, V(F(0), F(0)));
    EXPECT_EQ(rope.Positions(), before);
    RopeDef tooShort = HorizontalRope(3, BendingModel::PbdAngleBendingModel, StretchingModel::PbdStretchingModel);
    tooShort.Count = 2;
    EXPECT_THROW(rope.Create(tooShort), Corvane::Platform::ArgumentException);
    RopeDef missingMasses = HorizontalRope(3, BendingModel::PbdAngleBendingModel, StretchingModel::PbdStretchingModel);
    // Two masses for a Count of 3.
    missingMasses.Masses.pop_back();
    EXPECT_THROW(rope.Create(missingMasses), Corvane::Platform::ArgumentException);
}

TEST(RopeTest, TuningDefaults) {
    RopeTuning t;
    EXPECT_EQ(t.StretchingModel, StretchingModel::PbdStretchingModel);
    EXPECT_EQ(t.BendingModel, BendingModel::PbdAngleBendingModel);
    EXPECT_EQ(t.StretchStiffness, F(1));
    EXPECT_EQ(t.BendStiffness, Q(1, 2));
    EXPECT_EQ(t.BendHertz, F(1));
    EXPECT_FALSE(t.Isometric);
    EXPECT_FALSE(t.FixedEffectiveMass);
    EXPECT_FALSE(t.WarmStart);
}

}  // namespace
}  // namespace Ostrel::Physics2D::Ropes
