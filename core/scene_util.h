// One-line helpers on scene objects, components, transforms, random numbers,
// touches and regular expressions, shaped for scripts (null-tolerant forms,
// results handed back through out-parameters).
//
//   auto label = SceneUtil::FindChildComponent<Label>(panel->GetTransform(), "Top/Title");
//   auto groups = SceneUtil::GetRegexMatchGroups(R"((?<key>\w+)=(\d+))", "hp=42");
//
// Main thread only. The forms without a null check (AddBehaviour,
// RmvBehaviour, FindChild, FindChildComponent, SetMaterialVector3) throw
// NullReferenceException for a null argument.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/type_registry.h"
#include "platform/input/input.h"
#include "platform/physics3d/physics.h"
#include "platform/render/material.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class SceneUtil {
public:
    using SceneObjectRef = Platform::Ref<Platform::SceneObject>;
    using TransformRef = Platform::Ref<Platform::Transform>;
    using ComponentRef = Platform::Ref<Platform::Component>;

    static ComponentRef AddBehaviour(const Platform::TypeInfo* type, const SceneObjectRef& go);
    template <class T>
    static Platform::Ref<T> AddBehaviour(const SceneObjectRef& go) {
        Platform::SceneObject& o = Live(go);
        if (Platform::Ref<T> c = o.GetComponent<T>()) return c;
        return o.AddComponent<T>();
    }
    template <class T>
    static Platform::Ref<T> AddBehaviour(const ComponentRef& comp) {
        return AddBehaviour<T>(Live(comp).GetSceneObject());
    }

    static void RmvBehaviour(const Platform::TypeInfo* type, const SceneObjectRef& go);
    template <class T>
    static void RmvBehaviour(const SceneObjectRef& go) {
        Platform::SceneObject& o = Live(go);
        if (Platform::Ref<T> c = o.GetComponent<T>()) Platform::SceneObject::Destroy(Platform::Ref<Platform::Component>(c));
    }

    static TransformRef FindChild(const TransformRef& transform, std::string_view path);
    static TransformRef FindChildByName(const TransformRef& transform, std::string_view name);
    static ComponentRef FindChildComponent(const Platform::TypeInfo* type, const TransformRef& transform,
                                           std::string_view path);
    template <class T>
    static Platform::Ref<T> FindChildComponent(const TransformRef& transform, std::string_view path) {
        TransformRef child = FindChild(transform, path);
        if (!child) return {};
        return child->GetComponent<T>();
    }

    template <class T>
    static Platform::Ref<T> GetComponent(const SceneObjectRef& go) {
        if (!go) return {};
        return go->GetComponent<T>();
    }
    // The object's own components and those of its active descendants; empty for null.
    template <class T>
    static std::vector<Platform::Ref<T>> GetComponentsInChildren(const SceneObjectRef& go) {
        std::vector<Platform::Ref<T>> out;
        if (!go) return out;
        Collect<T>(*go, out, true);
        return out;
    }

    static void SetLayer(const SceneObjectRef& go, std::int32_t layer);
    static void SetLayer(const TransformRef& transform, std::int32_t layer);

    static std::int32_t RandomRangeInt(std::int32_t min, std::int32_t max);
    static float RandomRangeFloat(float min, float max);
    static Platform::Vector2 RandomInsideCircle(float radius);

    // Null entries of the given element type; throws for no type or a negative length.
    static std::vector<std::shared_ptr<Platform::Object>> CreateObjectArray(const Platform::TypeInfo* type,
                                                                          std::int32_t length);
    template <class T>
    static std::vector<T> CreateObjectArray(std::int32_t length) {
        if (length < 0) throw Platform::ArgumentOutOfRangeException("Non-negative number required.", "length");
        return std::vector<T>(static_cast<std::size_t>(length));
    }

    static SceneObjectRef Instantiate(const SceneObjectRef& go);

    // Deterministic hash of the text's UTF-16 code units.
    static std::int32_t GetHashCodeByString(std::string_view text);

    static bool Raycast(const Platform::Ray& ray, Platform::RaycastHit& hitInfo, float maxDistance,
                        std::int32_t layerMask);

    // Every group of the first match, group 0 first (an unset group is empty);
    // one empty text when nothing matches. Throws ArgumentException for a bad
    // pattern and InvalidOperationException when the match limit is reached.
    static std::vector<std::string> GetRegexMatchGroups(std::string_view pattern, std::string_view input);
    // Work limit of one match attempt (PCRE2 match and depth limits).
    static constexpr std::uint32_t kRegexMatchLimit = 1'000'000;
    static constexpr std::uint32_t kRegexDepthLimit = 10'000;

    static void SetMaterialVector3(const Platform::Ref<Platform::Material>& material, std::int32_t nameId,
                                   Platform::Vector3 value);
    static void GetVectorData(Platform::Vector3 v, float& x, float& y, float& z);
    static void GetVector2Data(Platform::Vector2 v, float& x, float& y);
    static bool GetTouchByFingerId(std::int32_t fingerId, Platform::Touch& touch);
    static bool SetAnimatorController(const SceneObjectRef& go, std::string_view resPath);
    static void SetSceneObjectActive(const SceneObjectRef& go, bool active);

private:
    template <class T>
    static T& Live(const Platform::Ref<T>& ref) {
        auto* p = ref.Get();
        if (!p) throw Platform::NullReferenceException();
        return *p;
    }
    template <class T>
    static void Collect(const Platform::SceneObject& o, std::vector<Platform::Ref<T>>& out, bool self) {
        if (!self && !o.ActiveInHierarchy()) return;
        for (auto& c : o.GetComponents<T>()) out.push_back(c);
        if (Platform::Transform* t = o.GetTransform().Get())
            for (auto& child : t->Children())
                if (Platform::Transform* ct = child.Get())
                    if (Platform::SceneObject* co = ct->GetSceneObject().Get()) Collect<T>(*co, out, false);
    }
};

}  // namespace Corvane::Runtime
