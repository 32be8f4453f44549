/*
 * Forwards ray casts to one process-wide provider, which is empty at first and again after a
 * statics reset.
 */
#include "platform/physics3d/physics.h"

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
Physics::RaycastProvider& P() {
    static Physics::RaycastProvider provider;
    return provider;
}
const bool kReset = RegisterResetHook([] { P() = nullptr; });
}  // namespace

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask) {
    hitInfo = RaycastHit{};
    if (!P()) return false;
    if (P()(ray, hitInfo, maxDistance, layerMask)) return true;
    // Clears whatever the provider wrote before it reported a miss, so callers never see a
    // half-filled record.
    hitInfo = RaycastHit{};
    return false;
}

void Physics::SetRaycastProvider(RaycastProvider provider) { P() = std::move(provider); }

}  // namespace Corvane::Platform
