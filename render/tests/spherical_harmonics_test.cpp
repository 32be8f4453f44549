/*
 * Checks the harmonics code with light set-ups whose results can be worked out by hand: uniform
 * white, black, one red side, single directional lights and cubemaps. Requests go through a
 * SphericalHarmonicsTool, which remembers its last inputs, while the static helpers of
 * SphericalHarmonicsCommon are called directly.
 */
#include "render/spherical_harmonics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/throws.h"

namespace Corvane {
namespace {

using namespace Platform;

TEST(SphericalHarmonicsTest, WhiteSidesGiveBandZeroOfFourPi) {
    SphericalHarmonicsTool tool;
    Color w = Color::White();
    SH9 sh{};
    auto c = tool.GetSHParam(w, w, w, w, w, w, 1, 0, {}, 1, 0);
    // ComputeSixSide is given no colours, so it depends on the GetSHParam call above having left
    // them in the tool.
    tool.ComputeSixSide(sh);
    // The constant basis value of band 0 times the area of the unit sphere: 0.2820948 * 12.56637 =
    // 3.544908.
    EXPECT_NEAR(sh[0].x, 0.2820948 * 4 * M_PI, 5e-5);
    EXPECT_NEAR(sh[0].z, 3.544908, 5e-5);
    // Corner sampling leaves coefficients 1, 3 and 5 small but not zero.
    EXPECT_NEAR(sh[1].x, -0.183, 2e-3);
    EXPECT_NEAR(sh[3].x, 0.091, 2e-3);
    EXPECT_NEAR(sh[5].x, 0.148, 2e-3);
    for (int i : {2, 4, 6, 7, 8}) EXPECT_NEAR(sh[i].x, 0, 1e-3) << i;

    EXPECT_EQ(tool.GetSHParam(w, w, w, w, w, w, 1, 0, {}, 1, 0), c);  // cached
    // An alpha off by 1e-6 must count as the same request; the red of 0.9 below must not.
    Color nearly{1, 1, 1, 1 - 1e-6f};
    EXPECT_EQ(tool.GetSHParam(w, w, w, w, w, w, 1, 0, {}, 1, 0), tool.GetSHParam(nearly, w, w, w, w, w, 1, 0, {}, 1, 0));
    EXPECT_NE(tool.GetSHParam(Color{0.9f, 1, 1, 1}, w, w, w, w, w, 1, 0, {}, 1, 0), c);
}

TEST(SphericalHarmonicsTest, BlackFirstCallAndRotationSwapsSides) {
    SphericalHarmonicsTool tool;
    Color k{0, 0, 0, 1};
    auto c = tool.GetSHParam(k, k, k, k, k, k, 1, 0, {}, 1, 0);
    for (int i = 0; i < 6; ++i) EXPECT_EQ((*c)[static_cast<size_t>(i)], Vector4{});
    EXPECT_EQ((*c)[6], (Vector4{0, 0, 0, 1}));

    Color red{1, 0, 0, 1};
    // Separate tools keep one request's cached result out of the other.
    SphericalHarmonicsTool a, b;
    auto right = *a.GetSHParam(red, k, k, k, k, k, 1, 180, {}, 1, 0);
    auto left = *b.GetSHParam(k, red, k, k, k, k, 1, 0, {}, 1, 0);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_NEAR(right[i].x, left[i].x, 1e-4) << i;
        EXPECT_NEAR(right[i].w, left[i].w, 1e-4) << i;
    }
}

TEST(SphericalHarmonicsTest, DirectionalLightReadsBackAlongAndAgainstItsDirection) {
    const Vector3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0.48f, -0.6f, 0.64f}};
    for (Vector3 d : dirs) {
        SH9 sh{};
        SphericalHarmonicsCommon::AddLightToSH(d, Color{0.5f, 1, 2, 1}, sh);
        SHConstants c;
        SphericalHarmonicsCommon::SetSHConstants(sh, c);
        Vector3 at = SphericalHarmonicsCommon::Evaluate(c, d);
        Vector3 back = SphericalHarmonicsCommon::Evaluate(c, d * -1.0f);
        EXPECT_NEAR(at.x, 0.5, 1e-4);
        EXPECT_NEAR(at.z, 2.0, 4e-4);
        // Bands 0, 1 and 2 weigh 1, 2 and 5/4 along the light, 17/4 in all. Against it band 1
        // changes sign and 1/4 is left, one seventeenth of the colour.
        EXPECT_NEAR(back.y, 1.0 / 17, 1e-4);
        EXPECT_NEAR(back.z, 2.0 / 17, 2e-4);
    }
}

TEST(SphericalHarmonicsTest, CubemapInputs) {
    // A uniform white cubemap adds the same as six white sides.
    auto cube = Cubemap::Create(8);
    for (int f = 0; f < 6; ++f) cube->SetPixels(std::vector<Color>(64, Color::White()), f);
    Color k{0, 0, 0, 1};
    SphericalHarmonicsTool tool;
    auto c = *tool.GetSHParam(k, k, k, k, k, k, 1, 0, cube, 2, 0);
    // The sides are black, so only the cubemap counts: 0.2820948 squared times 4 pi is 1, doubled
    // by the factor 2.
    EXPECT_NEAR(c[0].w, 0.2820948 * 0.2820948 * 4 * M_PI * 2, 1e-4);

    SphericalHarmonicsTool empty;
    // With no texels the result must be exactly zero; a NaN from dividing by their count would
    // fail the comparison.
    auto e = *empty.GetSHParam(k, k, k, k, k, k, 1, 0, Cubemap::Create(0), 1, 0);
    EXPECT_EQ(e[0], Vector4{});

    EXPECT_EQ(SphericalHarmonicsCommon::ConvertRenderFormat(TextureFormat::RGBAHalf), RenderTextureFormat::ARGBHalf);
    EXPECT_EQ(SphericalHarmonicsCommon::ConvertRenderFormat(TextureFormat::RFloat), RenderTextureFormat::RFloat);
    EXPECT_THAT([] { SphericalHarmonicsCommon::ConvertRenderFormat(TextureFormat::RGB24); },
                Testing::ThrowsExactly<ArgumentException>(::testing::HasSubstr("No render-texture format"), "input_format"));
    // Faces run from 0 to 5, so 6 yields the zero vector.
    EXPECT_EQ(SphericalHarmonicsCommon::DirectionFromCubemapTexel(6, 0, 0), Vector3{});
}

}  // namespace
}  // namespace Corvane
