/*
 * Runs StandardRenderer on small targets and checks the pass order, the post-processing chain and
 * the removal of non-finite colours. MarkPass logs its execution and the target size it sees,
 * while TintStep adds a fixed 0.25 to red, so the output colour shows how many steps ran. The
 * custom chain is chosen while a renderer is constructed, so the tests set the static switch and
 * factory first. Those statics are reset around each test, and also between the cases of the
 * table-driven one.
 */
#include "platform/render/standard_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Corvane::Platform {
namespace {

// Records when it ran; event and name chosen by the test.
class MarkPass : public ScriptableRenderPass {
public:
    // The order list is held by reference and shared by the passes of a test, so it must outlive
    // them.
    MarkPass(int evt, std::string name, std::vector<std::string>& order) : m_name(std::move(name)), m_order(order) {
        renderPassEvent = evt;
    }
    void Execute(ScriptableRenderContext& ctx, const RenderingData&) override {
        m_order.push_back(m_name);
        seenSize = ctx.CameraColor()->Width();
    }
    int seenSize = 0;

private:
    std::string m_name;
    std::vector<std::string>& m_order;
};

class MarkFeature : public ScriptableRendererFeature {
public:
    // The feature owns its passes and hands the renderer raw pointers, so it has to stay alive
    // while a frame is rendered.
    std::vector<std::unique_ptr<MarkPass>> passes;
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& r, const RenderingData&) override {
        for (auto& p : passes) r.EnqueuePass(p.get());
    }
};

// A step that tints the image red and counts its calls.
class TintStep : public PostProcessSteps {
public:
    int steps = 1, prepared = 0;
    // Points to a counter in the test, because the step itself is destroyed when the chain is
    // cleaned up and could not be asked afterwards.
    int* cleaned = nullptr;
    std::shared_ptr<Material> material;
    TintStep() {
        static const int mainTex = Shader::PropertyToID("_MainTex");
        auto shader = Shader::Find("Test/Tint");
        // Later steps reuse the shader registered by the first one.
        if (!shader) shader = Shader::Register("Test/Tint", {ShaderPass{"Tint", {}, BlendMode::Opaque, [](const PassInputs& in) {
                                                         const Image* src = in.GetImage(mainTex);
                                                         return PixelFunction([src](double u, double v) {
                                                             Vector4 c = src->SamplePoint(u, v);
                                                             // Red is not clamped here, so repeated steps keep
                                                             // adding up: two steps on 0.5 give 1.0.
                                                             return Vector4{c.x + 0.25f, c.y, c.z, c.w};
                                                         });
                                                     }}});
        material = std::make_shared<Material>(shader);
    }
    int Prepare() override {
        ++prepared;
        return steps;
    }
    void Step(int, CommandBuffer& cmd, const RenderTargetIdentifier& s, const RenderTargetIdentifier& d) override {
        cmd.Blit(s, d, material, 0);
    }
    void Cleanup() override {
        if (cleaned) ++*cleaned;
    }
};

class StandardRendererTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        PostProcessPass::sUseCustomPostProcess = true;
        PostProcessPass::CustomChainFactory() = nullptr;
        PostProcessPass::Transition().reset();
    }
    static RenderingData Data(int w, int h, float scale = 1) {
        RenderingData d;
        // The last value switches post-processing on. Without it the post pass returns before it
        // looks at the chain or the transition.
        d.cameraData = {"Main Camera", w, h, scale, true};
        d.cameraData.clearColor = {0.5f, 0.25f, 0.125f, 1};
        return d;
    }
};

TEST_F(StandardRendererTest, FeaturePassesSortAroundTheBuiltInPassesOnAScaledColourTarget) {
    std::vector<std::string> order;
    auto f = std::make_shared<MarkFeature>();
    // Listed from the latest event to the earliest, so the expected order can come only from the
    // renderer's sorting and not from the order of insertion.
    for (auto [evt, name] : std::vector<std::pair<int, const char*>>{{AfterRendering, "last"},
                                                                     {BeforeRenderingPostProcessing, "before post"},
                                                                     {AfterRenderingOpaques, "after opaques"},
                                                                     {BeforeRenderingOpaques, "first"}})
        f->passes.push_back(std::make_unique<MarkPass>(evt, name, order));
    StandardRenderer renderer;
    renderer.AddFeature(f);
    auto output = RenderTexture::Create(40, 20);
    ScriptableRenderContext ctx(output);
    renderer.Render(ctx, Data(40, 20, 0.5f));

    std::vector<std::string> passes;
    // Builds a readable list from the sorted passes. It is checked separately from the order list,
    // which records what was actually executed.
    for (auto* p : renderer.LastPasses()) {
        if (auto* m = dynamic_cast<MarkPass*>(p)) passes.push_back("mark@" + std::to_string(m->renderPassEvent));
        else if (auto* d = dynamic_cast<DrawObjectsPass*>(p)) passes.push_back(d->Opaque() ? "opaques" : "transparents");
        else if (dynamic_cast<PostProcessPass*>(p)) passes.push_back("post");
        else if (dynamic_cast<FinalBlitPass*>(p)) passes.push_back("final");
    }
    // At an equal event the feature's pass comes first.
    EXPECT_EQ(passes, (std::vector<std::string>{"mark@250", "opaques", "mark@300", "transparents", "mark@550", "post",
                                                "mark@1000", "final"}));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "after opaques", "before post", "last"}));
    // The first entry is the pass at AfterRendering, so even the latest event still sees the
    // scaled target and not the 40-pixel output.
    EXPECT_EQ(f->passes[0]->seenSize, 20);  // the passes see the 20 x 10 colour target
    ASSERT_TRUE(renderer.ColorTarget());
    EXPECT_EQ(renderer.ColorTarget()->Height(), 10);
    // The final copy brings the cleared target to the full-size output.
    EXPECT_EQ(ctx.CameraColor().Get(), output.Get());
    // No objects are drawn, so the target holds one uniform colour and scaling it up to 40 x 20
    // cannot alter a pixel.
    for (const Vector4& c : output->Pixels().Data()) ASSERT_EQ(c, (Vector4{0.5f, 0.25f, 0.125f, 1}));
    EXPECT_EQ(CommandBufferPool::Outstanding(), 0);
}

TEST_F(StandardRendererTest, PostProcessingRunsTheCustomChainThenTheTransitionAndCleansUp) {
    struct Case {
        const char* name;
        bool useCustom;
        int customSteps;
        bool transition;
        float red;  // 0.5 clear colour red plus 0.25 per step
        int added;
    };
    // In the last case two custom steps are configured, but the chain is never made, so only the
    // transition's 0.25 is added: 0.5 + 0.25 = 0.75.
    const Case cases[] = {
        {"no steps: nothing copied", true, 0, false, 0.5f, 0},
        {"two custom steps", true, 2, false, 1.0f, 2},
        {"custom and transition", true, 1, true, 1.0f, 2},
        {"switch off: the transition still runs", false, 2, true, 0.75f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The factory of the previous case captures that case's locals by reference, so it is
        // dropped before the next case starts.
        Reset();
        TintStep* made = nullptr;
        int cleaned = 0;
        PostProcessPass::CustomChainFactory() = [&] {
            auto s = std::make_unique<TintStep>();
            s->steps = c.customSteps;
            s->cleaned = &cleaned;
            // A plain pointer for looking at the step; the renderer's post pass owns it. It is
            // usable only until Dispose, which destroys the chain.
            made = s.get();
            return std::unique_ptr<PostProcessSteps>(std::move(s));
        };
        auto transition = std::make_shared<TintStep>();
        if (c.transition) PostProcessPass::Transition() = transition;
        PostProcessPass::sUseCustomPostProcess = c.useCustom;
        // Constructed after the factory and the switch are set, because the post pass reads both
        // in its constructor.
        auto renderer = std::make_unique<StandardRenderer>();
        EXPECT_EQ(made != nullptr, c.useCustom);
        auto output = RenderTexture::Create(8, 4);
        ScriptableRenderContext ctx(output);
        renderer->Render(ctx, Data(8, 4));
        EXPECT_FLOAT_EQ(output->Pixels().At(3, 2).x, c.red);
        EXPECT_EQ(renderer->MainPostProcess()->AddedPassCount(), c.added);
        // The swap targets must have been released by the end of the frame.
        EXPECT_EQ(ctx.TemporaryCount(), 0);
        if (made) {
            // Prepare is called exactly once per frame, also in the first case, where it returns 0
            // and no step follows.
            EXPECT_EQ(made->prepared, 1);
        }
        renderer->Dispose();
        // The second call must do nothing, so the clean-up count below stays at 1.
        renderer->Dispose();
        EXPECT_EQ(renderer->MainPostProcess()->CustomChain(), nullptr);
        EXPECT_EQ(cleaned, c.useCustom ? 1 : 0);
    }
}

TEST_F(StandardRendererTest, StopNaNClearsNonFiniteValuesAndPostProcessingOffSkipsTheChain) {
    auto renderer = std::make_unique<StandardRenderer>();
    // No factory is installed, so the transition is the only step besides the NaN pass.
    PostProcessPass::Transition() = std::make_shared<TintStep>();
    // An opaque object leaves NaN and infinity in the colour target.
    auto shader = Shader::Register("Test/Bad", {ShaderPass{"Bad", {{"LightMode", "Forward"}}, BlendMode::Opaque,
                                                           [](const PassInputs&) {
                                                               return PixelFunction([](double u, double) {
                                                                   float nan = std::numeric_limits<float>::quiet_NaN();
                                                                   float inf = std::numeric_limits<float>::infinity();
                                                                   // On a target 4 pixels wide, columns 0 and 1 get the
                                                                   // NaN colour and columns 2 and 3 the infinite one.
                                                                   // The finite channels show that only bad values are
                                                                   // replaced.
                                                                   return u < 0.5 ? Vector4{nan, 0.5f, 0, 1}
                                                                                  : Vector4{inf, -inf, 0.5f, 1};
                                                               });
                                                           }}});
    RenderingData data = Data(4, 2);
    RendererItem item;
    item.material = std::make_shared<Material>(shader);
    data.renderers.push_back(item);
    auto output = RenderTexture::Create(4, 2);
    ScriptableRenderContext ctx(output);
    data.cameraData.stopNaN = true;
    renderer->Render(ctx, data);
    // NaN and infinities read 0, then the transition adds 0.25 to red.
    EXPECT_EQ(output->Pixels().At(0, 0), (Vector4{0.25f, 0.5f, 0, 1}));
    // Here both signs of infinity are covered: +inf in red becomes 0 and then 0.25, and -inf in
    // green becomes 0, while blue keeps its 0.5.
    EXPECT_EQ(output->Pixels().At(3, 1), (Vector4{0.25f, 0, 0.5f, 1}));

    data.cameraData.postProcessEnabled = false;
    data.cameraData.stopNaN = false;
    // The same context can be used again because the first Render restored its output.
    renderer->Render(ctx, data);
    // The NaN now passes through the final copy unchanged, and red did not get the transition's
    // 0.25 either.
    EXPECT_TRUE(std::isnan(output->Pixels().At(0, 0).x));
    // The count was 1 after the first frame, so 0 shows that it is reset even when the chain is
    // skipped.
    EXPECT_EQ(renderer->MainPostProcess()->AddedPassCount(), 0);
}

}  // namespace
}  // namespace Corvane::Platform
