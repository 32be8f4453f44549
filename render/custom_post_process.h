// Full-screen effects added to the main post-processing pass. Each effect is
// a volume component (blended like any post-processing setting) paired with a
// renderer that sets shader properties and copies the image through the
// effect's material. CustomPostProcess owns one renderer per effect and hands
// the active ones, in registration order, to the pass each frame.
//
//   InstallCustomPostProcess();            // shaders + the pass's chain factory
//   StandardRenderer renderer;             // its main pass now owns a CustomPostProcess
//   auto fog = std::make_shared<DepthFog>(); fog->fogStrength.Override(0.5f);
//
// Main thread only; the effects' pixel programs run on the row workers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/standard_renderer.h"

namespace Corvane {

// Base of the effects' volume components.
class VolumeSetting : public Platform::VolumeComponent {
public:
    bool IsActive() const override = 0;
    virtual std::string GetShaderName() const = 0;
    bool IsTileCompatible() const override { return false; }
};

class AbstractVolumeRenderer {
public:
    virtual ~AbstractVolumeRenderer() = default;
    virtual bool IsActive() = 0;
    virtual bool Init() = 0;
    virtual void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                        const Platform::RenderTargetIdentifier& target) = 0;
    virtual void Cleanup() {}
    // The renderer's type name, such as "CloudShadowRenderer".
    virtual std::string TypeName() const = 0;
};

// The renderer of the volume component T.
template <class T>
class VolumeRenderer : public AbstractVolumeRenderer {
public:
    std::shared_ptr<Platform::Material> m_BlitMaterial;

    // The blended T of the volume stack (T's defaults when no volume has one).
    std::shared_ptr<T> settings() const {
        auto s = Platform::VolumeManager::Instance().Stack<T>();
        return s ? s : std::make_shared<T>();
    }
    bool Init() override {
        m_Shader = {};
        std::string name = settings()->GetShaderName();
        if (!name.empty()) m_Shader = Platform::Shader::Find(name);
        if (!m_Shader) return false;
        m_BlitMaterial = std::make_shared<Platform::Material>(m_Shader);
        m_BlitMaterial->SetHideFlags(Platform::HideFlags::HideAndDontSave);
        return true;
    }
    bool IsActive() override { return settings()->IsActive() && m_BlitMaterial != nullptr; }
    void Cleanup() override { m_BlitMaterial.reset(); }

private:
    Platform::Ref<Platform::Shader> m_Shader;
};

// Random tints for effects that colour the screen.
class VolumeUtility {
public:
    static int resetFrameCount;
    static Platform::Vector4 srcColor, dstColor;
    // A random opaque colour.
    static Platform::Vector4 RandomColor();
    // Moves from srcColor to dstColor over 60 calls, then picks a new dstColor.
    static Platform::Vector4 GetRandomLerpColor();
    // Back to the initial values and the initial random sequence (tests).
    static void Reset();
};

class CustomPostProcess : public Platform::PostProcessSteps {
public:
    using RendererList = std::vector<std::shared_ptr<AbstractVolumeRenderer>>;
    CustomPostProcess();
    // Appends the renderer and runs its Init (the answer is not used).
    void AddEffect(std::shared_ptr<AbstractVolumeRenderer> renderer);
    // The registered renderers whose IsActive holds, in registration order;
    // the same list object every frame.
    RendererList& GetAcitvePostProcessingRenderers();
    void Cleanup() override;
    const RendererList& Registered() const { return m_PostProcessingRenderers; }

    int Prepare() override { return static_cast<int>(GetAcitvePostProcessingRenderers().size()); }
    void Step(int index, Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
              const Platform::RenderTargetIdentifier& dest) override;

private:
    RendererList m_PostProcessingRenderers;
    // Never null: Cleanup leaves it empty.
    std::shared_ptr<RendererList> m_AcitvePostProcessing;
};

// Registers every effect shader and the focus transition's (replacing those
// of the same names), has main post-processing passes made from now on own a
// CustomPostProcess, and has the main pass draw the working focus transition.
void InstallCustomPostProcess();
// The adaptive-quality gate of an effect: true unless `key` ("CloudShadow",
// "RadialBlur"; "" for none) holds false.
bool AdaptiveQualityAllows(const char* key);
void RegisterCustomPostProcessShaders();

// ---- The scene effects ----

class DepthFog : public VolumeSetting {
public:
    DepthFog();
    Platform::ClampedFloatParameter fogStrength{0.0f, 0.0f, 1.0f};
    Platform::ColorParameter fogColor{Platform::Vector4{1, 1, 1, 1}};
    Platform::ClampedFloatParameter fogHeightScale{10.0f, 1.0f, 50.0f};
    Platform::FloatParameter fogEnableDistance{10.0f};
    Platform::FloatParameter fogEnableDistanceArea{20.0f};
    Platform::FloatParameter fogBaseLevel{0.0f};
    bool IsActive() const override { return fogStrength.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/DepthFog"; }
};

class CloudShadow : public VolumeSetting {
public:
    CloudShadow();
    Platform::ClampedFloatParameter shadowStrength{0.0f, 0.0f, 2.0f};
    Platform::BoolParameter shadowForLightDirection{false};
    Platform::TextureParameter cloudTexture{};
    Platform::FloatParameter cloudScale{1000.0f};
    Platform::ColorParameter shadowColor{Platform::Vector4{0, 0, 0, 1}};
    Platform::ClampedFloatParameter shadowCutoffMin{0.5f, 0.0f, 1.0f};
    Platform::ClampedFloatParameter shadowCutoffMax{0.6f, 0.0f, 1.0f};
    Platform::FloatParameter maxDistance{100.0f};
    Platform::VectorParameter windSpeedDirection{Platform::Vector4{1, 1, 0, 0}};
    Platform::VolumeParameter<int> cloudHeight{1000};
    bool IsActive() const override { return shadowStrength.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/CloudShadow"; }
};

class RainRippel : public VolumeSetting {
public:
    RainRippel();
    Platform::ClampedFloatParameter rainIntensity{1.0f, 0.0f, 1.0f};
    Platform::FloatParameter rainEnableDistance{150.0f};
    Platform::ClampedFloatParameter rippleStrength{0.0f, 0.0f, 2.0f};
    Platform::TextureParameter rippleMaskTexture{};
    Platform::ClampedFloatParameter rippleSize{1.0f, 0.0f, 1.0f};
    Platform::FloatParameter rippleFrequency{1.0f};
    Platform::ClampedFloatParameter rippleBias{0.8f, 0.0f, 1.0f};
    Platform::ClampedFloatParameter flowStrength{0.0f, 0.0f, 1.0f};
    Platform::TextureParameter flowMap{};
    Platform::FloatParameter flowSpeed{1.0f};
    Platform::TextureParameter flowNormalMap{};
    bool IsActive() const override { return rippleStrength.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/RainRipple"; }
};

class SurfaceSnow : public VolumeSetting {
public:
    SurfaceSnow();
    Platform::ClampedFloatParameter snowStrength{0.0f, 0.0f, 1.0f};
    Platform::TextureParameter snowTexture{};
    Platform::ClampedFloatParameter snowBias{0.8f, 0.0f, 1.0f};
    Platform::FloatParameter snowSize{1.0f};
    Platform::ClampedFloatParameter debugValue{1.0f, 0.0f, 10.0f};
    Platform::VolumeParameter<int> sampleOffset{0};
    Platform::ClampedIntParameter blurInt{1, 1, 1 << 30};
    bool IsActive() const override { return snowStrength.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/SurfaceSnow"; }
};

class BulletTime : public VolumeSetting {
public:
    BulletTime();
    Platform::BoolParameter bulletTimeEnable{false};
    Platform::ClampedFloatParameter bulletTimesTime{5.0f, 0.0f, 3.4e38f};
    Platform::ClampedFloatParameter bulletTimesBloomSpeed{1.0f, 0.0f, 3.4e38f};
    Platform::ClampedFloatParameter bulletTimeRadialBlurPower{0.05f, 0.0f, 0.5f};
    Platform::ClampedIntParameter bulletTimeRadialBlurQuality{5, 0, 10};
    Platform::ColorParameter bulletTimeColor{Platform::Vector4{1, 1, 1, 1}};
    // Restarts the renderer's timer at its next active test.
    bool m_TimeReset = false;
    bool IsActive() const override { return bulletTimeEnable.value; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/BulletTime"; }
};

class RaderWave : public VolumeSetting {
public:
    RaderWave();
    Platform::ClampedFloatParameter raderWaveStrenght{0.0f, 0.0f, 1.0f};
    Platform::ColorParameter raderWaveColor{Platform::Vector4{1, 1, 1, 1}};
    Platform::ColorParameter raderAreaColor{Platform::Vector4{0, 0, 1, 1}};
    Platform::ClampedFloatParameter raderWaveWidth{1.0f, 0.0f, 5.0f};
    Platform::ClampedFloatParameter raderWaveSpeed{1.0f, 0.0f, 3.4e38f};
    Platform::ClampedFloatParameter raderWaveTime{10.0f, 0.0f, 3.4e38f};
    Platform::Vector4 m_OriginPos{};
    bool m_TimeReset = false;
    const Platform::Vector4& OriginPos() const { return m_OriginPos; }
    // A new origin restarts the wave.
    void SetOriginPos(Platform::Vector4 p) {
        m_OriginPos = p;
        m_TimeReset = true;
    }
    bool TimeReset() const { return m_TimeReset; }
    void SetTimeReset(bool v) { m_TimeReset = v; }
    bool IsActive() const override { return raderWaveStrenght.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/RaderWav"; }
};

class ScreenBinarization : public VolumeSetting {
public:
    ScreenBinarization();
    Platform::ClampedFloatParameter intensity{0.0f, 0.0f, 1.0f, true};
    bool IsActive() const override { return intensity.value > 0; }
    std::string GetShaderName() const override { return "Hidden/PostProcessing/ScreenBinarization"; }
};

// ---- Their renderers ----

class DepthFogRenderer : public VolumeRenderer<DepthFog> {
public:
    std::string TypeName() const override { return "DepthFogRenderer"; }
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

class CloudShadowRenderer : public VolumeRenderer<CloudShadow> {
public:
    std::string TypeName() const override { return "CloudShadowRenderer"; }
    // Also off while the adaptive "CloudShadow" key holds false.
    bool IsActive() override;
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

class RainRippleRenderer : public VolumeRenderer<RainRippel> {
public:
    std::string TypeName() const override { return "RainRippleRenderer"; }
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

class SurfaceSnowRenderer : public VolumeRenderer<SurfaceSnow> {
public:
    std::string TypeName() const override { return "SurfaceSnowRenderer"; }
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

// Active for bulletTimesTime seconds of frames after a time reset.
class BulletTimeRenderer : public VolumeRenderer<BulletTime> {
public:
    float timeCount = 0;
    std::string TypeName() const override { return "BulletTimeRenderer"; }
    bool IsActive() override;
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

// Active for raderWaveTime seconds of frames after the origin is set.
class RaderWaveRenderer : public VolumeRenderer<RaderWave> {
public:
    float timeCount = 0;
    std::string TypeName() const override { return "RaderWaveRenderer"; }
    bool IsActive() override;
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

class ScreenBinarizationRenderer : public VolumeRenderer<ScreenBinarization> {
public:
    std::string TypeName() const override { return "ScreenBinarizationRenderer"; }
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override;
};

}  // namespace Corvane
