// Apart from the other scene-object extensions: the render pipeline's header
// and the application's both declare a Volume.
#include <functional>

#include "helpers/engine/scene_object_extension.h"
#include "platform/render/mesh_renderer.h"

using namespace Corvane::Platform;

void SceneObjectExtension::GetRenderersInChildren(const Ref<SceneObject>& self, std::vector<Ref<MeshRenderer>>& renderers) {
    renderers.clear();
    SceneObject& root = *self;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.ActiveInHierarchy()) return;
        for (auto& r : o.GetComponents<MeshRenderer>()) renderers.push_back(r);
        for (auto& c : o.GetTransform()->Children())
            if (auto ct = c.Get())
                if (auto co = ct->GetSceneObject().Get()) walk(*co);
    };
    walk(root);
}

