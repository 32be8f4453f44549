// Mesh renderers for the probe, apart from the other calls: the render
// pipeline's header and the application's both declare a Volume.
#include <vector>

#include "helpers/engine/scene_object_extension.h"
#include "platform/render/mesh_renderer.h"

namespace Corvane::Probe::EngineCalls {

using namespace Platform;

Ref<Component> AddMeshRenderer(const Ref<SceneObject>& go) { return go->AddComponent<MeshRenderer>(); }

std::vector<Ref<Component>> RenderersInChildren(const Ref<SceneObject>& go) {
    std::vector<Ref<MeshRenderer>> found;
    SceneObjectExtension::GetRenderersInChildren(go, found);
    return {found.begin(), found.end()};
}

}  // namespace Corvane::Probe::EngineCalls
