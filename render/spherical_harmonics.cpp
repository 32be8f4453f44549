/*
 * Projects light from six coloured sides and an optional cubemap onto nine spherical-harmonics
 * coefficients per colour channel and packs them into seven vectors. GetSHParam drives the work:
 * when its inputs change, it sums both sources texel by texel through ComputeDifferential into one
 * accumulator, which SetSHConstants turns into the constants that Evaluate reads. The basis order
 * and signs are shared by SHEvalDirection9, SetSHConstants and Evaluate, so changing one means
 * changing the others.
 */
#include "render/spherical_harmonics.h"

#include <cmath>

namespace Corvane {

using namespace Platform;

namespace {
Vector3 Normalized(Vector3 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0.00001f ? v * (1.0f / len) : Vector3{};
}
// Decodes an sRGB channel to linear light: 0.5 becomes about 0.214.
float GammaToLinear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
bool SameColor(Color a, Color b) {
    float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    // This is a squared distance over four channels, so colours less than about 0.00001 apart
    // count as equal.
    return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
float Channel(Vector3 v, int k) { return k == 0 ? v.x : k == 1 ? v.y : v.z; }
}  // namespace

void SphericalHarmonicsCommon::SHEvalDirection9(Vector3 d, float* o) {
    // The order is the constant, then y, z, x, then xy, yz, z squared, xz and x squared minus y
    // squared. The direction must have unit length, since the 1/3 in entry 6 relies on it.
    o[0] = 0.2820948f;
    o[1] = -0.4886025f * d.y;
    o[2] = 0.4886025f * d.z;
    o[3] = -0.4886025f * d.x;
    o[4] = 1.0925484f * d.x * d.y;
    o[5] = -1.0925484f * d.y * d.z;
    o[6] = 0.9461747f * (d.z * d.z - 1.0f / 3.0f);
    o[7] = -1.0925484f * d.x * d.z;
    o[8] = 0.5462742f * (d.x * d.x - d.y * d.y);
}

void SphericalHarmonicsCommon::SHEvalDirectionalLight9(Vector3 dir, Color color, SH9& coeff) {
    float y[9];
    SHEvalDirection9(dir, y);
    // With this factor a white light gives 1 where the normal faces it: for direction (0, 0, 1)
    // the packed constants evaluate to 0.088 + 0.471 + 0.441.
    for (int i = 0; i < 9; ++i) coeff[i] = Vector3{color.r, color.g, color.b} * (2.956793f * y[i]);
}

void SphericalHarmonicsCommon::AddLightToSH(Vector3 lightDir, Color color, SH9& sh) {
    SH9 c;
    SHEvalDirectionalLight9(lightDir, color, c);
    for (int i = 0; i < 9; ++i) sh[i] = sh[i] + c[i];
}

void SphericalHarmonicsCommon::SetSHConstants(const SH9& sh, SHConstants& r) {
    for (int k = 0; k < 3; ++k) {
        auto c = [&](int i) { return Channel(sh[i], k); };
        // The factors combine the basis constants with the cosine-lobe weights 1, 2/3 and 1/4 of
        // the three bands, and the minus signs undo those of the basis. The constant part of the z
        // squared term moves into w: 0.2365437 / 3 = 0.0788479. Uniform radiance 1 sums to about
        // 3.545 in coefficient 0 and comes out as 1.
        r[k] = {-0.3257350f * c(3), -0.3257350f * c(1), 0.3257350f * c(2), 0.2820948f * c(0) - 0.0788479f * c(6)};
        r[3 + k] = {0.2731371f * c(4), -0.2731371f * c(5), 0.2365437f * c(6), -0.2731371f * c(7)};
    }
    // The last w is filler as far as Evaluate goes; it reads x, y and z of this vector.
    r[6] = {0.1365685f * sh[8].x, 0.1365685f * sh[8].y, 0.1365685f * sh[8].z, 1};
}

Vector3 SphericalHarmonicsCommon::Evaluate(const SHConstants& c, Vector3 n) {
    float out[3];
    float rr[3] = {c[6].x, c[6].y, c[6].z};
    for (int k = 0; k < 3; ++k) {
        const Vector4 &p = c[k], &q = c[3 + k];
        out[k] = p.x * n.x + p.y * n.y + p.z * n.z + p.w + q.x * n.x * n.y + q.y * n.y * n.z + q.z * n.z * n.z +
                 q.w * n.z * n.x + rr[k] * (n.x * n.x - n.y * n.y);
    }
    return {out[0], out[1], out[2]};
}

float SphericalHarmonicsCommon::AreaElement(float x, float y) {
    // Gives the signed solid angle of the rectangle from (0, 0) to (x, y) on a cube face at
    // distance 1. For (1, 1) it is pi/6, a quarter of the face.
    return std::atan2(x * y, std::sqrt(x * x + y * y + 1));
}

float SphericalHarmonicsCommon::DifferentialSolidAngle(int size, float U, float V) {
    float d = 1.0f / static_cast<float>(size);
    // U and V name the texel's lower corner. Half a texel leads to its centre, and stretching 0..1
    // to -1..1 makes d the half width. With size 1 the four corner terms add up to 4 * pi/6 =
    // 2.094, a sixth of the sphere.
    float u = 2.0f * (U + d / 2) - 1, v = 2.0f * (V + d / 2) - 1;
    return AreaElement(u - d, v - d) - AreaElement(u - d, v + d) - AreaElement(u + d, v - d) +
           AreaElement(u + d, v + d);
}

Vector3 SphericalHarmonicsCommon::DirectionFromCubemapTexel(int face, float u, float v) {
    Vector3 d;
    // The faces run +X, -X, +Y, -Y, +Z, -Z, so u = v = 0.5 on face 0 gives (1, 0, 0). An unknown
    // face yields the zero vector.
    switch (face) {
        case 0: d = {1, 1 - 2 * v, 1 - 2 * u}; break;
        case 1: d = {-1, 1 - 2 * v, 2 * u - 1}; break;
        case 2: d = {2 * u - 1, 1, 2 * v - 1}; break;
        case 3: d = {2 * u - 1, -1, 1 - 2 * v}; break;
        case 4: d = {2 * u - 1, 1 - 2 * v, 1}; break;
        case 5: d = {1 - 2 * u, 1 - 2 * v, -1}; break;
        default: return {};
    }
    return Normalized(d);
}

RenderTextureFormat SphericalHarmonicsCommon::ConvertRenderFormat(TextureFormat f) {
    switch (f) {
        case TextureFormat::RGBA32: return RenderTextureFormat::ARGB32;
        case TextureFormat::RGBAHalf: return RenderTextureFormat::ARGBHalf;
        case TextureFormat::RGBAFloat: return RenderTextureFormat::ARGBFloat;
        case TextureFormat::ARGB32: return RenderTextureFormat::ARGB32;
        case TextureFormat::R8: return RenderTextureFormat::R8;
        case TextureFormat::RFloat: return RenderTextureFormat::RFloat;
        default: break;
    }
    throw ArgumentException("No render-texture format matches this texture format.", "input_format");
}

void SphericalHarmonicsTool::ComputeDifferential(Vector3 radiance, int face, float u, float v, float degree,
                                                 float exposure, int size, SH9& sh) {
    Vector3 d = SphericalHarmonicsCommon::DirectionFromCubemapTexel(face, u, v);
    float t = degree * 3.14159265358979f / 180.0f;
    // Turns the direction about the Y axis: at 90 degrees (1, 0, 0) becomes (0, 0, 1).
    Vector3 dr = Normalized({std::cos(t) * d.x - std::sin(t) * d.z, d.y, std::sin(t) * d.x + std::cos(t) * d.z});
    float w = SphericalHarmonicsCommon::DifferentialSolidAngle(size, u, v);
    float y[9];
    SphericalHarmonicsCommon::SHEvalDirection9(dr, y);
    for (int i = 0; i < 9; ++i) sh[i] = sh[i] + radiance * (exposure * w * y[i]);
}

void SphericalHarmonicsTool::ComputeSixSide(SH9& sh) const {
    // This order must follow the face numbers of DirectionFromCubemapTexel.
    const Color sides[6] = {rightColor, leftColor, topColor, bottomColor, frontColor, backColor};
    for (int face = 0; face < 6; ++face) {
        Vector3 rad{GammaToLinear(sides[face].r), GammaToLinear(sides[face].g), GammaToLinear(sides[face].b)};
        for (int i = 0; i < 256; ++i)
            ComputeDifferential(rad, face, static_cast<float>(i % 16) / 16, static_cast<float>(i / 16) / 16,
                                currSixSideDegree, currSixSideExposure, 16, sh);
    }
}

void SphericalHarmonicsTool::ComputeCubemap(SH9& sh) const {
    const Cubemap* cube = currCubemap.Get();
    if (!cube) return;
    int size = cube->Size();
    for (int face = 0; face < 6; ++face) {
        const auto& px = cube->GetPixels(face);
        for (int i = 0; i < size * size; ++i) {
            Vector3 rad{px[static_cast<size_t>(i)].r, px[static_cast<size_t>(i)].g, px[static_cast<size_t>(i)].b};
            ComputeDifferential(rad, face, static_cast<float>(i % size) / static_cast<float>(size),
                                static_cast<float>(i / size) / static_cast<float>(size), currCubemapDegree,
                                currCubemapExposure, size, sh);
        }
    }
}

std::shared_ptr<const SHConstants> SphericalHarmonicsTool::GetSHParam(Color right, Color left, Color top, Color bottom,
                                                                      Color front, Color back, float sixSideExposure,
                                                                      float sixSideDegree, Ref<Cubemap> cubemap,
                                                                      float cubemapExposure, float cubemapDegree) {
    // The inputs are compared with those of the last computation, not of the last call, so small
    // colour drifts add up until they trigger a new one. The cubemap is matched by address, so its
    // pixels play no part.
    if (result && SameColor(right, rightColor) && SameColor(left, leftColor) && SameColor(top, topColor) &&
        SameColor(bottom, bottomColor) && SameColor(front, frontColor) && SameColor(back, backColor) &&
        sixSideExposure == currSixSideExposure && sixSideDegree == currSixSideDegree &&
        cubemap.Address() == currCubemap.Address() && cubemapExposure == currCubemapExposure &&
        cubemapDegree == currCubemapDegree)
        return result;
    rightColor = right;
    leftColor = left;
    topColor = top;
    bottomColor = bottom;
    frontColor = front;
    backColor = back;
    currSixSideExposure = sixSideExposure;
    currSixSideDegree = sixSideDegree;
    currCubemap = cubemap;
    currCubemapExposure = cubemapExposure;
    currCubemapDegree = cubemapDegree;
    SH9 sh{};
    ComputeSixSide(sh);
    if (currCubemap) ComputeCubemap(sh);
    // A fresh object is filled rather than the old one changed, so callers still holding earlier
    // constants keep their values.
    auto r = std::make_shared<SHConstants>();
    SphericalHarmonicsCommon::SetSHConstants(sh, *r);
    result = r;
    return result;
}

}  // namespace Corvane
