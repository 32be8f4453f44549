// Second-order spherical-harmonics ambient light from six side colours and an
// optional cubemap, as seven shader constants (P for r, g, b; Q for r, g, b; R).
//
//   SphericalHarmonicsTool tool;
//   auto constants = tool.GetSHParam(right, left, top, bottom, front, back, 1, 0, {}, 1, 0);
#pragma once

#include <array>
#include <memory>

#include "platform/render/texture.h"

namespace Corvane {

using SH9 = std::array<Platform::Vector3, 9>;
using SHConstants = std::array<Platform::Vector4, 7>;

class SphericalHarmonicsCommon {
public:
    static void SHEvalDirection9(Platform::Vector3 dir, float* outsh);
    static void SHEvalDirectionalLight9(Platform::Vector3 dir, Platform::Color color, SH9& coeff);
    static void AddLightToSH(Platform::Vector3 lightDir, Platform::Color color, SH9& sh);
    static void SetSHConstants(const SH9& sh, SHConstants& result);
    static float AreaElement(float x, float y);
    static float DifferentialSolidAngle(int textureSize, float U, float V);
    static Platform::Vector3 DirectionFromCubemapTexel(int face, float u, float v);
    // Throws ArgumentException for a format with no render-texture counterpart.
    static Platform::RenderTextureFormat ConvertRenderFormat(Platform::TextureFormat format);
    // The ambient colour the constants give for a unit normal.
    static Platform::Vector3 Evaluate(const SHConstants& c, Platform::Vector3 n);
};

class SphericalHarmonicsTool {
public:
    // The constants; the same object while the inputs stay the same.
    std::shared_ptr<const SHConstants> GetSHParam(Platform::Color right, Platform::Color left, Platform::Color top,
                                                  Platform::Color bottom, Platform::Color front, Platform::Color back,
                                                  float sixSideExposure, float sixSideDegree,
                                                  Platform::Ref<Platform::Cubemap> cubemap, float cubemapExposure,
                                                  float cubemapDegree);
    void ComputeSixSide(SH9& sh) const;
    void ComputeCubemap(SH9& sh) const;
    static void ComputeDifferential(Platform::Vector3 radiance, int face, float u, float v, float degree,
                                    float exposure, int size, SH9& sh);

private:
    Platform::Color rightColor, leftColor, topColor, bottomColor, frontColor, backColor;
    float currSixSideExposure = 1, currSixSideDegree = 0;
    Platform::Ref<Platform::Cubemap> currCubemap;
    float currCubemapExposure = 1, currCubemapDegree = 0;
    std::shared_ptr<const SHConstants> result;
};

}  // namespace Corvane
