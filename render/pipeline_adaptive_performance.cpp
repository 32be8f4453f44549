/*
 * Answers the pipeline's quality questions from values held in static optional fields.
 * OnConfigChange, registered with the store as its change callback, re-reads the one value named
 * by the key into its field. The pipeline asks an Overrides object, whose methods go through the
 * static getters, so that object needs no state of its own. An empty field lets the pipeline's
 * value through. The overrides are installed during static initialisation, but the callback is
 * only registered by Init.
 */
#include "render/pipeline_adaptive_performance.h"

#include "helpers/adaptive_performance_config.h"
#include "platform/base/statics.h"
#include "platform/render/quality_overrides.h"

namespace Corvane {

using Glimmora::AdaptivePerformance::AdaptivePerformanceConfig;
using P = PipelineAdaptivePerformance;

namespace {

// Writes result on both paths, so callers may pass an uninitialised variable. The return value
// tells a held value that equals the default apart from nothing held.
template <class T>
bool Held(const std::optional<T>& field, T defaultValue, T& result) {
    result = field ? *field : defaultValue;
    return field.has_value();
}

// A held false switches off; a held true or nothing leaves the own answer.
bool Gate(bool (*getter)(bool, bool&), bool own) {
    // Passing true as the default makes an empty field count as on. A held true therefore cannot
    // revive an effect whose own answer is false.
    bool on = true;
    getter(true, on);
    return own && on;
}

class Overrides : public Platform::QualityOverrides {
public:
    float RenderScale(float stored) const override {
        float r;
        // The stored value goes in as the default, so the returned flag can be ignored: r is right
        // either way.
        P::GetScreenScaleRadio(stored, r);
        return r;
    }
    bool MainLightShadows(bool stored) const override {
        bool r;
        P::GetShadowEnable(stored, r);
        return r;
    }
    int MainLightShadowResolution(int stored) const override {
        int r;
        P::GetShadowResolution(stored, r);
        return r;
    }
    Platform::AntialiasingMode CameraAntialiasing(Platform::AntialiasingMode own) const override {
        return Gate(&P::GetAAEnable, true) ? own : Platform::AntialiasingMode::None;
    }
    bool EffectActive(Platform::PipelineEffect effect, bool own) const override {
        switch (effect) {
            case Platform::PipelineEffect::Bloom: return Gate(&P::GetBloomEnable, own);
            case Platform::PipelineEffect::DepthOfField: return Gate(&P::GetDOFEnable, own);
            case Platform::PipelineEffect::MotionBlur: return Gate(&P::GetMotionBlurEnable, own);
        }
        // Reached by an effect without a case above; its own answer stands.
        return own;
    }
};

void InstallOverrides() { Platform::QualityOverrides::Install(std::make_shared<Overrides>()); }

// The pipeline always consults the class; with nothing held it changes nothing.
const bool kInstalled = (InstallOverrides(), true);
// The fields are process-wide, so without this hook values held before a reset would still apply
// after it.
const bool kReset = Platform::RegisterResetHook([] {
    P::ScreenScaleRadio.reset();
    P::ShadowEnable.reset();
    P::AAEnable.reset();
    P::CloudShadowEnable.reset();
    P::DynamicLightEnable.reset();
    P::DOFEnable.reset();
    P::RadialBlurEnable.reset();
    P::MotionBlurEnable.reset();
    P::ShadowResolution.reset();
    P::BloomEnable.reset();
    P::ScaleVaild = false;
});

}  // namespace

void PipelineAdaptivePerformance::Init() {
    InstallOverrides();
    AdaptivePerformanceConfig::AddOnConfigChangeCallBack(AdaptivePerformanceConfig::Callback(&OnConfigChange));
}

void PipelineAdaptivePerformance::OnConfigChange(const std::string& key) {
    if (key == ScreenScaleRadioKey) {
        ScreenScaleRadio = AdaptivePerformanceConfig::GetFloatConfig(key, 1.0f);
        return;
    }
    if (key == ShadowResolutionKey) {
        ShadowResolution = AdaptivePerformanceConfig::GetIntConfig(key, 512);
        return;
    }
    // An unknown key leaves the pointer null and is ignored, so the store may carry keys meant for
    // others.
    std::optional<bool>* field = key == ShadowKey         ? &ShadowEnable
                                 : key == AAKey           ? &AAEnable
                                 : key == CloudShadowKey  ? &CloudShadowEnable
                                 : key == DynamicLightKey ? &DynamicLightEnable
                                 : key == DOFKey          ? &DOFEnable
                                 : key == RadialBlurKey   ? &RadialBlurEnable
                                 : key == MotionBlurKey   ? &MotionBlurEnable
                                 : key == BloomKey        ? &BloomEnable
                                                          : nullptr;
    if (field) *field = AdaptivePerformanceConfig::GetBoolConfig(key, true);
}

bool PipelineAdaptivePerformance::GetScreenScaleRadio(float defaultValue, float& result) {
    // A held scale is kept while no scale is begun. With 0.8 held and 1.0 stored, the result is
    // 1.0 and false; after BeginScale it is 0.8 and true, without another key change.
    if (!ScaleVaild) {
        result = defaultValue;
        return false;
    }
    return Held(ScreenScaleRadio, defaultValue, result);
}
bool PipelineAdaptivePerformance::GetShadowEnable(bool d, bool& r) { return Held(ShadowEnable, d, r); }
bool PipelineAdaptivePerformance::GetAAEnable(bool d, bool& r) { return Held(AAEnable, d, r); }
bool PipelineAdaptivePerformance::GetCloudShadowEnable(bool d, bool& r) { return Held(CloudShadowEnable, d, r); }
bool PipelineAdaptivePerformance::GetDOFEnable(bool d, bool& r) { return Held(DOFEnable, d, r); }
bool PipelineAdaptivePerformance::GetRadialBlurEnable(bool d, bool& r) { return Held(RadialBlurEnable, d, r); }
bool PipelineAdaptivePerformance::GetMotionBlurEnable(bool d, bool& r) { return Held(MotionBlurEnable, d, r); }
bool PipelineAdaptivePerformance::GetBloomEnable(bool d, bool& r) { return Held(BloomEnable, d, r); }
bool PipelineAdaptivePerformance::GetShadowResolution(int d, int& r) { return Held(ShadowResolution, d, r); }

}  // namespace Corvane
