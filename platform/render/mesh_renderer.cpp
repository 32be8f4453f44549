/*
 * Gathers what a camera will draw, notifying each object before its renderer's settings are read,
 * so changes made by a receiver still count.
 */
#include "platform/render/mesh_renderer.h"

namespace Corvane::Platform {

void SendWillRenderObject(const SceneObject& obj) {
    // A receiver may add components: walk a snapshot.
    std::vector<std::shared_ptr<Component>> components = obj.Components();
    for (auto& c : components) {
        // Tested just before each call, since an earlier receiver may have destroyed or disabled
        // this component.
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<WillRenderObjectReceiver*>(c.get())) r->OnWillRenderObject();
    }
}

std::vector<RendererItem> CollectRenderers() {
    std::vector<RendererItem> out;
    for (auto& r : SceneObject::FindObjectsOfType<MeshRenderer>()) {
        auto obj = r->GetSceneObject();
        if (!obj) continue;
        SendWillRenderObject(*obj);
        // Checked after the notification because a receiver may assign or remove the material.
        if (!r || !r->material) continue;
        RendererItem item;
        item.material = r->material;
        item.renderQueue = r->renderQueue;
        item.layer = obj->Layer();
        item.renderingLayerMask = r->renderingLayerMask;
        // Shared, not copied; SetPropertyBlock installs a new block, leaving this item's intact.
        item.block = r->PropertyBlock();
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace Corvane::Platform
