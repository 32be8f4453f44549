// Lets ten keys of the adaptive-performance configuration store lower the
// render quality while the game runs: render scale (while a scale is begun),
// main-light shadows and their resolution, camera anti-aliasing, and the
// bloom, depth-of-field, motion-blur, radial-blur and cloud-shadow effects.
//
//   PipelineAdaptivePerformance::Init();                        // at start-up
//   AdaptivePerformanceConfig::SetConfig("Shadow", "0");        // shadows off
//   PipelineAdaptivePerformance::BeginScale();                  // "ScreenScaleRadio" now applies
//
// Nothing held: the pipeline's own settings stand. The pipeline asks through
// Platform::QualityOverrides, which this class installs. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace Corvane {

class PipelineAdaptivePerformance {
public:
    struct ScaleRecord {
        int writeFrameCount = 0;
    };

    static constexpr const char* ScreenScaleRadioKey = "ScreenScaleRadio";
    static constexpr const char* ShadowKey = "Shadow";
    static constexpr const char* AAKey = "AA";
    static constexpr const char* CloudShadowKey = "CloudShadow";
    static constexpr const char* DynamicLightKey = "DynamicLight";
    static constexpr const char* DOFKey = "DOF";
    static constexpr const char* RadialBlurKey = "RadialBlur";
    static constexpr const char* MotionBlurKey = "MotionBlur";
    static constexpr const char* ShadowResolutionKey = "ShadowResolution";
    static constexpr const char* BloomKey = "Bloom";

    // Once set, a field is never unset again (tests reset the process statics).
    inline static std::optional<float> ScreenScaleRadio;
    inline static std::optional<bool> ShadowEnable, AAEnable, CloudShadowEnable, DynamicLightEnable, DOFEnable,
        RadialBlurEnable, MotionBlurEnable, BloomEnable;
    inline static std::optional<int> ShadowResolution;
    inline static bool ScaleVaild = false;

    // Registers OnConfigChange with the store (once however often it is called).
    static void Init();
    static void BeginScale() { ScaleVaild = true; }
    static void EndScale() { ScaleVaild = false; }
    static void FlushScaleRadio() {}
    static void OnConfigChange(const std::string& key);

    // True with the held value in `result`; false with `defaultValue`.
    static bool GetScreenScaleRadio(float defaultValue, float& result);  // also false while !ScaleVaild
    static bool GetShadowEnable(bool defaultValue, bool& result);
    static bool GetAAEnable(bool defaultValue, bool& result);
    static bool GetCloudShadowEnable(bool defaultValue, bool& result);
    static bool GetDOFEnable(bool defaultValue, bool& result);
    static bool GetRadialBlurEnable(bool defaultValue, bool& result);
    static bool GetMotionBlurEnable(bool defaultValue, bool& result);
    static bool GetBloomEnable(bool defaultValue, bool& result);
    static bool GetShadowResolution(int defaultValue, int& result);
};

}  // namespace Corvane
