// The rectangle transform of a scene object, or of a component's object.
//
//   if (auto rt = SceneObjectExt::rectTransform(button)) rt->sizeDelta = {80, 30};
//
// Main thread only. A null argument throws NullReferenceException.
#pragma once

#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Corvane::Runtime {

class SceneObjectExt {
public:
    static Platform::Ref<Platform::RectTransform> rectTransform(const Platform::Ref<Platform::SceneObject>& go);
    static Platform::Ref<Platform::RectTransform> rectTransform(const Platform::Ref<Platform::Component>& comp);
};

}  // namespace Corvane::Runtime
