/*
 * Copies a scene object with its whole subtree. Instantiate starts CloneTree, which rebuilds each
 * object and calls itself for the children, while CloneComponent makes each component through the
 * cloners registered by type. The copied root stays inactive until the tree is complete; only then
 * does Instantiate give it the original's active flag.
 */
#include "platform/clone/instantiate.h"

#include <unordered_map>

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace Corvane::Platform {
namespace {

// Built on first use, so registrations made during static initialization find a constructed map.
std::unordered_map<std::type_index, ComponentCloning::Cloner>& Cloners() {
    static std::unordered_map<std::type_index, ComponentCloning::Cloner> cloners;
    return cloners;
}

// The lookup uses the exact runtime type, so a cloner for a base class is not applied to a derived
// one. A factory-made component starts with default values, and null means the component is left
// out.
std::shared_ptr<Component> CloneComponent(const Component& from) {
    if (const ComponentCloning::Cloner* c = ComponentCloning::Find(typeid(from))) return (*c)(from);
    if (const TypeInfo* type = FindType(typeid(from)); type && type->Factory)
        return std::dynamic_pointer_cast<Component>(type->Factory());
    return nullptr;
}

// Builds the copy of `from` (inactive at its root while building).
Ref<SceneObject> CloneTree(const SceneObject& from, const Ref<Transform>& parent, bool root) {
    Ref<SceneObject> copy = SceneObject::Create(root ? from.Name() + "(Clone)" : from.Name());
    if (root) copy->SetActive(false);
    else copy->SetActive(from.ActiveSelf());
    copy->SetLayer(from.Layer());
    copy->SetTag(from.Tag());
    copy->SetHideFlags(from.GetHideFlags());
    // A transform of another kind replaces the copy's plain one.
    if (auto fr = dynamic_cast<const RectTransform*>(from.GetTransform().Get())) {
        auto rt = copy->AddComponent<RectTransform>();
        rt->anchorMin = fr->anchorMin;
        rt->anchorMax = fr->anchorMax;
        rt->sizeDelta = fr->sizeDelta;
        rt->pivot = fr->pivot;
    }
    // Fetched only now because adding a RectTransform above replaces the transform.
    Ref<Transform> t = copy->GetTransform();
    // Parenting precedes the components, so an active child already sits under the inactive root
    // when it receives them. The local values come afterwards and overwrite whatever SetParent did
    // to them.
    if (parent) t->SetParent(parent);
    if (Transform* ft = from.GetTransform().Get()) {
        t->SetLocalPosition(ft->LocalPosition());
        t->SetLocalRotation(ft->LocalRotation());
        t->SetLocalScale(ft->LocalScale());
    }
    for (const auto& c : from.Components()) {
        // The transform was already copied by hand above.
        if (c->IsDestroyed() || c.get() == from.GetTransform().Get()) continue;
        if (std::shared_ptr<Component> made = CloneComponent(*c)) {
            made->SetEnabled(c->Enabled());
            copy->AddComponent(made);
        }
    }
    if (Transform* ft = from.GetTransform().Get()) {
        for (const auto& child : ft->Children())
            if (Transform* ct = child.Get())
                if (SceneObject* co = ct->GetSceneObject().Get()) CloneTree(*co, t, false);
    }
    return copy;
}

}  // namespace

void ComponentCloning::Register(std::type_index type, Cloner cloner) { Cloners()[type] = std::move(cloner); }

// The pointer survives later registrations of other types, since map elements do not move on a
// rehash.
const ComponentCloning::Cloner* ComponentCloning::Find(std::type_index type) {
    auto it = Cloners().find(type);
    return it == Cloners().end() ? nullptr : &it->second;
}

Ref<SceneObject> Instantiate(const Ref<SceneObject>& original) {
    SceneObject* from = original.Get();
    if (!from) return {};
    Ref<SceneObject> copy = CloneTree(*from, {}, true);
    // Uses the object's own flag: an original that is active itself but sits under an inactive
    // parent gives an active copy, because the copy has no parent.
    copy->SetActive(from->ActiveSelf());
    return copy;
}

}  // namespace Corvane::Platform
