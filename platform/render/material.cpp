/*
 * Holds the tables behind shaders and materials, and resolves the properties a pass reads. Names
 * turn into integer ids through a table that only grows, and the property sheets are keyed by
 * those ids. During a draw, PassInputs searches the sheets in a fixed order and takes the first
 * hit, or else the caller's fallback. The id table has a mutex, but the store of shaders, globals
 * and keywords has none, so it must not be changed while pass programs are reading it.
 */
#include "platform/render/material.h"

#include <mutex>

namespace Corvane::Platform {

namespace {
// The map shares ownership, so a registered shader stays alive until it is unregistered or
// replaced under its name.
struct ShaderStore {
    std::unordered_map<std::string, std::shared_ptr<Shader>> byName;
    MaterialPropertyBlock globals;
    std::set<std::string> keywords;
};
ShaderStore& Shaders() {
    static ShaderStore s;
    return s;
}
// One lock covers both Ids and Names, which must grow together.
std::mutex& IdLock() {
    static std::mutex m;
    return m;
}
std::unordered_map<std::string, int>& Ids() {
    static std::unordered_map<std::string, int> ids;
    return ids;
}
// The name of id n is at index n - 1.
std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    // Ids are never reset: materials made earlier keep their meaning.
    std::lock_guard<std::mutex> g(IdLock());
    auto it = Ids().find(std::string(name));
    if (it != Ids().end()) return it->second;
    // Ids start at 1: the first name gets 1 and lands at index 0 of Names, so 0 never belongs to a
    // name.
    int id = static_cast<int>(Ids().size()) + 1;
    Ids().emplace(std::string(name), id);
    Names().emplace_back(name);
    return id;
}

std::string Shader::PropertyName(int id) {
    std::lock_guard<std::mutex> g(IdLock());
    if (id >= 1 && id <= static_cast<int>(Names().size())) return Names()[static_cast<size_t>(id - 1)];
    return "#" + std::to_string(id);
}

void MaterialPropertyBlock::SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
void MaterialPropertyBlock::SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
void MaterialPropertyBlock::SetTexture(std::string_view name, Ref<Texture> t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
}
// The pointer leads into the map. It survives later inserts, but not Clear, and setting the same
// id again changes the value it points to.
const float* MaterialPropertyBlock::FindFloat(int id) const {
    auto it = m_floats.find(id);
    return it == m_floats.end() ? nullptr : &it->second;
}
const Vector4* MaterialPropertyBlock::FindVector(int id) const {
    auto it = m_vectors.find(id);
    return it == m_vectors.end() ? nullptr : &it->second;
}
// A destroyed texture reads as null here although its entry remains, so a lookup moves on to the
// next sheet while HasTexture still answers true.
Texture* MaterialPropertyBlock::FindTexture(int id) const {
    auto it = m_textures.find(id);
    return it == m_textures.end() ? nullptr : it->second.Get();
}
void MaterialPropertyBlock::Clear() {
    m_floats.clear();
    m_vectors.clear();
    m_textures.clear();
}

// The first sheet, in lookup order, that answers `find`.
template <class F>
static auto FirstOf(const MaterialPropertyBlock* material, const MaterialPropertyBlock* renderer, F find)
    -> decltype(find(*material)) {
    // The material or the renderer's block may be null and is then skipped; the globals are always
    // there. A value on the material wins over the same id in the renderer's block.
    const MaterialPropertyBlock* sheets[] = {material, renderer, &Shader::Globals()};
    for (const MaterialPropertyBlock* b : sheets)
        if (b)
            if (auto r = find(*b)) return r;
    return nullptr;
}

float PassInputs::GetFloat(int id, float fallback) const {
    const float* f = FirstOf(m_material, m_renderer, [id](const MaterialPropertyBlock& b) { return b.FindFloat(id); });
    // The pointer is tested, not the number, so a stored 0 is returned rather than the fallback.
    return f ? *f : fallback;
}
Vector4 PassInputs::GetVector(int id, Vector4 fallback) const {
    const Vector4* v = FirstOf(m_material, m_renderer, [id](const MaterialPropertyBlock& b) { return b.FindVector(id); });
    return v ? *v : fallback;
}
const Image* PassInputs::GetImage(int id) const {
    Texture* t = FirstOf(m_material, m_renderer, [id](const MaterialPropertyBlock& b) { return b.FindTexture(id); });
    return t ? &t->Pixels() : nullptr;
}
bool PassInputs::IsKeywordEnabled(const std::string& kw) const {
    // Either set is enough: disabling a keyword on the material does not switch it off while it is
    // enabled globally.
    return (m_keywords && m_keywords->count(kw)) || Shader::IsKeywordEnabled(kw);
}

Ref<Shader> Shader::Register(const std::string& name, std::vector<ShaderPass> passes) {
    auto s = std::make_shared<Shader>(name, std::move(passes));
    // Replacing affects later Find calls only; a material keeps the shader reference it was built
    // with.
    Shaders().byName[name] = s;
    return Ref<Shader>(s);
}
Ref<Shader> Shader::Find(const std::string& name) {
    auto it = Shaders().byName.find(name);
    return it == Shaders().byName.end() ? Ref<Shader>() : Ref<Shader>(it->second);
}
void Shader::Unregister(const std::string& name) { Shaders().byName.erase(name); }
// Passes without a LightMode tag are passed over, and the lowest index wins when several match.
int Shader::FindPassByTag(const std::string& tag) const {
    for (size_t i = 0; i < m_passes.size(); ++i) {
        auto it = m_passes[i].tags.find("LightMode");
        if (it != m_passes[i].tags.end() && it->second == tag) return static_cast<int>(i);
    }
    return -1;
}
void Shader::SetGlobalFloat(int id, float v) { Shaders().globals.SetFloat(id, v); }
void Shader::SetGlobalVector(int id, Vector4 v) { Shaders().globals.SetVector(id, v); }
void Shader::SetGlobalTexture(int id, Ref<Texture> t) { Shaders().globals.SetTexture(id, std::move(t)); }
void Shader::EnableKeyword(const std::string& kw) { Shaders().keywords.insert(kw); }
void Shader::DisableKeyword(const std::string& kw) { Shaders().keywords.erase(kw); }
bool Shader::IsKeywordEnabled(const std::string& kw) { return Shaders().keywords.count(kw) != 0; }
MaterialPropertyBlock& Shader::Globals() { return Shaders().globals; }

}  // namespace Corvane::Platform
