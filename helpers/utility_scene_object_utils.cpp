/*
 * Copies scene objects through Platform::Instantiate and then places the copy. CloneSceneObject
 * takes the placement from the original, while the Clone overloads take it from the caller. The
 * header's component templates run on these same overloads and then look up the matching component
 * in the copy.
 */
#include "helpers/utility_scene_object_utils.h"

#include "platform/ui/rect_transform.h"

namespace Corvane::Runtime::Utility {

using Platform::RectTransform;

SceneObjectUtils::SceneObjectRef SceneObjectUtils::CloneSceneObject(const SceneObjectRef& original, bool isUI) {
    auto* from = original.Get();
    if (!from) return {};
    SceneObjectRef copy = Platform::Instantiate(original);
    auto* to = copy.Get();
    if (!to) return {};
    auto fromT = from->GetTransform().Get();
    auto toT = to->GetTransform().Get();
    // Joins the original's parent before the local values are copied, since those are relative to
    // the parent.
    toT->SetParent(fromT->Parent(), true);
    if (isUI) {
        auto fr = from->GetComponent<RectTransform>().Get();
        auto tr = to->GetComponent<RectTransform>().Get();
        // With isUI set but a rectangle transform missing on either side, no position is copied at
        // all; rotation and scale below still are.
        if (fr && tr) {
            tr->sizeDelta = fr->sizeDelta;
            tr->anchorMin = fr->anchorMin;
            tr->anchorMax = fr->anchorMax;
            tr->pivot = fr->pivot;
            tr->SetAnchoredPosition(fr->AnchoredPosition());
        }
    } else {
        toT->SetLocalPosition(fromT->LocalPosition());
    }
    toT->SetLocalRotation(fromT->LocalRotation());
    toT->SetLocalScale(fromT->LocalScale());
    // The copy ends up active even when the original is inactive.
    to->SetActive(true);
    return copy;
}

SceneObjectUtils::SceneObjectRef SceneObjectUtils::Clone(const SceneObjectRef& original, Platform::Vector3 position,
                                                         Platform::Quaternion rotation) {
    SceneObjectRef copy = Platform::Instantiate(original);
    if (auto* c = copy.Get()) {
        c->GetTransform()->SetPosition(position);
        c->GetTransform()->SetRotation(rotation);
    }
    return copy;
}

SceneObjectUtils::SceneObjectRef SceneObjectUtils::Clone(const SceneObjectRef& original, Platform::Vector3 position,
                                                         Platform::Quaternion rotation, const TransformRef& parent) {
    SceneObjectRef copy = Platform::Instantiate(original);
    if (auto* c = copy.Get()) {
        // The parent comes first: attaching with false does not hold the world position, so a pose
        // set earlier could shift. Set afterwards, position and rotation are what the caller asked
        // for.
        c->GetTransform()->SetParent(parent, false);
        c->GetTransform()->SetPosition(position);
        c->GetTransform()->SetRotation(rotation);
    }
    return copy;
}

SceneObjectUtils::SceneObjectRef SceneObjectUtils::Clone(const SceneObjectRef& original, const TransformRef& parent,
                                                         bool worldPositionStays) {
    SceneObjectRef copy = Platform::Instantiate(original);
    // Here the pose is left to SetParent; the header's default of false does not keep the world
    // position.
    if (auto* c = copy.Get()) c->GetTransform()->SetParent(parent, worldPositionStays);
    return copy;
}

}  // namespace Corvane::Runtime::Utility
