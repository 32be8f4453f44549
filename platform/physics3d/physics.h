// 3D ray casts against colliders. The headless runtime has no 3D physics of
// its own: a provider may be installed; without one every cast misses.
//
//   Physics::SetRaycastProvider([](const Ray& r, RaycastHit& hit, float max, int mask) { ...; return true; });
//   RaycastHit hit;  if (Physics::Raycast({origin, dir}, hit, 100.0f, ~0)) ...
//
// Main thread only.
#pragma once

#include <functional>

#include "platform/base/ref.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct Ray {
    Vector3 origin{};
    Vector3 direction{};
};

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Ref<SceneObject> sceneObject;
};

class Physics {
public:
    using RaycastProvider = std::function<bool(const Ray&, RaycastHit&, float maxDistance, int layerMask)>;

    // True on a hit, with the record filled; false and a cleared record otherwise.
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask);
    // An empty provider removes it.
    static void SetRaycastProvider(RaycastProvider provider);
};

}  // namespace Corvane::Platform
