// Executes command buffers against a camera colour target, keeping a log of
// every command run (tests read it). Pixels are computed row by row on a
// RowPool; each pixel depends only on its inputs, never on the thread count.
//
//   ScriptableRenderContext ctx(RenderTexture::Create(1920, 1080), 4);
//   ctx.ExecuteCommandBuffer(cmd);
//   for (auto& e : ctx.Log()) ...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/command_buffer.h"
#include "platform/render/row_pool.h"

namespace Corvane::Platform {

struct CommandLogEntry {
    enum class Kind { GetTemporaryRT, ReleaseTemporaryRT, Blit, SetGlobalTexture, SetGlobalFloat, SetGlobalVector,
                      BeginSample, EndSample, DrawRenderers };
    std::string buffer;  // the command buffer's name
    Kind kind;
    std::string detail;  // "src -> dst", the property name, or the sample name
    bool withMaterial = false;
    int pass = 0;
    int width = 0, height = 0;  // the target size of a temporary target or blit
};

class ScriptableRenderContext {
public:
    explicit ScriptableRenderContext(Ref<RenderTexture> cameraColor = {}, int threads = 1);

    const Ref<RenderTexture>& CameraColor() const { return m_camera; }
    void SetCameraColor(Ref<RenderTexture> rt) { m_camera = std::move(rt); }
    RowPool& Pool() { return m_pool; }

    // Runs every command now, in order. A blit with an unresolvable target or
    // a material pass that does not exist throws InvalidOperationException.
    void ExecuteCommandBuffer(const CommandBuffer& cmd);
    // The texture an identifier names now, or null.
    Texture* Resolve(const RenderTargetIdentifier& id) const;
    // Live temporary target of a property id, or null.
    RenderTexture* Temporary(int id) const;
    int TemporaryCount() const { return static_cast<int>(m_temps.size()); }

    const std::vector<CommandLogEntry>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    void Note(CommandLogEntry e) { m_log.push_back(std::move(e)); }
    int CountBlits(bool withMaterial) const;

    // dest = source sampled at dest's pixel centres (through scratch when both are the same).
    void Copy(const Image& source, Image& dest);
    // dest = the pass run over dest's pixels, blended by the pass's blend state.
    void Draw(const Material& material, int pass, Image& dest, const MaterialPropertyBlock* rendererBlock = nullptr);

private:
    void DoBlit(const BlitCommand& b, const std::string& buffer);
    std::string Describe(const RenderTargetIdentifier& id) const;

    Ref<RenderTexture> m_camera;
    RowPool m_pool;
    std::map<int, std::shared_ptr<RenderTexture>> m_temps;
    std::vector<CommandLogEntry> m_log;
};

}  // namespace Corvane::Platform
