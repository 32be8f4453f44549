/*
 * Checks that quality overrides are applied when a setting is read, without changing the stored
 * setting. The tests read effects, a pipeline asset and camera frame data first without overrides,
 * then install Lowering and read the same objects again. A last test covers which renderers
 * CollectRenderers returns and which objects it notifies. Overrides and the active asset are
 * global, so the fixture clears them around each test.
 */
#include "platform/render/pipeline_settings.h"

#include <gtest/gtest.h>

#include "platform/base/statics.h"
#include "platform/render/additional_camera_data.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/standard_renderer.h"

namespace Corvane::Platform {
namespace {

class PipelineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        QualityOverrides::Install(nullptr);
    }
    void TearDown() override {
        QualityOverrides::Install(nullptr);
        // MakeCameraData takes its render scale from the active asset, so one left here would leak
        // into later tests.
        RenderPipelineAsset::Active() = nullptr;
        ResetAllStatics();
    }
};

// Lowers everything it is asked about.
struct Lowering : QualityOverrides {
    // The overrides ignore their argument and return fixed values that differ from those the tests
    // store, so a changed reading can only come from the hook.
    float RenderScale(float) const override { return 0.5f; }
    bool MainLightShadows(bool) const override { return false; }
    int MainLightShadowResolution(int) const override { return 256; }
    AntialiasingMode CameraAntialiasing(AntialiasingMode) const override { return AntialiasingMode::None; }
    bool EffectActive(PipelineEffect, bool) const override { return false; }
};

TEST_F(PipelineSettingsTest, EffectsAreActiveByTheirOwnTestUnlessTheHookSaysOff) {
    Bloom bloom;
    DepthOfField dof;
    MotionBlur blur;
    // A default-constructed effect is off by its own settings, before any override is involved.
    EXPECT_FALSE(bloom.IsActive()) << "intensity 0";
    EXPECT_FALSE(dof.IsActive()) << "mode off";
    EXPECT_FALSE(blur.IsActive()) << "intensity 0";
    bloom.intensity.Override(0.5f);
    dof.mode.Override(DepthOfField::Bokeh);
    blur.intensity.Override(2.0f);
    EXPECT_FLOAT_EQ(blur.intensity.value, 1.0f) << "clamped to its range";
    EXPECT_TRUE(bloom.IsActive());
    EXPECT_TRUE(dof.IsActive());
    EXPECT_TRUE(blur.IsActive());
    // The effects themselves are not touched from here on; the same three objects turn inactive
    // purely because an override is now installed.
    QualityOverrides::Install(std::make_shared<Lowering>());
    EXPECT_FALSE(bloom.IsActive());
    EXPECT_FALSE(dof.IsActive());
    EXPECT_FALSE(blur.IsActive());
}

TEST_F(PipelineSettingsTest, AssetReadsGoThroughTheHook) {
    RenderPipelineAsset asset;
    // The accessor RenderScale() and the field renderScale are different things: the accessor
    // applies the override, the field is the stored value. Both are read at the end to show 0.5
    // beside 0.8.
    asset.renderScale = 0.8f;
    asset.mainLightShadowmapResolution = 1024;
    EXPECT_FLOAT_EQ(asset.RenderScale(), 0.8f);
    EXPECT_TRUE(asset.SupportsMainLightShadows());
    EXPECT_EQ(asset.MainLightShadowmapResolution(), 1024);
    QualityOverrides::Install(std::make_shared<Lowering>());
    EXPECT_FLOAT_EQ(asset.RenderScale(), 0.5f);
    EXPECT_FALSE(asset.SupportsMainLightShadows());
    EXPECT_EQ(asset.MainLightShadowmapResolution(), 256);
    EXPECT_FLOAT_EQ(asset.renderScale, 0.8f) << "the stored setting is untouched";
}

TEST_F(PipelineSettingsTest, CameraFramesTakeTheCamerasAntiAliasingThroughTheHook) {
    auto go = SceneObject::Create("cam");
    auto cam = go->AddComponent<Camera>();
    EXPECT_EQ(MakeCameraData(*cam).antialiasing, AntialiasingMode::None) << "no additional data";
    auto extra = go->AddComponent<AdditionalCameraData>();
    extra->antialiasing = AntialiasingMode::SubpixelMorphologicalAntiAliasing;
    extra->antialiasingQuality = AntialiasingQuality::Low;
    CameraData own = MakeCameraData(*cam);
    EXPECT_EQ(own.antialiasing, AntialiasingMode::SubpixelMorphologicalAntiAliasing);
    EXPECT_EQ(own.antialiasingQuality, AntialiasingQuality::Low);
    // Installed after the frame data in own was made. Overrides apply while frame data is being
    // built, so a fresh call is needed to see the effect.
    QualityOverrides::Install(std::make_shared<Lowering>());
    EXPECT_EQ(MakeCameraData(*cam).antialiasing, AntialiasingMode::None);
    EXPECT_EQ(extra->antialiasing, AntialiasingMode::SubpixelMorphologicalAntiAliasing) << "the camera keeps its own";
}

struct Receiver : Component, WillRenderObjectReceiver {
    int calls = 0;
    void OnWillRenderObject() override { ++calls; }
};

TEST_F(PipelineSettingsTest, CollectRenderersTellsEachDrawnObjectFirstAndKeepsItsBlock) {
    auto mat = std::make_shared<Material>();
    auto a = SceneObject::Create("a");
    auto ra = a->AddComponent<MeshRenderer>();
    ra->material = mat;
    auto rx = a->AddComponent<Receiver>();
    MaterialPropertyBlock block;
    block.SetFloat("_Level", 3);
    ra->SetPropertyBlock(block);
    block.SetFloat("_Level", 4);  // the renderer keeps its own copy

    auto hidden = SceneObject::Create("hidden");
    hidden->AddComponent<MeshRenderer>()->material = mat;
    auto rh = hidden->AddComponent<Receiver>();
    hidden->SetActive(false);
    // Here only the receiver is disabled, not the renderer, so the object is still collected but
    // its receiver hears nothing.
    auto off = SceneObject::Create("off");
    off->AddComponent<MeshRenderer>()->material = mat;
    auto ro = off->AddComponent<Receiver>();
    ro->SetEnabled(false);

    auto items = CollectRenderers();
    // The two items are "a" and "off"; "hidden" is left out because its object is inactive.
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(items[0].block);
    // Reads 3, the value at the time of SetPropertyBlock, although the local block was changed to
    // 4 afterwards.
    EXPECT_EQ(*items[0].block->FindFloat(Shader::PropertyToID("_Level")), 3.0f);
    EXPECT_EQ(rx->calls, 1);
    EXPECT_EQ(rh->calls, 0) << "inactive objects are not rendered";
    EXPECT_EQ(ro->calls, 0) << "disabled receivers are skipped";
}

}  // namespace
}  // namespace Corvane::Platform
