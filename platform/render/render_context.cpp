/*
 * Records rendering work as a list of command values and later replays it on CPU images. The
 * CommandBuffer methods only append; ExecuteCommandBuffer does the work, visiting the commands in
 * order and resolving their identifiers at that moment, so a temporary must be requested by an
 * earlier command than the blit that names it. Blits end in Copy or Draw, which hand the target's
 * rows to the context's pool. A temporary outlives the buffer that made it, staying in the
 * context's map until a release command for its id runs.
 */
#include "platform/render/render_context.h"

#include <mutex>
#include <unordered_map>

// GCC 12 misreads the moves of std::variant elements when a vector of them
// grows as reads of uninitialised members.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Corvane::Platform {

namespace {
// Counts buffers handed out minus those given back. No buffer is stored here, so Get makes a new
// one each time.
struct PoolState {
    std::mutex lock;
    int outstanding = 0;
};
PoolState& Pooled() {
    static PoolState p;
    return p;
}
// `c` is the new colour, `under` the one already in the target. Alpha scales by the new colour's
// own w: red 1 at w 0.25 over red 0.2 gives 0.25 + 0.15 = 0.4. Sums are not clamped.
Vector4 Blended(BlendMode blend, Vector4 c, Vector4 under) {
    if (blend == BlendMode::Alpha) return c * c.w + under * (1 - c.w);
    if (blend == BlendMode::Additive) return c + under;
    return c;
}
// Merges the call operators of several lambdas into one overload set, from which std::visit picks
// by command type. A command type that no lambda accepts fails to compile.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

void CommandBuffer::GetTemporaryRT(int id, int width, int height, int depthBits, FilterMode filter,
                                   RenderTextureFormat format) {
    RenderTextureDescriptor d;
    d.width = width;
    d.height = height;
    d.depthBufferBits = depthBits;
    d.colorFormat = format;
    GetTemporaryRT(id, d, filter);
}

void CommandBuffer::GetTemporaryRT(int id, RenderTextureDescriptor desc, FilterMode filter) {
    // Integer halving turns a 1-pixel side into 0; this raises it back to 1. `desc` is a copy, so
    // the caller's descriptor is unchanged.
    desc.width = std::max(1, desc.width);
    desc.height = std::max(1, desc.height);
    m_commands.push_back(GetTemporaryRTCommand{id, desc, filter});
}

void CommandBuffer::ReleaseTemporaryRT(int id) { m_commands.push_back(ReleaseTemporaryRTCommand{id}); }
void CommandBuffer::Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, std::shared_ptr<Material> material,
                         int pass) {
    // Only the pointer to the material is recorded. Its properties are read when the blit runs, so
    // changes made after this call still take effect.
    m_commands.push_back(BlitCommand{std::move(source), std::move(dest), std::move(material), pass});
}
void CommandBuffer::SetGlobalTexture(int id, RenderTargetIdentifier t) {
    m_commands.push_back(SetGlobalTextureCommand{id, std::move(t)});
}
void CommandBuffer::SetGlobalFloat(int id, float v) { m_commands.push_back(SetGlobalFloatCommand{id, v}); }
void CommandBuffer::SetGlobalVector(int id, Vector4 v) { m_commands.push_back(SetGlobalVectorCommand{id, v}); }
void CommandBuffer::BeginSample(std::string name) { m_commands.push_back(SampleCommand{std::move(name), true}); }
void CommandBuffer::EndSample(std::string name) { m_commands.push_back(SampleCommand{std::move(name), false}); }

std::shared_ptr<CommandBuffer> CommandBufferPool::Get(std::string name) {
    std::lock_guard<std::mutex> g(Pooled().lock);
    ++Pooled().outstanding;
    return std::make_shared<CommandBuffer>(std::move(name));
}
// Call once per Get: the count drops on each call with a non-null pointer. Other holders of the
// buffer see it emptied.
void CommandBufferPool::Release(const std::shared_ptr<CommandBuffer>& cmd) {
    if (!cmd) return;
    cmd->Clear();
    std::lock_guard<std::mutex> g(Pooled().lock);
    --Pooled().outstanding;
}
int CommandBufferPool::Outstanding() {
    std::lock_guard<std::mutex> g(Pooled().lock);
    return Pooled().outstanding;
}

ScriptableRenderContext::ScriptableRenderContext(Ref<RenderTexture> cameraColor, int threads)
    : m_camera(std::move(cameraColor)), m_pool(threads) {}

// The map keeps its ownership, so rely on the pointer only until this id is released or requested
// again.
RenderTexture* ScriptableRenderContext::Temporary(int id) const {
    auto it = m_temps.find(id);
    return it == m_temps.end() ? nullptr : it->second.get();
}

Texture* ScriptableRenderContext::Resolve(const RenderTargetIdentifier& id) const {
    switch (id.GetKind()) {
        case RenderTargetIdentifier::Kind::CameraTarget: return m_camera.Get();
        case RenderTargetIdentifier::Kind::Texture: return id.GetTexture().Get();
        case RenderTargetIdentifier::Kind::Property:
            // A live temporary hides a global texture of the same property id.
            if (RenderTexture* t = Temporary(id.PropertyId())) return t;
            return Shader::Globals().FindTexture(id.PropertyId());
        case RenderTargetIdentifier::Kind::None: break;
    }
    return nullptr;
}

// Gives log and error text even for identifiers that Resolve cannot find, so it must not assume
// that a texture exists.
std::string ScriptableRenderContext::Describe(const RenderTargetIdentifier& id) const {
    switch (id.GetKind()) {
        case RenderTargetIdentifier::Kind::CameraTarget: return "CameraTarget";
        case RenderTargetIdentifier::Kind::Texture: return id.GetTexture() ? id.GetTexture()->Name() : "(destroyed)";
        case RenderTargetIdentifier::Kind::Property: return Shader::PropertyName(id.PropertyId());
        case RenderTargetIdentifier::Kind::None: break;
    }
    return "None";
}

int ScriptableRenderContext::CountBlits(bool withMaterial) const {
    int n = 0;
    for (auto& e : m_log)
        if (e.kind == CommandLogEntry::Kind::Blit && e.withMaterial == withMaterial) ++n;
    return n;
}

void ScriptableRenderContext::Copy(const Image& source, Image& dest) {
    // std::copy must not start writing inside the range it reads, so an image copied onto itself
    // goes through a scratch image. The inner call then sees two distinct images and recurses no
    // further.
    if (&source == &dest) {
        Image scratch = source;
        Copy(scratch, dest);
        return;
    }
    const int w = dest.Width(), h = dest.Height();
    if (w == source.Width() && h == source.Height()) {
        // Centres line up: every filter reads the texel itself.
        m_pool.Run(h, [&](int y) { std::copy(source.Row(y), source.Row(y) + w, dest.Row(y)); });
        return;
    }
    // Adding 0.5 samples at pixel centres. Shrinking width 4 to 2 gives u = 0.25 and 0.75, the
    // borders between texels 0 and 1 and between 2 and 3, where a bilinear filter averages each
    // pair.
    m_pool.Run(h, [&](int y) {
        Vector4* row = dest.Row(y);
        double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) row[x] = source.Sample((x + 0.5) / w, v);
    });
}

void ScriptableRenderContext::Draw(const Material& material, int pass, Image& dest,
                                   const MaterialPropertyBlock* rendererBlock) {
    const Shader* shader = material.GetShader().Get();
    if (!shader) throw InvalidOperationException("Material '" + material.Name() + "' has no shader.");
    if (pass < 0 || pass >= shader->PassCount())
        throw InvalidOperationException("Shader '" + shader->Name() + "' has no pass " + std::to_string(pass) + ".");
    const ShaderPass& sp = shader->Pass(pass);
    const int w = dest.Width(), h = dest.Height();
    // Inputs and program are built once per draw, then used for rows that may run at the same
    // time, so a program must not change shared state while it runs.
    PassInputs in(&material.Properties(), rendererBlock, &material.Keywords(), w, h);
    BlendMode blend = sp.blend;
    // A row program may also decline by returning an empty function; the per-pixel program below
    // then does the draw.
    if (RowFunction rows = sp.rowProgram ? sp.rowProgram(in) : RowFunction()) {
        m_pool.Run(h, [&](int y) {
            Vector4* row = dest.Row(y);
            // An opaque pass can write straight into the target. Other blends still need the old
            // row, so the new colours go to a buffer local to this row first.
            if (blend == BlendMode::Opaque) return rows(y, row);
            std::vector<Vector4> c(static_cast<size_t>(w));
            rows(y, c.data());
            for (int x = 0; x < w; ++x) row[x] = Blended(blend, c[x], row[x]);
        });
        return;
    }
    PixelFunction px = sp.program(in);
    m_pool.Run(h, [&](int y) {
        Vector4* row = dest.Row(y);
        double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) row[x] = Blended(blend, px((x + 0.5) / w, v), row[x]);
    });
}

void ScriptableRenderContext::DoBlit(const BlitCommand& b, const std::string& buffer) {
    Texture* src = Resolve(b.source);
    Texture* dst = Resolve(b.dest);
    if (!src || !dst)
        throw InvalidOperationException("Blit from " + Describe(b.source) + " to " + Describe(b.dest) +
                                        ": no such target.");
    // Built now but logged only after the copy or draw returns, so a blit that throws leaves no
    // entry.
    CommandLogEntry e{buffer, CommandLogEntry::Kind::Blit, Describe(b.source) + " -> " + Describe(b.dest),
                      b.material != nullptr, b.pass, dst->Width(), dst->Height()};
    if (!b.material) {
        Copy(src->Pixels(), dst->Pixels());
    } else {
        // The source is the material's _MainTex; a pass drawing onto its own source reads a copy.
        static const int mainTex = Shader::PropertyToID("_MainTex");
        // Declared outside the branch so that the copy lives until Draw returns.
        std::shared_ptr<Texture2D> scratch;
        Ref<Texture> source(std::static_pointer_cast<Texture>(src->SharedAs<Texture>()));
        // Compares the resolved textures, not the identifiers, so it also catches one texture
        // named in two ways, such as the camera target and a direct reference to it.
        if (src == dst) {
            scratch = std::make_shared<Texture2D>(src->Pixels(), TextureFormat::RGBAFloat);
            source = Ref<Texture>(std::static_pointer_cast<Texture>(scratch));
        }
        Material& m = *b.material;
        // This changes the shared material itself: its earlier _MainTex is not put back after the
        // blit.
        m.SetTexture(mainTex, source);
        Draw(m, b.pass, dst->Pixels());
    }
    m_log.push_back(std::move(e));
}

// If a command throws, the effects and log entries of those before it remain, and those after it
// do not run.
void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& cmd) {
    using K = CommandLogEntry::Kind;
    const std::string& buf = cmd.Name();
    for (const RenderCommand& c : cmd.Commands()) {
        std::visit(Overload{
                       [&](const GetTemporaryRTCommand& t) {
                           auto rt = RenderTexture::Make(t.desc, t.filter);
                           rt->SetName(Describe(RenderTargetIdentifier(t.id)));
                           // One id names one target: requesting a live id again replaces its
                           // entry, and TemporaryCount does not grow.
                           m_temps[t.id] = rt;
                           // Shaders read temporaries by their property name.
                           Shader::SetGlobalTexture(t.id, Ref<Texture>(std::static_pointer_cast<Texture>(rt)));
                           m_log.push_back({buf, K::GetTemporaryRT, rt->Name(), false, 0, rt->Width(), rt->Height()});
                       },
                       [&](const ReleaseTemporaryRTCommand& t) {
                           // Releasing an id that has no live temporary changes no target but is
                           // still logged.
                           auto it = m_temps.find(t.id);
                           if (it != m_temps.end()) {
                               it->second->Release();
                               m_temps.erase(it);
                           }
                           m_log.push_back({buf, K::ReleaseTemporaryRT, Describe(RenderTargetIdentifier(t.id))});
                       },
                       [&](const BlitCommand& b) { DoBlit(b, buf); },
                       [&](const SetGlobalTextureCommand& t) {
                           // The target is looked up now, not when a shader reads the global.
                           // Unlike a blit, an unresolvable target does not throw; it sets an
                           // empty reference.
                           Texture* tex = Resolve(t.target);
                           Shader::SetGlobalTexture(
                               t.id, tex ? Ref<Texture>(tex->SharedAs<Texture>()) : Ref<Texture>());
                           m_log.push_back({buf, K::SetGlobalTexture, Describe(RenderTargetIdentifier(t.id))});
                       },
                       [&](const SetGlobalFloatCommand& t) {
                           // The value goes to Shader's globals, not into this context, so it
                           // stays set after the buffer ends.
                           Shader::SetGlobalFloat(t.id, t.value);
                           m_log.push_back({buf, K::SetGlobalFloat, Describe(RenderTargetIdentifier(t.id))});
                       },
                       [&](const SetGlobalVectorCommand& t) {
                           Shader::SetGlobalVector(t.id, t.value);
                           m_log.push_back({buf, K::SetGlobalVector, Describe(RenderTargetIdentifier(t.id))});
                       },
                       [&](const SampleCommand& s) {
                           m_log.push_back({buf, s.begin ? K::BeginSample : K::EndSample, s.name});
                       },
                   },
                   c);
    }
}

}  // namespace Corvane::Platform
