/*
 * Blurs the camera colour in place, with a shader and the render pass that drives it. The feature
 * hands the camera target to the pass and enqueues it; the pass reads the blended volume, copies
 * the target to a temporary one and draws it back through the blur material. The shader has a
 * pixel program that samples four diagonal taps at any size, and a row program that computes the
 * same sum with fixed texel weights when source and target sizes match.
 */
#include "render/gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/console/console.h"

namespace Corvane {

using namespace Platform;

namespace {
const int TempTargetId = Shader::PropertyToID("_TempTargetGaussian");
const int MainTexId = Shader::PropertyToID("_MainTex");
const int BlurRangeId = Shader::PropertyToID("_BlurRange");
const char* const RenderTag = "Gaussian Effects";
}  // namespace

namespace {

// The four taps' weights along one axis: bilinear pairs at -d and +d texels,
// each tap weighing a half, merged by texel offset.
struct AxisKernel {
    int offset[4];
    float weight[4];
    int taps = 0;
};
// The weights sum to 1, and merging equal offsets saves taps. For d = 0.5, the tap at -0.5 gives
// 0.25 to texels -1 and 0, and the one at 0.5 gives 0.25 to texels 0 and 1, leaving three taps
// weighing 0.25, 0.5 and 0.25. For d = 0 a single tap of weight 1 remains.
AxisKernel PairKernel(double d) {
    AxisKernel k;
    auto add = [&](int off, float wt) {
        if (wt == 0) return;
        for (int i = 0; i < k.taps; ++i)
            if (k.offset[i] == off) {
                k.weight[i] += wt;
                return;
            }
        k.offset[k.taps] = off;
        k.weight[k.taps++] = wt;
    };
    for (double t : {-d, d}) {
        double f = std::floor(t);
        float frac = static_cast<float>(t - f);
        add(static_cast<int>(f), 0.5f * (1 - frac));
        add(static_cast<int>(f) + 1, 0.5f * frac);
    }
    return k;
}

// Four channels at once; unaligned, and allowed to alias the pixels.
typedef float Lanes __attribute__((vector_size(16), aligned(4), may_alias));

// out[x] = sum over the taps of in[t][x + step[t]] * weight[t], for x in [lo, hi).
template <int N>
void Combine(Lanes* __restrict out, const Lanes* const* in, const int* step, const float* weight, int lo, int hi) {
    const Lanes* p[N];
    // A negative step puts p[t] before the row, so the caller must choose lo and hi such that the
    // texels read lie inside it.
    for (int t = 0; t < N; ++t) p[t] = in[t] + step[t];
    for (int x = lo; x < hi; ++x) {
        Lanes sum = p[0][x] * weight[0];
        for (int t = 1; t < N; ++t) sum += p[t][x] * weight[t];
        out[x] = sum;
    }
}
void Combine(int taps, Lanes* out, const Lanes* const* in, const int* step, const float* weight, int lo, int hi) {
    switch (taps) {
        case 1: return Combine<1>(out, in, step, weight, lo, hi);
        case 2: return Combine<2>(out, in, step, weight, lo, hi);
        case 3: return Combine<3>(out, in, step, weight, lo, hi);
        default: return Combine<4>(out, in, step, weight, lo, hi);
    }
}

// When the source has the target's size the four taps fall at the same
// place in every texel, so the pass is separable with fixed weights: a
// vertical blend of a few rows, then a horizontal one, four channels at once.
RowFunction BlurRows(const Image* src, double d, int width, int height) {
    // Other sizes get an empty function, because the tap fractions would then differ from texel to
    // texel.
    if (!src || src->Width() != width || src->Height() != height) return {};
    const AxisKernel k = PairKernel(d);
    return [src, k, width, height](int y, Vector4* out) {
        // One scratch row per thread, kept between calls, so rows drawn in parallel neither share
        // it nor allocate each time.
        thread_local std::vector<Vector4> mid;
        mid.resize(static_cast<size_t>(width));
        Lanes* m = reinterpret_cast<Lanes*>(mid.data());
        const Lanes* rows[4];
        const int none[4] = {0, 0, 0, 0};
        for (int t = 0; t < k.taps; ++t)
            rows[t] = reinterpret_cast<const Lanes*>(src->Row(std::clamp(y + k.offset[t], 0, height - 1)));
        Combine(k.taps, m, rows, none, k.weight, 0, width);

        Lanes* o = reinterpret_cast<Lanes*>(out);
        int lo = 0, hi = width;  // x in [lo, hi) reads no clamped texel
        // With width 8 and offsets -1, 0 and 1, lo becomes 1 and hi 7, which leaves texels 0 and 7
        // to the clamped loop below.
        for (int t = 0; t < k.taps; ++t) {
            lo = std::max(lo, -k.offset[t]);
            hi = std::min(hi, width - k.offset[t]);
        }
        const Lanes* mids[4] = {m, m, m, m};
        if (lo < hi) Combine(k.taps, o, mids, k.offset, k.weight, lo, hi);
        for (int x = 0; x < width; ++x) {
            // Jumps over the span already written, possibly to the end of the row. Width 2 with
            // offsets -2 and 2 gives lo 2 and hi 0, so there is no span and the whole row is
            // clamped.
            if (x == lo && lo < hi) x = hi;
            if (x >= width) break;
            Lanes sum = m[std::clamp(x + k.offset[0], 0, width - 1)] * k.weight[0];
            for (int t = 1; t < k.taps; ++t) sum += m[std::clamp(x + k.offset[t], 0, width - 1)] * k.weight[t];
            o[x] = sum;
        }
    };
}

}  // namespace

Ref<Shader> RegisterGaussianBlurShader() {
    ShaderPass blur{"Blur", {}, BlendMode::Opaque, [](const PassInputs& in) -> PixelFunction {
                        const Image* src = in.GetImage(MainTexId);
                        if (!src) return [](double, double) { return Vector4{}; };
                        double r = 0.5 * in.GetFloat(BlurRangeId, 1.0f);
                        // Offsets count source texels, so a half-size source spreads the same
                        // range over twice as many target pixels.
                        double du = r / src->Width(), dv = r / src->Height();
                        return [src, du, dv](double u, double v) {
                            Vector4 a = src->SampleBilinear(u - du, v - dv);
                            Vector4 b = src->SampleBilinear(u + du, v - dv);
                            Vector4 c = src->SampleBilinear(u - du, v + dv);
                            Vector4 d = src->SampleBilinear(u + du, v + dv);
                            return (a + b + c + d) * 0.25f;
                        };
                    }};
    blur.rowProgram = [](const PassInputs& in) {
        return BlurRows(in.GetImage(MainTexId), 0.5 * in.GetFloat(BlurRangeId, 1.0f), in.TargetWidth(),
                        in.TargetHeight());
    };
    return Shader::Register(GaussianBlurShaderName, {blur});
}

GaussianBlurVolume::GaussianBlurVolume() {
    Register(BlurTimes);
    Register(BlurRange);
    Register(RTDownSampling);
    Register(Enable);
}

bool GaussianBlurPass::enabled = false;

// Without a shader the material stays null, and Execute then returns before doing anything.
GaussianBlurPass::GaussianBlurPass(int evt, Ref<Shader> blurShader) {
    renderPassEvent = evt;
    if (!blurShader) {
        Console::LogError("没有指定Shader");
        return;
    }
    Gaussianmaterial = std::make_shared<Platform::Material>(blurShader);
    Gaussianmaterial->SetHideFlags(HideFlags::HideAndDontSave);
}

void GaussianBlurPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    if (!Gaussianmaterial || !data.cameraData.postProcessEnabled) return;
    gaussianBlur = VolumeManager::Instance().Stack<GaussianBlurVolume>();
    if (!gaussianBlur || !gaussianBlur->IsActive()) return;
    auto cmd = CommandBufferPool::Get(RenderTag);
    Render(*cmd, data);
    context.ExecuteCommandBuffer(*cmd);
    // The blits are already submitted; dropping them here leaves only the release of the temporary
    // target in the second submission.
    cmd->Clear();
    cmd->ReleaseTemporaryRT(TempTargetId);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void GaussianBlurPass::Render(CommandBuffer& cmd, const RenderingData& data) {
    int w = data.cameraData.ScaledPixelWidth(), h = data.cameraData.ScaledPixelHeight();
    // A downsampling of 0 reads as 1; sizes stay at least 1.
    int d = std::max(1, gaussianBlur->RTDownSampling.value);
    Gaussianmaterial->SetFloat(BlurRangeId, gaussianBlur->BlurRange.value);
    cmd.SetGlobalTexture(MainTexId, renderTargetIdentifier);
    cmd.GetTemporaryRT(TempTargetId, std::max(1, w / d), std::max(1, h / d), 0, FilterMode::Trilinear);
    // The plain copy resizes the image to the temporary target and the material draw blurs it on
    // the way back, so rounds accumulate. At range 1 without downsampling, two rounds of [1 2 1] /
    // 4 amount to [1 4 6 4 1] / 16 per axis. With BlurTimes 0 the image stays as it was.
    for (int i = 0; i < gaussianBlur->BlurTimes.value; ++i) {
        cmd.Blit(renderTargetIdentifier, TempTargetId);
        cmd.Blit(TempTargetId, renderTargetIdentifier, Gaussianmaterial, 0);
    }
}

// The shader is read here, so a later change to settings.shader has no effect until Create runs
// again. AddRenderPasses needs the pass built here.
void GaussianBlurRenderFeature::Create() {
    name = "GaussianBlurPass";
    gaussianBlurPass = std::make_unique<GaussianBlurPass>(BeforeRenderingPostProcessing, settings.shader);
}

void GaussianBlurRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    gaussianBlurPass->Setup(renderer.cameraColorTarget());
    // The renderer gets a plain pointer; the feature keeps ownership and must outlive the queued
    // pass.
    renderer.EnqueuePass(gaussianBlurPass.get());
}

}  // namespace Corvane
