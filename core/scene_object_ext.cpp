/*
 * Looks up the RectTransform of a scene object; the component overload first steps to the object
 * that owns the component.
 */
#include "core/scene_object_ext.h"

namespace Corvane::Runtime {

Platform::Ref<Platform::RectTransform> SceneObjectExt::rectTransform(const Platform::Ref<Platform::SceneObject>& go) {
    return go->GetComponent<Platform::RectTransform>();
}

Platform::Ref<Platform::RectTransform> SceneObjectExt::rectTransform(const Platform::Ref<Platform::Component>& comp) {
    return comp->GetSceneObject()->GetComponent<Platform::RectTransform>();
}

}  // namespace Corvane::Runtime
