// The state the engine-extension probe's calls share: the objects a request
// sequence creates, by handle, and the shapes their answers use.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "helpers/probe/arguments.h"
#include "helpers/probe/probe.h"
#include "platform/anim/playable_director.h"
#include "platform/app/application.h"
#include "platform/bundle/bundle_assets.h"
#include "platform/fixed/fixed_vector.h"
#include "platform/random/random.h"
#include "platform/ui/ui_object.h"

namespace Corvane::Probe::EngineCalls {

using nlohmann::json;
using namespace Platform;
using namespace Args;

using Args::Out;

inline Rect R(const json& v) { return {Member(v, "x"), Member(v, "y"), Member(v, "width"), Member(v, "height")}; }
inline json Out(Rect r) { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }
inline json Out(Color c) { return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }
inline json Out(Quaternion q) { return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
inline json Out(const Matrix44& m) {
    json rows = json::array();
    for (auto& row : m.m) rows.push_back({row[0], row[1], row[2], row[3]});
    return rows;
}
// A fixed-point vector by its raw values: {"rawX", "rawY"} (value x 2^32).
inline bool IsFixed(const json& v) { return v.is_object() && v.contains("rawX"); }
inline FixedVector2 Fixed2(const json& v) {
    auto raw = [&](const char* k) {
        if (!v.contains(k) || !v[k].is_number_integer()) throw BadRequest(std::string("member \"") + k + "\" must be an integer");
        return Fixed::FromRaw(v[k].get<std::int64_t>());
    };
    return {raw("rawX"), raw("rawY")};
}
inline Color ColorOf(const json& c, float alpha = 0) { return {Member(c, "r"), Member(c, "g"), Member(c, "b"), Member(c, "a", alpha)}; }
inline Quaternion QuaternionOf(const json& q) { return {Member(q, "x"), Member(q, "y"), Member(q, "z"), Member(q, "w", 1)}; }

// The objects a request sequence creates, by handle (one count for all kinds).
struct Objects {
    long long next = 1;
    std::map<long long, Ref<Transform>> transforms;
    std::map<long long, Ref<Camera>> cameras;
    std::map<long long, std::shared_ptr<UIObject>> ui;
    std::map<long long, Ref<Component>> components;
    std::map<long long, std::shared_ptr<TimelineAsset>> timelines;
    // What the probe's toggle listeners heard: {"toggle", "value"} in order.
    json toggleEvents = json::array();

    template <class M>
    static auto& Find(M& m, const json& a, std::size_t i, const char* what) {
        auto it = m.find(Int(a, i));
        if (it == m.end() || !it->second) throw BadRequest(std::string("unknown ") + what + " handle");
        return it->second;
    }
    Transform& T(const json& a, std::size_t i) { return *Find(transforms, a, i, "transform"); }
    Ref<Transform> TRef(const json& a, std::size_t i) { return Find(transforms, a, i, "transform"); }
    Ref<SceneObject> Go(const json& a, std::size_t i) { return T(a, i).GetSceneObject(); }
    Camera& C(const json& a, std::size_t i) { return *Find(cameras, a, i, "camera"); }
    UIObject& U(const json& a, std::size_t i) { return *Find(ui, a, i, "UI object"); }
    template <class K>
    std::shared_ptr<K> UIAs(const json& a, std::size_t i, const char* what) {
        auto k = std::dynamic_pointer_cast<K>(Find(ui, a, i, "UI object"));
        if (!k) throw BadRequest("UI object " + std::to_string(Int(a, i)) + " is not " + what);
        return k;
    }
    // A component of the given kind.
    template <class K>
    Ref<K> Comp(const json& a, std::size_t i, const char* what) {
        Ref<K> k = Find(components, a, i, "component").template As<K>();
        if (!k) throw BadRequest("component " + std::to_string(Int(a, i)) + " is not " + what);
        return k;
    }
    // A transform or other component handle, as a component.
    Ref<Component> Any(const json& a, std::size_t i) {
        if (transforms.count(Int(a, i))) return TRef(a, i);
        return Find(components, a, i, "component");
    }
    template <class M, class R>
    long long HandleIn(M& m, const R& r) {
        if (!r) return 0;
        for (auto& [h, known] : m)
            if (known == r) return h;
        m[next] = r;
        return next++;
    }
    long long HandleOf(const Ref<Transform>& t) { return HandleIn(transforms, t); }
    long long HandleOf(const Ref<Component>& c) {
        if (auto t = c.As<Transform>()) return HandleOf(t);
        return HandleIn(components, c);
    }
    json HandleOrNull(const Ref<Transform>& t) { return t ? json(HandleOf(t)) : json(nullptr); }
};

inline json TransformState(const Transform& t) {
    const SceneObject& go = *t.GetSceneObject();
    return {{"position", Out(t.Position())}, {"euler", Out(t.EulerAngles())}, {"localPosition", Out(t.LocalPosition())},
            {"localEuler", Out(t.LocalEulerAngles())}, {"localScale", Out(t.LocalScale())},
            {"lossyScale", Out(t.LossyScale())}, {"childCount", t.ChildCount()}, {"name", t.Name()},
            {"siblingIndex", t.GetSiblingIndex()}, {"active", go.ActiveSelf()}, {"layer", go.Layer()}};
}

// Calls f with a null pointer of the asset type a typed facade call names.
template <class F>
json WithAssetType(const std::string& name, F&& f) {
    if (name == "SceneObject") return f(static_cast<SceneObject*>(nullptr));
    if (name == "PlayableAsset") return f(static_cast<PlayableAsset*>(nullptr));
    if (name == "DataAsset") return f(static_cast<DataAsset*>(nullptr));
    throw BadRequest("unknown asset type " + name + " (\"SceneObject\", \"PlayableAsset\" or \"DataAsset\")");
}
template <class T>
json NameOrNull(const Ref<T>& r) {
    return r ? json(r->Name()) : json(nullptr);
}

// Scripted draws for the random range while it lives: each draw answers the
// next one; the engine's own source is back afterwards, also after an error.
class ScriptedDraws {
public:
    ScriptedDraws(const json& a, std::size_t i) {
        if (!Has(a, i)) return;
        const json& draws = a[i];
        if (!draws.is_array()) throw BadRequest("draws are an array of integers");
        auto queue = std::make_shared<std::vector<std::int64_t>>();
        for (auto& d : draws) queue->push_back(d.get<std::int64_t>());
        Random::SetIntRangeSource([queue](std::int64_t, std::int64_t) {
            if (queue->empty()) throw BadRequest("more draws were asked for than scripted");
            std::int64_t r = queue->front();
            queue->erase(queue->begin());
            return r;
        });
        m_set = true;
    }
    ~ScriptedDraws() {
        if (m_set) Random::SetIntRangeSource({});
    }
    ScriptedDraws(const ScriptedDraws&) = delete;
    ScriptedDraws& operator=(const ScriptedDraws&) = delete;

private:
    bool m_set = false;
};

// Mesh renderers live in their own file (see there).
Ref<Component> AddMeshRenderer(const Ref<SceneObject>& go);
std::vector<Ref<Component>> RenderersInChildren(const Ref<SceneObject>& go);

// Animators, timelines, UI widgets and renderers, the resource facade.
void AddComponentCalls(Probe& probe, const std::shared_ptr<Objects>& o);
// The transform, scene-object and engine extensions' setters and readers.
void AddTransformCalls(Probe& probe, const std::shared_ptr<Objects>& o);

}  // namespace Corvane::Probe::EngineCalls
