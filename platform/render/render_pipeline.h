// Renderer features and passes of the CPU pipeline, and the volumes whose
// blended parameters drive them.
//
//   renderer.AddFeature(std::make_shared<MyFeature>());   // Create runs now
//   renderer.Render(context, renderingData);              // passes by event
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/app/application.h"
#include "platform/render/quality_overrides.h"
#include "platform/render/render_context.h"

namespace Corvane::Platform {

// Ordering points of the render passes.
enum RenderPassEvent : int {
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

struct CameraData {
    std::string name;
    int pixelWidth = 1, pixelHeight = 1;
    float renderScale = 1;
    bool postProcessEnabled = true;
    AntialiasingMode antialiasing = AntialiasingMode::None;
    AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;
    // Replace NaN and infinite colour values before post-processing.
    bool stopNaN = false;
    // What the opaque pass clears the colour target to.
    Vector4 clearColor{0, 0, 0, 1};
    // Pixel size times render scale, at least 1.
    int ScaledPixelWidth() const { return std::max(1, static_cast<int>(pixelWidth * renderScale)); }
    int ScaledPixelHeight() const { return std::max(1, static_cast<int>(pixelHeight * renderScale)); }
};

// One object to draw: its material and where it sorts and filters.
struct RendererItem {
    std::shared_ptr<Material> material;
    int renderQueue = 2000;
    int layer = 0;
    unsigned renderingLayerMask = 1;
    std::shared_ptr<MaterialPropertyBlock> block;
};

struct FilteringSettings {
    int queueMin = 0, queueMax = 5000;
    int layerMask = -1;
    unsigned renderingLayerMask = 0xFFFFFFFFu;
    bool excludeMotionVectorObjects = false;
    bool Accepts(const RendererItem& r) const {
        return r.renderQueue >= queueMin && r.renderQueue <= queueMax && (layerMask & (1 << r.layer)) != 0 &&
               (renderingLayerMask & r.renderingLayerMask) != 0;
    }
};

struct DrawingSettings {
    std::vector<std::string> shaderTags;  // passes whose "LightMode" tag is one of these
    int sortingCriteria = 23;
};

struct RenderingData {
    CameraData cameraData;
    std::vector<RendererItem> renderers;  // what culling kept, in sorted order
};

// The active pipeline settings: render scale, opaque-texture downsampling and
// main-light shadows. The readers ask the installed QualityOverrides.
struct RenderPipelineAsset {
    float renderScale = 1;
    int opaqueDownsampling = 1;
    bool supportsMainLightShadows = true;
    int mainLightShadowmapResolution = 2048;
    float RenderScale() const;
    bool SupportsMainLightShadows() const;
    int MainLightShadowmapResolution() const;
    // Null when no pipeline settings asset is active.
    static std::shared_ptr<RenderPipelineAsset>& Active();
};

// Draws the items the filter accepts, each with the first pass of its shader
// tagged with one of the drawing tags, over the whole camera colour.
void DrawRenderers(ScriptableRenderContext& context, const RenderingData& data, const DrawingSettings& drawing,
                   const FilteringSettings& filtering);

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;
    int renderPassEvent = AfterRenderingTransparents;
    virtual void OnCameraSetup(CommandBuffer&, const RenderingData&) {}
    virtual void Configure(CommandBuffer&, RenderTextureDescriptor) {}
    virtual void Execute(ScriptableRenderContext& context, const RenderingData& data) = 0;
    virtual void OnCameraCleanup(CommandBuffer&) {}
};

class ScriptableRenderer;

class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;
    std::string name;
    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) = 0;
};

class ScriptableRenderer {
public:
    void AddFeature(std::shared_ptr<ScriptableRendererFeature> f) {
        f->Create();
        m_features.push_back(std::move(f));
    }
    virtual ~ScriptableRenderer() = default;
    void EnqueuePass(ScriptableRenderPass* pass) { m_queue.push_back(pass); }
    RenderTargetIdentifier cameraColorTarget() const { return RenderTargetIdentifier::CameraTarget(); }
    // Enqueues every feature's passes, then runs them in event order (stable):
    // set-up and configure into one buffer, then execute; the clean-ups of
    // every pass run after the last pass.
    virtual void Render(ScriptableRenderContext& context, const RenderingData& data);
    const std::vector<ScriptableRenderPass*>& LastPasses() const { return m_last; }

protected:
    // Runs after every feature enqueued its passes, so at an equal event the
    // features' passes come first.
    virtual void EnqueueBuiltInPasses(const RenderingData&) {}

private:
    std::vector<std::shared_ptr<ScriptableRendererFeature>> m_features;
    std::vector<ScriptableRenderPass*> m_queue, m_last;
};

// A volume parameter: a value and whether the volume overrides it.
template <class T>
struct VolumeParameter {
    T value{};
    bool overrideState = false;
    T min{}, max{};
    bool clamped = false;
    VolumeParameter() = default;
    explicit VolumeParameter(T v, bool over = false) : value(v), overrideState(over) {}
    VolumeParameter(T v, T lo, T hi, bool over = false) : value(v), overrideState(over), min(lo), max(hi), clamped(true) {}
    void Set(T v) {
        if constexpr (std::is_arithmetic_v<T>)
            value = clamped ? std::clamp(v, min, max) : v;
        else
            value = std::move(v);
    }
    void Override(T v) {
        overrideState = true;
        Set(v);
    }
};
using BoolParameter = VolumeParameter<bool>;
using ClampedIntParameter = VolumeParameter<int>;
using ClampedFloatParameter = VolumeParameter<float>;
using FloatParameter = VolumeParameter<float>;
// Colours and vectors (a 2D vector leaves z and w at 0).
using ColorParameter = VolumeParameter<Vector4>;
using VectorParameter = VolumeParameter<Vector4>;
using TextureParameter = VolumeParameter<Ref<Texture>>;

class VolumeComponent {
public:
    virtual ~VolumeComponent() = default;
    virtual bool IsActive() const { return true; }
    virtual bool IsTileCompatible() const { return false; }
    // Blends each overridden parameter of `from` into this one: floats and
    // vectors by weight, other kinds take the value once the weight is above 0.
    void BlendFrom(const VolumeComponent& from, float weight);
    // Parameters in declaration order.
    std::vector<VolumeParameter<bool>*> bools;
    std::vector<VolumeParameter<int>*> ints;
    std::vector<VolumeParameter<float>*> floats;
    std::vector<VolumeParameter<Vector4>*> vectors;
    std::vector<VolumeParameter<Ref<Texture>>*> textures;

protected:
    void Register(VolumeParameter<bool>& p) { bools.push_back(&p); }
    void Register(VolumeParameter<int>& p) { ints.push_back(&p); }
    void Register(VolumeParameter<float>& p) { floats.push_back(&p); }
    void Register(VolumeParameter<Vector4>& p) { vectors.push_back(&p); }
    void Register(VolumeParameter<Ref<Texture>>& p) { textures.push_back(&p); }
};


// The blended values of every enabled volume, low priority first.
class VolumeManager {
public:
    static VolumeManager& Instance();
    void Add(std::shared_ptr<Volume> v);
    void Remove(const std::shared_ptr<Volume>& v);
    void Clear() { m_volumes.clear(); }
    // The blended component of type T, or null when no volume has one.
    template <class T>
    std::shared_ptr<T> Stack() const {
        std::shared_ptr<T> out;
        for (auto* v : Sorted())
            for (auto& c : v->components)
                if (auto t = std::dynamic_pointer_cast<T>(c)) {
                    if (!out) out = std::make_shared<T>();
                    out->BlendFrom(*t, v->Weight());
                }
        return out;
    }

    // The components of type T of every enabled volume, lower priority first
    // (for plain fields that do not blend).
    template <class T>
    std::vector<std::shared_ptr<T>> Components() const {
        std::vector<std::shared_ptr<T>> out;
        for (auto* v : Sorted())
            for (auto& c : v->components)
                if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(std::move(t));
        return out;
    }

private:
    std::vector<const Volume*> Sorted() const;
    std::vector<std::shared_ptr<Volume>> m_volumes;
};

}  // namespace Corvane::Platform
