/*
 * Passes the asset's quality reads and the effects' active tests through a single replaceable
 * hook. Each caller hands over its stored value or its own test result and uses whatever comes
 * back, so the stored settings are not changed. The hook is asked on each read, which makes a
 * newly installed one count from the next call.
 */
#include "platform/render/pipeline_settings.h"

namespace Corvane::Platform {

namespace {
std::shared_ptr<const QualityOverrides>& Hook() {
    static std::shared_ptr<const QualityOverrides> hook;
    return hook;
}
}  // namespace

void QualityOverrides::Install(std::shared_ptr<const QualityOverrides> hook) { Hook() = std::move(hook); }

const QualityOverrides& QualityOverrides::Current() {
    static const QualityOverrides none;
    // The reference does not keep the hook alive: fetch it anew for each use, since Install may
    // release the old one.
    return Hook() ? *Hook() : none;
}

float RenderPipelineAsset::RenderScale() const { return QualityOverrides::Current().RenderScale(renderScale); }
bool RenderPipelineAsset::SupportsMainLightShadows() const {
    return QualityOverrides::Current().MainLightShadows(supportsMainLightShadows);
}
int RenderPipelineAsset::MainLightShadowmapResolution() const {
    return QualityOverrides::Current().MainLightShadowResolution(mainLightShadowmapResolution);
}

Bloom::Bloom() {
    Register(threshold);
    Register(intensity);
    Register(scatter);
    Register(clamp);
    Register(highQualityFiltering);
    Register(skipIterations);
}
bool Bloom::IsActive() const {
    // The default intensity of 0 makes the effect's own answer false; the hook can overrule either
    // answer.
    return QualityOverrides::Current().EffectActive(PipelineEffect::Bloom, intensity.value > 0.0f);
}

DepthOfField::DepthOfField() {
    Register(mode);
    Register(gaussianStart);
    Register(gaussianEnd);
    Register(gaussianMaxRadius);
    Register(highQualitySampling);
    Register(focusDistance);
    Register(aperture);
    Register(focalLength);
    Register(bladeCount);
    Register(bladeCurvature);
    Register(bladeRotation);
}
bool DepthOfField::IsActive() const {
    // Gaussian and Bokeh both count as on.
    return QualityOverrides::Current().EffectActive(PipelineEffect::DepthOfField, mode.value != Off);
}

MotionBlur::MotionBlur() {
    Register(quality);
    Register(intensity);
    Register(clamp);
}
bool MotionBlur::IsActive() const {
    return QualityOverrides::Current().EffectActive(PipelineEffect::MotionBlur, intensity.value > 0.0f);
}

}  // namespace Corvane::Platform
