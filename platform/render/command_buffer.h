// Recorded render commands, executed later by a ScriptableRenderContext.
//
//   CommandBuffer cmd("Blur");
//   cmd.GetTemporaryRT(tmp, w, h, 0, FilterMode::Bilinear);
//   cmd.Blit(RenderTargetIdentifier::CameraTarget(), tmp);
//   cmd.Blit(tmp, RenderTargetIdentifier::CameraTarget(), material, 0);
//   context.ExecuteCommandBuffer(cmd);
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/render/material.h"

namespace Corvane::Platform {

// A target by kind: the camera colour, a property id (temporary target or
// global texture) or a texture.
class RenderTargetIdentifier {
public:
    enum class Kind { None, CameraTarget, Property, Texture };
    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(int propertyId) : m_kind(Kind::Property), m_id(propertyId) {}
    RenderTargetIdentifier(Ref<Texture> t) : m_kind(Kind::Texture), m_texture(std::move(t)) {}
    static RenderTargetIdentifier CameraTarget() {
        RenderTargetIdentifier r;
        r.m_kind = Kind::CameraTarget;
        return r;
    }
    Kind GetKind() const { return m_kind; }
    int PropertyId() const { return m_id; }
    const Ref<Texture>& GetTexture() const { return m_texture; }
    friend bool operator==(const RenderTargetIdentifier& a, const RenderTargetIdentifier& b) {
        return a.m_kind == b.m_kind && a.m_id == b.m_id && a.m_texture.Address() == b.m_texture.Address();
    }

private:
    Kind m_kind = Kind::None;
    int m_id = 0;
    Ref<Texture> m_texture;
};

struct GetTemporaryRTCommand {
    int id;
    RenderTextureDescriptor desc;
    FilterMode filter;
};
struct ReleaseTemporaryRTCommand {
    int id;
};
struct BlitCommand {
    RenderTargetIdentifier source, dest;
    std::shared_ptr<Material> material;  // null for a plain copy
    int pass;
};
struct SetGlobalTextureCommand {
    int id;
    RenderTargetIdentifier target;
};
struct SetGlobalFloatCommand {
    int id;
    float value;
};
struct SetGlobalVectorCommand {
    int id;
    Vector4 value;
};
struct SampleCommand {
    std::string name;
    bool begin;
};
using RenderCommand = std::variant<GetTemporaryRTCommand, ReleaseTemporaryRTCommand, BlitCommand,
                                   SetGlobalTextureCommand, SetGlobalFloatCommand, SetGlobalVectorCommand,
                                   SampleCommand>;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = "") : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    void SetName(std::string n) { m_name = std::move(n); }

    // Sizes below 1 are raised to 1.
    void GetTemporaryRT(int id, int width, int height, int depthBits = 0, FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default);
    void GetTemporaryRT(int id, RenderTextureDescriptor desc, FilterMode filter = FilterMode::Point);
    void ReleaseTemporaryRT(int id);
    // Without a material: a plain copy sampling the source at the destination's pixel centres.
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier dest, std::shared_ptr<Material> material = nullptr,
              int pass = 0);
    void SetGlobalTexture(int id, RenderTargetIdentifier t);
    void SetGlobalFloat(int id, float v);
    void SetGlobalVector(int id, Vector4 v);
    void BeginSample(std::string name);
    void EndSample(std::string name);
    void Clear() { m_commands.clear(); }
    const std::vector<RenderCommand>& Commands() const { return m_commands; }

private:
    std::string m_name;
    std::vector<RenderCommand> m_commands;
};

// Named buffers handed out and taken back; a released buffer is cleared.
class CommandBufferPool {
public:
    static std::shared_ptr<CommandBuffer> Get(std::string name = "");
    static void Release(const std::shared_ptr<CommandBuffer>& cmd);
    // Buffers taken and not yet released.
    static int Outstanding();
};

}  // namespace Corvane::Platform
