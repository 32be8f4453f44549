/*
 * Checks how a camera's frame is produced, both when asked for directly and through the camera's
 * own Render into a target texture. Flat-coloured renderers on a blue background make the expected
 * pixel exact, so one texel tells which layers were drawn and whether a volume's effect was
 * applied. Both tests reset the statics and clear the volume manager first, because scene objects,
 * volumes and the installed hook are shared state.
 */
#include "render/camera_frame.h"

#include <gtest/gtest.h>

#include "platform/base/statics.h"
#include "platform/render/mesh_renderer.h"
#include "render/custom_post_process.h"
#include "render/post_effect_collection.h"
#include "testing/temp_folder.h"

namespace Corvane {
namespace {

using namespace Platform;

// A material drawing one flat colour with the forward pass.
std::shared_ptr<Material> Flat(Vector4 c) {
    // The colour is part of the shader name because registering a name again replaces the shader;
    // two materials of different colours must not share one.
    auto shader = Shader::Register("Test/Flat" + std::to_string(c.x) + std::to_string(c.y) + std::to_string(c.z),
                                   {ShaderPass{"Flat", {{"LightMode", "Forward"}}, BlendMode::Opaque,
                                               [c](const PassInputs&) { return PixelFunction([c](double, double) { return c; }); }}});
    return std::make_shared<Material>(shader);
}

TEST(CameraFrameTest, RendersTheCamerasLayersThroughTheScenesVolumes) {
    ResetAllStatics();
    VolumeManager::Instance().Clear();
    InstallCustomPostProcess();
    Screen::SetSize(8, 6);
    EXPECT_FALSE(FrameCamera());
    auto camObject = SceneObject::Create("Main Camera");
    camObject->SetTag("MainCamera");
    auto cam = camObject->AddComponent<Camera>();
    cam->SetBackgroundColor({0, 0, 1, 1});
    // Only bit 0 is set, so layer 0 is drawn and the object on layer 3 is culled. Its white would
    // otherwise show up in the sampled pixel.
    cam->SetCullingMask(1 << 0);
    cam->SetEnabled(false);  // as the sample game leaves it
    ASSERT_TRUE(FrameCamera());
    EXPECT_EQ(FrameCamera().Get(), cam.Get());

    EXPECT_EQ(RenderCameraFrame(*cam).At(4, 3), (Vector4{0, 0, 1, 1}));  // the background alone
    auto half = SceneObject::Create("shown")->AddComponent<MeshRenderer>();
    half->material = Flat({0.25f, 0.5f, 0, 1});
    auto hiddenObject = SceneObject::Create("hidden");
    hiddenObject->SetLayer(3);
    hiddenObject->AddComponent<MeshRenderer>()->material = Flat({1, 1, 1, 1});
    EXPECT_EQ(RenderCameraFrame(*cam).At(4, 3), (Vector4{0.25f, 0.5f, 0, 1}));

    // A scene volume inverting the colours applies to the frame, then leaves the manager.
    auto volume = SceneObject::Create("Volume")->AddComponent<Volume>();
    auto invert = std::make_shared<CollectionEffect<ColorInvert>>();
    invert->Float("intensity").Override(1);
    volume->components.push_back(invert);
    Testing::TempFolder dir;
    Image frame = WriteCameraFramePng(*cam, (dir.Path() / "frame.png").string());
    EXPECT_EQ(frame.Width(), 8);
    // Inverting (0.25, 0.5, 0) gives (0.75, 0.5, 1), and alpha stays 1.
    EXPECT_EQ(frame.At(4, 3), (Vector4{0.75f, 0.5f, 1, 1}));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "frame.png"));
    // A volume left behind would leak its effect into the next frame rendered.
    EXPECT_FALSE(VolumeManager::Instance().Stack<CollectionEffect<ColorInvert>>());
    ResetAllStatics();
}

TEST(CameraFrameTest, RenderingACameraDrawsThePipelinesFrameIntoItsTarget) {
    ResetAllStatics();
    VolumeManager::Instance().Clear();
    Screen::SetSize(8, 6);
    auto cam = SceneObject::Create("Camera")->AddComponent<Camera>();
    cam->SetBackgroundColor({0, 0, 1, 1});
    cam->SetCullingMask(1 << 0);
    SceneObject::Create("shown")->AddComponent<MeshRenderer>()->material = Flat({0.25f, 0.5f, 0, 1});
    auto same = RenderTexture::Create(8, 6);
    auto half = RenderTexture::Create(4, 3);
    cam->SetTargetTexture(same);
    cam->Render();
    EXPECT_EQ(same->Pixels().At(4, 3), (Vector4{0, 0, 1, 1})) << "no hook: the background alone";

    // The same camera and scene now go through the pipeline, so the change from blue to the
    // renderer's colour comes from the installed hook alone.
    InstallCustomPostProcess();
    cam->Render();
    EXPECT_EQ(same->Pixels().At(4, 3), (Vector4{0.25f, 0.5f, 0, 1}));
    // A target of half the screen's size checks that the frame follows the target's dimensions.
    cam->SetTargetTexture(half);
    cam->Render();
    EXPECT_EQ(half->Pixels().At(1, 2), (Vector4{0.25f, 0.5f, 0, 1}));
    same->Release();
    half->Release();
    ResetAllStatics();
}

}  // namespace
}  // namespace Corvane
