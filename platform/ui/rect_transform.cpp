/*
 * Derives rectangles from anchors, pivot and sizeDelta, and measures boxes around whole
 * hierarchies of them. Nothing is cached: GetRect asks the parent for its rectangle, which may ask
 * its own parent in turn. The anchored position is likewise computed from the local position on
 * demand.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <limits>

namespace Corvane::Platform {

Vector2 RectTransform::AnchorReference() const {
    auto parent = dynamic_cast<const RectTransform*>(Parent().Get());
    if (!parent) return {};
    Rect pr = parent->GetRect();
    // With anchors 0 and 1, pivot 0.25 and a parent spanning -100 to 100, this gives 0.25, so the
    // reference point is at -50.
    Vector2 a{anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x, anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y};
    return {pr.x + pr.width * a.x, pr.y + pr.height * a.y};
}

Vector2 RectTransform::AnchoredPosition() const {
    Vector3 p = LocalPosition();
    Vector2 ref = AnchorReference();
    return {p.x - ref.x, p.y - ref.y};
}

void RectTransform::SetAnchoredPosition(Vector2 a) {
    Vector2 ref = AnchorReference();
    Vector3 p = LocalPosition();
    SetLocalPosition({ref.x + a.x, ref.y + a.y, p.z});
}

Rect RectTransform::GetRect() const {
    Vector2 size = sizeDelta;
    if (auto parent = dynamic_cast<const RectTransform*>(Parent().Get())) {
        Rect pr = parent->GetRect();
        // Equal anchors add nothing. Anchors 0 and 1 under a 200 wide parent turn a sizeDelta of
        // -20 into 180.
        size = {size.x + pr.width * (anchorMax.x - anchorMin.x), size.y + pr.height * (anchorMax.y - anchorMin.y)};
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    Rect r = GetRect();
    corners[0] = TransformPoint({r.x, r.y, 0});
    corners[1] = TransformPoint({r.x, r.y + r.height, 0});
    corners[2] = TransformPoint({r.x + r.width, r.y + r.height, 0});
    corners[3] = TransformPoint({r.x + r.width, r.y, 0});
}

namespace {

void Grow(const Transform& root, const Transform& t, Vector3& lo, Vector3& hi, bool& any) {
    if (auto rt = dynamic_cast<const RectTransform*>(&t)) {
        Vector3 corners[4];
        rt->GetWorldCorners(corners);
        for (Vector3 w : corners) {
            Vector3 p = root.InverseTransformPoint(w);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        any = true;
    }
    // Plain transforms add no corners, but rectangles below them still count.
    for (auto& c : t.Children())
        if (auto ct = c.Get()) Grow(root, *ct, lo, hi, any);
}

}  // namespace

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child) {
    constexpr float kMax = std::numeric_limits<float>::max();
    // Starts inverted so that the first corner replaces both limits.
    Vector3 lo{kMax, kMax, kMax}, hi{-kMax, -kMax, -kMax};
    bool any = false;
    Grow(root, child, lo, hi, any);
    // Without a rectangle the limits are still inverted and would give a meaningless size.
    if (!any) return {};
    return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace Corvane::Platform
