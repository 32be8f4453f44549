/*
 * Builds the chain of custom post-processing effects and records their draw commands.
 * InstallCustomPostProcess registers the shaders and gives the pipeline a factory for the chain.
 * GetAcitvePostProcessingRenderers then picks the active effects, and Step runs one of them by its
 * index in that list, so the list must be refreshed before the steps of a frame. Each scene effect
 * copies its blended volume settings into its material and records a blit from source to target.
 * The timed effects also advance their timers when asked whether they are active.
 */
#include "render/custom_post_process.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "render/camera_frame.h"
#include "render/post_effect_collection.h"
#include "render/pipeline_adaptive_performance.h"
#include "render/post_shader_util.h"
#include "render/screen_transition_single_focus_soft.h"

namespace Corvane {

using namespace Platform;

// ---- VolumeUtility ----

int VolumeUtility::resetFrameCount = 0;
Vector4 VolumeUtility::srcColor{1, 1, 1, 1};
Vector4 VolumeUtility::dstColor{1, 1, 1, 1};

namespace {
// The fixed seed gives the same colours in every run. Being local to a function, the generator is
// built on first use, whatever the order of static initialisation.
std::minstd_rand& Tints() {
    static std::minstd_rand r(20240611u);
    return r;
}
}  // namespace

Vector4 VolumeUtility::RandomColor() {
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    // Drawn in separate declarators, which run from left to right. As arguments of one function
    // call their order would be unspecified, and the channels could swap.
    float r = d(Tints()), g = d(Tints()), b = d(Tints());
    return {r, g, b, 1};
}

// Blends from srcColor to dstColor over 60 calls, counting calls and not time. On the next call
// the old target becomes the source, so the colour goes on without a jump. Both ends start white,
// so the first 60 calls return white.
Vector4 VolumeUtility::GetRandomLerpColor() {
    constexpr int Frames = 60;
    if (resetFrameCount >= Frames) {
        resetFrameCount = 0;
        srcColor = dstColor;
        dstColor = RandomColor();
    }
    // The counter is read before it is raised, so t runs from 0 to 59/60. At count 30, t is 0.5: a
    // channel going from 1 to 0 gives 0.5.
    float t = static_cast<float>(resetFrameCount++) / Frames;
    return srcColor + (dstColor + srcColor * -1.0f) * t;
}

void VolumeUtility::Reset() {
    resetFrameCount = 0;
    srcColor = dstColor = {1, 1, 1, 1};
    // Reseeding matters as much as the colours: without it the sequence after a reset would go on
    // from where it was.
    Tints().seed(20240611u);
}
static const bool kVolumeUtilityReset = RegisterResetHook([] { VolumeUtility::Reset(); });

// ---- CustomPostProcess ----

namespace {
// The comma fold runs from left to right, so the effects join the chain in rising index order. The
// indices are template arguments, which is why a plain loop cannot do this.
template <int Begin, int... I>
void AddCollection(CustomPostProcess& host, std::integer_sequence<int, I...>) {
    (host.AddEffect(std::make_shared<CollectionRenderer<Begin + I>>()), ...);
}
// End is exclusive, hence the "+ 1" where callers name the last effect. A range from 5 to 8
// expands to 0, 1, 2 and adds effects 5, 6 and 7.
template <int Begin, int End>
void AddCollectionRange(CustomPostProcess& host) {
    AddCollection<Begin>(host, std::make_integer_sequence<int, End - Begin>{});
}
}  // namespace

// The order of these calls is the order in which active effects are drawn, each working on the
// picture left by those before it. Moving a line changes the image.
CustomPostProcess::CustomPostProcess() : m_AcitvePostProcessing(std::make_shared<RendererList>()) {
    AddEffect(std::make_shared<DepthFogRenderer>());
    AddEffect(std::make_shared<CloudShadowRenderer>());
    AddCollectionRange<GlitchColorSplit, IrisBlur + 1>(*this);  // glitches, edges, pixelation, iris blur
    AddEffect(std::make_shared<RainRippleRenderer>());
    AddEffect(std::make_shared<SurfaceSnowRenderer>());
    AddEffect(std::make_shared<RaderWaveRenderer>());
    AddEffect(std::make_shared<BulletTimeRenderer>());
    AddCollectionRange<GaussianBlurEffect, TiltShiftBlur + 1>(*this);
    // The iris blur is registered a second time, so an active one runs twice.
    AddEffect(std::make_shared<CollectionRenderer<IrisBlur>>());
    AddCollectionRange<IrisBlurV2, CollectionCount>(*this);
    AddEffect(std::make_shared<ScreenBinarizationRenderer>());
}

void CustomPostProcess::AddEffect(std::shared_ptr<AbstractVolumeRenderer> renderer) {
    m_PostProcessingRenderers.push_back(renderer);
    renderer->Init();
}

// Rebuilds the list in place, keeping the chain's order. It asks each renderer IsActive once, and
// for BulletTime and RaderWave that question advances a timer, so calling this twice in a frame
// would make them run at double speed.
CustomPostProcess::RendererList& CustomPostProcess::GetAcitvePostProcessingRenderers() {
    m_AcitvePostProcessing->clear();
    for (auto& r : m_PostProcessingRenderers)
        if (r->IsActive()) m_AcitvePostProcessing->push_back(r);
    return *m_AcitvePostProcessing;
}

// Renderers get their own Cleanup before the chain lets go of them. Nothing adds them again, so a
// chain that has been cleaned up stays empty.
void CustomPostProcess::Cleanup() {
    for (auto& r : m_PostProcessingRenderers) r->Cleanup();
    m_PostProcessingRenderers = RendererList();
    // An empty list rather than none, so that a later read finds nothing to run.
    m_AcitvePostProcessing = std::make_shared<RendererList>();
}

// The index refers to the active list as last rebuilt, not to all registered renderers. An index
// outside it records no draw, so dest is left unwritten.
void CustomPostProcess::Step(int index, CommandBuffer& cmd, const RenderTargetIdentifier& source,
                             const RenderTargetIdentifier& dest) {
    static const int timeId = Shader::PropertyToID("_EffectTime");
    // Animated effects read the frame's time.
    if (index == 0) cmd.SetGlobalFloat(timeId, static_cast<float>(Clock::Time()));
    RendererList& active = *m_AcitvePostProcessing;
    if (index >= 0 && index < static_cast<int>(active.size())) active[static_cast<size_t>(index)]->Render(cmd, source, dest);
}

// Starts from true, so a key that is neither of the two known ones is allowed.
bool AdaptiveQualityAllows(const char* key) {
    bool allowed = true;
    const std::string k = key;
    if (k == PipelineAdaptivePerformance::CloudShadowKey) PipelineAdaptivePerformance::GetCloudShadowEnable(true, allowed);
    else if (k == PipelineAdaptivePerformance::RadialBlurKey) PipelineAdaptivePerformance::GetRadialBlurEnable(true, allowed);
    return allowed;
}

namespace {
// The current focus transition, drawn while it works.
class FocusTransitionStep : public PostProcessSteps {
public:
    // Asks for one step while a transition is working and none otherwise. Instance may be empty,
    // so it is tested here and again in Step.
    int Prepare() override {
        auto& t = ScreenTransitionSingleFocusSoft::Instance;
        return t && t->IsWorking() ? 1 : 0;
    }
    void Step(int, CommandBuffer& cmd, const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest) override {
        if (auto& t = ScreenTransitionSingleFocusSoft::Instance) t->Draw(cmd, source, dest);
    }
};
}  // namespace

// The shaders are registered first, so they are known by the time a chain is built. The factory
// makes a new chain on each call, while the focus transition is a single shared step.
void InstallCustomPostProcess() {
    RegisterCustomPostProcessShaders();
    RegisterCollectionShaders();
    RegisterTransitionSingleFocusSoftShader();
    PostProcessPass::CustomChainFactory() = [] { return std::make_unique<CustomPostProcess>(); };
    PostProcessPass::Transition() = std::make_shared<FocusTransitionStep>();
    InstallCameraRenderHook();
}

// ---- Scene effects ----

DepthFog::DepthFog() {
    Register(fogStrength);
    Register(fogColor);
    Register(fogHeightScale);
    Register(fogEnableDistance);
    Register(fogEnableDistanceArea);
    Register(fogBaseLevel);
}

CloudShadow::CloudShadow() {
    Register(shadowStrength);
    Register(shadowForLightDirection);
    Register(cloudTexture);
    Register(cloudScale);
    Register(shadowColor);
    Register(shadowCutoffMin);
    Register(shadowCutoffMax);
    Register(maxDistance);
    Register(windSpeedDirection);
    Register(cloudHeight);
}

RainRippel::RainRippel() {
    Register(rainIntensity);
    Register(rainEnableDistance);
    Register(rippleStrength);
    Register(rippleMaskTexture);
    Register(rippleSize);
    Register(rippleFrequency);
    Register(rippleBias);
    Register(flowStrength);
    Register(flowMap);
    Register(flowSpeed);
    Register(flowNormalMap);
}

SurfaceSnow::SurfaceSnow() {
    Register(snowStrength);
    Register(snowTexture);
    Register(snowBias);
    Register(snowSize);
    Register(debugValue);
    Register(sampleOffset);
    Register(blurInt);
}

BulletTime::BulletTime() {
    Register(bulletTimeEnable);
    Register(bulletTimesTime);
    Register(bulletTimesBloomSpeed);
    Register(bulletTimeRadialBlurPower);
    Register(bulletTimeRadialBlurQuality);
    Register(bulletTimeColor);
}

RaderWave::RaderWave() {
    // The wave's origin is not registered with these settings, so RaderWaveRenderer::Render takes
    // it from the components directly.
    Register(raderWaveStrenght);
    Register(raderWaveColor);
    Register(raderAreaColor);
    Register(raderWaveWidth);
    Register(raderWaveSpeed);
    Register(raderWaveTime);
}

ScreenBinarization::ScreenBinarization() { Register(intensity); }

namespace {
const int TexelSizeId = Shader::PropertyToID("_TexelSize");
const int SnowBlurTexId = Shader::PropertyToID("_SnowBlurTex");

Vector4 TexelSize() {
    // The size of one pixel in texture coordinates: at 1920x1080 about (0.00052, 0.00093). The
    // lower bound of 1 avoids a division by zero when the screen has no size.
    return {1.0f / static_cast<float>(std::max(1, Screen::Width())),
            1.0f / static_cast<float>(std::max(1, Screen::Height())), 0, 0};
}

// Runs `record(material, blended settings)` inside a command-buffer sample;
// nothing without a material.
template <class T, class F>
void Recorded(VolumeRenderer<T>& r, CommandBuffer& cmd, const char* sample, F record) {
    // Leaving here records nothing at all, not even a plain copy, so the target keeps what it had.
    if (!r.m_BlitMaterial) return;
    auto s = r.settings();
    cmd.BeginSample(sample);
    record(*r.m_BlitMaterial, *s);
    cmd.EndSample(sample);
}

// The timer of BulletTime and RaderWave: restarted by a reset flag on any
// volume's component, then counting frame steps up to the duration.
template <class T>
bool TimedActive(float& timeCount, float duration, bool active) {
    // Clears the flag on each component, so that one request restarts the timer once and not on
    // every frame.
    for (auto& c : VolumeManager::Instance().Components<T>())
        if (c->m_TimeReset) {
            timeCount = 0;
            c->m_TimeReset = false;
        }
    // Once past the duration the effect stays off until a reset. The time is added after this
    // test: with a duration of 1 and steps of 0.4 the count goes 0.4, 0.8, 1.2, so three calls
    // pass and the fourth returns false.
    if (timeCount > duration) return false;
    timeCount += Clock::DeltaTime();
    return active;
}
}  // namespace

void DepthFogRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                              const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Depth Fog", [&](Material& m, const DepthFog& s) {
        m.SetVector("_DepthFogColor", s.fogColor.value);
        // Four scalars share one vector, so their order here must match the components the shader
        // reads.
        m.SetVector("_FogParameter", {s.fogStrength.value, s.fogHeightScale.value,
                                                    s.fogEnableDistance.value, s.fogEnableDistanceArea.value});
        m.SetFloat("_FogBaseLevel", s.fogBaseLevel.value);
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

bool CloudShadowRenderer::IsActive() {
    // The quality setting is asked only when a volume has the effect active, and can only switch
    // it off.
    return VolumeRenderer<CloudShadow>::IsActive() && AdaptiveQualityAllows("CloudShadow");
}

void CloudShadowRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                 const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Cloud Shadow", [&](Material& m, const CloudShadow& s) {
        m.SetFloat("_CloudShadowMode", s.shadowForLightDirection.value ? 1.0f : 0.0f);
        m.SetTexture("_CloudTex", s.cloudTexture.value);
        m.SetVector("_CloudShadowColor", s.shadowColor.value);
        // The scale is given twice, so the clouds tile equally in both directions; strength and
        // distance travel in the two spare components.
        m.SetVector("_CloudTiling",
                                  {s.cloudScale.value, s.cloudScale.value, s.shadowStrength.value, s.maxDistance.value});
        m.SetVector("_WindFactor", {s.windSpeedDirection.value.x, s.windSpeedDirection.value.y,
                                                  s.shadowCutoffMin.value, s.shadowCutoffMax.value});
        m.SetFloat("_CloudHeight", static_cast<float>(s.cloudHeight.value));
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

void RainRippleRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Rain Ripple", [&](Material& m, const RainRippel& s) {
        m.SetTexture("_RippleTexture", s.rippleMaskTexture.value);
        m.SetTexture("_FlowDownTexture", s.flowMap.value);
        m.SetTexture("_FlowDownNormal", s.flowNormalMap.value);
        m.SetFloat("_RippleStrength", s.rippleStrength.value);
        m.SetFloat("_RippleDiffusionFrequency", s.rippleFrequency.value);
        m.SetFloat("_RippleSize", s.rippleSize.value);
        m.SetFloat("_RainIntensity", s.rainIntensity.value);
        m.SetFloat("_RippleBias", s.rippleBias.value);
        m.SetFloat("_FlowStrength", s.flowStrength.value);
        m.SetFloat("_FlowSpeed", s.flowSpeed.value);
        m.SetFloat("_RainEnableDistance", s.rainEnableDistance.value);
        m.SetVector(TexelSizeId, TexelSize());
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

void SurfaceSnowRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                 const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Surface Snow", [&](Material& m, const SurfaceSnow& s) {
        m.SetVector(TexelSizeId, TexelSize());
        m.SetTexture("_SnowTexture", s.snowTexture.value);
        m.SetFloat("_SnowStrength", s.snowStrength.value);
        m.SetFloat("_SnowBias", s.snowBias.value);
        m.SetFloat("_SnowSize", s.snowSize.value);
        m.SetFloat("_DebugValue", s.debugValue.value);
        m.SetFloat("_SampleOffset", static_cast<float>(s.sampleOffset.value));
        // The blur works at a fraction of the screen size: a value of 4 turns 1920x1080 into
        // 480x270. Values below 1 count as 1, which also avoids dividing by zero.
        const int div = std::max(1, s.blurInt.value);
        cmd.GetTemporaryRT(SnowBlurTexId, Screen::Width() / div, Screen::Height() / div, 0, FilterMode::Bilinear);
        cmd.Blit(source, SnowBlurTexId, m_BlitMaterial, 0);
        // The material reads the blurred target through the global of its name.
        cmd.Blit(source, target, m_BlitMaterial, 1);
        // Released only after pass 1, which still reads the target.
        cmd.ReleaseTemporaryRT(SnowBlurTexId);
    });
}

bool BulletTimeRenderer::IsActive() {
    auto s = settings();
    // The volume's own state is worked out before the call, and the timer advances whatever it
    // says. An effect that is switched off therefore still uses up its duration.
    return TimedActive<BulletTime>(timeCount, s->bulletTimesTime.value, VolumeRenderer<BulletTime>::IsActive());
}

void BulletTimeRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Bullet Time", [&](Material& m, const BulletTime& s) {
        // The last component is the distance travelled so far: 0.5 seconds at speed 10 give 5.
        // IsActive has already added this frame's time.
        m.SetVector("_OriginPos", {0, 0, 0, timeCount * s.bulletTimesBloomSpeed.value});
        m.SetFloat("_BlurPower", s.bulletTimeRadialBlurPower.value);
        m.SetFloat("_BlurQuality", static_cast<float>(s.bulletTimeRadialBlurQuality.value));
        m.SetVector("_BulletTimeColor", s.bulletTimeColor.value);
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

bool RaderWaveRenderer::IsActive() {
    auto s = settings();
    return TimedActive<RaderWave>(timeCount, s->raderWaveTime.value, VolumeRenderer<RaderWave>::IsActive());
}

void RaderWaveRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                               const RenderTargetIdentifier& target) {
    // The origin is a plain field: the highest-priority volume's.
    Vector4 origin{};
    // Each pass overwrites the last, so the component listed last decides. With no component the
    // origin stays at zero.
    for (auto& c : VolumeManager::Instance().Components<RaderWave>()) origin = c->OriginPos();
    Recorded(*this, cmd, "Rader Wave", [&](Material& m, const RaderWave& s) {
        m.SetVector("_OriginPosition", {origin.x, origin.y, origin.z, timeCount * s.raderWaveSpeed.value});
        m.SetVector("_WaveColor", s.raderWaveColor.value);
        m.SetFloat("_RaderWaveWidth", s.raderWaveWidth.value);
        m.SetVector("_RaderAreaColor", s.raderAreaColor.value);
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

void ScreenBinarizationRenderer::Render(CommandBuffer& cmd, const RenderTargetIdentifier& source,
                                        const RenderTargetIdentifier& target) {
    Recorded(*this, cmd, "Screen Binarization", [&](Material& m, const ScreenBinarization& s) {
        m.SetFloat("_BinarizationAmount", s.intensity.value);
        cmd.Blit(source, target, m_BlitMaterial, 0);
    });
}

}  // namespace Corvane
