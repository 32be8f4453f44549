// A 1920x1080 float frame: plain copy against memcpy of the same bytes, one
// blur iteration against the plain copy, and both by thread count.
#include <benchmark/benchmark.h>

#include <cstring>

#include "render/gaussian_blur.h"

namespace {

using namespace Corvane;
using namespace Corvane::Platform;

// One frame is 2,073,600 pixels; with a 16-byte Vector4 that makes 33,177,600 bytes per iteration.
constexpr int W = 1920, H = 1080;

void BM_Memcpy(benchmark::State& state) {
    Image src(W, H), dst(W, H);
    for (auto _ : state) {
        std::memcpy(dst.Data().data(), src.Data().data(), src.Data().size() * sizeof(Vector4));
        // Makes the compiler treat the copied bytes as read, so that it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(src.Data().size() * sizeof(Vector4)));
}

// The argument is the thread count. The command is recorded once outside the loop, so only its
// execution is timed, and the log is cleared each round so that entries do not pile up.
void BM_PlainCopy(benchmark::State& state) {
    auto cam = RenderTexture::Create(W, H);
    auto tmp = RenderTexture::Create(W, H);
    ScriptableRenderContext ctx(cam, static_cast<int>(state.range(0)));
    CommandBuffer cmd("Copy");
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), Ref<Texture>(tmp));
    for (auto _ : state) {
        ctx.ExecuteCommandBuffer(cmd);
        ctx.ClearLog();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(W) * H * sizeof(Vector4));
}

void BM_BlurIteration(benchmark::State& state) {
    RegisterGaussianBlurShader();
    auto cam = RenderTexture::Create(W, H);
    auto tmp = RenderTexture::Create(W, H);
    auto material = std::make_shared<Material>(Shader::Find(GaussianBlurShaderName));
    material->SetFloat("_BlurRange", 1.0f);
    ScriptableRenderContext ctx(cam, static_cast<int>(state.range(0)));
    CommandBuffer cmd("Blur");
    cmd.Blit(RenderTargetIdentifier::CameraTarget(), Ref<Texture>(tmp));
    // The blur needs a source other than its target, hence the copy to tmp first. Each iteration
    // blurs the previous result again. The byte count covers one frame, not both blits, which
    // keeps the rate comparable with the plain copy.
    cmd.Blit(Ref<Texture>(tmp), RenderTargetIdentifier::CameraTarget(), material, 0);
    for (auto _ : state) {
        ctx.ExecuteCommandBuffer(cmd);
        ctx.ClearLog();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(W) * H * sizeof(Vector4));
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurIteration)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
