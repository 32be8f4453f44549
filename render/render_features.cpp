/*
 * Runs two screen effects as passes after the transparent objects: one copies the camera colour
 * into a texture and then draws the "Grab" shader passes, the other sends the camera image through
 * a material and back. Both are gated by process-wide switches in RenderFeatureUtil, whose setters
 * also lower or restore the render scale. Each feature builds its passes in Create, then hands
 * them the camera target and enqueues them in AddRenderPasses. A pass acquires its temporary
 * texture during setup, uses it in Execute and releases it in cleanup, so those steps must stay in
 * that order.
 */
#include "render/render_features.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Corvane {

using namespace Platform;

// Reset repeats these four starting values, so a change here has to be made there too.
float RenderFeatureUtil::Scale = 0.9f;
bool RenderFeatureUtil::_enableTransitionsFX = false;
bool RenderFeatureUtil::_enableGrab = false;
float RenderFeatureUtil::_currScale = 1;

namespace {
// The tolerance is a millionth of the larger magnitude, with a tiny floor so that two zeros still
// compare equal. For 1 and 0.9 the difference of 0.1 is far above 0.000001, so they count as
// different.
bool Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
}
const int GrabbedTextureId = Shader::PropertyToID("_CameraOpaqueTexture");
const int TransitionsTempId = Shader::PropertyToID("_CameraTargetTransitionsFX");
}  // namespace

void RenderFeatureUtil::SetEnableTransitionsFX(bool v) {
    _enableTransitionsFX = v;
    _UpdateRenderScale();
}
void RenderFeatureUtil::SetEnableGrab(bool v) {
    _enableGrab = v;
    _UpdateRenderScale();
}
// Only the statics go back; the active asset keeps its renderScale until a setter runs again.
void RenderFeatureUtil::Reset() {
    Scale = 0.9f;
    _enableTransitionsFX = _enableGrab = false;
    _currScale = 1;
}
void RenderFeatureUtil::_UpdateRenderScale() {
    if (_enableGrab || _enableTransitionsFX) {
        // Scale is taken only while the current value is still 1, so the second switch does not
        // apply it again. Grab on gives 0.9, transitions on keeps 0.9, grab off keeps 0.9, and
        // transitions off returns to 1. A Scale changed while either switch is on waits until both
        // have been off.
        if (Approximately(1, _currScale)) _currScale = Scale;
    } else {
        _currScale = 1;
    }
    // Without an active asset the value is still kept in _currScale, and the next setter call
    // passes it on.
    if (auto& asset = RenderPipelineAsset::Active()) asset->renderScale = _currScale;
}

void GrabColorTexturePassFeature::Create() {
    m_ScriptablePass = std::make_unique<CustomRenderPass>();
    m_ScriptablePass->renderPassEvent = AfterRenderingTransparents;
    m_GrabPass = std::make_unique<GrabPass>();
    // One event later than the copy, so the "Grab" shaders drawn here can read the finished
    // texture.
    m_GrabPass->renderPassEvent = AfterRenderingTransparents + 1;
}

void GrabColorTexturePassFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    if (!RenderFeatureUtil::EnableGrab()) return;
    auto& asset = RenderPipelineAsset::Active();
    // With no active asset the downsampling mode is 0, which means a full-size copy.
    m_ScriptablePass->Setup(renderer.cameraColorTarget(), asset ? asset->opaqueDownsampling : 0);
    // The renderer gets raw pointers while the feature keeps ownership, so the feature must live
    // until the queued passes have run.
    renderer.EnqueuePass(m_ScriptablePass.get());
    renderer.EnqueuePass(m_GrabPass.get());
}

void GrabColorTexturePassFeature::CustomRenderPass::Setup(RenderTargetIdentifier target, int downsampling) {
    source = std::move(target);
    m_DownsamplingMethod = downsampling;
}

void GrabColorTexturePassFeature::CustomRenderPass::Configure(CommandBuffer& cmd, RenderTextureDescriptor desc) {
    desc.msaaSamples = 1;
    desc.depthBufferBits = 0;
    // Mode 1 halves each side, modes 2 and 3 quarter it, and other values keep it. A 1920 x 1080
    // target becomes 960 x 540 or 480 x 270.
    int div = m_DownsamplingMethod == 1 ? 2 : (m_DownsamplingMethod == 2 || m_DownsamplingMethod == 3) ? 4 : 1;
    // A target narrower than the divisor keeps one texel.
    desc.width = std::max(1, desc.width / div);
    desc.height = std::max(1, desc.height / div);
    cmd.GetTemporaryRT(GrabbedTextureId, desc, FilterMode::Bilinear);
}

void GrabColorTexturePassFeature::CustomRenderPass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    auto cmd = CommandBufferPool::Get("GrabColorTexturePass");
    cmd->Clear();
    cmd->Blit(source, GrabbedTextureId);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void GrabColorTexturePassFeature::CustomRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(GrabbedTextureId);
}

void GrabColorTexturePassFeature::GrabPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    auto cmd = CommandBufferPool::Get();
    cmd->BeginSample("GrabPass");
    // Submitted on its own so that the sample opens before the draws, which go straight to the
    // context and not through this buffer.
    context.ExecuteCommandBuffer(*cmd);
    // The same buffer is filled again below; without the clear, the opening of the sample would be
    // submitted a second time.
    cmd->Clear();
    DrawingSettings drawing{{"Grab"}, 23};
    FilteringSettings filtering;  // every queue, layer and rendering layer
    try {
        DrawRenderers(context, data, drawing, filtering);
    } catch (...) {
        // The sample is closed and the buffer returned to the pool before the exception goes on;
        // otherwise the sample would stay open and the buffer would be lost to the pool.
        cmd->EndSample("GrabPass");
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
        throw;
    }
    cmd->EndSample("GrabPass");
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    CommandBufferPool::Release(cmd);
}

bool TransitionsFXRenderPassFeature::enabled = false;
std::shared_ptr<Material> TransitionsFXRenderPassFeature::CurrentMaterial;

void TransitionsFXRenderPassFeature::Create() {
    m_ScriptablePass = std::make_unique<CustomRenderPass>();
    // Ten events later puts the transition after both grab passes, so it covers what they drew.
    m_ScriptablePass->renderPassEvent = AfterRenderingTransparents + 10;
}

void TransitionsFXRenderPassFeature::AddRenderPasses(ScriptableRenderer& renderer, const RenderingData& data) {
    // The camera is matched by its exact name, so other cameras never get the transition. The
    // enabled flag is not tested here but inside the pass, which then does nothing when it is
    // queued.
    if (!RenderFeatureUtil::EnableTransitionsFX() || !CurrentMaterial || data.cameraData.name != "Stage Camera") return;
    m_ScriptablePass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(m_ScriptablePass.get());
}

void TransitionsFXRenderPassFeature::CustomRenderPass::OnCameraSetup(CommandBuffer& cmd, const RenderingData& data) {
    if (!enabled) return;
    cmd.GetTemporaryRT(TransitionsTempId, data.cameraData.ScaledPixelWidth(), data.cameraData.ScaledPixelHeight(), 0,
                       FilterMode::Bilinear);
}

void TransitionsFXRenderPassFeature::CustomRenderPass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    // Without the temporary target there is nothing to copy through.
    if (!enabled || !CurrentMaterial) return;
    auto cmd = CommandBufferPool::Get("CameraTransitionsFX");
    cmd->Clear();
    // The image goes out to the temporary target and comes back through pass 0 of the material,
    // because a draw cannot dependably read the target it is writing.
    cmd->Blit(_renderTargetIdentifier, TransitionsTempId);
    cmd->Blit(TransitionsTempId, _renderTargetIdentifier, CurrentMaterial, 0);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void TransitionsFXRenderPassFeature::CustomRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(TransitionsTempId);
}

}  // namespace Corvane
