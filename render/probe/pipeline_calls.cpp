/*
 * Fills the probe's call table with handlers that exercise the render pipeline: blur, screen grab,
 * render scale, adaptive quality and mesh textures. A handler takes its arguments by position from
 * JSON, runs the engine code on a small scene or on plain values, and answers in JSON. The active
 * pipeline asset, the volume manager, the grab and scale switches and the adaptive-quality state
 * are shared between calls. Calls that set a switch leave it set for later ones, while the two
 * rendering calls put back what they changed. The asset has to be installed before a handler runs.
 */
#include <memory>

#include "helpers/adaptive_performance_config.h"
#include "platform/render/pipeline_settings.h"
#include "render/gaussian_blur.h"
#include "render/mesh_object.h"
#include "render/pipeline_adaptive_performance.h"
#include "render/probe/probe_values.h"
#include "render/render_features.h"

namespace Corvane::RenderProbe {

using Glimmora::AdaptivePerformance::AdaptivePerformanceConfig;
using P = PipelineAdaptivePerformance;

namespace {
// The out value is reported whichever way the flag came back, so a reader of the answer must look
// at "held" first.
json GetterAnswer(bool held, json result) { return {{"held", held}, {"result", std::move(result)}}; }
}  // namespace

void RegisterPipelineCalls(std::map<std::string, Probe::Call>& c) {
    using R = const Probe::Request&;
    // Handlers below dereference Active() without a check, so an asset must be in place first.
    // Registering again swaps in a new asset with default fields.
    RenderPipelineAsset::Active() = std::make_shared<RenderPipelineAsset>();

    // Gaussian blur over a camera image.
    c["GaussianBlur.Render"] = [](R r) {
        Args a(r.args);
        // Without argument 1 nothing is overridden, so the blur runs on its component's defaults.
        const json& s = a.Has(1) ? a.Object(1) : json::object();
        // The 1x1 size is a placeholder: the request's image replaces the pixels, and the camera
        // data further down takes its width and height from this target.
        auto cam = RenderTexture::Create(1, 1);
        cam->Pixels() = a.Img(0);
        auto vol = std::make_shared<Volume>();
        auto blur = std::make_shared<GaussianBlurVolume>();
        // Keys are tested one by one so that a missing one leaves its parameter not overridden,
        // which differs from overriding it with the default. A value of the wrong type throws
        // here, before the volume is added, so nothing needs undoing.
        if (s.contains("Enable")) blur->Enable.Override(s["Enable"].get<bool>());
        if (s.contains("BlurTimes")) blur->BlurTimes.Override(s["BlurTimes"].get<int>());
        if (s.contains("BlurRange")) blur->BlurRange.Override(s["BlurRange"].get<float>());
        if (s.contains("RTDownSampling")) blur->RTDownSampling.Override(s["RTDownSampling"].get<int>());
        vol->components.push_back(blur);
        // The manager is shared by all calls. From here on each way out has to remove the volume,
        // or the blur would show up in later renders.
        VolumeManager::Instance().Add(vol);
        ScriptableRenderContext ctx(cam, 4);
        auto feature = std::make_shared<GaussianBlurRenderFeature>();
        feature->settings.shader = RegisterGaussianBlurShader();
        ScriptableRenderer renderer;
        renderer.AddFeature(feature);
        RenderingData data;
        // "postProcess": false renders the same scene with the camera's post-processing flag off,
        // which allows a comparison with the volume still present.
        data.cameraData = {"Main Camera", cam->Width(), cam->Height(), 1, s.value("postProcess", true)};
        try {
            renderer.Render(ctx, data);
        } catch (...) {
            VolumeManager::Instance().Remove(vol);
            throw;
        }
        VolumeManager::Instance().Remove(vol);
        return json{{"image", J(cam->Pixels())}, {"log", Log(ctx)}};
    };

    // Screen grab and the render-scale switch.
    auto scaleState = [] {
        // All the fields are read back after a change, so an answer also shows what one switch did
        // to the others.
        return json{{"enableGrab", RenderFeatureUtil::EnableGrab()},
                    {"enableTransitionsFX", RenderFeatureUtil::EnableTransitionsFX()},
                    {"scale", RenderFeatureUtil::Scale}, {"currScale", RenderFeatureUtil::CurrentScale()},
                    {"renderScale", RenderPipelineAsset::Active()->renderScale}};
    };
    c["RenderFeatureUtil.SetEnableGrab"] = [scaleState](R r) {
        // The new state outlives the call, so a sequence of requests can build on it.
        RenderFeatureUtil::SetEnableGrab(Args(r.args).Bool(0));
        return scaleState();
    };
    c["RenderFeatureUtil.SetEnableTransitionsFX"] = [scaleState](R r) {
        RenderFeatureUtil::SetEnableTransitionsFX(Args(r.args).Bool(0));
        return scaleState();
    };
    c["RenderFeatureUtil.SetScale"] = [scaleState](R r) {
        // Written straight to the field, with no setter in between; the answer then shows whether
        // the other scale values have followed.
        RenderFeatureUtil::Scale = Args(r.args).F(0);
        return scaleState();
    };
    c["RenderFeatureUtil.State"] = [scaleState](R) { return scaleState(); };
    c["GrabColorTexturePassFeature.Render"] = [](R r) {
        Args a(r.args);
        static const int grabId = Shader::PropertyToID("_CameraOpaqueTexture");
        auto cam = RenderTexture::Create(1, 1);
        cam->Pixels() = a.Img(0);
        // A Grab-tagged object that keeps a copy of what it sees and draws nothing.
        auto seen = std::make_shared<Image>();
        // Stays false when the reader's pass is not drawn, and the answer then carries null for
        // "grab" rather than an empty image.
        bool drawn = false;
        auto reader = Shader::Register(
            "Probe/GrabReader", {ShaderPass{"Grab", {{"LightMode", "Grab"}}, BlendMode::Additive,
                                            [seen, &drawn](const PassInputs& in) -> PixelFunction {
                                                // Copied during the draw, so the answer can be built
                                                // after the render has finished with its inputs.
                                                if (const Image* g = in.GetImage(grabId)) *seen = *g;
                                                drawn = true;
                                                // Under additive blending, zero colour leaves the
                                                // target as it was.
                                                return [](double, double) { return Vector4{}; };
                                            }}});
        auto& asset = *RenderPipelineAsset::Active();
        // The asset and the grab switch belong to all calls, so both are noted here and put back
        // after the render.
        int savedDownsampling = asset.opaqueDownsampling;
        bool savedGrab = RenderFeatureUtil::EnableGrab();
        asset.opaqueDownsampling = a.Int(1);
        RenderFeatureUtil::SetEnableGrab(true);
        ScriptableRenderContext ctx(cam, 4);
        ScriptableRenderer renderer;
        renderer.AddFeature(std::make_shared<GrabColorTexturePassFeature>());
        RenderingData data;
        data.cameraData = {"Main Camera", cam->Width(), cam->Height(), 1, true};
        data.renderers.push_back({std::make_shared<Material>(reader), 3000, 0, 1, nullptr});
        renderer.Render(ctx, data);
        RenderFeatureUtil::SetEnableGrab(savedGrab);
        asset.opaqueDownsampling = savedDownsampling;
        return json{{"grab", drawn ? J(*seen) : json()}, {"log", Log(ctx)}};
    };

    // Adaptive render quality.
    c["AdaptivePerformanceConfig.SetConfig"] = [](R r) {
        Args a(r.args);
        return json(AdaptivePerformanceConfig::SetConfig(a.Str(0), a.Str(1)));
    };
    // These four work on static state and answer null; their effect has to be observed through
    // other calls, such as the getters below.
    c["PipelineAdaptivePerformance.Init"] = [](R) { P::Init(); return json(); };
    c["PipelineAdaptivePerformance.BeginScale"] = [](R) { P::BeginScale(); return json(); };
    c["PipelineAdaptivePerformance.EndScale"] = [](R) { P::EndScale(); return json(); };
    c["PipelineAdaptivePerformance.FlushScaleRadio"] = [](R) { P::FlushScaleRadio(); return json(); };
    c["PipelineAdaptivePerformance.GetScreenScaleRadio"] = [](R r) {
        float v;
        bool held = P::GetScreenScaleRadio(Args(r.args).F(0), v);
        return GetterAnswer(held, v);
    };
    c["PipelineAdaptivePerformance.GetShadowResolution"] = [](R r) {
        int v;
        bool held = P::GetShadowResolution(Args(r.args).Int(0), v);
        return GetterAnswer(held, v);
    };
    // The getters share one signature, so a row here is enough to expose another: the row
    // {"GetBloomEnable", ...} becomes the call "PipelineAdaptivePerformance.GetBloomEnable".
    const std::pair<const char*, bool (*)(bool, bool&)> boolGetters[] = {
        {"GetShadowEnable", &P::GetShadowEnable},         {"GetAAEnable", &P::GetAAEnable},
        {"GetCloudShadowEnable", &P::GetCloudShadowEnable}, {"GetDOFEnable", &P::GetDOFEnable},
        {"GetRadialBlurEnable", &P::GetRadialBlurEnable}, {"GetMotionBlurEnable", &P::GetMotionBlurEnable},
        {"GetBloomEnable", &P::GetBloomEnable},
    };
    for (auto [name, getter] : boolGetters)
        c[std::string("PipelineAdaptivePerformance.") + name] = [getter](R r) {
            bool v;
            bool held = getter(Args(r.args).Bool(0), v);
            return GetterAnswer(held, v);
        };
    c["RenderPipelineAsset.Read"] = [](R r) {
        // Works on an asset of its own, not the active one. Raw fields go in and the accessors are
        // read, so the answer shows what the accessors make of them.
        const json& o = Args(r.args).Object(0);
        RenderPipelineAsset asset;
        asset.renderScale = o.value("renderScale", 1.0f);
        asset.supportsMainLightShadows = o.value("supportsMainLightShadows", true);
        asset.mainLightShadowmapResolution = o.value("mainLightShadowmapResolution", 2048);
        return json{{"renderScale", asset.RenderScale()},
                    {"supportsMainLightShadows", asset.SupportsMainLightShadows()},
                    {"mainLightShadowmapResolution", asset.MainLightShadowmapResolution()}};
    };
    c["CameraData.Antialiasing"] = [](R r) {
        int mode = Args(r.args).Int(0);
        // Checked before the cast, since the number becomes an enum value: 2 passes, 3 and -1 are
        // refused.
        if (mode < 0 || mode > 2) throw BadRequest("anti-aliasing modes are 0..2");
        return json(static_cast<int>(QualityOverrides::Current().CameraAntialiasing(static_cast<AntialiasingMode>(mode))));
    };
    c["Bloom.IsActive"] = [](R r) {
        // The component is asked directly, without being placed in a volume, so the answer depends
        // on its own parameters and not on blending.
        Bloom b;
        b.intensity.Override(Args(r.args).F(0));
        return json(b.IsActive());
    };
    c["DepthOfField.IsActive"] = [](R r) {
        DepthOfField d;
        d.mode.Override(Args(r.args).Int(0));
        return json(d.IsActive());
    };
    c["MotionBlur.IsActive"] = [](R r) {
        MotionBlur m;
        m.intensity.Override(Args(r.args).F(0));
        return json(m.IsActive());
    };

    // Mesh texture.
    c["MeshObject.OnWillRenderObject"] = [](R r) {
        Args a(r.args);
        Scratch scratch;
        auto go = scratch.Make("mesh");
        // Argument 0 decides whether a renderer is there before the MeshObject arrives. The count
        // in the answer then tells whether one was added or the existing one was used.
        if (a.Bool(0)) go->AddComponent<MeshRenderer>();
        auto mo = go->AddComponent<MeshObject>();
        Ref<Texture2D> tex;
        if (a.Bool(1)) mo->MainTex = tex = Texture2D::Create(1, 1);
        mo->OnWillRenderObject();
        auto renderer = go->GetComponent<MeshRenderer>();
        static const int mainTex = Shader::PropertyToID("_MainTex");
        // A missing renderer, property block or texture gives false through the short circuit. The
        // comparison is by address, so it must be this very texture and not one with equal pixels.
        bool shows = renderer && renderer->PropertyBlock() && tex &&
                     renderer->PropertyBlock()->FindTexture(mainTex) == tex.Get();
        // Destroyed after the comparison above, which needs the live texture.
        if (tex) tex->Destroy();
        return json{{"renderers", go->GetComponents<MeshRenderer>().size()}, {"showsMainTex", shows}};
    };
}

}  // namespace Corvane::RenderProbe
