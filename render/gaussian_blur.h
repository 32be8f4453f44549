// Full-screen Gaussian blur of the camera colour before post-processing,
// driven by the blended GaussianBlurVolume.
//
//   auto feature = std::make_shared<GaussianBlurRenderFeature>();
//   feature->settings.shader = Shader::Find(GaussianBlurShaderName);
//   renderer.AddFeature(feature);
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_pipeline.h"

namespace Corvane {

// The blur shader: pass 0 averages four bilinear taps of "_MainTex" at half
// "_BlurRange" texels diagonally, a [1 2 1] / 4 kernel per axis at range 1.
inline constexpr const char* GaussianBlurShaderName = "Corvane/GaussianBlur";
Platform::Ref<Platform::Shader> RegisterGaussianBlurShader();

class GaussianBlurVolume : public Platform::VolumeComponent {
public:
    GaussianBlurVolume();
    Platform::ClampedIntParameter BlurTimes{1, 0, 10};
    Platform::ClampedFloatParameter BlurRange{1.0f, 0.0f, 10.0f};
    Platform::ClampedIntParameter RTDownSampling{1, 0, 10};
    Platform::BoolParameter Enable{false};
    // The override flag alone turns the blur on.
    bool IsActive() const override { return Enable.value || Enable.overrideState; }
    bool IsTileCompatible() const override { return false; }
};

class GaussianBlurPass : public Platform::ScriptableRenderPass {
public:
    static bool enabled;
    GaussianBlurPass(int evt, Platform::Ref<Platform::Shader> blurShader);
    void Setup(Platform::RenderTargetIdentifier target) { renderTargetIdentifier = std::move(target); }
    void Execute(Platform::ScriptableRenderContext& context, const Platform::RenderingData& data) override;
    const std::shared_ptr<Platform::Material>& Material() const { return Gaussianmaterial; }

private:
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderingData& data);

    std::shared_ptr<GaussianBlurVolume> gaussianBlur;
    std::shared_ptr<Platform::Material> Gaussianmaterial;
    Platform::RenderTargetIdentifier renderTargetIdentifier = Platform::RenderTargetIdentifier::CameraTarget();
};

class GaussianBlurRenderFeature : public Platform::ScriptableRendererFeature {
public:
    struct Settings {
        int renderPassEvent = Platform::BeforeRenderingPostProcessing;
        Platform::Ref<Platform::Shader> shader;
    };
    Settings settings;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, const Platform::RenderingData& data) override;
    GaussianBlurPass* Pass() const { return gaussianBlurPass.get(); }

private:
    std::unique_ptr<GaussianBlurPass> gaussianBlurPass;
};

}  // namespace Corvane
