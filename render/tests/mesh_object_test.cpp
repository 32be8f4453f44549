/*
 * Checks how a mesh object hands its texture to the renderer beside it just before rendering: the
 * texture goes into that renderer's own property block, so renderers sharing one material can show
 * different textures while the material stays as it was. With no usable texture the object must
 * not even gain a renderer.
 */
#include "render/mesh_object.h"

#include <gtest/gtest.h>

#include "platform/base/statics.h"

namespace Corvane {
namespace {

using namespace Platform;

class MeshObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllStatics(); }
    void TearDown() override { ResetAllStatics(); }
};

TEST_F(MeshObjectTest, GivesEachRendererItsOwnTextureOverOneSharedMaterial) {
    static const int mainTex = Shader::PropertyToID("_MainTex");
    auto shared = std::make_shared<Material>();
    auto red = Texture2D::Create(1, 1), blue = Texture2D::Create(1, 1);

    auto a = SceneObject::Create("a");
    auto ra = a->AddComponent<MeshRenderer>();
    ra->material = shared;
    // OnWillRenderObject is not called by hand for this object, so red has to reach its block by
    // the time CollectRenderers returns.
    a->AddComponent<MeshObject>()->MainTex = red;
    auto b = SceneObject::Create("b");
    auto mb = b->AddComponent<MeshObject>();
    mb->MainTex = blue;
    mb->OnWillRenderObject();  // b had no renderer: one is added
    auto rb = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(rb);
    rb->material = shared;

    auto items = CollectRenderers();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].block->FindTexture(mainTex), red.Get());
    EXPECT_EQ(items[1].block->FindTexture(mainTex), blue.Get());
    EXPECT_FALSE(shared->Properties().HasTexture(mainTex)) << "the shared material is untouched";
    EXPECT_EQ(a->GetComponents<MeshRenderer>().size(), 1u) << "an existing renderer is used";
}

TEST_F(MeshObjectTest, WithoutATextureLeavesTheObjectAlone) {
    auto go = SceneObject::Create("plain");
    auto mo = go->AddComponent<MeshObject>();
    mo->OnWillRenderObject();
    EXPECT_FALSE(go->GetComponent<MeshRenderer>());
    auto tex = Texture2D::Create(1, 1);
    mo->MainTex = tex;
    // MainTex still refers to the texture here, so this covers a reference that is set but dead,
    // unlike the unassigned one above.
    tex->Destroy();
    mo->OnWillRenderObject();
    EXPECT_FALSE(go->GetComponent<MeshRenderer>()) << "a destroyed texture counts as unset";
}

}  // namespace
}  // namespace Corvane
