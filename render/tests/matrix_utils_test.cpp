/*
 * Checks how position, rotation, scale and mirroring are read back from matrices, first on random
 * transforms and then on hand-made edge cases. The random test rebuilds each matrix from the
 * recovered parts, since the rotation alone does not carry the axis signs.
 */
#include "render/matrix_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace Corvane {
namespace {

using Platform::Quaternion;
using Platform::Vector3;

Quaternion AboutZ(float rad) { return {0, 0, std::sin(rad / 2), std::cos(rad / 2)}; }

TEST(MatrixUtilsTest, TakesTrsMatricesOfEverySignPatternApart) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> angle(-3.1f, 3.1f), mag(0.2f, 5.0f), pos(-100, 100);
    for (int n = 0; n < 200; ++n) {
        // The low two bits of n cycle through the four sign pairs. Two negatives amount to a half
        // turn, so only n % 4 equal to 1 or 2 is mirrored.
        float sx = (n & 1) ? -1.0f : 1.0f, sy = (n & 2) ? -1.0f : 1.0f;
        float s = mag(rng);
        Vector3 p{pos(rng), pos(rng), pos(rng)};
        // X and Y share the magnitude s and the turn is about Z, so row and column lengths agree
        // and the scale can be used per column below.
        Matrix4x4 m = Matrix4x4::TRS(p, AboutZ(angle(rng)), {sx * s, sy * s, 1});
        Quaternion q = MatrixUtils::GetRotation(m);
        Vector3 scale = MatrixUtils::GetScale(m);
        Matrix4x4 r = Matrix4x4::TRS({}, q, {1, 1, 1});
        // The sign of each axis is the one that lines the rotation up with the matrix.
        float signed_[3];
        float len[3] = {scale.x, scale.y, scale.z};
        for (int c = 0; c < 3; ++c) {
            Vector3 a = r.Column(c), b = m.Column(c);
            signed_[c] = (a.x * b.x + a.y * b.y + a.z * b.z) < 0 ? -len[c] : len[c];
        }
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(r.m[i][c] * signed_[c], m.m[i][c], 1e-5f * s) << n;
        EXPECT_EQ(MatrixUtils::GetPosition(m), p);
        EXPECT_EQ(MatrixUtils::IsMirrored(m), sx * sy < 0) << n;
    }
}

TEST(MatrixUtilsTest, EdgeMatrices) {
    Matrix4x4 id;
    EXPECT_EQ(MatrixUtils::GetScale(id), (Vector3{1, 1, 1}));
    EXPECT_EQ(MatrixUtils::GetRotation(id), Quaternion::Identity());
    EXPECT_FALSE(MatrixUtils::IsMirrored(id));

    Matrix4x4 mirror = Matrix4x4::TRS({}, Quaternion::Identity(), {-1, 1, 1});
    EXPECT_TRUE(MatrixUtils::IsMirrored(mirror));
    EXPECT_EQ(MatrixUtils::GetRotation(mirror), Quaternion::Identity());

    Matrix4x4 flat;
    // A zero-length Z axis has no direction, and the expected answer is the identity rotation.
    flat.m[0][2] = flat.m[1][2] = flat.m[2][2] = 0;
    EXPECT_EQ(MatrixUtils::GetRotation(flat), Quaternion::Identity());

    // Row lengths, not column lengths.
    Matrix4x4 rs = Matrix4x4::TRS({}, AboutZ(static_cast<float>(M_PI / 2)), {2, 1, 1});
    Vector3 s = MatrixUtils::GetScale(rs);
    EXPECT_NEAR(s.x, 1, 1e-6);
    EXPECT_NEAR(s.y, 2, 1e-6);
    EXPECT_NEAR(s.z, 1, 1e-6);
}

}  // namespace
}  // namespace Corvane
