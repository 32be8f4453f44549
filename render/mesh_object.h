// Gives the object's mesh renderer a texture through a per-renderer property
// block, so that objects sharing one material can show different textures.
//
//   auto mo = go->AddComponent<MeshObject>();  mo->MainTex = texture;
//   // before each camera renders the object: "_MainTex" = MainTex on its renderer
//
// Main thread only.
#pragma once

#include <memory>

#include "platform/render/mesh_renderer.h"

namespace Corvane {

class MeshObject : public Platform::Component, public Platform::WillRenderObjectReceiver {
public:
    Platform::Ref<Platform::Texture> MainTex;
    // Finds (or adds) the mesh renderer and hands it a block with "_MainTex";
    // nothing while MainTex is unset.
    void OnWillRenderObject() override;
    bool WantsFrameCalls() const override { return false; }

private:
    std::shared_ptr<Platform::MaterialPropertyBlock> propertyBlock;
    Platform::Ref<Platform::MeshRenderer> meshRenderer;
};

}  // namespace Corvane
