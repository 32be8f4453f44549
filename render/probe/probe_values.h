// Plain values of the render probe's requests and answers, shared by its calls.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/probe/line_protocol.h"
#include "platform/base/errors.h"
#include "platform/render/render_context.h"
#include "platform/scene/scene_object.h"
#include "render/matrix_utils.h"
#include "render/probe/probe.h"
#include "render/spherical_harmonics.h"

namespace Corvane::RenderProbe {

using nlohmann::json;
using namespace Platform;


using Corvane::Probe::BadRequest;

// Reads the plain values of a request's arguments.
class Args {
public:
    // Keeps a reference rather than a copy, so the argument array must outlive this object.
    explicit Args(const json& a) : m_a(a) {}
    // An explicit null counts as absent, so a caller can leave out an optional argument and still
    // give later ones. At tells the two apart: it throws past the end of the array but returns a
    // null that is there.
    bool Has(std::size_t i) const { return i < m_a.size() && !m_a[i].is_null(); }
    const json& At(std::size_t i) const {
        if (i >= m_a.size()) throw BadRequest("missing argument " + std::to_string(i));
        return m_a[i];
    }
    double Num(std::size_t i) const { return Number(At(i), i); }
    float F(std::size_t i) const { return static_cast<float>(Num(i)); }
    // Only JSON integers pass: 3 is taken, while 3.0 is refused instead of being rounded.
    int Int(std::size_t i) const {
        const json& v = At(i);
        if (!v.is_number_integer()) throw BadRequest("argument " + std::to_string(i) + " must be an integer");
        return v.get<int>();
    }
    bool Bool(std::size_t i) const {
        const json& v = At(i);
        if (!v.is_boolean()) throw BadRequest("argument " + std::to_string(i) + " must be true or false");
        return v.get<bool>();
    }
    std::string Str(std::size_t i) const {
        const json& v = At(i);
        if (!v.is_string()) throw BadRequest("argument " + std::to_string(i) + " must be a text");
        return v.get<std::string>();
    }
    Vector3 Vec3(std::size_t i) const {
        const json& v = Object(i);
        return {Member(v, "x"), Member(v, "y"), Member(v, "z")};
    }
    // A missing w reads as 1 and the other missing members as 0, so {} gives the identity
    // rotation.
    Quaternion Quat(std::size_t i) const {
        const json& v = Object(i);
        return {Member(v, "x"), Member(v, "y"), Member(v, "z"), v.contains("w") ? Member(v, "w") : 1.0f};
    }
    Color Col(std::size_t i) const { return ColorOf(Object(i)); }
    Corvane::Matrix4x4 Mat(std::size_t i) const {
        const json& v = Object(i);
        // The conditional makes a temporary json, which the reference keeps alive to the end of
        // the function. Absent rows become null, which the array check below rejects with the same
        // message as a wrong shape.
        const json& rows = v.contains("rows") ? v["rows"] : json();
        if (!rows.is_array() || rows.size() != 4) throw BadRequest("a matrix is {\"rows\": [4 rows of 4 numbers]}");
        Corvane::Matrix4x4 m;
        for (int r = 0; r < 4; ++r) {
            if (!rows[r].is_array() || rows[r].size() != 4) throw BadRequest("a matrix row has 4 numbers");
            // The index handed to Number is the argument's, so a bad element in any of the 16
            // places is reported under the matrix's own position in the request.
            for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(Number(rows[r][c], i));
        }
        return m;
    }
    Image Img(std::size_t i) const { return ImageOf(Object(i)); }
    // There must be exactly nine elements, but each one may be sparse: {"y": 1} becomes (0, 1, 0).
    // An element that is not an object is refused by Member.
    SH9 Sh(std::size_t i) const {
        const json& v = At(i);
        if (!v.is_array() || v.size() != 9) throw BadRequest("coefficients are 9 vectors");
        SH9 sh;
        for (int k = 0; k < 9; ++k) sh[k] = {Member(v[k], "x"), Member(v[k], "y"), Member(v[k], "z")};
        return sh;
    }
    const json& Object(std::size_t i) const {
        const json& v = At(i);
        if (!v.is_object()) throw BadRequest("argument " + std::to_string(i) + " must be an object");
        return v;
    }

    // Absent members read as 0, but a member that is present with the wrong type, null included,
    // is an error. So {"x": 2} is the vector (2, 0, 0), while {"x": "2"} is refused.
    static float Member(const json& o, const char* name) {
        if (!o.is_object()) throw BadRequest("expected an object with \"" + std::string(name) + "\"");
        auto it = o.find(name);
        if (it == o.end()) return 0.0f;
        if (!it->is_number()) throw BadRequest("\"" + std::string(name) + "\" must be a number");
        return it->get<float>();
    }
    // Alpha is the one member that defaults to 1, so a colour given as r, g and b alone is opaque.
    static Color ColorOf(const json& o) {
        return {Member(o, "r"), Member(o, "g"), Member(o, "b"), o.contains("a") ? Member(o, "a") : 1.0f};
    }
    static Image ImageOf(const json& o) {
        if (!o.contains("width") || !o.contains("height") || !o.contains("pixels"))
            throw BadRequest("an image is {\"width\", \"height\", \"pixels\"}");
        int w = o["width"].get<int>(), h = o["height"].get<int>();
        const json& px = o["pixels"];
        // The sizes are bounded before the product is formed and before the image is allocated.
        // The largest request is 4096 x 4096, or 16777216 pixels.
        if (w < 1 || h < 1 || w > 4096 || h > 4096) throw BadRequest("image sizes are 1..4096");
        if (!px.is_array() || px.size() != static_cast<std::size_t>(w) * h)
            throw BadRequest("an image has width x height pixels, bottom row first");
        Image img(w, h);
        for (std::size_t k = 0; k < px.size(); ++k) {
            const json& p = px[k];
            if (!p.is_array() || p.size() != 4) throw BadRequest("a pixel is [r, g, b, a]");
            // Pixels are stored in the order they arrive, so index k of the request is index k of
            // the image data; J writes them out in that same order.
            img.Data()[k] = {p[0].get<float>(), p[1].get<float>(), p[2].get<float>(), p[3].get<float>()};
        }
        return img;
    }

private:
    // The index serves only the error text. Integers and fractions both pass, but numeric strings
    // do not.
    static double Number(const json& v, std::size_t i) {
        if (!v.is_number()) throw BadRequest("argument " + std::to_string(i) + " must be a number");
        return v.get<double>();
    }
    const json& m_a;
};

inline json J(Vector3 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
inline json J(Vector4 v) { return {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}; }
inline json J(Quaternion q) { return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
// The shape is the one Mat reads, so a matrix from one answer can be sent as an argument of the
// next request.
inline json J(const Corvane::Matrix4x4& m) {
    // Starting from json::array() makes each push_back below append one nested row; it also fixes
    // the type as an array from the start.
    json rows = json::array();
    for (auto& r : m.m) rows.push_back({r[0], r[1], r[2], r[3]});
    return {{"rows", rows}};
}
inline json J(const Image& img) {
    json px = json::array();
    for (const Vector4& p : img.Data()) px.push_back({p.x, p.y, p.z, p.w});
    return {{"width", img.Width()}, {"height", img.Height()}, {"pixels", px}};
}
// Gives the nine-vector array that Sh accepts, so coefficients can go from an answer back into a
// request.
inline json J(const SH9& sh) {
    json out = json::array();
    for (auto& v : sh) out.push_back(J(v));
    return out;
}
inline json J(const SHConstants& c) {
    json out = json::array();
    for (auto& v : c) out.push_back(J(v));
    return out;
}
// The kind goes out as the enumerator's number, so reordering that enum changes the answers.
// Entries keep the order in which the context logged them.
inline json Log(const ScriptableRenderContext& ctx) {
    json out = json::array();
    for (auto& e : ctx.Log())
        out.push_back({{"buffer", e.buffer}, {"kind", static_cast<int>(e.kind)}, {"detail", e.detail},
                       {"material", e.withMaterial}, {"width", e.width}, {"height", e.height}});
    return out;
}

// Scene objects made for one call, gone when it returns.
class Scratch {
public:
    // Runs on a normal return and when an exception unwinds the call, so a failing call leaves
    // none of its objects behind. Objects are destroyed in the order they were made, and empty
    // handles are skipped.
    ~Scratch() {
        for (auto& o : m_objects)
            if (o) SceneObject::DestroyImmediate(o);
    }
    // The list keeps its own handle beside the one returned, which is how the destructor finds the
    // object even if the caller drops its handle.
    Ref<SceneObject> Make(std::string name) {
        m_objects.push_back(SceneObject::Create(std::move(name)));
        return m_objects.back();
    }

private:
    std::vector<Ref<SceneObject>> m_objects;
};

// The pipeline's calls: blur, grab and render scale, adaptive quality, effects, mesh texture.
void RegisterPipelineCalls(std::map<std::string, Probe::Call>& calls);
// The custom post-processing chain's calls.
void RegisterPostProcessCalls(std::map<std::string, Probe::Call>& calls);

}  // namespace Corvane::RenderProbe
