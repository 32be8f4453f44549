/*
 * Checks two render features and the flags that drive them. Turning on grab or the transition
 * effect lowers the render scale of the active pipeline asset, and each feature adds its work only
 * while its own flag is on. Grab copies the camera's colour into a smaller temporary texture that
 * later passes read, and the transition redraws one particular camera through a material. The
 * tests run a renderer against a context, then inspect the pixels, the command log and the count
 * of temporaries still held. Flags, material and active asset are static, so the fixture sets them
 * before and clears them after each test.
 */
#include "render/render_features.h"

#include <gtest/gtest.h>

namespace Corvane {
namespace {

using namespace Platform;

class RenderFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderFeatureUtil::Reset();
        RenderPipelineAsset::Active() = std::make_shared<RenderPipelineAsset>();
        TransitionsFXRenderPassFeature::CurrentMaterial = nullptr;
        TransitionsFXRenderPassFeature::enabled = false;
    }
    void TearDown() override {
        RenderFeatureUtil::Reset();
        RenderPipelineAsset::Active() = nullptr;
        TransitionsFXRenderPassFeature::CurrentMaterial = nullptr;
        TransitionsFXRenderPassFeature::enabled = false;
    }
    // Hands the renderer a camera under a chosen name, which the transition feature compares when
    // it decides whether to run.
    static RenderingData Camera(std::string name, int w, int h) {
        RenderingData d;
        d.cameraData = {std::move(name), w, h, 1, true};
        return d;
    }
};

TEST_F(RenderFeaturesTest, RenderScaleFollowsTheFlags) {
    auto& asset = RenderPipelineAsset::Active();
    RenderFeatureUtil::SetEnableGrab(true);
    EXPECT_FLOAT_EQ(asset->renderScale, 0.9f);
    RenderFeatureUtil::SetEnableTransitionsFX(true);
    EXPECT_FLOAT_EQ(asset->renderScale, 0.9f);
    // Setting a flag that is already on does not bring in the new Scale, so the asset stays at
    // 0.9. The 0.8 arrives once both flags have been off, which restores 1.0, and one is turned on
    // again.
    RenderFeatureUtil::Scale = 0.8f;
    RenderFeatureUtil::SetEnableGrab(true);
    EXPECT_FLOAT_EQ(asset->renderScale, 0.9f);
    RenderFeatureUtil::SetEnableGrab(false);
    RenderFeatureUtil::SetEnableTransitionsFX(false);
    EXPECT_FLOAT_EQ(asset->renderScale, 1.0f);
    RenderFeatureUtil::SetEnableTransitionsFX(true);
    EXPECT_FLOAT_EQ(asset->renderScale, 0.8f);

    RenderFeatureUtil::SetEnableTransitionsFX(false);
    // With no active asset there is nothing to write the scale to. The call must still go through,
    // and CurrentScale answers from the flags.
    RenderPipelineAsset::Active() = nullptr;
    RenderFeatureUtil::SetEnableGrab(true);
    EXPECT_FLOAT_EQ(RenderFeatureUtil::CurrentScale(), 0.8f);
}

TEST_F(RenderFeaturesTest, GrabCopiesTheColourAsBlockMeansThenDrawsGrabPasses) {
    static int opaque = Shader::PropertyToID("_CameraOpaqueTexture");
    auto grabShader = Shader::Register(
        "Test/GrabReader", {ShaderPass{"Grab", {{"LightMode", "Grab"}}, BlendMode::Opaque, [](const PassInputs& in) {
                                           // The shader can read the index without a capture
                                           // because it is a static local. It inverts red, so a
                                           // pixel it has drawn can be told from a plain copy of
                                           // the grabbed colour.
                                           const Image* grab = in.GetImage(opaque);
                                           return PixelFunction([grab](double u, double v) {
                                               Vector4 c = grab->SamplePoint(u, v);
                                               return Vector4{1 - c.x, c.y, c.z, 1};
                                           });
                                       }}});
    auto cam = RenderTexture::Create(64, 32);
    // Red values are multiples of 1/16, which floats hold exactly, as they do the means of four of
    // them. That is what allows the exact comparison below instead of one with a tolerance.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) cam->Pixels().At(x, y) = {float((x * 5 + y * 3) % 16) / 16, 0, 0, 1};
    // Rendering draws over the camera's pixels, so the expected means need a copy taken
    // beforehand.
    Image before = cam->Pixels();

    ScriptableRenderContext ctx(cam, 2);
    ScriptableRenderer renderer;
    renderer.AddFeature(std::make_shared<GrabColorTexturePassFeature>());
    RenderingData data = Camera("Main Camera", 64, 32);
    renderer.Render(ctx, data);
    EXPECT_TRUE(renderer.LastPasses().empty());  // grab off

    RenderFeatureUtil::SetEnableGrab(true);
    // The object's shader has just a Grab pass, so it is drawn through the feature's second pass,
    // after the copy.
    data.renderers.push_back({std::make_shared<Material>(grabShader), 3000, 0, 1, nullptr});
    ctx.ClearLog();
    renderer.Render(ctx, data);
    ASSERT_EQ(renderer.LastPasses().size(), 2u);
    // The drawn object saw the grab: 1 - mean of each 2x2 block.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // Rounds down to the corner of the 2x2 block that holds the pixel, so x = 5 gives 4.
            // The block at the origin holds 0, 5/16, 3/16 and 8/16, whose mean is 0.25, so its
            // four pixels must end at 0.75.
            int bx = x / 2 * 2, by = y / 2 * 2;
            float mean = ((before.At(bx, by).x + before.At(bx + 1, by).x) * 0.5f +
                          (before.At(bx, by + 1).x + before.At(bx + 1, by + 1).x) * 0.5f) * 0.5f;
            ASSERT_EQ(cam->Pixels().At(x, y).x, 1 - mean) << x << "," << y;
        }
    std::vector<std::string> kinds;
    for (auto& e : ctx.Log())
        if (e.kind == CommandLogEntry::Kind::GetTemporaryRT) {
            // The grab texture is half the camera's 64x32 on each side, the fixed expectation for
            // this asset's default downsampling.
            EXPECT_EQ(e.width, 32);
            EXPECT_EQ(e.height, 16);
        }
    // Each temporary texture requested during the render must have been released by its end.
    EXPECT_EQ(ctx.TemporaryCount(), 0);
}

TEST_F(RenderFeaturesTest, GrabSizeByDownsampling) {
    struct Case {
        int method, w, h, gw, gh;
    };
    // Method 2 quarters both sides, 1080x1920 to 270x480, and method 1 halves them with the
    // fraction cut, 3 to 1. Very small cameras must still get at least one pixel per side, and the
    // unknown method 7 keeps the full size.
    for (Case c : {Case{2, 1080, 1920, 270, 480}, Case{0, 1080, 1920, 1080, 1920}, Case{1, 3, 3, 1, 1},
                   Case{3, 3, 2, 1, 1}, Case{7, 10, 10, 10, 10}}) {
        RenderFeatureUtil::SetEnableGrab(true);
        RenderPipelineAsset::Active()->opaqueDownsampling = c.method;
        ScriptableRenderContext ctx(RenderTexture::Create(c.w, c.h));
        ScriptableRenderer renderer;
        renderer.AddFeature(std::make_shared<GrabColorTexturePassFeature>());
        renderer.Render(ctx, Camera("Cam", c.w, c.h));
        // The request for the texture must be the first command logged, or the sizes read next
        // would belong to something else.
        ASSERT_EQ(ctx.Log()[0].kind, CommandLogEntry::Kind::GetTemporaryRT);
        EXPECT_EQ(ctx.Log()[0].width, c.gw) << c.method;
        EXPECT_EQ(ctx.Log()[0].height, c.gh) << c.method;
    }
}

TEST_F(RenderFeaturesTest, TransitionRunsOnlyOnTheStageCameraWithAMaterial) {
    auto invert = Shader::Register("Test/Invert", {ShaderPass{"Invert", {}, BlendMode::Opaque, [](const PassInputs& in) {
                                                       const Image* src = in.GetImage(Shader::PropertyToID("_MainTex"));
                                                       return PixelFunction([src](double u, double v) {
                                                           Vector4 c = src->Sample(u, v);
                                                           return Vector4{1 - c.x, 1 - c.y, 1 - c.z, 1};
                                                       });
                                                   }}});
    struct Case {
        const char* camera;
        bool fx, material, enabled;
        int copies;
    };
    // The first row meets all conditions and the others break one each: the letter case of the
    // name, a trailing space, the material, the effect flag and the feature's own switch.
    const Case cases[] = {
        {"Stage Camera", true, true, true, 2},  {"stage camera", true, true, true, 0},
        {"Stage Camera ", true, true, true, 0}, {"Stage Camera", true, false, true, 0},
        {"Stage Camera", false, true, true, 0}, {"Stage Camera", true, true, false, 0},
    };
    for (const Case& c : cases) {
        RenderFeatureUtil::SetEnableTransitionsFX(c.fx);
        TransitionsFXRenderPassFeature::CurrentMaterial = c.material ? std::make_shared<Material>(invert) : nullptr;
        TransitionsFXRenderPassFeature::enabled = c.enabled;
        auto cam = RenderTexture::Create(4, 4);
        cam->Pixels().Fill({0.25f, 0.5f, 1, 1});
        ScriptableRenderContext ctx(cam);
        ScriptableRenderer renderer;
        renderer.AddFeature(std::make_shared<TransitionsFXRenderPassFeature>());
        renderer.Render(ctx, Camera(c.camera, 4, 4));
        // Both kinds of blit are added up, because drawing with the material and copying the
        // result count separately. A run needs two, as the shader reads the image it replaces.
        EXPECT_EQ(ctx.CountBlits(false) + ctx.CountBlits(true), c.copies) << c.camera << c.fx << c.material << c.enabled;
        // Inverting red turns 0.25 into 0.75, so a skipped transition shows as the untouched 0.25.
        EXPECT_EQ(cam->Pixels().At(2, 2).x, c.copies ? 0.75f : 0.25f);
        EXPECT_EQ(ctx.TemporaryCount(), 0);
    }
}

}  // namespace
}  // namespace Corvane
