// Conversions between screen space (pixels from the bottom-left), world
// space, node space (a transform's local space) and UI space (pixels from
// the top-left, y down; global for the UI root, local for a UI object), and
// the conveniences built on them for UI objects and float rectangles.
//
//   Vector2 ui;  MathUtil::WorldPosToUILocal(enemy->Position(), *panel, *camera, ui);
//   Rect r = RectExtensions::Expand(bounds, 4.0f);
//
// Every conversion writes into the caller's result and allocates nothing.
// Where only x and y are written, a 3D result keeps the z the caller left.
// Screen height is Screen::Height(). Main thread only.
#pragma once

#include <span>
#include <string>

#include "platform/app/application.h"
#include "platform/fixed/fixed_vector.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/ui_object.h"

namespace Corvane {

class MathUtil {
public:
    using Vector2 = Platform::Vector2;
    using Vector3 = Platform::Vector3;
    using Camera = Platform::Camera;
    using Transform = Platform::Transform;
    using UIObject = Platform::UIObject;

    // The nearest point; the earlier of equal distances. An empty array
    // throws ArgumentException("The array must hold at least one point.", "points").
    static Vector2 GetNearestPoint(Vector2 target, std::span<const Vector2> points);

    static void ScreenPosToWorld(Vector3 screenPos, const Camera& camera, Vector3& result) {
        result = camera.ScreenToWorldPoint(screenPos);
    }
    static void WorldPosToScreen(Vector3 worldPos, const Camera& camera, Vector3& result) {
        result = camera.WorldToScreenPoint(worldPos);
    }
    static void WorldPosToNode(Vector3 worldPos, const Transform& node, Vector3& result);
    static void NodePosToWorld(Vector3 localPos, const Transform& node, Vector3& result);
    static void ScreenPosToGlobalUI(Vector2 screenPos, Vector2& result);
    static void ScreenPosToGlobalUI(Vector3 screenPos, Vector2& result) { ScreenPosToGlobalUI(Vector2{screenPos.x, screenPos.y}, result); }
    static void GlobalUIPosToScreen(Vector2 uiPos, Vector2& result);
    static void GlobalUIPosToScreen(Vector2 uiPos, Vector3& result);
    // Through the screen point (x, height - y, -z of the camera's position).
    static void GlobalUIPosToWorld(Vector2 uiPos, const Camera& camera, Vector3& result);
    static void LocalUIPosToNode(Vector2 uiLocalPos, const UIObject& uiParent, const Transform& node, const Camera& camera,
                                 Vector3& result);
    static void NodePosToUIGlobal(Vector3 localPos, const Transform& node, const Camera& camera, Vector2& result);
    static void NodePosToUILocal(Vector3 localPos, const UIObject& uiParent, const Transform& node, const Camera& camera,
                                 Vector2& result);
    static void WorldPosToUILocal(Vector3 worldPos, const UIObject& uiParent, const Camera& camera, Vector2& result);
    static void WorldPosToUILocal(const Platform::FixedVector2& worldPos, const UIObject& uiParent, const Camera& camera,
                                  Vector2& result);
    static void GlobalUIPosToNode(Vector2 screenPos, const Transform& node, const Camera& camera, Vector3& result);
    // The UI size of a node-space offset.
    static void NodeToUIScale(Vector3 localPos, const Transform& node, const Camera& camera, Vector2& result);
};

}  // namespace Corvane

class RectExtensions {
public:
    using Rect = Corvane::Platform::Rect;
    using Vector2 = Corvane::Platform::Vector2;
    static Rect Expand(Rect rect, float expand) { return Expand(rect, expand, expand, expand, expand); }
    static Rect Expand(Rect rect, float horizontal, float vertical) {
        return Expand(rect, horizontal, horizontal, vertical, vertical);
    }
    static Rect Expand(Rect rect, float left, float right, float top, float bottom) {
        return {rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
    }
    // Where the segment p1 -> p2 first enters the rectangle (slab method);
    // false when it misses, starts inside or ends before it. `point` is
    // written only on a hit.
    static bool RayCast(Rect rect, Vector2 p1, Vector2 p2, Vector2& point);
};

class UIObjectExtensions {
public:
    using UIObject = Corvane::Platform::UIObject;
    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;
    static void GlobalToLocal(const UIObject& gobj, Vector2 pt, Vector2& result) { result = gobj.GlobalToLocal(pt); }
    static void LocalToGlobal(const UIObject& gobj, Vector2 pt, Vector2& result) { result = gobj.LocalToGlobal(pt); }
    // Clamps a world position to the object's rectangle shrunk by margin,
    // along the line to its centre: (x, y) is the border point on a hit, the
    // UI local position otherwise.
    static bool RayCast(const UIObject& gobj, float margin, Vector3 pos, const Corvane::Platform::Camera& camera, float& x,
                        float& y);
    static bool RayCast(const UIObject& gobj, float margin, const Corvane::Platform::Transform& transform,
                        const Corvane::Platform::Camera& camera, float& x, float& y) {
        return RayCast(gobj, margin, transform.Position(), camera, x, y);
    }
};

class UIComponentExtensions {
public:
    // Names the root container's scene object, the container and the component.
    static void SetDisplayName(Corvane::Platform::UIComponent& component, const std::string& name);
};

class UITextFieldExtensions {
public:
    static void SetTextInt(Corvane::Platform::UITextField& textField, int value) { textField.text = std::to_string(value); }
};
