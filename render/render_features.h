// Screen grab and full-screen transitions, and the switch that turns them on
// and lowers the render scale while either is on.
//
//   RenderFeatureUtil::SetEnableGrab(true);   // render scale -> Scale (0.9)
//   renderer.AddFeature(std::make_shared<GrabColorTexturePassFeature>());
#pragma once

#include <memory>
#include <string>

#include "platform/render/render_pipeline.h"

namespace Corvane {

// All state is static and shared by every camera and renderer in the process. The features only
// read the switches; changes go through the setters, which recompute the scale each time.
class RenderFeatureUtil {
public:
    // Read at the moment the first effect turns on, so set it before that for it to take effect.
    static float Scale;
    static bool EnableTransitionsFX() { return _enableTransitionsFX; }
    static void SetEnableTransitionsFX(bool v);
    static bool EnableGrab() { return _enableGrab; }
    static void SetEnableGrab(bool v);
    // This is 1 while both switches are off.
    static float CurrentScale() { return _currScale; }
    // Back to the initial values (tests).
    static void Reset();

private:
    static void _UpdateRenderScale();
    static bool _enableTransitionsFX, _enableGrab;
    static float _currScale;
};

// Create must come before AddRenderPasses, which uses the passes without checking that they exist.
class GrabColorTexturePassFeature : public Platform::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, const Platform::RenderingData& data) override;

private:
    class CustomRenderPass : public Platform::ScriptableRenderPass {
    public:
        // 0 copies at full size, 1 at half, 2 and 3 at a quarter of each side.
        int m_DownsamplingMethod = 0;
        // Setup refreshes this each time the pass is queued, so it follows the current camera's
        // target.
        Platform::RenderTargetIdentifier source;
        void Setup(Platform::RenderTargetIdentifier cameraColorTarget, int downsampling);
        void Configure(Platform::CommandBuffer& cmd, Platform::RenderTextureDescriptor desc) override;
        void Execute(Platform::ScriptableRenderContext& context, const Platform::RenderingData& data) override;
        void OnCameraCleanup(Platform::CommandBuffer& cmd) override;
    };
    // Has no Setup and no temporary target of its own; it depends on the copy made by the pass
    // queued before it.
    class GrabPass : public Platform::ScriptableRenderPass {
    public:
        void Execute(Platform::ScriptableRenderContext& context, const Platform::RenderingData& data) override;
    };
    // Null until Create; calling Create again replaces both passes, so pointers queued earlier
    // would then dangle.
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
    std::unique_ptr<GrabPass> m_GrabPass;
};

class TransitionsFXRenderPassFeature : public Platform::ScriptableRendererFeature {
public:
    // A second gate beside EnableTransitionsFX: that one decides whether the pass is queued, this
    // one whether a queued pass does any work. Both must be true, and a material set, for the
    // transition to show.
    static bool enabled;
    // Shared with whoever sets it; while it is null no pass is queued.
    static std::shared_ptr<Platform::Material> CurrentMaterial;
    void Create() override;
    void AddRenderPasses(Platform::ScriptableRenderer& renderer, const Platform::RenderingData& data) override;

private:
    class CustomRenderPass : public Platform::ScriptableRenderPass {
    public:
        Platform::RenderTargetIdentifier _renderTargetIdentifier;
        // Must run before Execute, which both reads from and writes back to this target.
        void Setup(Platform::RenderTargetIdentifier target) { _renderTargetIdentifier = std::move(target); }
        void OnCameraSetup(Platform::CommandBuffer& cmd, const Platform::RenderingData& data) override;
        void Execute(Platform::ScriptableRenderContext& context, const Platform::RenderingData& data) override;
        void OnCameraCleanup(Platform::CommandBuffer& cmd) override;
    };
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace Corvane
