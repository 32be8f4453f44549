// Materials as the render layer sees them: named shader properties by id.
//
//   int id = Shader::PropertyToID("_Tint");
//   material->SetVector(id, {1, 0, 0, 1});
//
// Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(Vector4 a, Vector4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

class Shader {
public:
    // Stable id of a property name for the life of the process.
    static int PropertyToID(std::string_view name);
};

class Material : public EngineObject {
public:
    explicit Material(std::string name = "New Material") { SetName(std::move(name)); }
    void SetVector(int nameId, Vector4 value) { m_vectors[nameId] = value; }
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    // (0, 0, 0, 0) when never set.
    Vector4 GetVector(int nameId) const {
        auto it = m_vectors.find(nameId);
        return it == m_vectors.end() ? Vector4{} : it->second;
    }
    bool HasVector(int nameId) const { return m_vectors.count(nameId) != 0; }

private:
    std::unordered_map<int, Vector4> m_vectors;
};

}  // namespace Corvane::Platform
