// The collection of full-screen effects the custom post-processing chain
// registers: glitches, edge detection, pixelation, blurs, sharpening,
// vignettes and colour adjustments. Every effect is described by one table
// row (name, shader, parameters, passes); CollectionEffect<N> is the volume
// component of row N and CollectionRenderer<N> its renderer.
//
//   auto v = std::make_shared<CollectionEffect<VignetteRound>>();
//   v->Float("intensity").Override(0.8f);   // the first parameter gates the effect
//
// Parameter p feeds the shader property "_" + p with its first letter raised
// ("blurRadius" -> "_BlurRadius"). Main thread only.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "render/custom_post_process.h"

namespace Corvane {

// Rows of the collection, in the order the chain registers them.
enum CollectionIndex : int {
    GlitchColorSplit, GlitchColorSplitRadial, GlitchColorSplitDirectional, GlitchBlockShift, GlitchLineBlock,
    GlitchTileJitter, GlitchScanLineJitter, GlitchDigitalStripe, GlitchAnalogNoise, GlitchScreenJump,
    GlitchScreenShake, GlitchWaveJitter, GlitchBlockColorSwap, GlitchChannelDrop, GlitchInterlace, GlitchFlicker,
    GlitchNoiseBands,
    EdgeDetectionRoberts, EdgeDetectionRobertsNeon, EdgeDetectionRobertsBackdrop, EdgeDetectionSobel,
    EdgeDetectionSobelNeon, EdgeDetectionSobelBackdrop, EdgeDetectionScharr, EdgeDetectionScharrNeon,
    EdgeDetectionScharrBackdrop,
    PixelateSquare, PixelateRectangle, PixelateCircle, PixelateDiamond, PixelateHexagon, PixelateHexagonGrid,
    PixelateTriangle, PixelateSector, PixelateLed,
    IrisBlur,
    GaussianBlurEffect, BoxBlur, KawaseBlur, DualBoxBlur, DualGaussianBlur, DualKawaseBlur, DualTentBlur, BokehBlur,
    TiltShiftBlur,
    IrisBlurV2, GrainyBlur, RadialBlur, RadialBlurV2, DirectionalBlur,
    SharpenUnsharpMask, SharpenLaplacian, SharpenFast,
    VignetteRound, VignetteSquare, VignetteAurora, VignetteLens, VignetteTinted,
    ColorBrightness, ColorContrast, ColorSaturation, ColorHueShift, ColorTint, ColorGrayscale, ColorInvert,
    ColorSepia, ColorExposure, ColorWhiteBalance, ColorLensFilter,
    CollectionCount
};

struct CollectionParam {
    enum class Kind { Float, Int, Bool, Color };
    const char* name;
    Kind kind;
    float def;  // Float, Int, Bool
    float min, max;
    Platform::Vector4 color;  // Color
};

struct CollectionRecording;
struct CollectionEffectInfo {
    const char* name;    // the volume component's name
    const char* sample;  // the renderer's command-buffer sample
    const char* shader;  // "Hidden/PostProcessing/<Group>/<Name>"
    std::vector<CollectionParam> params;  // the first gates: active while above 0 (or true)
    // Records the effect; null records one copy through pass 0.
    void (*record)(const CollectionRecording&) = nullptr;
    // Also off while this adaptive key holds false ("" for none).
    const char* adaptiveKey = "";
};

// The rows, indexed by CollectionIndex.
const std::vector<CollectionEffectInfo>& CollectionEffects();

class CollectionSetting : public VolumeSetting {
public:
    explicit CollectionSetting(const CollectionEffectInfo& info);
    CollectionSetting(const CollectionSetting&) = delete;
    CollectionSetting& operator=(const CollectionSetting&) = delete;
    const CollectionEffectInfo& Info() const { return *m_info; }
    // Parameters by name; ArgumentException when the effect has none of that name and kind.
    Platform::FloatParameter& Float(std::string_view name);
    Platform::VolumeParameter<int>& Int(std::string_view name);
    Platform::BoolParameter& Bool(std::string_view name);
    Platform::ColorParameter& Color(std::string_view name);
    int IntValue(std::string_view name) const { return const_cast<CollectionSetting*>(this)->Int(name).value; }
    bool IsActive() const override;
    std::string GetShaderName() const override { return m_info->shader; }
    // Sets every parameter's shader property on the material.
    void Apply(Platform::Material& material) const;

private:
    const CollectionParam* Find(std::string_view name, CollectionParam::Kind kind) const;
    const CollectionEffectInfo* m_info;
    std::deque<Platform::FloatParameter> m_floats;
    std::deque<Platform::VolumeParameter<int>> m_ints;
    std::deque<Platform::BoolParameter> m_bools;
    std::deque<Platform::ColorParameter> m_colors;
};

template <int N>
class CollectionEffect : public CollectionSetting {
public:
    CollectionEffect() : CollectionSetting(CollectionEffects()[N]) {}
};

// What a row's recorder gets.
struct CollectionRecording {
    Platform::CommandBuffer& cmd;
    const std::shared_ptr<Platform::Material>& material;
    const Platform::RenderTargetIdentifier& source;
    const Platform::RenderTargetIdentifier& target;
    const CollectionSetting& settings;
};

void RecordCollectionEffect(const CollectionRecording& r);

template <int N>
class CollectionRenderer : public VolumeRenderer<CollectionEffect<N>> {
public:
    std::string TypeName() const override { return std::string(CollectionEffects()[N].name) + "Renderer"; }
    bool IsActive() override {
        return VolumeRenderer<CollectionEffect<N>>::IsActive() &&
               AdaptiveQualityAllows(CollectionEffects()[N].adaptiveKey);
    }
    void Render(Platform::CommandBuffer& cmd, const Platform::RenderTargetIdentifier& source,
                const Platform::RenderTargetIdentifier& target) override {
        if (!this->m_BlitMaterial) return;
        auto s = this->settings();
        RecordCollectionEffect({cmd, this->m_BlitMaterial, source, target, *s});
    }
};

void RegisterCollectionShaders();

}  // namespace Corvane
