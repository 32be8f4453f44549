/*
 * Tests the chain of custom post-processing effects from registration to finished pixels. The
 * fixture puts each component into a volume of its own, and a host or a renderer picks the active
 * effects out of the shared volume manager. Some tests inspect the host's lists or the commands a
 * single effect records; others render a whole frame through StandardRenderer and compare images
 * or the context's log. Volumes, clock, screen size and the pipeline's switches are global, so
 * SetUp resets the state before a test and a test that renders several effects clears the volumes
 * in between.
 */
#include "render/custom_post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/render/png_writer.h"
#include "render/pipeline_adaptive_performance.h"
#include "render/post_effect_collection.h"
#include "render/screen_transition_single_focus_soft.h"

namespace Corvane {
namespace {

using namespace Platform;

// Where the pixel cases are kept for a person to look at.
std::string ImagePath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(CORVANE_TEST_IMAGE_DIR) / "post_processing";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
}

// A gradient with a bright disc and dark stripes.
Image TestPattern(int w, int h) {
    Image img(w, h, FilterMode::Point);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1; on a 64 wide image
            // the first u is 0.5 / 64.
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Vector4 c{u, v, 0.5f * (1 - u), 1};
            float dx = u - 0.35f, dy = v - 0.55f;
            // The disc has a radius of about 0.173, the square root of 0.03, in u and v. Its hard
            // edge and the stripes give blurs and edge filters something to change.
            if (dx * dx + dy * dy < 0.03f) c = {0.95f, 0.9f, 0.8f, 1};
            // One band of four columns in every sixteen is darkened, x = 0..3, 16..19 and so on,
            // in the rows beyond the middle. The added 0.8 brings alpha back to 0.2 + 0.8 = 1.
            if ((x / 4) % 4 == 0 && y > h / 2) c = c * 0.2f + Vector4{0, 0, 0, 0.8f};
            img.At(x, y) = c;
        }
    return img;
}

// Compares bit patterns rather than values, so even a rounding difference in the last place fails,
// and 0 and -0 count as different. Only the amount of data is compared, not width and height.
bool SameBytes(const Image& a, const Image& b) {
    return a.Data().size() == b.Data().size() &&
           std::memcmp(a.Data().data(), b.Data().data(), a.Data().size() * sizeof(Vector4)) == 0;
}

// Makes the volume component of every collection row.
template <int... N>
std::vector<std::function<std::shared_ptr<CollectionSetting>()>> CollectionMakers(std::integer_sequence<int, N...>) {
    // The effect type is a template argument, so a runtime index cannot choose it directly. The
    // pack expansion builds one factory per index, and entry i makes CollectionEffect<i>.
    return {[] { return std::shared_ptr<CollectionSetting>(std::make_shared<CollectionEffect<N>>()); }...};
}
const auto& Makers() {
    static const auto makers = CollectionMakers(std::make_integer_sequence<int, CollectionCount>{});
    return makers;
}

class CustomPostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the install, so the hook is put into a clean state and is not
        // wiped again.
        ResetAllStatics();
        VolumeManager::Instance().Clear();
        InstallCustomPostProcess();
        Screen::SetSize(64, 48);
        // A fixed time step gives effects that depend on the clock the same starting point in
        // every test.
        Clock::Internal::BeginFrame(0.37f);
    }
    void TearDown() override {
        VolumeManager::Instance().Clear();
        ResetAllStatics();
    }

    template <class T>
    std::shared_ptr<T> Add(int priority = 0) {
        // The component is returned so that a test can go on changing its parameters after the
        // volume is registered.
        auto c = std::make_shared<T>();
        AddComponent(c, priority);
        return c;
    }
    void AddComponent(std::shared_ptr<VolumeComponent> c, int priority = 0) {
        // A volume per component lets a test give effects different priorities and so prove that
        // priority does not decide their order.
        auto vol = std::make_shared<Volume>();
        vol->priority = priority;
        vol->components.push_back(std::move(c));
        VolumeManager::Instance().Add(vol);
    }
    // A collection row's component with its gate parameter raised.
    std::shared_ptr<CollectionSetting> AddCollection(int index, float gate) {
        auto c = Makers()[static_cast<size_t>(index)]();
        // The first parameter of a row serves as its gate, the value that switches the effect on.
        // A float gate is capped at its maximum, so asking for 3 where the limit is 1 sets 1; an
        // integer gate is cut to a whole number and not capped.
        const CollectionParam& p = c->Info().params.front();
        if (p.kind == CollectionParam::Kind::Int) c->Int(p.name).Override(static_cast<int>(gate));
        else c->Float(p.name).Override(std::min(gate, p.max));
        AddComponent(c);
        return c;
    }

    // One frame of `scene` through a StandardRenderer; the output image.
    Image Frame(StandardRenderer& renderer, const Image& scene, int threads = 2,
                std::unique_ptr<ScriptableRenderContext>* keep = nullptr) {
        // Being static, the id can be used in the shader lambda below without a capture.
        static const int sceneTex = Shader::PropertyToID("_SceneTex");
        auto shader = Shader::Find("Test/Scene");
        if (!shader)
            shader = Shader::Register("Test/Scene", {ShaderPass{"Scene", {{"LightMode", "Forward"}}, BlendMode::Opaque,
                                                                [](const PassInputs& in) {
                                                                    const Image* img = in.GetImage(sceneTex);
                                                                    return PixelFunction([img](double u, double v) {
                                                                        // Point sampling into a target of the scene's own
                                                                        // size copies texels unchanged, so any difference in
                                                                        // the output stems from post-processing.
                                                                        return img->SamplePoint(u, v);
                                                                    });
                                                                }}});
        // A float format avoids rounding the scene to bytes, which the exact comparisons in the
        // tests depend on.
        auto tex = std::make_shared<Texture2D>(scene, TextureFormat::RGBAFloat);
        RendererItem item;
        item.material = std::make_shared<Material>(shader);
        item.material->SetTexture(sceneTex, Ref<Texture>(std::static_pointer_cast<Texture>(tex)));
        RenderingData data;
        data.cameraData = {"Main Camera", scene.Width(), scene.Height(), 1, true};
        data.renderers.push_back(item);
        auto output = RenderTexture::Create(scene.Width(), scene.Height());
        auto ctx = std::make_unique<ScriptableRenderContext>(output, threads);
        renderer.Render(*ctx, data);
        // The pixels are taken before the texture is released.
        Image out = output->Pixels();
        output->Release();
        // Handing the context over keeps its command log alive for callers that check the order of
        // passes; otherwise it ends with this function.
        if (keep) *keep = std::move(ctx);
        return out;
    }
    Image Frame(const Image& scene, int threads = 2) {
        // A new renderer per call means that the custom-chain switch is read afresh and no effect
        // state carries over from an earlier frame.
        StandardRenderer renderer;
        return Frame(renderer, scene, threads);
    }
    static std::vector<std::string> Names(const CustomPostProcess::RendererList& list) {
        std::vector<std::string> out;
        for (auto& r : list) out.push_back(r->TypeName());
        return out;
    }
};

TEST_F(CustomPostProcessTest, RegistersTheSeventySevenEffectsInOrder) {
    // 77 registrations (the iris blur twice) of 76 effects.
    const std::vector<std::string> expected = {
        "DepthFogRenderer", "CloudShadowRenderer",
        "GlitchColorSplitRenderer", "GlitchColorSplitRadialRenderer", "GlitchColorSplitDirectionalRenderer",
        "GlitchBlockShiftRenderer", "GlitchLineBlockRenderer", "GlitchTileJitterRenderer",
        "GlitchScanLineJitterRenderer", "GlitchDigitalStripeRenderer", "GlitchAnalogNoiseRenderer",
        "GlitchScreenJumpRenderer", "GlitchScreenShakeRenderer", "GlitchWaveJitterRenderer",
        "GlitchBlockColorSwapRenderer", "GlitchChannelDropRenderer", "GlitchInterlaceRenderer",
        "GlitchFlickerRenderer", "GlitchNoiseBandsRenderer",
        "EdgeDetectionRobertsRenderer", "EdgeDetectionRobertsNeonRenderer", "EdgeDetectionRobertsBackdropRenderer",
        "EdgeDetectionSobelRenderer", "EdgeDetectionSobelNeonRenderer", "EdgeDetectionSobelBackdropRenderer",
        "EdgeDetectionScharrRenderer", "EdgeDetectionScharrNeonRenderer", "EdgeDetectionScharrBackdropRenderer",
        "PixelateSquareRenderer", "PixelateRectangleRenderer", "PixelateCircleRenderer", "PixelateDiamondRenderer",
        "PixelateHexagonRenderer", "PixelateHexagonGridRenderer", "PixelateTriangleRenderer",
        "PixelateSectorRenderer", "PixelateLedRenderer",
        "IrisBlurRenderer",
        "RainRippleRenderer", "SurfaceSnowRenderer", "RaderWaveRenderer", "BulletTimeRenderer",
        "GaussianBlurEffectRenderer", "BoxBlurRenderer", "KawaseBlurRenderer", "DualBoxBlurRenderer",
        "DualGaussianBlurRenderer", "DualKawaseBlurRenderer", "DualTentBlurRenderer", "BokehBlurRenderer",
        "TiltShiftBlurRenderer",
        "IrisBlurRenderer",
        "IrisBlurV2Renderer", "GrainyBlurRenderer", "RadialBlurRenderer", "RadialBlurV2Renderer",
        "DirectionalBlurRenderer",
        "SharpenUnsharpMaskRenderer", "SharpenLaplacianRenderer", "SharpenFastRenderer",
        "VignetteRoundRenderer", "VignetteSquareRenderer", "VignetteAuroraRenderer", "VignetteLensRenderer",
        "VignetteTintedRenderer",
        "ColorBrightnessRenderer", "ColorContrastRenderer", "ColorSaturationRenderer", "ColorHueShiftRenderer",
        "ColorTintRenderer", "ColorGrayscaleRenderer", "ColorInvertRenderer", "ColorSepiaRenderer",
        "ColorExposureRenderer", "ColorWhiteBalanceRenderer", "ColorLensFilterRenderer",
        "ScreenBinarizationRenderer"};
    CustomPostProcess host;
    // The order matters beyond this list, since active effects run in registration order and
    // another test looks up a renderer by its position.
    EXPECT_EQ(Names(host.Registered()), expected);
    ASSERT_EQ(host.Registered().size(), 77u);
    // The indices count from 0, so they are one less than the positions.
    EXPECT_EQ(host.Registered()[37]->TypeName(), "IrisBlurRenderer");  // positions 38 and 52
    EXPECT_EQ(host.Registered()[51]->TypeName(), "IrisBlurRenderer");
    // With no volume nothing is active.
    EXPECT_TRUE(host.GetAcitvePostProcessingRenderers().empty());
}

TEST_F(CustomPostProcessTest, WithNoVolumesTheOutputIsByteIdenticalToThePipelinesOwn) {
    Image scene = TestPattern(64, 48);
    Image withChain = Frame(scene);
    // The switch must change before Frame builds its renderer, because the passes are set up at
    // that point.
    PostProcessPass::sUseCustomPostProcess = false;
    Image own = Frame(scene);
    EXPECT_TRUE(SameBytes(withChain, own));
    // Matching the scene as well rules out that both runs altered the image in the same way.
    EXPECT_TRUE(SameBytes(withChain, scene));
}

// Runs the effects one at a time, once on one thread and once on three, and expects identical
// bytes. It also demands a visible change, since an effect that does nothing would pass the thread
// comparison. The resulting images are written out for viewing.
TEST_F(CustomPostProcessTest, EveryEffectRunsOnTheFrameAloneAndIndependentOfTheThreadCount) {
    Image scene = TestPattern(64, 48);
    WritePng(scene, ImagePath("_input"));
    // The scene effects and their switches; the collection rows by their gate.
    const std::vector<std::pair<std::string, std::function<void()>>> scenes = {
        {"DepthFog", [&] { Add<DepthFog>()->fogStrength.Override(0.8f); }},
        {"CloudShadow", [&] { Add<CloudShadow>()->shadowStrength.Override(0.5f); }},
        {"RainRipple", [&] { Add<RainRippel>()->rippleStrength.Override(1.5f); }},
        {"SurfaceSnow", [&] { Add<SurfaceSnow>()->snowStrength.Override(1.0f); }},
        {"RaderWave",
         [&] {
             auto w = Add<RaderWave>();
             w->raderWaveStrenght.Override(1);
             w->raderWaveSpeed.Override(3);
             w->SetOriginPos({0.5f, 0.5f, 0, 0});
         }},
        {"BulletTime",
         [&] {
             auto b = Add<BulletTime>();
             b->bulletTimeEnable.Override(true);
             b->bulletTimeRadialBlurPower.Override(0.5f);
             b->bulletTimeColor.Override({1, 0.8f, 0.6f, 1});
         }},
        {"ScreenBinarization", [&] { Add<ScreenBinarization>()->intensity.Override(1); }},
    };
    std::vector<std::pair<std::string, std::function<void()>>> cases = scenes;
    for (int i = 0; i < CollectionCount; ++i)
        cases.push_back({CollectionEffects()[static_cast<size_t>(i)].name, [this, i] {
                             const CollectionParam& gate = CollectionEffects()[static_cast<size_t>(i)].params.front();
                             // A pixel size needs several texels to show, hence 6; the other gates
                             // ask for 3 and are capped by AddCollection where their range is
                             // smaller.
                             auto c = AddCollection(i, gate.name == std::string("pixelSize") ? 6.0f : 3.0f);
                             // Adjustments whose own value starts neutral.
                             if (i == ColorBrightness) c->Float("brightness").Override(1.5f);
                             // For these rows the gate alone leaves the picture unchanged, so a
                             // second parameter is moved as well, here by a quarter turn of the
                             // hue.
                             if (i == ColorHueShift) c->Float("hueShift").Override(90);
                             if (i == ColorExposure) c->Float("exposure").Override(1);
                             if (i == ColorWhiteBalance) c->Float("temperature").Override(0.5f);
                         }});
    // Seven scene effects and 69 collection rows make 76. The list of registrations is one longer
    // because the iris blur appears there twice.
    ASSERT_EQ(cases.size(), 76u);
    for (auto& [name, activate] : cases) {
        SCOPED_TRACE(name);
        // Without this the effects of earlier cases would pile up and a failure could not be
        // pinned to one name.
        VolumeManager::Instance().Clear();
        activate();
        // Separate renderers keep state from the first run out of the second, so the thread count
        // is the intended difference between them.
        StandardRenderer one, many;
        Image a = Frame(one, scene, 1);
        Image b = Frame(many, scene, 3);
        CustomPostProcess* host = static_cast<CustomPostProcess*>(one.MainPostProcess()->CustomChain());
        EXPECT_GE(one.MainPostProcess()->AddedPassCount(), 1);
        EXPECT_GE(host->Prepare(), 1);
        EXPECT_TRUE(SameBytes(a, b));
        EXPECT_FALSE(SameBytes(a, scene)) << "the effect left the frame as it was";
        // Adding the channels tests them in one go: a NaN or an infinity in one of them leaves the
        // sum non-finite.
        for (const Vector4& c : a.Data()) ASSERT_TRUE(std::isfinite(c.x + c.y + c.z + c.w));
        WritePng(a, ImagePath(name));
    }
}

// Activates effects in a shuffled order with priorities from -3 to 5 and expects the registration
// order regardless. The cloud effect is switched off and on through its strength to show that the
// active list follows the parameters from call to call.
TEST_F(CustomPostProcessTest, ActiveEffectsRunInRegistrationOrderWhateverTheVolumeOrder) {
    Add<ScreenBinarization>(5)->intensity.Override(1);
    AddCollection(ColorInvert, 1);
    AddCollection(GaussianBlurEffect, 1);
    AddCollection(IrisBlur, 1);
    AddCollection(GlitchColorSplit, 1);
    auto cloud = Add<CloudShadow>(-3);
    Add<DepthFog>(2)->fogStrength.Override(0.2f);
    CustomPostProcess host;
    // A strength of 0 makes the effect inactive although its volume stays registered.
    cloud->shadowStrength.Override(0);
    const std::vector<std::string> withoutCloud = {
        "DepthFogRenderer", "GlitchColorSplitRenderer", "IrisBlurRenderer", "GaussianBlurEffectRenderer",
        "IrisBlurRenderer", "ColorInvertRenderer", "ScreenBinarizationRenderer"};
    // The address is kept so that the check further down can show that the list is refilled in
    // place, not replaced.
    auto* list = &host.GetAcitvePostProcessingRenderers();
    EXPECT_EQ(Names(*list), withoutCloud);
    cloud->shadowStrength.Override(0.5f);
    std::vector<std::string> withCloud = withoutCloud;
    // The cloud shadow is registered second, right after the depth fog, so its name goes in at
    // index 1.
    withCloud.insert(withCloud.begin() + 1, "CloudShadowRenderer");
    EXPECT_EQ(Names(host.GetAcitvePostProcessingRenderers()), withCloud);
    EXPECT_EQ(&host.GetAcitvePostProcessingRenderers(), list);  // the same list every frame

    // In a frame the samples follow the same order.
    StandardRenderer renderer;
    std::unique_ptr<ScriptableRenderContext> ctx;
    Frame(renderer, TestPattern(32, 24), 2, &ctx);
    std::vector<std::string> samples;
    for (auto& e : ctx->Log())
        if (e.kind == CommandLogEntry::Kind::BeginSample) samples.push_back(e.detail);
    EXPECT_EQ(samples, (std::vector<std::string>{"Depth Fog", "Cloud Shadow", "Glitch Color Split", "Iris Blur",
                                                 "Gaussian Blur", "Iris Blur", "Color Invert", "Screen Binarization"}));
    // Eight passes match the eight samples: seven components are active, and the iris blur runs at
    // both of its places.
    EXPECT_EQ(renderer.MainPostProcess()->AddedPassCount(), 8);
    // Temporary targets and pooled command buffers must be handed back by the end of the frame, or
    // they would pile up over time.
    EXPECT_EQ(ctx->TemporaryCount(), 0);
    EXPECT_EQ(CommandBufferPool::Outstanding(), 0);
}

TEST_F(CustomPostProcessTest, CloudShadowSetsItsPropertiesAndCopiesInsideItsSample) {
    auto cloud = Add<CloudShadow>();
    cloud->shadowStrength.Override(0.5f);
    cloud->shadowForLightDirection.Override(true);
    cloud->cloudScale.Override(500);
    cloud->shadowColor.Override({0.1f, 0.2f, 0.3f, 1});
    cloud->shadowCutoffMin.Override(0.25f);
    cloud->shadowCutoffMax.Override(0.75f);
    cloud->maxDistance.Override(80);
    cloud->windSpeedDirection.Override({2, 3, 0, 0});
    cloud->cloudHeight.Override(700);
    auto tex = Texture2D::Create(4, 4);
    cloud->cloudTexture.Override(tex);
    CustomPostProcess host;
    // With a single volume the cloud shadow is the only active effect, so it is first. The cast
    // gives access to its material.
    auto* r = dynamic_cast<CloudShadowRenderer*>(host.GetAcitvePostProcessingRenderers().at(0).get());
    ASSERT_NE(r, nullptr);
    CommandBuffer cmd("test");
    // Render only records into the buffer; nothing is executed, so the test can read the material
    // and the command list directly.
    r->Render(cmd, RenderTargetIdentifier::CameraTarget(), Shader::PropertyToID("_Dest"));
    const Material& m = *r->m_BlitMaterial;
    EXPECT_EQ(m.GetFloat(Shader::PropertyToID("_CloudShadowMode")), 1.0f);
    EXPECT_EQ(m.GetVector(Shader::PropertyToID("_CloudShadowColor")), (Vector4{0.1f, 0.2f, 0.3f, 1}));
    // The scale fills both tiling axes, followed by the strength 0.5 and the maximum distance 80.
    EXPECT_EQ(m.GetVector(Shader::PropertyToID("_CloudTiling")), (Vector4{500, 500, 0.5f, 80}));
    // The wind's x and y share a vector with the lower and upper shadow cutoff.
    EXPECT_EQ(m.GetVector(Shader::PropertyToID("_WindFactor")), (Vector4{2, 3, 0.25f, 0.75f}));
    EXPECT_EQ(m.GetFloat(Shader::PropertyToID("_CloudHeight")), 700.0f);
    EXPECT_EQ(m.Properties().FindTexture(Shader::PropertyToID("_CloudTex")), tex.Get());
    // The blit has to lie between the begin and end of the sample, so that the log credits it to
    // this effect.
    ASSERT_EQ(cmd.Commands().size(), 3u);
    auto* begin = std::get_if<SampleCommand>(&cmd.Commands()[0]);
    auto* blit = std::get_if<BlitCommand>(&cmd.Commands()[1]);
    auto* end = std::get_if<SampleCommand>(&cmd.Commands()[2]);
    ASSERT_TRUE(begin && blit && end);
    EXPECT_EQ(begin->name, "Cloud Shadow");
    EXPECT_TRUE(begin->begin);
    EXPECT_EQ(blit->material, r->m_BlitMaterial);
    EXPECT_EQ(end->name, "Cloud Shadow");
    EXPECT_FALSE(end->begin);
    tex->Destroy();
}

TEST_F(CustomPostProcessTest, RaderWaveRunsForItsDurationAfterTheOriginIsSet) {
    auto wave = Add<RaderWave>();
    wave->raderWaveStrenght.Override(0.5f);
    wave->raderWaveSpeed.Override(2);
    CustomPostProcess host;
    auto active = [&] {
        // The clock moves on before the list is built, so one call stands for one frame of 0.25
        // seconds.
        Clock::Internal::BeginFrame(0.25f);
        return !host.GetAcitvePostProcessingRenderers().empty();
    };
    auto activeFrames = [&] {
        // The limit of 100 ends the loop if the wave never stops, turning a hang into a failed
        // count.
        int n = 0;
        while (active() && n < 100) ++n;
        return n;
    };
    // Setting the origin is what starts the wave; the strength and speed set above stay as they
    // are between runs.
    wave->SetOriginPos({0.25f, 0.75f, 0, 0});
    // timeCount 0, 0.25, ... 10 are within raderWaveTime 10.
    EXPECT_EQ(activeFrames(), 41);
    // Once the duration is over the wave stays off; it must not start again by itself.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(active());

    // A second origin starts a new run, and the count begins again instead of continuing from the
    // first.
    wave->SetOriginPos({0.5f, 0.5f, 1, 0});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(active());
    // Index 40 is the wave's place in the registration list, counted from 0. Inserting an effect
    // before it shifts this number.
    auto* r = dynamic_cast<RaderWaveRenderer*>(host.Registered().at(40).get());
    ASSERT_NE(r, nullptr);
    CommandBuffer cmd;
    r->Render(cmd, RenderTargetIdentifier::CameraTarget(), Shader::PropertyToID("_Dest"));
    // Four frames of 0.25 s at speed 2.
    EXPECT_EQ(r->m_BlitMaterial->GetVector(Shader::PropertyToID("_OriginPosition")), (Vector4{0.5f, 0.5f, 1, 2}));
    EXPECT_FALSE(wave->TimeReset());
}

TEST_F(CustomPostProcessTest, SurfaceSnowBlursThroughAScreenTargetDividedByBlurInt) {
    Screen::SetSize(1920, 1080);
    auto snow = Add<SurfaceSnow>();
    snow->snowStrength.Override(0.5f);
    snow->blurInt.Override(4);
    CustomPostProcess host;
    auto& r = *host.GetAcitvePostProcessingRenderers().at(0);
    CommandBuffer cmd;
    r.Render(cmd, RenderTargetIdentifier::CameraTarget(), Shader::PropertyToID("_Dest"));
    const int snowTex = Shader::PropertyToID("_SnowBlurTex");
    std::vector<std::string> seen;
    // Only allocations, blits and releases are noted; other commands are passed over, so the
    // expected list shows the resource order alone.
    for (auto& c : cmd.Commands()) {
        if (auto* t = std::get_if<GetTemporaryRTCommand>(&c)) {
            EXPECT_EQ(t->id, snowTex);
            seen.push_back("temp " + std::to_string(t->desc.width) + "x" + std::to_string(t->desc.height));
        } else if (auto* b = std::get_if<BlitCommand>(&c)) {
            seen.push_back("blit pass " + std::to_string(b->pass));
        } else if (std::get_if<ReleaseTemporaryRTCommand>(&c)) {
            seen.push_back("release");
        }
    }
    // A divisor of 4 turns 1920x1080 into 480x270. The release comes after the second blit because
    // that pass still needs the blurred texture.
    EXPECT_EQ(seen, (std::vector<std::string>{"temp 480x270", "blit pass 0", "blit pass 1", "release"}));
}

TEST_F(CustomPostProcessTest, MissingShadersSwitchOffAndCleanupLeavesAnEmptyList) {
    Add<ScreenBinarization>()->intensity.Override(1);
    AddCollection(VignetteRound, 1);
    // The shader is removed before the host is built, so the effect finds none and drops out
    // despite its raised intensity, while the vignette is unaffected.
    Shader::Unregister("Hidden/PostProcessing/ScreenBinarization");
    CustomPostProcess host;
    EXPECT_EQ(Names(host.GetAcitvePostProcessingRenderers()), (std::vector<std::string>{"VignetteRoundRenderer"}));
    // After Cleanup the host must still answer calls, with empty lists and a count of 0.
    host.Cleanup();
    EXPECT_TRUE(host.Registered().empty());
    EXPECT_TRUE(host.GetAcitvePostProcessingRenderers().empty());
    EXPECT_EQ(host.Prepare(), 0);

    // With the switch off when the pipeline builds its passes, nothing custom runs.
    Image scene = TestPattern(32, 24);
    PostProcessPass::sUseCustomPostProcess = false;
    StandardRenderer renderer;
    // With the switch off no chain exists at all, so the frame equals the scene even though the
    // vignette's volume is still registered.
    EXPECT_EQ(renderer.MainPostProcess()->CustomChain(), nullptr);
    EXPECT_TRUE(SameBytes(Frame(renderer, scene), scene));
}

TEST_F(CustomPostProcessTest, AdaptiveKeysSwitchOffCloudShadowAndTheRadialBlurs) {
    Add<CloudShadow>()->shadowStrength.Override(0.5f);
    AddCollection(RadialBlur, 0.5f);
    AddCollection(RadialBlurV2, 0.5f);
    AddCollection(DirectionalBlur, 1);
    CustomPostProcess host;
    const std::vector<std::string> all = {"CloudShadowRenderer", "RadialBlurRenderer", "RadialBlurV2Renderer",
                                          "DirectionalBlurRenderer"};
    EXPECT_EQ(Names(host.GetAcitvePostProcessingRenderers()), all);
    // Setting the keys to true changes nothing compared with leaving them unset; only false takes
    // effects out.
    PipelineAdaptivePerformance::CloudShadowEnable = true;
    PipelineAdaptivePerformance::RadialBlurEnable = true;
    EXPECT_EQ(Names(host.GetAcitvePostProcessingRenderers()), all);
    PipelineAdaptivePerformance::CloudShadowEnable = false;
    PipelineAdaptivePerformance::RadialBlurEnable = false;
    // One key covers both radial blurs. The directional blur does not depend on it and remains.
    EXPECT_EQ(Names(host.GetAcitvePostProcessingRenderers()), (std::vector<std::string>{"DirectionalBlurRenderer"}));
}

// Compares the blits of a frame before, during and after a transition, with the custom chain on
// and off. The transition is drawn apart from the chain, so it must appear even when the chain is
// switched off, and come last when it is on.
TEST_F(CustomPostProcessTest, TheWorkingFocusTransitionDrawsAfterTheCustomEffects) {
    auto cam = SceneObject::Create("camera");
    // The camera comes first because the transition looks for one on its object or a parent and
    // draws nothing without it.
    cam->AddComponent<Camera>();
    auto transition = cam->AddComponent<ScreenTransitionSingleFocusSoft>();
    Add<ScreenBinarization>()->intensity.Override(1);
    auto run = [&](bool useCustom) {
        PostProcessPass::sUseCustomPostProcess = useCustom;
        StandardRenderer renderer;
        std::unique_ptr<ScriptableRenderContext> ctx;
        Frame(renderer, TestPattern(32, 24), 2, &ctx);
        std::vector<std::string> steps;
        for (auto& e : ctx->Log()) {
            if (e.kind == CommandLogEntry::Kind::BeginSample) steps.push_back(e.detail);
            // The transition opens no sample of its own, so it shows up in the log only as a blit
            // with a material in the post-processing buffer.
            if (e.kind == CommandLogEntry::Kind::Blit && e.buffer == "PostProcessing" && e.withMaterial)
                steps.push_back("material blit");
        }
        return steps;
    };
    EXPECT_EQ(run(true), (std::vector<std::string>{"Screen Binarization", "material blit"}));  // not working yet
    transition->Close(nullptr);
    // The first blit belongs to the binarization, the second to the transition.
    EXPECT_EQ(run(true), (std::vector<std::string>{"Screen Binarization", "material blit", "material blit"}));
    EXPECT_EQ(run(false), (std::vector<std::string>{"material blit"}));
    // There is no animator on this object to report the end of a clip, so the test does so itself.
    // The null callback passed to Close is skipped.
    transition->OnCloseEnd();
    EXPECT_TRUE(run(false).empty());

}

// Results an independent rule gives for a few effects on a known image.
TEST_F(CustomPostProcessTest, PixelCasesMatchTheirRules) {
    Image scene = TestPattern(64, 48);
    auto run = [&](const char* name) {
        Image out = Frame(scene);
        WritePng(out, ImagePath(std::string("case_") + name));
        // Clearing the volumes after the frame leaves the next effect to work on the plain scene.
        VolumeManager::Instance().Clear();
        return out;
    };
    Add<ScreenBinarization>()->intensity.Override(1);
    Image bin = run("binarization");
    AddCollection(ColorInvert, 1);
    Image inv = run("invert");
    AddCollection(PixelateSquare, 8);
    Image pix = run("pixelate_square_8");
    AddCollection(VignetteRound, 1);
    Image vig = run("vignette_round");
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const Vector4 c = scene.At(x, y);
            float l = 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
            // The expected value uses the Rec. 709 luminance weights. The comparison is strict, so
            // a luminance of exactly 0.5 turns black, and alpha is carried over.
            float b = l > 0.5f ? 1.0f : 0.0f;
            ASSERT_EQ(bin.At(x, y), (Vector4{b, b, b, c.w})) << x << "," << y;
            ASSERT_EQ(inv.At(x, y), (Vector4{1 - c.x, 1 - c.y, 1 - c.z, c.w})) << x << "," << y;
            // A cell's colour is the source at its centre: the mean of its four middle texels.
            int cx = x / 8 * 8 + 3, cy = y / 8 * 8 + 3;
            // For x = 10 the cell spans 8 to 15 and cx is 11, so texels 11 and 12 lie on either
            // side of its centre. The average may round differently from the sampler, hence the
            // tolerance in the checks below.
            Vector4 mid = (scene.At(cx, cy) + scene.At(cx + 1, cy) + scene.At(cx, cy + 1) + scene.At(cx + 1, cy + 1)) * 0.25f;
            ASSERT_NEAR(pix.At(x, y).x, mid.x, 1e-6) << x << "," << y;
            ASSERT_NEAR(pix.At(x, y).z, mid.z, 1e-6) << x << "," << y;
        }
    // The vignette leaves the middle alone and blackens the corners.
    EXPECT_EQ(vig.At(32, 24), scene.At(32, 24));
    // The two opposite corners together may keep at most 2 percent of their original red; the
    // small addend leaves room for rounding.
    EXPECT_LT(vig.At(0, 0).x + vig.At(63, 47).x, 0.02f * (scene.At(0, 0).x + scene.At(63, 47).x) + 1e-6f);

    // Every blur keeps a flat image flat; edges show only where the image changes.
    Image flat(64, 48, FilterMode::Point);
    flat.Fill({0.25f, 0.5f, 0.75f, 1});
    // Sharpening and the Sobel filter belong here too: both react to differences between
    // neighbours, and a flat image has none.
    for (int i : {IrisBlur, GaussianBlurEffect, BoxBlur, KawaseBlur, DualBoxBlur, DualGaussianBlur, DualKawaseBlur,
                  DualTentBlur, BokehBlur, TiltShiftBlur, IrisBlurV2, GrainyBlur, RadialBlur, RadialBlurV2,
                  DirectionalBlur, SharpenUnsharpMask, SharpenLaplacian, SharpenFast, EdgeDetectionSobel}) {
        SCOPED_TRACE(CollectionEffects()[static_cast<size_t>(i)].name);
        AddCollection(i, 1);
        Image out = Frame(flat);
        VolumeManager::Instance().Clear();
        for (const Vector4& c : out.Data()) {
            // Weights that do not add up to 1 would shift the colour, which is what this tolerance
            // catches.
            ASSERT_NEAR(c.x, 0.25f, 1e-5);
            ASSERT_NEAR(c.z, 0.75f, 1e-5);
        }
    }
    Image step(16, 8, FilterMode::Point);
    // A single black-to-white jump between columns 7 and 8 leaves one place where an edge may
    // appear.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) step.At(x, y) = x < 8 ? Vector4{0, 0, 0, 1} : Vector4{1, 1, 1, 1};
    auto edges = AddCollection(EdgeDetectionSobelBackdrop, 1);
    // Red for edges on a blue background makes the two outcomes impossible to mistake for the
    // black and white source.
    edges->Color("edgeColor").Override({1, 0, 0, 1});
    edges->Color("backgroundColor").Override({0, 0, 1, 1});
    Image e = Frame(step);
    WritePng(e, ImagePath("case_sobel_backdrop_step"));
    for (int y = 0; y < 8; ++y) {
        // Columns 2 and 13 lie well inside the black and the white half, so both must show the
        // background colour.
        EXPECT_EQ(e.At(2, y), (Vector4{0, 0, 1, 1}));
        EXPECT_EQ(e.At(13, y), (Vector4{0, 0, 1, 1}));
        EXPECT_EQ(e.At(8, y), (Vector4{1, 0, 0, 1}));  // |gradient| 1 at the step
    }
}

}  // namespace
}  // namespace Corvane
