/*
 * Copies position, rotation and scale between transforms, treating the size of a scale and its
 * sign separately so that mirroring can be decided on its own.
 */
#include "helpers/body_extensions.h"

#include <cmath>

namespace Corvane {

using Platform::ThrowIfNull;
using Platform::Vector3;

namespace {
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
// |a| with the sign of b (0 counts as positive).
float WithSignOf(float a, float b) { return b < 0 ? -std::fabs(a) : std::fabs(a); }
}  // namespace

void BodyExtensions::UpdatePositionFromTransform(const TransformRef& to, const TransformRef& from) {
    ThrowIfNull(to)->SetPosition(ThrowIfNull(from)->Position());
}

void BodyExtensions::UpdateRotationFromTransform(const TransformRef& to, const TransformRef& from) {
    auto* f = ThrowIfNull(from).Get();
    auto* t = ThrowIfNull(to).Get();
    // A source x scale of zero or below takes the other branch, which adds a half turn around z:
    // 30 degrees becomes 210.
    if (f->LocalScale().x > 0) {
        t->SetRotation(f->Rotation());
    } else {
        Vector3 e = f->EulerAngles();
        t->SetEulerAngles({e.x, e.y, e.z + 180.0f});
    }
}

void BodyExtensions::UpdateScaleFromTransform(const TransformRef& to, const TransformRef& from) {
    auto* t = ThrowIfNull(to).Get();
    // Sizes come from the source, signs from the target: source (-2, 1, 1) and target (1, -3, 1)
    // give (2, -1, 1).
    Vector3 s = Abs(ThrowIfNull(from)->LocalScale()), cur = t->LocalScale();
    t->SetLocalScale({WithSignOf(s.x, cur.x), WithSignOf(s.y, cur.y), WithSignOf(s.z, cur.z)});
}

void BodyExtensions::UpdateDirectionFromTransform(const TransformRef& to, const TransformRef& from,
                                                  bool updateRotation) {
    auto* f = ThrowIfNull(from).Get();
    auto* t = ThrowIfNull(to).Get();
    if (updateRotation) t->SetRotation(f->Rotation());
    Vector3 s = Abs(t->LocalScale());
    // All signs were cleared above, so x alone can end up negative, when the source's right axis
    // points left.
    if (f->Right().x < 0) s.x = -s.x;
    t->SetLocalScale(s);
}

void BodyExtensions::UpdateRotationAndScaleFromTransform(const TransformRef& to, const TransformRef& from) {
    UpdateRotationFromTransform(to, from);
    UpdateScaleFromTransform(to, from);
    // Must come last: the scale step keeps the target's old signs, and this one replaces them.
    // False preserves the rotation set first.
    UpdateDirectionFromTransform(to, from, false);
}

}  // namespace Corvane
