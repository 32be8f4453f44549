// Cloning of scene objects: a copy of an object with its children, named
// "<name>(Clone)", in the active scene at the root.
//
//   ComponentCloning::Register<Health>([](const Health& from, Health& to) { to.hp = from.hp; });
//   Ref<SceneObject> copy = Instantiate(original);
//
// Components are copied by their registered cloner; a component type without
// one is made afresh from the type registry when it is registered there, and
// left out otherwise. Awake and OnEnable run once the whole copy is built.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class ComponentCloning {
public:
    using Cloner = std::function<std::shared_ptr<Component>(const Component& from)>;
    static void Register(std::type_index type, Cloner cloner);
    template <class T>
    static void Register(std::function<void(const T& from, T& to)> copy) {
        Register(typeid(T), [copy = std::move(copy)](const Component& from) -> std::shared_ptr<Component> {
            auto to = std::make_shared<T>();
            if (copy) copy(static_cast<const T&>(from), *to);
            return to;
        });
    }
    static const Cloner* Find(std::type_index type);
};

// Null for a null or destroyed original.
Ref<SceneObject> Instantiate(const Ref<SceneObject>& original);

}  // namespace Corvane::Platform
