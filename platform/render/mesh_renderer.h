// Mesh renderers: the drawn objects of a scene, each with a material and an
// optional per-renderer property block, and the call a component receives
// each time a camera is about to render its object.
//
//   auto r = go->AddComponent<MeshRenderer>();  r->material = mat;
//   MaterialPropertyBlock block;  block.SetTexture("_MainTex", tex);
//   r->SetPropertyBlock(block);                  // copied
//   RenderingData data;  data.renderers = CollectRenderers();
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/render_pipeline.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Material> material;
    int renderQueue = 2000;
    unsigned renderingLayerMask = 1;

    // Replaces the renderer's block by a copy of `block`.
    void SetPropertyBlock(const MaterialPropertyBlock& block) {
        m_block = std::make_shared<MaterialPropertyBlock>(block);
    }
    // Copies the renderer's block into `out` (cleared when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block ? *m_block : MaterialPropertyBlock{}; }
    bool HasPropertyBlock() const { return m_block != nullptr; }
    const std::shared_ptr<MaterialPropertyBlock>& PropertyBlock() const { return m_block; }
    bool WantsFrameCalls() const override { return false; }

private:
    std::shared_ptr<MaterialPropertyBlock> m_block;
};

// Implemented by components that prepare their object just before a camera renders it.
class WillRenderObjectReceiver {
public:
    virtual ~WillRenderObjectReceiver() = default;
    virtual void OnWillRenderObject() = 0;
};

// Calls OnWillRenderObject on every enabled component of the object that receives it.
void SendWillRenderObject(const SceneObject& obj);

// The items of every enabled mesh renderer with a material on an active
// object, in creation order, each object told first that it will render.
std::vector<RendererItem> CollectRenderers();

}  // namespace Corvane::Platform
