/*
 * Runs a camera's passes and supplies the settings and draws they use. Render collects passes from
 * the features, sorts them by event, and executes each pass's set-up buffer before the pass
 * itself, so temporaries requested there are ready in Execute. Volumes take a separate path:
 * Sorted orders the enabled ones by priority and the manager's Stack folds them together with
 * BlendFrom, so the highest priority is applied last and has the most say.
 */
#include "platform/render/render_pipeline.h"

namespace Corvane::Platform {

void ScriptableRenderer::Render(ScriptableRenderContext& context, const RenderingData& data) {
    // The queue holds raw pointers. Enqueued passes must stay alive through the clean-up below,
    // and for as long as LastPasses is used.
    m_queue.clear();
    for (auto& f : m_features) f->AddRenderPasses(*this, data);
    EnqueueBuiltInPasses(data);
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](auto* a, auto* b) { return a->renderPassEvent < b->renderPassEvent; });
    m_last = m_queue;
    // Configure takes this by value, so a pass that halves its copy does not affect the next one.
    // A width of 1920 at scale 0.5 gives 960.
    RenderTextureDescriptor desc;
    desc.width = data.cameraData.ScaledPixelWidth();
    desc.height = data.cameraData.ScaledPixelHeight();
    desc.depthBufferBits = 24;
    for (auto* p : m_queue) {
        CommandBuffer setup("Setup");
        p->OnCameraSetup(setup, data);
        p->Configure(setup, desc);
        context.ExecuteCommandBuffer(setup);
        p->Execute(context, data);
    }
    // Temporaries live until every pass of the camera ran.
    CommandBuffer cleanup("Cleanup");
    for (auto* p : m_queue) p->OnCameraCleanup(cleanup);
    context.ExecuteCommandBuffer(cleanup);
    m_queue.clear();
}

// Parameters are paired by their position in each list, so both components must register theirs in
// the same order; surplus ones are ignored. A weight of 0 still marks a parameter as overridden
// but leaves its value alone.
void VolumeComponent::BlendFrom(const VolumeComponent& from, float weight) {
    for (size_t i = 0; i < bools.size() && i < from.bools.size(); ++i)
        if (from.bools[i]->overrideState) {
            bools[i]->overrideState = true;
            if (weight > 0) bools[i]->value = from.bools[i]->value;
        }
    for (size_t i = 0; i < ints.size() && i < from.ints.size(); ++i)
        if (from.ints[i]->overrideState) {
            ints[i]->overrideState = true;
            if (weight > 0) ints[i]->value = from.ints[i]->value;
        }
    for (size_t i = 0; i < floats.size() && i < from.floats.size(); ++i)
        if (from.floats[i]->overrideState) {
            floats[i]->overrideState = true;
            // Moves from the current value towards the other: 1 towards 3 at weight 0.25 gives
            // 1.5. Weights outside 0 to 1 are clamped, so the result cannot overshoot.
            float w = std::clamp(weight, 0.0f, 1.0f);
            floats[i]->value += (from.floats[i]->value - floats[i]->value) * w;
        }
    for (size_t i = 0; i < vectors.size() && i < from.vectors.size(); ++i)
        if (from.vectors[i]->overrideState) {
            vectors[i]->overrideState = true;
            float w = std::clamp(weight, 0.0f, 1.0f);
            Vector4& a = vectors[i]->value;
            const Vector4& b = from.vectors[i]->value;
            a = {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w, a.w + (b.w - a.w) * w};
        }
    for (size_t i = 0; i < textures.size() && i < from.textures.size(); ++i)
        if (from.textures[i]->overrideState) {
            textures[i]->overrideState = true;
            if (weight > 0) textures[i]->value = from.textures[i]->value;
        }
}

std::shared_ptr<RenderPipelineAsset>& RenderPipelineAsset::Active() {
    static std::shared_ptr<RenderPipelineAsset> active;
    return active;
}

void DrawRenderers(ScriptableRenderContext& context, const RenderingData& data, const DrawingSettings& drawing,
                   const FilteringSettings& filtering) {
    RenderTexture* target = context.CameraColor().Get();
    if (!target) return;
    for (const RendererItem& r : data.renderers) {
        if (!r.material || !filtering.Accepts(r)) continue;
        const Shader* shader = r.material->GetShader().Get();
        if (!shader) continue;
        // The order of the tags decides, not the order of the shader's passes: with tags A, B and
        // a shader that has both, the A pass is drawn and B is skipped.
        for (const std::string& tag : drawing.shaderTags) {
            int pass = shader->FindPassByTag(tag);
            if (pass < 0) continue;
            context.Draw(*r.material, pass, target->Pixels(), r.block.get());
            context.Note({"", CommandLogEntry::Kind::DrawRenderers, r.material->Name() + " " + tag, true, pass,
                          target->Width(), target->Height()});
            break;
        }
    }
}

VolumeManager& VolumeManager::Instance() {
    static VolumeManager m;
    return m;
}
// `v` must not be null, since Sorted dereferences each entry. A volume added twice blends twice: 0
// towards 1 at weight 0.5 gives 0.5, then 0.75.
void VolumeManager::Add(std::shared_ptr<Volume> v) { m_volumes.push_back(std::move(v)); }
void VolumeManager::Remove(const std::shared_ptr<Volume>& v) {
    m_volumes.erase(std::remove(m_volumes.begin(), m_volumes.end(), v), m_volumes.end());
}
// The pointers are borrowed from the manager's list. At equal priority the volume added later
// comes later, so it blends on top.
std::vector<const Volume*> VolumeManager::Sorted() const {
    std::vector<const Volume*> out;
    for (auto& v : m_volumes)
        if (v->Enabled()) out.push_back(v.get());
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->priority < b->priority; });
    return out;
}

}  // namespace Corvane::Platform
