// The rectangle transform of UI objects: a transform with anchors, pivot and size.
//
//   auto rt = go->AddComponent<RectTransform>();  rt->sizeDelta = {100, 40};
//
// Main thread only.
#pragma once

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class RectTransform : public Transform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

}  // namespace Corvane::Platform
