/*
 * Exercises the rendering layer below the renderers: blits and their sampling, temporary targets,
 * property lookup, the row pool and PNG output. Most tests record commands into a CommandBuffer,
 * run it through a ScriptableRenderContext and then inspect pixels on the CPU. Expected values are
 * chosen so that float results can be compared exactly, and failure cases check the exception's
 * type and message. Shader registrations and global properties outlive a single test, so the tests
 * use names of their own.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>

#include "platform/render/png_writer.h"
#include "platform/render/render_context.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

namespace Corvane::Platform {
namespace {

// Texel values on a 1/256 grid, so means of four are exact in float.
void FillPattern(Image& img) {
    // Red, green and blue vary differently with x and y, so a swapped axis or a wrong neighbour
    // shows up in at least one channel.
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            img.At(x, y) = {static_cast<float>((x * 7 + y * 13) % 256) / 256.0f, static_cast<float>(x) / 64.0f,
                            static_cast<float>(y) / 32.0f, 1.0f};
}

// A pass reading _MainTex one texel to the right.
Ref<Shader> ShiftShader() {
    static int mainTex = Shader::PropertyToID("_MainTex");
    return Shader::Register("Test/Shift", {ShaderPass{"Shift", {}, BlendMode::Opaque, [](const PassInputs& in) {
                                                          const Image* src = in.GetImage(mainTex);
                                                          // One texel in texture coordinates, so the shift is
                                                          // the same for any source width.
                                                          double du = 1.0 / src->Width();
                                                          return PixelFunction([src, du](double u, double v) {
                                                              return src->SamplePoint(u + du, v);
                                                          });
                                                      }}});
}

TEST(RenderPipelineTest, PlainCopyDownsamplesToExactBlockMeansAndPointPicksTexels) {
    auto src = RenderTexture::Create(64, 32);
    FillPattern(src->Pixels());
    int half = Shader::PropertyToID("_Half");
    ScriptableRenderContext ctx(src);
    CommandBuffer cmd("Grab");
    // The temporary is exactly half the source in both directions. The centre of target pixel x
    // falls at source position 2x + 1, the border between texels 2x and 2x + 1, so bilinear
    // weights are one half each and the result is the mean of a 2 x 2 block.
    cmd.GetTemporaryRT(half, 32, 16, 0, FilterMode::Bilinear);
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), half);
    ctx.ExecuteCommandBuffer(cmd);
    const Image& out = ctx.Temporary(half)->Pixels();
    ASSERT_EQ(out.Width(), 32);
    ASSERT_EQ(out.Height(), 16);
    const Image& in = src->Pixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Averages each row's pair first and then the two rows. The pattern's values make
            // these sums exact in float, which is why plain equality is used instead of a
            // tolerance.
            auto m = [&](float Vector4::*c) {
                return ((in.At(2 * x, 2 * y).*c + in.At(2 * x + 1, 2 * y).*c) * 0.5f +
                        (in.At(2 * x, 2 * y + 1).*c + in.At(2 * x + 1, 2 * y + 1).*c) * 0.5f) * 0.5f;
            };
            ASSERT_EQ(out.At(x, y).x, m(&Vector4::x)) << x << "," << y;
            ASSERT_EQ(out.At(x, y).y, m(&Vector4::y));
            ASSERT_EQ(out.At(x, y).z, m(&Vector4::z));
        }

    // With point filtering a single texel is taken. For pixel (3, 2) the centre scales to 3.5 / 16
    // * 64 = 14 and 2.5 / 8 * 32 = 10, hence texel (14, 10) with no averaging.
    src->SetFilterMode(FilterMode::Point);
    Image small(16, 8);
    ctx.Copy(src->Pixels(), small);
    EXPECT_EQ(small.At(3, 2), in.At(14, 10));  // centre (3.5/16, 2.5/8)
}

TEST(RenderPipelineTest, BlitOntoItselfReadsTheSourceAsItWas) {
    auto rt = RenderTexture::Create(8, 2);
    // Both rows hold 0 to 7 in red, so each value tells which column it came from.
    for (int x = 0; x < 8; ++x) rt->Pixels().At(x, 0) = rt->Pixels().At(x, 1) = {float(x), 0, 0, 1};
    auto m = std::make_shared<Material>(ShiftShader());
    ScriptableRenderContext ctx(rt);
    CommandBuffer cmd("Self");
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget(), m, 0);
    // A plain copy onto itself must leave the shifted image as it is.
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
    ctx.ExecuteCommandBuffer(cmd);
    // Column 0 now holds 1, column 6 holds 7, and column 7 also holds 7 because sampling past the
    // right edge clamps to the last texel.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(rt->Pixels().At(x, 1).x, float(std::min(x + 1, 7))) << x;
    // The argument selects which blits are counted: those with a material or the plain copies. One
    // of each was recorded.
    EXPECT_EQ(ctx.CountBlits(true), 1);
    EXPECT_EQ(ctx.CountBlits(false), 1);
    EXPECT_EQ(ctx.Log()[0].detail, "CameraTarget -> CameraTarget");
}

TEST(RenderPipelineTest, ResultsDoNotDependOnTheThreadCount) {
    static int mainTex = Shader::PropertyToID("_MainTex");
    auto shader = Shader::Register("Test/Box", {ShaderPass{"Box", {}, BlendMode::Alpha, [](const PassInputs& in) {
                                                    const Image* src = in.GetImage(mainTex);
                                                    // Offsets that are not whole texels, together with
                                                    // the uneven size ratio of 97 x 61 to 50 x 33, give
                                                    // fractional filter weights. Rounding differences
                                                    // between thread counts would then be visible.
                                                    double du = 0.37 / src->Width(), dv = 0.61 / src->Height();
                                                    return PixelFunction([=](double u, double v) {
                                                        Vector4 c = src->Sample(u - du, v + dv) * 0.5f +
                                                                    src->Sample(u + du, v - dv) * 0.5f;
                                                        c.w = 0.75f;
                                                        return c;
                                                    });
                                                }}});
    std::vector<Vector4> first;
    // The single-threaded run comes first and becomes the reference for 2, 3 and 8 threads.
    for (int threads : {1, 2, 3, 8}) {
        auto src = RenderTexture::Create(97, 61);
        auto dst = RenderTexture::Create(50, 33);
        FillPattern(src->Pixels());
        // Alpha blending at 0.75 mixes in what the target already holds, so each run needs a new
        // target with the same starting colour.
        dst->Pixels().Fill({0.25f, 0.5f, 0.125f, 1});
        ScriptableRenderContext ctx(dst, threads);
        CommandBuffer cmd;
        cmd.Blit(Ref<Texture>(src), RenderTargetIdentifier::CameraTarget(), std::make_shared<Material>(shader));
        ctx.ExecuteCommandBuffer(cmd);
        const auto& px = dst->Pixels().Data();
        if (first.empty()) first = px;
        else ASSERT_EQ(std::memcmp(first.data(), px.data(), px.size() * sizeof(Vector4)), 0) << threads;
    }
}

TEST(RenderPipelineTest, HandlesTemporariesAndMissingTargets) {
    auto tex = Texture2D::Create(4, 4);
    Ref<Texture> other = tex;
    // Destroying through one handle makes every handle to that texture test false, including the
    // copy made before.
    tex->Destroy();
    EXPECT_FALSE(tex);
    EXPECT_FALSE(other);

    int tmp = Shader::PropertyToID("_TmpHandles");
    EXPECT_EQ(Shader::PropertyToID("_TmpHandles"), tmp);
    EXPECT_EQ(Shader::PropertyName(tmp), "_TmpHandles");
    ScriptableRenderContext ctx(RenderTexture::Create(4, 4));
    CommandBuffer cmd("T");
    cmd.GetTemporaryRT(tmp, 0, -3);  // sizes are at least 1
    ctx.ExecuteCommandBuffer(cmd);
    ASSERT_NE(ctx.Temporary(tmp), nullptr);
    EXPECT_EQ(ctx.Temporary(tmp)->Width(), 1);
    EXPECT_EQ(ctx.Temporary(tmp)->Height(), 1);
    // The buffer keeps its commands after execution, so it is cleared before new ones are
    // recorded; otherwise the old request would run again.
    cmd.Clear();
    cmd.ReleaseTemporaryRT(tmp);
    // Releasing a temporary a second time has no effect and the count stays at 0.
    cmd.ReleaseTemporaryRT(tmp);
    ctx.ExecuteCommandBuffer(cmd);
    EXPECT_EQ(ctx.TemporaryCount(), 0);

    cmd.Clear();
    // The temporary was released above, so its id no longer names a target. The message uses the
    // property's name, not its number.
    cmd.Blit(tmp, RenderTargetIdentifier::CameraTarget());
    EXPECT_THAT([&] { ctx.ExecuteCommandBuffer(cmd); },
                Testing::ThrowsExactly<InvalidOperationException>("Blit from _TmpHandles to CameraTarget: no such target."));
    cmd.Clear();
    // The shader has a single pass, index 0, so index 3 is out of range.
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget(),
             std::make_shared<Material>(ShiftShader()), 3);
    EXPECT_THAT([&] { ctx.ExecuteCommandBuffer(cmd); }, Testing::ThrowsExactly<InvalidOperationException>("Shader 'Test/Shift' has no pass 3."));

    auto cube = Cubemap::Create(4);
    // A face of size 4 needs 16 colours; 15 is one short. The next check has the right count but a
    // face index one past the last.
    EXPECT_THAT([&] { cube->SetPixels(std::vector<Color>(15), 0); },
                Testing::ThrowsExactly<ArgumentException>("Cubemap face needs size * size colours.", "colors"));
    EXPECT_THAT([&] { cube->SetPixels(std::vector<Color>(16), 6); },
                Testing::ThrowsExactly<ArgumentException>("Cubemap face must be 0 to 5.", "face"));
    cube->SetPixels(std::vector<Color>(16, Color::White()), 2);
    EXPECT_EQ(cube->GetPixels(2)[15], Color::White());
}

TEST(RenderPipelineTest, PropertiesResolveMaterialThenRendererThenGlobals) {
    int id = Shader::PropertyToID("_LookupOrder");
    Material m;
    MaterialPropertyBlock block;
    // The inputs hold pointers to the material's properties and keywords and to the block, so
    // later changes to them are seen without making new inputs.
    PassInputs in(&m.Properties(), &block, &m.Keywords(), 1, 1);
    EXPECT_EQ(in.GetFloat(id, -1), -1);
    // Values are added from the lowest priority up: global 3, then renderer 2, then material 1.
    // Each new value must hide the one before, which would not be shown if the material were set
    // first.
    Shader::SetGlobalFloat(id, 3);
    EXPECT_EQ(in.GetFloat(id), 3);
    block.SetFloat(id, 2);
    EXPECT_EQ(in.GetFloat(id), 2);
    m.SetFloat(id, 1);
    EXPECT_EQ(in.GetFloat(id), 1);

    EXPECT_FALSE(in.IsKeywordEnabled("_KW_ORDER"));
    Shader::EnableKeyword("_KW_ORDER");
    EXPECT_TRUE(in.IsKeywordEnabled("_KW_ORDER"));
    // The global keyword is switched off first, so the last check can succeed only through the
    // material's own keyword.
    Shader::DisableKeyword("_KW_ORDER");
    m.EnableKeyword("_KW_ORDER");
    EXPECT_TRUE(in.IsKeywordEnabled("_KW_ORDER"));
}

TEST(RenderPipelineTest, RowPoolPassesOnTheFirstErrorAndStaysUsable) {
    RowPool pool(4);
    EXPECT_THROW(pool.Run(100, [](int y) {
        // The exception may be raised on a worker thread, yet it must reach the thread that called
        // Run with its type intact.
        if (y == 37) throw InvalidOperationException("row");
    }),
                 InvalidOperationException);
    std::vector<int> hits(1000);
    // Each row writes its own element, so the rows need no lock. A count of 0 or 2 would mean that
    // a row was skipped or handed out twice after the failed run.
    pool.Run(1000, [&](int y) { hits[static_cast<size_t>(y)]++; });
    for (int h : hits) ASSERT_EQ(h, 1);
}

TEST(RenderPipelineTest, WritesPngEncodedToSrgbTopRowFirst) {
    Testing::TempFolder dir("render");
    Image img(2, 2);
    img.At(0, 0) = {0.5f, 0, 1, 1};       // bottom left
    img.At(0, 1) = {2.0f, -1, 0.0f, 0.5f};  // top left: clamped
    std::string path = dir.Str("frame.png");
    WritePng(img, path);
    png_image r{};
    r.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&r, path.c_str()));
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it: 2 x 2
    // pixels of 4 bytes make 16.
    r.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(r));
    ASSERT_TRUE(png_image_finish_read(&r, nullptr, px.data(), 0, nullptr));
    ASSERT_EQ(r.width, 2u);
    // The first pixel in the file is the top left one. Red 2.0 clamps to 255 and green -1 to 0,
    // while alpha is stored linearly: 0.5 * 255 rounds to 128.
    EXPECT_EQ(std::vector<int>(px.begin(), px.begin() + 4), (std::vector<int>{255, 0, 0, 128}));
    // A row takes 8 bytes, so this is the bottom left pixel. Linear 0.5 becomes about 0.735 in
    // sRGB, which is 188.
    EXPECT_EQ(std::vector<int>(px.begin() + 8, px.begin() + 12), (std::vector<int>{188, 0, 255, 255}));
    EXPECT_THAT([&] { WritePng(img, dir.Str("no/such/dir/x.png")); }, Testing::ThrowsExactly<IOException>(testing::HasSubstr("Could not write PNG")));
}

}  // namespace
}  // namespace Corvane::Platform
