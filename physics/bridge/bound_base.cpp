/*
 * Draws a rectangle or circle outline each frame by mapping local points through the object's
 * transform and handing world-space shapes to the drawer.
 */
#include "physics/bridge/bound_base.h"

#include <algorithm>
#include <cmath>

namespace Ostrel {

using Corvane::Platform::Vector3;

void BoundBase::LateUpdate() {
    if (Hide) return;
    if (EngineDrawer* target = drawer.Get()) DrawBound(*target);
}

BoundBase::Vector2 BoundBase::ToWorld(Vector2 local) const {
    const Vector3 p = GetTransform()->TransformPoint(Vector3{local.x, local.y, 0});
    return {p.x, p.y};
}

void BoundRect::DrawBound(EngineDrawer& target) {
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    // Corners go round in order, so joining each to the next, and the last to the first, gives the
    // four sides.
    const Vector2 corners[4] = {ToWorld({offset.x - hx, offset.y - hy}), ToWorld({offset.x + hx, offset.y - hy}),
                                ToWorld({offset.x + hx, offset.y + hy}), ToWorld({offset.x - hx, offset.y + hy})};
    for (int i = 0; i < 4; ++i) target.AddLine(color, corners[i], corners[(i + 1) % 4]);
}

void BoundCircle::DrawBound(EngineDrawer& target) {
    const Vector3 scale = GetTransform()->LossyScale();
    // fabs keeps the radius positive under mirroring: scale (-3, 2) turns 0.5 into 1.5.
    target.AddCircle(color, ToWorld(offset), radius * std::max(std::fabs(scale.x), std::fabs(scale.y)));
}

}  // namespace Ostrel
