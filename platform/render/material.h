// Materials, property sheets and shaders of the CPU render pipeline.
//
//   int id = Shader::PropertyToID("_Tint");
//   material->SetVector(id, {1, 0, 0, 1});
//   Shader::Register("Hidden/Tint", {ShaderPass{"Tint", {}, BlendMode::Opaque, program}});
//   auto m = std::make_shared<Material>(Shader::Find("Hidden/Tint"));
//
// Properties are looked up on the material, then the renderer's block, then
// the globals. Main thread only, except that pass programs run on row workers.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/texture.h"

namespace Corvane::Platform {

// Named floats, vectors and textures by property id.
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v) { m_floats[id] = v; }
    void SetVector(int id, Vector4 v) { m_vectors[id] = v; }
    void SetTexture(int id, Ref<Texture> t) { m_textures[id] = std::move(t); }
    void SetFloat(std::string_view name, float v);
    void SetVector(std::string_view name, Vector4 v);
    void SetTexture(std::string_view name, Ref<Texture> t);
    const float* FindFloat(int id) const;
    const Vector4* FindVector(int id) const;
    // Null when unset or destroyed.
    Texture* FindTexture(int id) const;
    bool HasTexture(int id) const { return m_textures.count(id) != 0; }
    bool IsEmpty() const { return m_floats.empty() && m_vectors.empty() && m_textures.empty(); }
    void Clear();

private:
    std::unordered_map<int, float> m_floats;
    std::unordered_map<int, Vector4> m_vectors;
    std::unordered_map<int, Ref<Texture>> m_textures;
};

enum class BlendMode { Opaque, Alpha, Additive };

// What a pass program may read while it runs.
class PassInputs {
public:
    PassInputs(const MaterialPropertyBlock* material, const MaterialPropertyBlock* renderer,
               const std::set<std::string>* keywords, int width, int height)
        : m_material(material), m_renderer(renderer), m_keywords(keywords), m_width(width), m_height(height) {}
    float GetFloat(int id, float fallback = 0) const;
    Vector4 GetVector(int id, Vector4 fallback = {}) const;
    // Null when no sheet names a live texture for the id.
    const Image* GetImage(int id) const;
    bool IsKeywordEnabled(const std::string& kw) const;
    int TargetWidth() const { return m_width; }
    int TargetHeight() const { return m_height; }

private:
    const MaterialPropertyBlock* m_material;
    const MaterialPropertyBlock* m_renderer;
    const std::set<std::string>* m_keywords;
    int m_width, m_height;
};

// Colour of the target pixel whose centre is at (u, v).
using PixelFunction = std::function<Vector4(double u, double v)>;
// Binds a pass to its inputs once per draw; the result runs per pixel on any thread.
using PassProgram = std::function<PixelFunction(const PassInputs&)>;

// Fills target row y (width pixels, centres as for PixelFunction) on any thread.
using RowFunction = std::function<void(int y, Vector4* row)>;
// An optional faster form of a pass, bound once per draw; an empty result
// leaves the draw to the per-pixel program.
using RowProgram = std::function<RowFunction(const PassInputs&)>;

struct ShaderPass {
    std::string name;
    std::map<std::string, std::string> tags;
    BlendMode blend = BlendMode::Opaque;
    PassProgram program;
    RowProgram rowProgram = {};
};

class Shader : public EngineObject {
public:
    // Stable id of a property name for the life of the process.
    static int PropertyToID(std::string_view name);
    // The name interned for an id, or "#<id>".
    static std::string PropertyName(int id);
    // Registers (or replaces) the shader of that name.
    static Ref<Shader> Register(const std::string& name, std::vector<ShaderPass> passes);
    // None when no shader of that name is registered.
    static Ref<Shader> Find(const std::string& name);
    // Forgets the shader of that name; materials made from it keep it.
    static void Unregister(const std::string& name);

    int PassCount() const { return static_cast<int>(m_passes.size()); }
    const ShaderPass& Pass(int i) const { return m_passes.at(static_cast<size_t>(i)); }
    // Index of the first pass whose tag "LightMode" is `tag`, or -1.
    int FindPassByTag(const std::string& tag) const;

    static void SetGlobalFloat(int id, float v);
    static void SetGlobalVector(int id, Vector4 v);
    static void SetGlobalTexture(int id, Ref<Texture> t);
    static void EnableKeyword(const std::string& kw);
    static void DisableKeyword(const std::string& kw);
    static bool IsKeywordEnabled(const std::string& kw);
    static MaterialPropertyBlock& Globals();

    Shader(std::string name, std::vector<ShaderPass> passes) : m_passes(std::move(passes)) { SetName(std::move(name)); }

private:
    std::vector<ShaderPass> m_passes;
};

class Material : public EngineObject {
public:
    explicit Material(std::string name = "New Material") { SetName(std::move(name)); }
    explicit Material(Ref<Shader> shader) : m_shader(std::move(shader)) {
        SetName(m_shader ? m_shader->Name() : std::string("New Material"));
    }
    const Ref<Shader>& GetShader() const { return m_shader; }

    void SetVector(int nameId, Vector4 value) { m_props.SetVector(nameId, value); }
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    // (0, 0, 0, 0) when never set.
    Vector4 GetVector(int nameId) const {
        const Vector4* v = m_props.FindVector(nameId);
        return v ? *v : Vector4{};
    }
    bool HasVector(int nameId) const { return m_props.FindVector(nameId) != nullptr; }
    void SetFloat(int id, float v) { m_props.SetFloat(id, v); }
    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    float GetFloat(int id) const {
        const float* f = m_props.FindFloat(id);
        return f ? *f : 0.0f;
    }
    void SetTexture(int id, Ref<Texture> t) { m_props.SetTexture(id, std::move(t)); }
    void SetTexture(std::string_view name, Ref<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    void EnableKeyword(const std::string& kw) { m_keywords.insert(kw); }
    void DisableKeyword(const std::string& kw) { m_keywords.erase(kw); }
    bool IsKeywordEnabled(const std::string& kw) const { return m_keywords.count(kw) != 0; }
    const std::set<std::string>& Keywords() const { return m_keywords; }
    MaterialPropertyBlock& Properties() { return m_props; }
    const MaterialPropertyBlock& Properties() const { return m_props; }

private:
    Ref<Shader> m_shader;
    MaterialPropertyBlock m_props;
    std::set<std::string> m_keywords;
};

}  // namespace Corvane::Platform
