/*
 * Runs the blur feature and its pass on small CPU-readable textures, then checks both the
 * resulting pixels and the command log kept by the render context. Settings reach the blur through
 * the global VolumeManager rather than through arguments, so a test adds and configures a volume
 * before it renders. The helpers build on each other: one adds a volume, one renders an impulse
 * with whatever volume is present, and one does both. Other tests construct the pass directly to
 * look at its setup alone, and the last draws one shader pass in two forms and compares the
 * images.
 */
#include "render/gaussian_blur.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/console_capture.h"

namespace Corvane {
namespace {

using namespace Platform;

class GaussianBlurTest : public ::testing::Test {
protected:
    // The manager is a singleton, so a volume left by one test would still be present in the next.
    // Clearing on both sides keeps each test independent of run order.
    void SetUp() override { VolumeManager::Instance().Clear(); }
    void TearDown() override { VolumeManager::Instance().Clear(); }

    // The volume and the caller share the same blur object, so values set on the returned pointer
    // after registration still reach the next render.
    std::shared_ptr<GaussianBlurVolume> AddVolume() {
        auto vol = std::make_shared<Volume>();
        auto blur = std::make_shared<GaussianBlurVolume>();
        vol->components.push_back(blur);
        VolumeManager::Instance().Add(vol);
        return blur;
    }
    // An enabled blur of `times` iterations over an impulse.
    Ref<RenderTexture> Impulse(int size, int times, std::unique_ptr<ScriptableRenderContext>& ctx) {
        auto blur = AddVolume();
        blur->Enable.Override(true);
        blur->BlurTimes.Override(times);
        return Render(size, ctx);
    }
    // Renders one frame of a size x size impulse through the blur feature.
    Ref<RenderTexture> Render(int size, std::unique_ptr<ScriptableRenderContext>& ctx, bool postProcess = true) {
        // A single white pixel makes the output equal to the blur kernel itself. With odd sizes,
        // size / 2 is the exact centre: 65 gives 32.
        auto rt = RenderTexture::Create(size, size);
        rt->Pixels().At(size / 2, size / 2) = {1, 1, 1, 1};
        // The context goes out through the reference because callers read its log after the frame
        // has finished.
        ctx = std::make_unique<ScriptableRenderContext>(rt, 4);
        auto feature = std::make_shared<GaussianBlurRenderFeature>();
        feature->settings.shader = RegisterGaussianBlurShader();
        ScriptableRenderer renderer;
        renderer.AddFeature(feature);
        RenderingData data;
        data.cameraData = {"Main Camera", size, size, 1, postProcess};
        renderer.Render(*ctx, data);
        return rt;
    }
};

TEST_F(GaussianBlurTest, ThreeIterationsGiveTheBinomialKernelInSixCopies) {
    std::unique_ptr<ScriptableRenderContext> ctx;
    auto rt = Impulse(65, 3, ctx);
    // One iteration weighs neighbours 1 2 1 over 4 on each axis. Three of them convolve to this
    // row, which sums to 64, hence the divisor 64 * 64 = 4096 in two dimensions.
    const double k[7] = {1, 6, 15, 20, 15, 6, 1};
    double sum = 0;
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x) {
            // Shifts the centre pixel 32 to kernel index 3, so x = 29 maps to 0 and x = 35 to 6.
            // The centre should read 20 * 20 / 4096, about 0.0977, and pixels outside the 7 x 7
            // square exactly zero weight.
            int dx = x - 32 + 3, dy = y - 32 + 3;
            double want = (dx >= 0 && dx < 7 && dy >= 0 && dy < 7) ? k[dx] * k[dy] / 4096.0 : 0.0;
            float got = rt->Pixels().At(x, y).x;
            ASSERT_NEAR(got, want, 1e-6) << x << "," << y;
            sum += got;
        }
    // The kernel reaches only 3 pixels from the centre, far from the borders, so no weight is lost
    // or gained at the edges.
    EXPECT_NEAR(sum, 1.0, 1e-6);

    std::vector<bool> blits;
    for (auto& e : ctx->Log())
        if (e.kind == CommandLogEntry::Kind::Blit) {
            EXPECT_EQ(e.buffer, "Gaussian Effects");
            blits.push_back(e.withMaterial);
        }
    // Each iteration is a pair: a plain copy, then a copy through the blur material.
    EXPECT_EQ(blits, (std::vector<bool>{false, true, false, true, false, true}));
    EXPECT_EQ(ctx->TemporaryCount(), 0);
    EXPECT_EQ(CommandBufferPool::Outstanding(), 0);
}

TEST_F(GaussianBlurTest, TenIterationsApproachAGaussianOfSigmaRootFive) {
    std::unique_ptr<ScriptableRenderContext> ctx;
    auto rt = Impulse(65, 10, ctx);
    // The 1 2 1 kernel has variance 1/2 per axis and variances add under convolution, so ten
    // iterations give 5.
    double sigma2 = 5.0;
    for (int x = 32 - 8; x <= 32 + 8; ++x) {
        double row = 0;  // marginal along x
        for (int y = 0; y < 65; ++y) row += rt->Pixels().At(x, y).x;
        double g = std::exp(-(x - 32) * (x - 32) / (2 * sigma2)) / std::sqrt(2 * M_PI * sigma2);
        // The tolerance covers the gap between binomial and Gaussian, not just rounding: at the
        // centre the values are about 0.1762 and 0.1784.
        EXPECT_NEAR(row, g, 3e-3) << x;
    }
}

TEST_F(GaussianBlurTest, WhenTheBlurRunsAndWhenItDoesNot) {
    struct Case {
        const char* name;
        bool enableValue, enableOverride;
        int times, downsampling;
        bool postProcess;
        int copies;
        int tempWidth;
    };
    // The expected copies are twice the iteration count when the pass runs. A width of -1 means no
    // temporary was requested, which separates a skipped pass from one with zero iterations, where
    // the temporary is still taken. Halving 33 gives 16 by integer division.
    const Case cases[] = {
        {"override flag alone", false, true, 1, 1, true, 2, 33},
        {"enabled, zero times", true, true, 0, 1, true, 0, 33},
        {"not active", false, false, 3, 1, true, 0, -1},
        {"post-processing off", true, true, 3, 1, false, 0, -1},
        {"downsampling 2", true, true, 1, 2, true, 2, 16},
        {"downsampling 0 reads as 1", true, true, 1, 0, true, 2, 33},
    };
    for (const Case& c : cases) {
        VolumeManager::Instance().Clear();
        auto blur = AddVolume();
        // Value and flag are set separately because Override would not allow the first case, where
        // the flag is set but the value is false and the blur still runs.
        blur->Enable.value = c.enableValue;
        blur->Enable.overrideState = c.enableOverride;
        blur->BlurTimes.Override(c.times);
        blur->RTDownSampling.Override(c.downsampling);
        std::unique_ptr<ScriptableRenderContext> ctx;
        Render(33, ctx, c.postProcess);
        EXPECT_EQ(ctx->CountBlits(false) + ctx->CountBlits(true), c.copies) << c.name;
        int temp = -1;
        for (auto& e : ctx->Log())
            if (e.kind == CommandLogEntry::Kind::GetTemporaryRT) temp = e.width;
        EXPECT_EQ(temp, c.tempWidth) << c.name;
    }
}

TEST_F(GaussianBlurTest, WithoutAShaderItLogsOnceAndNeverDraws) {
    Testing::ConsoleCapture console;
    auto blur = AddVolume();
    blur->Enable.Override(true);
    // The capture has to exist before this line, since the message is expected from the
    // constructor, ahead of any Execute call.
    GaussianBlurPass pass(BeforeRenderingPostProcessing, {});
    EXPECT_EQ(console.Count("没有指定Shader"), 1);
    ScriptableRenderContext ctx(RenderTexture::Create(8, 8));
    RenderingData data;
    pass.Execute(ctx, data);
    EXPECT_TRUE(ctx.Log().empty());
}

TEST_F(GaussianBlurTest, TemporarySizeFollowsTheScaledCamera) {
    struct Case {
        int w, h, d, tw, th;
    };
    // Sizes divide with truncation and stop at 1: 1921 / 3 gives 640, while 3 / 10 and 2 / 10
    // would give 0 and become 1.
    for (Case c : {Case{1080, 2400, 2, 540, 1200}, Case{1080, 1921, 3, 360, 640}, Case{3, 2, 10, 1, 1}}) {
        auto blur = AddVolume();
        blur->Enable.Override(true);
        blur->RTDownSampling.Override(c.d);
        // Zero iterations leave the temporary request in the log without any copies.
        blur->BlurTimes.Override(0);
        GaussianBlurPass pass(BeforeRenderingPostProcessing, RegisterGaussianBlurShader());
        // The target is only 1 x 1, so the expected sizes can come only from the camera data.
        ScriptableRenderContext ctx(RenderTexture::Create(1, 1));
        RenderingData data;
        data.cameraData = {"Cam", c.w, c.h, 1, true};
        pass.Execute(ctx, data);
        // An assert, because the width and height below mean nothing if this entry is of another
        // kind.
        ASSERT_EQ(ctx.Log()[1].kind, CommandLogEntry::Kind::GetTemporaryRT);
        EXPECT_EQ(ctx.Log()[1].width, c.tw);
        EXPECT_EQ(ctx.Log()[1].height, c.th);
        VolumeManager::Instance().Clear();
    }
}

// The row form (fixed separable weights) against the per-pixel taps.
TEST_F(GaussianBlurTest, RowFormMatchesThePerPixelTaps) {
    // Works on a copy of the pass, so removing the row program leaves the registered shader
    // intact. This call also registers the shader that Find looks up below.
    ShaderPass pixels = RegisterGaussianBlurShader()->Pass(0);
    pixels.rowProgram = nullptr;
    auto perPixel = std::make_shared<Material>(Shader::Register("Test/BlurPerPixel", {pixels}));
    auto rows = std::make_shared<Material>(Shader::Find(GaussianBlurShaderName));
    const int mainTex = Shader::PropertyToID("_MainTex");
    struct Case {
        const char* name;
        float range;
        int srcW, srcH, w, h;
    };
    for (const Case& c : {Case{"range 1", 1, 37, 23, 37, 23}, Case{"range 0.7", 0.7f, 37, 23, 37, 23},
                          Case{"range 3.3", 3.3f, 37, 23, 37, 23}, Case{"range 0", 0, 37, 23, 37, 23},
                          Case{"taps beyond the edges", 90, 5, 3, 5, 3},
                          Case{"smaller source: per-pixel", 1, 19, 12, 37, 23}}) {
        SCOPED_TRACE(c.name);
        auto src = std::make_shared<Texture2D>(Image(c.srcW, c.srcH), TextureFormat::RGBAFloat);
        // Fills red and green with patterns of different periods, 101 and 97, so a shifted or
        // swapped tap changes the result. Pixel 3 gets red 111 % 101 = 10, or 10 / 101. Blue and
        // alpha are constant and are not compared.
        for (int i = 0; i < c.srcW * c.srcH; ++i)
            src->Pixels().Data()[static_cast<size_t>(i)] = {static_cast<float>((i * 37) % 101) / 101.0f,
                                                            static_cast<float>((i * 53) % 97) / 97.0f, 0.5f, 1};
        ScriptableRenderContext ctx({}, 3);
        Image a(c.w, c.h), b(c.w, c.h);
        // Both materials get the same range and source, leaving the form of the program as the
        // only difference between the images.
        for (auto& [m, out] : {std::pair{perPixel, &a}, std::pair{rows, &b}}) {
            m->SetFloat("_BlurRange", c.range);
            m->SetTexture(mainTex, Ref<Texture>(std::static_pointer_cast<Texture>(src)));
            ctx.Draw(*m, 0, *out);
        }
        for (size_t i = 0; i < a.Data().size(); ++i) {
            ASSERT_NEAR(a.Data()[i].x, b.Data()[i].x, 1e-6) << i;
            ASSERT_NEAR(a.Data()[i].y, b.Data()[i].y, 1e-6) << i;
        }
    }
}

}  // namespace
}  // namespace Corvane
