// Pixel programs of the scene effects. The CPU pipeline has no depth buffer:
// a global "_CameraDepthTexture" (linear eye depth in red) is read when some
// pass provides one; without it every pixel lies at the far distance.
#include <cmath>

#include "render/custom_post_process.h"
#include "render/post_shader_util.h"

namespace Corvane {

using namespace Platform;
using namespace PostFx;

namespace {

int Id(const char* name) { return Shader::PropertyToID(name); }

float Depth(const PassInputs& in, double u, double v) {
    // Looked up once, on first use, because this function runs for every pixel.
    static const int depthId = Id("_CameraDepthTexture");
    // Point sampling keeps a depth that really exists at an edge instead of a blend of near and
    // far. The huge fallback value saturates any distance ramp to its end.
    const Image* d = in.GetImage(depthId);
    return d ? d->SamplePoint(u, v).x : 1e30f;
}

// Fog rises toward the bottom of the screen (lower heights) and with distance.
ShaderPass DepthFogPass() {
    // The outer function reads the parameters once and returns the inner one, which runs per
    // pixel. Source and inputs are captured by reference, so both must outlive the returned
    // function; the other passes here are built the same way.
    return Pass("DepthFog", [](const PassInputs& in, const Image& src) {
        Vector4 color = in.GetVector(Id("_DepthFogColor"), {1, 1, 1, 1});
        Vector4 p = in.GetVector(Id("_FogParameter"));
        float base = in.GetFloat(Id("_FogBaseLevel"));
        return PixelFunction([&src, &in, color, p, base](double u, double v) {
            Vector4 c = src.Sample(u, v);
            // p.y scales the screen height and base lowers it. With p.y = 10 and base = 0, v =
            // 0.25 gives height 2.5 and factor 0.75, while the bottom row gives 1.
            float height = static_cast<float>(v) * p.y - base;
            float heightFactor = Saturate(1.0f - height / std::max(1.0f, p.y));
            // Fog starts at depth p.z and is full at p.z + p.w. The floor avoids dividing by zero
            // and turns a zero range into a near-hard step.
            float area = std::max(1e-5f, p.w);
            float distanceFactor = Saturate((Depth(in, u, v) - p.z) / area);
            float fog = Saturate(p.x * heightFactor * distanceFactor);
            // The colour's alpha limits the fog's strength, and the source's own alpha is put back
            // afterwards.
            return WithAlpha(Lerp(c, color, fog * color.w), c.w);
        });
    });
}

// A scrolling cloud texture darkens the image toward the shadow colour
// between the two cut-offs; without a texture the sky is fully clouded.
ShaderPass CloudShadowPass() {
    return Pass("CloudShadow", [](const PassInputs& in, const Image& src) {
        const Image* cloud = in.GetImage(Id("_CloudTex"));
        Vector4 color = in.GetVector(Id("_CloudShadowColor"), {0, 0, 0, 1});
        // The third component is the shadow strength and defaults to 0, so nothing darkens until
        // it is set.
        Vector4 tiling = in.GetVector(Id("_CloudTiling"), {1000, 1000, 0, 100});
        Vector4 wind = in.GetVector(Id("_WindFactor"), {1, 1, 0.5f, 0.6f});
        float time = in.GetFloat(Id("_EffectTime"));
        // One cloud tile spans tiling.x by tiling.y pixels: an image 1920 wide with 1000 repeats
        // the texture 1.92 times. The lower bound prevents division by zero.
        const double sx = src.Width() / std::max(1e-3f, tiling.x), sy = src.Height() / std::max(1e-3f, tiling.y);
        return PixelFunction([&src, &in, cloud, color, tiling, wind, time, sx, sy](double u, double v) {
            Vector4 c = src.Sample(u, v);
            float density = 1.0f;
            if (cloud) {
                // Wind moves the texture by a hundredth of a tile per unit of time, so wind.x = 1
                // at time 50 has shifted it by half a tile.
                double cu = u * sx + wind.x * time * 0.01, cv = v * sy + wind.y * time * 0.01;
                // Subtracting the floor wraps the coordinate into 0..1 for negative values too:
                // -0.25 becomes 0.75.
                density = cloud->Sample(cu - std::floor(cu), cv - std::floor(cv)).x;
            }
            // Pixels deeper than tiling.w get no shadow. The 1e29 test excludes the missing-depth
            // value, so without a depth texture the whole image can be shaded.
            float near = Depth(in, u, v) < 1e29f && Depth(in, u, v) > tiling.w ? 0.0f : 1.0f;
            // With the default cut-offs 0.5 and 0.6, density 0.55 gives one half and the cloudless
            // fallback of 1 gives full cover, before the strength is applied.
            float shadow = Saturate(Smoothstep(wind.z, wind.w, density) * tiling.z * near);
            Vector4 dark = Mul(c, color);
            return WithAlpha(Lerp(c, dark, shadow), c.w);
        });
    });
}

// Rings spreading from a grid of drop points bend the image; the flow map
// (when given) drags it downward.
ShaderPass RainRipplePass() {
    return Pass("RainRipple", [](const PassInputs& in, const Image& src) {
        const Image* mask = in.GetImage(Id("_RippleTexture"));
        float strength = in.GetFloat(Id("_RippleStrength"));
        float freq = in.GetFloat(Id("_RippleDiffusionFrequency"), 1);
        float size = std::max(0.01f, in.GetFloat(Id("_RippleSize"), 1));
        float rain = in.GetFloat(Id("_RainIntensity"), 1);
        float bias = in.GetFloat(Id("_RippleBias"), 0.8f);
        float flow = in.GetFloat(Id("_FlowStrength"));
        float flowSpeed = in.GetFloat(Id("_FlowSpeed"), 1);
        float time = in.GetFloat(Id("_EffectTime"));
        Vector4 texel = in.GetVector(Id("_TexelSize"), {1.0f / src.Width(), 1.0f / src.Height(), 0, 0});
        return PixelFunction([=, &src](double u, double v) {
            // At size 1 a cell is a tenth of the screen along each axis, giving a 10 by 10 grid.
            const double cell = 0.1 * size;
            double gx = u / cell, gy = v / cell;
            // Position inside the cell, measured from its centre, so each axis runs from -0.5 to
            // 0.5.
            double fx = gx - std::floor(gx) - 0.5, fy = gy - std::floor(gy) - 0.5;
            double r = std::sqrt(fx * fx + fy * fy);
            // Subtracting time makes the crests travel outward; freq is the number of waves
            // passing a point per unit of time.
            float phase = static_cast<float>(r * 20.0 - time * freq * 6.2831853);
            // The fade reaches 0 at r = 0.5, the edge of the cell, and is clamped in the corners,
            // so neighbouring cells meet without a seam.
            float ring = std::sin(phase) * Saturate(1.0f - static_cast<float>(r) * 2.0f);
            // With bias 0.8, a mask value of 1 keeps the whole ring, 0.8 keeps 0.2 of it and 0.76
            // or less removes it. The lower bound covers a bias of 1.
            if (mask) ring *= Saturate((mask->Sample(u, v).x - bias) / std::max(1e-3f, 1 - bias) + 1 - bias);
            // The shift is measured in texels, up to 4 on each axis when strength and rain are
            // both 1.
            double du = ring * strength * rain * texel.x * 4, dv = ring * strength * rain * texel.y * 4;
            // The flow sways the sample point vertically by up to 2 texels times flow, with a
            // phase that changes across the screen.
            dv += flow * texel.y * 2 * std::sin(time * flowSpeed + u * 40.0);
            return src.Sample(u + du, v + dv);
        });
    });
}

// Pass 0 blurs the image into the small target; pass 1 whitens bright,
// upward-lying areas of the blurred image (a crude stand-in for up-facing
// surfaces) with the snow texture or white.
std::vector<ShaderPass> SurfaceSnowPasses() {
    ShaderPass blur = Pass("SnowBlur", [](const PassInputs& in, const Image& src) {
        Vector4 texel = in.GetVector(Id("_TexelSize"), {1.0f / src.Width(), 1.0f / src.Height(), 0, 0});
        // With an offset of 0, the four diagonal samples lie one texel away in each direction.
        float offset = 1.0f + in.GetFloat(Id("_SampleOffset"));
        double du = texel.x * offset, dv = texel.y * offset;
        return PixelFunction([&src, du, dv](double u, double v) {
            return (src.Sample(u - du, v - dv) + src.Sample(u + du, v - dv) + src.Sample(u - du, v + dv) +
                    src.Sample(u + du, v + dv)) * 0.25f;
        });
    });
    ShaderPass mix = Pass("SnowMix", [](const PassInputs& in, const Image& src) {
        const Image* blurred = in.GetImage(Id("_SnowBlurTex"));
        const Image* snow = in.GetImage(Id("_SnowTexture"));
        float strength = in.GetFloat(Id("_SnowStrength"));
        float bias = in.GetFloat(Id("_SnowBias"), 0.8f);
        float size = std::max(1e-3f, in.GetFloat(Id("_SnowSize"), 1));
        float debug = in.GetFloat(Id("_DebugValue"), 1);
        return PixelFunction([=, &src](double u, double v) {
            Vector4 c = src.Sample(u, v);
            // Without the blurred image the sharp source decides the cover, so snow then follows
            // fine detail.
            Vector4 b = blurred ? blurred->Sample(u, v) : c;
            // Cover starts at half the bias and is full at 1: with bias 0.8 and debug 1,
            // brightness 0.4 gives 0 and 0.7 gives one half, before strength. A larger debug value
            // brightens the input and so spreads the snow.
            float cover = Smoothstep(bias * 0.5f, 1.0f, Luma(b) * debug) * strength;
            Vector4 white{1, 1, 1, 1};
            if (snow) {
                // size is the number of repeats across the screen: 4 shows the snow texture four
                // times along each axis.
                double su = u * size, sv = v * size;
                white = snow->Sample(su - std::floor(su), sv - std::floor(sv));
            }
            return WithAlpha(Lerp(c, white, Saturate(cover)), c.w);
        });
    });
    // The position in this list is the pass index used when blitting, so the order must not
    // change.
    return {blur, mix};
}

// A radial blur toward the screen centre that widens with _OriginPos.w,
// tinted by the bullet-time colour.
ShaderPass BulletTimePass() {
    return Pass("BulletTime", [](const PassInputs& in, const Image& src) {
        Vector4 origin = in.GetVector(Id("_OriginPos"));
        float power = in.GetFloat(Id("_BlurPower"), 0.05f);
        // At 0 the loop does not run, so the division by quality never happens and the source
        // sample alone is used. The upper limit bounds the cost to 11 samples per pixel.
        int quality = std::clamp(static_cast<int>(in.GetFloat(Id("_BlurQuality"), 5)), 0, 10);
        Vector4 tint = in.GetVector(Id("_BulletTimeColor"), {1, 1, 1, 1});
        float spread = power * Saturate(origin.w);
        return PixelFunction([&src, quality, tint, spread](double u, double v) {
            Vector4 sum = src.Sample(u, v);
            for (int i = 1; i <= quality; ++i) {
                // Each step scales the distance from the centre: spread 0.05 with quality 5 gives
                // 0.99, 0.98 and so on down to 0.95. With spread 0 all samples fall on the same
                // point and only the tint remains.
                double k = 1.0 - spread * i / quality;
                sum = sum + src.Sample(0.5 + (u - 0.5) * k, 0.5 + (v - 0.5) * k);
            }
            // Divides by the steps plus the centre sample, which keeps brightness unchanged. Alpha
            // is averaged as well, and that average survives the tint.
            Vector4 c = sum * (1.0f / static_cast<float>(quality + 1));
            return WithAlpha(Mul(c, tint), c.w);
        });
    });
}

// A ring of width _RaderWaveWidth (in hundredths of the screen height) at
// radius _OriginPosition.w / 10 around the origin (x, y as viewport
// coordinates); the area inside it is tinted.
ShaderPass RaderWavePass() {
    return Pass("RaderWave", [](const PassInputs& in, const Image& src) {
        Vector4 origin = in.GetVector(Id("_OriginPosition"));
        Vector4 wave = in.GetVector(Id("_WaveColor"), {1, 1, 1, 1});
        Vector4 area = in.GetVector(Id("_RaderAreaColor"), {0, 0, 1, 1});
        float width = in.GetFloat(Id("_RaderWaveWidth"), 1) * 0.01f;
        // Scaling the horizontal distance measures both axes in screen heights, which keeps the
        // ring round on a wide image.
        const double aspect = static_cast<double>(src.Width()) / src.Height();
        // An origin.w of 5 gives a radius of half the screen height.
        const float radius = origin.w * 0.1f;
        return PixelFunction([=, &src](double u, double v) {
            Vector4 c = src.Sample(u, v);
            double dx = (u - origin.x) * aspect, dy = v - origin.y;
            float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            // Strongest exactly on the radius and fading evenly to 0 one width away on either
            // side. A width of 0 draws no ring and avoids the division.
            float ring = width > 0 ? Saturate(1.0f - std::fabs(d - radius) / width) : 0.0f;
            // The tint never exceeds a quarter of the area colour's alpha, so the scene stays
            // visible inside the ring.
            float inside = d < radius ? 0.25f * area.w : 0.0f;
            Vector4 out = Lerp(c, area, inside);
            // Laid over the tint, so the inner half of the ring is not dulled by the area colour.
            out = Lerp(out, wave, ring * wave.w);
            return WithAlpha(out, c.w);
        });
    });
}

ShaderPass BinarizationPass() {
    return Pass("ScreenBinarization", [](const PassInputs& in, const Image& src) {
        float amount = in.GetFloat(Id("_BinarizationAmount"));
        return PixelFunction([&src, amount](double u, double v) {
            Vector4 c = src.Sample(u, v);
            // The comparison is strict, so a brightness of exactly 0.5 turns black. An amount of 0
            // leaves the image as it was.
            float b = Luma(c) > 0.5f ? 1.0f : 0.0f;
            return WithAlpha(Lerp(c, Vector4{b, b, b, c.w}, amount), c.w);
        });
    });
}

}  // namespace

// The strings are lookup keys and must match a caller's spelling letter for letter; the names
// given to the passes are separate. Run this before any of these shaders is looked up by name.
void RegisterCustomPostProcessShaders() {
    Shader::Register("Hidden/PostProcessing/DepthFog", {DepthFogPass()});
    Shader::Register("Hidden/PostProcessing/CloudShadow", {CloudShadowPass()});
    Shader::Register("Hidden/PostProcessing/RainRipple", {RainRipplePass()});
    Shader::Register("Hidden/PostProcessing/SurfaceSnow", SurfaceSnowPasses());
    Shader::Register("Hidden/PostProcessing/BulletTime", {BulletTimePass()});
    Shader::Register("Hidden/PostProcessing/RaderWav", {RaderWavePass()});
    Shader::Register("Hidden/PostProcessing/ScreenBinarization", {BinarizationPass()});
}

}  // namespace Corvane
