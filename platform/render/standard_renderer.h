// The pipeline's own renderer: the built-in passes (opaques, transparents,
// the main post-processing, the final copy) with the features' passes sorted
// by event around them, drawing into a colour target of pixel size times
// render scale that the final copy brings to the camera's output.
//
//   StandardRenderer renderer;
//   renderer.AddFeature(feature);
//   renderer.Render(context, MakeCameraFrame(camera, items));   // context.CameraColor() is the output
//
// Main thread only. The renderer owns its colour target and its passes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/render/render_pipeline.h"

namespace Corvane::Platform {

// Full-screen steps that a system part adds at the start of the main
// post-processing chain.
class PostProcessSteps {
public:
    virtual ~PostProcessSteps() = default;
    // How many steps run this frame; called once per frame before Step.
    virtual int Prepare() = 0;
    // Records step `index` reading `source` and writing `dest`.
    virtual void Step(int index, CommandBuffer& cmd, const RenderTargetIdentifier& source,
                      const RenderTargetIdentifier& dest) = 0;
    virtual void Cleanup() {}
};

// Clears (opaques only) and draws the culled renderers of one queue range
// with the passes tagged "Forward".
class DrawObjectsPass : public ScriptableRenderPass {
public:
    DrawObjectsPass(bool opaque, int evt);
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override;
    bool Opaque() const { return m_opaque; }

private:
    bool m_opaque;
};

// The post-processing chain of the camera colour.
class PostProcessPass : public ScriptableRenderPass {
public:
    // Read when a pass is made: a main pass then makes the custom chain.
    static bool sUseCustomPostProcess;
    // Makes the custom chain; installed by the effects layer.
    static std::function<std::unique_ptr<PostProcessSteps>()>& CustomChainFactory();
    // The full-screen transition drawn after the custom chain (at most one step).
    static std::shared_ptr<PostProcessSteps>& Transition();

    explicit PostProcessPass(int evt);
    ~PostProcessPass() override;
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override;
    // Calls the custom chain's clean-up and drops it.
    void Cleanup();
    PostProcessSteps* CustomChain() const { return m_custom.get(); }
    // Steps added to the chain in the last frame (custom effects and the transition).
    int AddedPassCount() const { return m_added; }

private:
    std::unique_ptr<PostProcessSteps> m_custom;
    int m_added = 0;
};

// Copies the colour target to the camera's output.
class FinalBlitPass : public ScriptableRenderPass {
public:
    FinalBlitPass() { renderPassEvent = AfterRendering; }
    void Setup(RenderTargetIdentifier source, RenderTargetIdentifier dest);
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override;

private:
    RenderTargetIdentifier m_source, m_dest;
};

class StandardRenderer : public ScriptableRenderer {
public:
    StandardRenderer();
    ~StandardRenderer() override;
    // The context's camera colour is the output; the passes see the colour
    // target as the camera target while they run.
    void Render(ScriptableRenderContext& context, const RenderingData& data) override;
    // Cleans the passes up; the renderer draws nothing afterwards.
    void Dispose();
    PostProcessPass* MainPostProcess() const { return m_post.get(); }
    const Ref<RenderTexture>& ColorTarget() const { return m_colorRef; }

protected:
    void EnqueueBuiltInPasses(const RenderingData& data) override;

private:
    std::unique_ptr<DrawObjectsPass> m_opaques, m_transparents;
    std::unique_ptr<PostProcessPass> m_post;
    std::unique_ptr<FinalBlitPass> m_final;
    std::shared_ptr<RenderTexture> m_color;
    Ref<RenderTexture> m_colorRef;
    Ref<RenderTexture> m_output;
    bool m_disposed = false;
};

// A camera's frame data: the object's name, the screen size, the active
// asset's render scale (1 without one), the camera's switches and its
// anti-aliasing (its AdditionalCameraData's, none without; the installed
// QualityOverrides may turn it off).
CameraData MakeCameraData(const Camera& camera);

}  // namespace Corvane::Platform
