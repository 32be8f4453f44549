#include "render/gaussian_blur.h"

#include <algorithm>

#include "platform/console/console.h"

namespace Corvane {

using namespace Platform;

namespace {
const int TempTargetId = Shader::PropertyToID("_TempTargetGaussian");
const int MainTexId = Shader::PropertyToID("_MainTex");
const int BlurRangeId = Shader::PropertyToID("_BlurRange");
const char* const RenderTag = "Gaussian Effects";
}  // namespace

Ref<Shader> RegisterGaussianBlurShader() {
    return Shader::Register(
        GaussianBlurShaderName, {ShaderPass{"Blur", {}, BlendMode::Opaque, [](const PassInputs& in) -> PixelFunction {
                                                const Image* src = in.GetImage(MainTexId);
                                                if (!src) return [](double, double) { return Vector4{}; };
                                                double r = 0.5 * in.GetFloat(BlurRangeId, 1.0f);
                                                double du = r / src->Width(), dv = r / src->Height();
                                                return [src, du, dv](double u, double v) {
                                                    Vector4 a = src->SampleBilinear(u - du, v - dv);
                                                    Vector4 b = src->SampleBilinear(u + du, v - dv);
                                                    Vector4 c = src->SampleBilinear(u - du, v + dv);
                                                    Vector4 d = src->SampleBilinear(u + du, v + dv);
                                                    return (a + b + c + d) * 0.25f;
                                                };
                                            }}});
}

GaussianBlurVolume::GaussianBlurVolume() {
    Register(BlurTimes);
    Register(BlurRange);
    Register(RTDownSampling);
    Register(Enable);
}

bool GaussianBlurPass::enabled = false;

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
    for (int i = 0; i < gaussianBlur->BlurTimes.value; ++i) {
        cmd.Blit(renderTargetIdentifier, TempTargetId);
        cmd.Blit(TempTargetId, renderTargetIdentifier, Gaussianmaterial, 0);
    }
}

void GaussianBlurRenderFeature::Create() {
    name = "GaussianBlurPass";
    gaussianBlurPass = std::make_unique<GaussianBlurPass>(BeforeRenderingPostProcessing, settings.shader);
}

void GaussianBlurRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    gaussianBlurPass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(gaussianBlurPass.get());
}

}  // namespace Corvane
