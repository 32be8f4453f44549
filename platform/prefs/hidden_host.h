// A hidden scene object kept across scene loads: the host of a process-wide
// service's component.
//
//   Ref<SceneObject> go = CreateHiddenPersistentObject("[MyService]");
//   go->AddComponent<MyHook>();
//
// Main thread only.
#pragma once

#include <string>

#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

inline Ref<SceneObject> CreateHiddenPersistentObject(std::string name,
                                                     HideFlags flags = HideFlags::HideInHierarchy) {
    Ref<SceneObject> go = SceneObject::Create(std::move(name));
    go->SetHideFlags(flags);
    SceneObject::DontDestroyOnLoad(go);
    return go;
}

}  // namespace Corvane::Platform
