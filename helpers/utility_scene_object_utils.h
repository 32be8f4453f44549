// Cloning and destruction of scene objects and components.
//
//   Ref<SceneObject> copy = Utility::SceneObjectUtils::CloneSceneObject(original, false);
//   Ref<Health> h = Utility::SceneObjectUtils::Clone(health, parent);
//   Utility::SceneObjectUtils::Kill(copy);    // at the end of the frame
//
// A null or destroyed original gives a null result. Main thread only.
#pragma once

#include <vector>

#include "platform/clone/instantiate.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime::Utility {

class SceneObjectUtils {
public:
    using SceneObjectRef = Platform::Ref<Platform::SceneObject>;
    using TransformRef = Platform::Ref<Platform::Transform>;

    // A copy under the original's parent with its local pose (or, with isUI, its
    // rectangle-transform layout) copied, activated.
    static SceneObjectRef CloneSceneObject(const SceneObjectRef& original, bool isUI);

    static SceneObjectRef Clone(const SceneObjectRef& original) { return Platform::Instantiate(original); }
    static SceneObjectRef Clone(const SceneObjectRef& original, Platform::Vector3 position, Platform::Quaternion rotation);
    static SceneObjectRef Clone(const SceneObjectRef& original, Platform::Vector3 position, Platform::Quaternion rotation,
                                const TransformRef& parent);
    static SceneObjectRef Clone(const SceneObjectRef& original, const TransformRef& parent,
                                bool worldPositionStays = false);

    // A component: its object is cloned and the copy's component of the same type returned.
    template <class T>
    static Platform::Ref<T> Clone(const Platform::Ref<T>& original) {
        return ComponentOf<T>(original, Clone(ObjectOf(original)));
    }
    template <class T>
    static Platform::Ref<T> Clone(const Platform::Ref<T>& original, Platform::Vector3 position,
                                  Platform::Quaternion rotation) {
        return ComponentOf<T>(original, Clone(ObjectOf(original), position, rotation));
    }
    template <class T>
    static Platform::Ref<T> Clone(const Platform::Ref<T>& original, Platform::Vector3 position,
                                  Platform::Quaternion rotation, const TransformRef& parent) {
        return ComponentOf<T>(original, Clone(ObjectOf(original), position, rotation, parent));
    }
    template <class T>
    static Platform::Ref<T> Clone(const Platform::Ref<T>& original, const TransformRef& parent,
                                  bool worldPositionStays = false) {
        return ComponentOf<T>(original, Clone(ObjectOf(original), parent, worldPositionStays));
    }

    static void Kill(const SceneObjectRef& obj) { Platform::SceneObject::Destroy(obj); }
    static void Kill(const Platform::Ref<Platform::Component>& obj) { Platform::SceneObject::Destroy(obj); }
    static void KillImmediate(const SceneObjectRef& obj) { Platform::SceneObject::DestroyImmediate(obj); }
    static void KillImmediate(const Platform::Ref<Platform::Component>& obj) {
        Platform::SceneObject::DestroyImmediate(obj);
    }
    template <class R>
    static void Kills(const std::vector<R>& objs) {
        for (const auto& o : objs) Kill(o);
    }

private:
    template <class T>
    static SceneObjectRef ObjectOf(const Platform::Ref<T>& c) {
        auto* p = c.Get();
        return p ? p->GetSceneObject() : SceneObjectRef();
    }
    // The copy's component at the original's place among the components of its type.
    template <class T>
    static Platform::Ref<T> ComponentOf(const Platform::Ref<T>& original, const SceneObjectRef& copy) {
        auto* c = copy.Get();
        auto from = ObjectOf(original).Get();
        if (!c || !from) return {};
        auto mine = from->template GetComponents<T>();
        auto theirs = c->template GetComponents<T>();
        for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
            if (mine[i].Get() == original.Get()) return theirs[i];
        return {};
    }
};

}  // namespace Corvane::Runtime::Utility
