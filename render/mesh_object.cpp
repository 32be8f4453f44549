/*
 * Refreshes the renderer's property block on each will-render call, finding or adding the renderer
 * once and then reusing it, so a MainTex changed between calls shows at the next one.
 */
#include "render/mesh_object.h"

namespace Corvane {

using namespace Platform;

void MeshObject::OnWillRenderObject() {
    if (!MainTex) return;
    if (!meshRenderer) {
        meshRenderer = GetComponent<MeshRenderer>();
        if (!meshRenderer)
            if (auto obj = GetSceneObject()) meshRenderer = obj->AddComponent<MeshRenderer>();
    }
    if (!propertyBlock) propertyBlock = std::make_shared<MaterialPropertyBlock>();
    static const int mainTex = Shader::PropertyToID("_MainTex");
    propertyBlock->SetTexture(mainTex, MainTex);
    if (meshRenderer) meshRenderer->SetPropertyBlock(*propertyBlock);
}

}  // namespace Corvane
