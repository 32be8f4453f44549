// The rectangle transform of UI objects: a transform with anchors, pivot and
// size, and bounds of rectangles measured in another transform's space.
//
//   auto rt = go->AddComponent<RectTransform>();   // replaces the plain transform
//   rt->sizeDelta = {100, 40};  rt->SetAnchoredPosition({10, 0});
//   Bounds b = RectTransformUtility::CalculateRelativeRectTransformBounds(root, rt);
//
// The local position is the pivot's place in the parent. The anchored
// position is that place relative to the anchor reference point: the point
// of the parent's rectangle at the anchors interpolated by the pivot (the
// parent's origin when the parent is not a rectangle transform). The size is
// sizeDelta plus the parent's size times (anchorMax - anchorMin). Changing an
// anchor or the pivot field keeps the local position. Main thread only.
#pragma once

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class RectTransform : public Transform {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    // The rectangle in local space: (-pivot * size, size).
    Rect GetRect() const;
    // Corners of the rectangle in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 (&corners)[4]) const;

private:
    Vector2 AnchorReference() const;
};

class RectTransformUtility {
public:
    // The box around the rectangles of `child` and of every rectangle
    // transform below it, in `root`'s local space; zero when there is none.
    static Bounds CalculateRelativeRectTransformBounds(const Transform& root, const Transform& child);
    static Bounds CalculateRelativeRectTransformBounds(const Transform& trans) {
        return CalculateRelativeRectTransformBounds(trans, trans);
    }
};

}  // namespace Corvane::Platform
