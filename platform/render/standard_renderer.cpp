/*
 * Renders a camera frame into a private colour target and copies the result to the camera's
 * output. StandardRenderer::Render puts that target into the context as the camera colour for the
 * duration of the base class's Render, and the final copy writes to the output it remembered.
 * Post-processing bounces the image between two temporary targets and brings it back before that
 * copy reads it. The custom chain's switch and factory are process-wide and read when a pass is
 * constructed, so they must be set before the renderer is made; the transition is looked up each
 * frame.
 */
#include "platform/render/standard_renderer.h"

#include <cmath>

#include "platform/base/statics.h"
#include "platform/render/additional_camera_data.h"

namespace Corvane::Platform {

namespace {
const int MainTexId = Shader::PropertyToID("_MainTex");
const int SwapA = Shader::PropertyToID("_PostProcessSwapA");
const int SwapB = Shader::PropertyToID("_PostProcessSwapB");
const char* const StopNaNShader = "Hidden/Pipeline/StopNaN";

// Finite values pass; NaN and infinities become 0.
Ref<Shader> StopNaN() {
    // Registration happens only when the lookup comes back empty, so later calls share the shader
    // registered first.
    if (auto s = Shader::Find(StopNaNShader)) return s;
    return Shader::Register(StopNaNShader, {ShaderPass{"StopNaN", {}, BlendMode::Opaque, [](const PassInputs& in) {
                                                   const Image* src = in.GetImage(MainTexId);
                                                   // The source image is looked up once, when the pixel
                                                   // function is made, and captured by pointer. Without
                                                   // a source every pixel is zero in all four channels,
                                                   // alpha included.
                                                   return PixelFunction([src](double u, double v) {
                                                       if (!src) return Vector4{};
                                                       Vector4 c = src->SamplePoint(u, v);
                                                       auto f = [](float x) { return std::isfinite(x) ? x : 0.0f; };
                                                       return Vector4{f(c.x), f(c.y), f(c.z), f(c.w)};
                                                   });
                                               }}});
}
}  // namespace

DrawObjectsPass::DrawObjectsPass(bool opaque, int evt) : m_opaque(opaque) { renderPassEvent = evt; }

void DrawObjectsPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    // Only the opaque pass clears, since a clear in the transparent pass would wipe out the
    // opaques already drawn. A context without a camera colour skips the clear.
    if (m_opaque)
        if (RenderTexture* t = context.CameraColor().Get()) t->Pixels().Fill(data.cameraData.clearColor);
    FilteringSettings filter;
    // The two ranges are adjacent and do not overlap: 2500 belongs to the opaque pass and 2501 to
    // the transparent one, so no object is drawn by both.
    filter.queueMin = m_opaque ? 0 : 2501;
    filter.queueMax = m_opaque ? 2500 : 5000;
    DrawingSettings drawing;
    drawing.shaderTags = {"Forward"};
    DrawRenderers(context, data, drawing, filter);
}

bool PostProcessPass::sUseCustomPostProcess = true;
// The variable exists for its initialiser, which registers the hook during static initialisation.
// The hook restores the defaults: switch on, no factory, no transition.
static const bool kPostProcessReset = RegisterResetHook([] {
    PostProcessPass::sUseCustomPostProcess = true;
    PostProcessPass::CustomChainFactory() = nullptr;
    PostProcessPass::Transition().reset();
});

// A function-local static is built on first use, so another file's static initialiser can install
// a factory without depending on initialisation order.
std::function<std::unique_ptr<PostProcessSteps>()>& PostProcessPass::CustomChainFactory() {
    static std::function<std::unique_ptr<PostProcessSteps>()> factory;
    return factory;
}

std::shared_ptr<PostProcessSteps>& PostProcessPass::Transition() {
    static std::shared_ptr<PostProcessSteps> transition;
    return transition;
}

PostProcessPass::PostProcessPass(int evt) {
    renderPassEvent = evt;
    // The factory runs once per pass, here. Changing the switch or the factory later does not
    // affect an existing pass, and a pass at any other event gets no custom chain.
    if (sUseCustomPostProcess && evt == BeforeRenderingPostProcessing && CustomChainFactory())
        m_custom = CustomChainFactory()();
}

PostProcessPass::~PostProcessPass() { Cleanup(); }

void PostProcessPass::Cleanup() {
    if (!m_custom) return;
    m_custom->Cleanup();
    m_custom.reset();
}

void PostProcessPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    // Zeroed before the early return, so a frame without post-processing reports 0 and not the
    // count of the frame before.
    m_added = 0;
    if (!data.cameraData.postProcessEnabled) return;
    const int custom = m_custom ? m_custom->Prepare() : 0;
    PostProcessSteps* transition = Transition().get();
    // The transition is capped at one step because only step 0 is recorded below; a Prepare that
    // returns 3 still counts as 1.
    const int transitionSteps = transition ? std::min(1, transition->Prepare()) : 0;
    m_added = custom + transitionSteps;

    auto cmd = CommandBufferPool::Get("PostProcessing");
    RenderTargetIdentifier source = RenderTargetIdentifier::CameraTarget();
    bool allocated = false;
    // Returns the swap target that is not the current source, so no step reads the image it
    // writes. The caller must then set source to the result. With two custom steps the image goes
    // camera to A, A to B, and finally B back to the camera. The targets are requested on first
    // use, so a frame without steps allocates and copies nothing.
    auto next = [&]() -> RenderTargetIdentifier {
        if (!allocated) {
            // Further passes follow, so the swap targets drop multisampling.
            for (int id : {SwapA, SwapB})
                cmd->GetTemporaryRT(id, data.cameraData.ScaledPixelWidth(), data.cameraData.ScaledPixelHeight(), 0,
                                    FilterMode::Bilinear);
            allocated = true;
        }
        return source == RenderTargetIdentifier(SwapA) ? RenderTargetIdentifier(SwapB) : RenderTargetIdentifier(SwapA);
    };
    // Runs ahead of the other steps so that they read finite values; a step that filters
    // neighbouring pixels would otherwise spread a NaN. This blit is not part of m_added.
    if (data.cameraData.stopNaN) {
        static std::shared_ptr<Material> nan;
        if (!nan) nan = std::make_shared<Material>(StopNaN());
        RenderTargetIdentifier dest = next();
        cmd->Blit(source, dest, nan, 0);
        source = dest;
    }
    for (int i = 0; i < custom; ++i) {
        RenderTargetIdentifier dest = next();
        m_custom->Step(i, *cmd, source, dest);
        source = dest;
    }
    if (transitionSteps) {
        RenderTargetIdentifier dest = next();
        transition->Step(0, *cmd, source, dest);
        source = dest;
    }
    // The pipeline's own effects (anti-aliasing, depth of field, motion blur,
    // bloom and the like) are settings only here; the combined pass writes
    // the result back to the camera colour.
    if (allocated) {
        // The latest image is in a swap target at this point, while the final copy reads the
        // camera target. The copy has to be recorded before the releases.
        cmd->Blit(source, RenderTargetIdentifier::CameraTarget());
        cmd->ReleaseTemporaryRT(SwapA);
        cmd->ReleaseTemporaryRT(SwapB);
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void FinalBlitPass::Setup(RenderTargetIdentifier source, RenderTargetIdentifier dest) {
    m_source = std::move(source);
    m_dest = std::move(dest);
}

void FinalBlitPass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    auto cmd = CommandBufferPool::Get("FinalBlit");
    cmd->Blit(m_source, m_dest);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

StandardRenderer::StandardRenderer()
    : m_opaques(std::make_unique<DrawObjectsPass>(true, BeforeRenderingOpaques)),
      m_transparents(std::make_unique<DrawObjectsPass>(false, BeforeRenderingTransparents)),
      m_post(std::make_unique<PostProcessPass>(BeforeRenderingPostProcessing)),
      m_final(std::make_unique<FinalBlitPass>()) {}

StandardRenderer::~StandardRenderer() { Dispose(); }

void StandardRenderer::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    m_post->Cleanup();
}

void StandardRenderer::EnqueueBuiltInPasses(const RenderingData&) {
    EnqueuePass(m_opaques.get());
    EnqueuePass(m_transparents.get());
    EnqueuePass(m_post.get());
    // The destination is the output that Render stored in m_output, because CameraTarget means the
    // private colour target while the passes run. Render must therefore set m_output before this
    // is called.
    m_final->Setup(RenderTargetIdentifier::CameraTarget(),
                   RenderTargetIdentifier(Ref<Texture>(std::static_pointer_cast<Texture>(m_output->SharedAs<Texture>()))));
    EnqueuePass(m_final.get());
}

void StandardRenderer::Render(ScriptableRenderContext& context, const RenderingData& data) {
    if (m_disposed) return;
    Ref<RenderTexture> output = context.CameraColor();
    if (!output) throw InvalidOperationException("The render context has no camera output.");
    const int w = data.cameraData.ScaledPixelWidth(), h = data.cameraData.ScaledPixelHeight();
    // The target is kept between frames and rebuilt only when the scaled size changes. A 40 x 20
    // camera at scale 0.5 gets a 20 x 10 target.
    if (!m_color || m_color->Width() != w || m_color->Height() != h) {
        RenderTextureDescriptor d;
        d.width = w;
        d.height = h;
        d.depthBufferBits = 24;
        m_color = RenderTexture::Make(d, FilterMode::Bilinear);
        m_color->SetName("_CameraColorTexture");
        m_colorRef = Ref<RenderTexture>(m_color);
    }
    m_output = output;
    context.SetCameraColor(m_colorRef);
    // The destructor puts the output back even when a pass throws, so the caller's context does
    // not keep pointing at the private target.
    struct Restore {
        ScriptableRenderContext& c;
        Ref<RenderTexture> o;
        ~Restore() { c.SetCameraColor(o); }
    } restore{context, output};
    ScriptableRenderer::Render(context, data);
}

CameraData MakeCameraData(const Camera& camera) {
    CameraData d;
    if (auto o = camera.GetSceneObject().Get()) d.name = o->Name();
    // A screen that reports 0 still yields a size of at least one pixel.
    d.pixelWidth = std::max(1, Screen::Width());
    d.pixelHeight = std::max(1, Screen::Height());
    const auto& asset = RenderPipelineAsset::Active();
    d.renderScale = asset ? asset->RenderScale() : 1.0f;
    d.postProcessEnabled = camera.RenderPostProcessing();
    d.stopNaN = camera.StopNaN();
    Color c = camera.BackgroundColor();
    d.clearColor = {c.r, c.g, c.b, c.a};
    if (auto extra = camera.GetComponent<AdditionalCameraData>()) {
        d.antialiasing = extra->antialiasing;
        d.antialiasingQuality = extra->antialiasingQuality;
    }
    // Comes after the camera's own mode has been read, so the override has the last word. The
    // quality level is not passed through it.
    d.antialiasing = QualityOverrides::Current().CameraAntialiasing(d.antialiasing);
    return d;
}

}  // namespace Corvane::Platform
