/*
 * Converts points between world, node, screen and UI space, and intersects segments with
 * rectangles. The longer conversions are chains of the short ones: node to world, world to screen
 * through the camera, then a flip of y against the screen height, and the reverse on the way back.
 * UIObjectExtensions::RayCast joins both halves by projecting a world position into a UI object's
 * local space and casting from there to the centre. No state is kept here; the screen height is
 * read again on each conversion.
 */
#include "helpers/engine/math_util.h"

#include <algorithm>
#include <cmath>

#include "physics/bridge/utils.h"

namespace Corvane {

using namespace Platform;

namespace {
float ScreenHeight() { return static_cast<float>(Screen::Height()); }
}  // namespace

Vector2 MathUtil::GetNearestPoint(Vector2 target, std::span<const Vector2> points) {
    if (points.empty()) throw ArgumentException("The array must hold at least one point.", "points");
    Vector2 best = points[0];
    float bestSq = (best.x - target.x) * (best.x - target.x) + (best.y - target.y) * (best.y - target.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        float dx = points[i].x - target.x, dy = points[i].y - target.y;
        float sq = dx * dx + dy * dy;
        // The strict comparison keeps the earlier of two equally near points. Squared distances
        // give the same order without a square root.
        if (sq < bestSq) {
            bestSq = sq;
            best = points[i];
        }
    }
    return best;
}

void MathUtil::WorldPosToNode(Vector3 worldPos, const Transform& node, Vector3& result) {
    Vector3 p = node.InverseTransformPoint(worldPos);
    result.x = p.x;
    result.y = p.y;
}

void MathUtil::NodePosToWorld(Vector3 localPos, const Transform& node, Vector3& result) {
    Vector3 p = node.TransformPoint(localPos);
    result.x = p.x;
    result.y = p.y;
}

void MathUtil::ScreenPosToGlobalUI(Vector2 screenPos, Vector2& result) {
    result.x = screenPos.x;
    // The flip is its own inverse: at height 1080, y 100 becomes 980, and 980 becomes 100 again.
    result.y = ScreenHeight() - screenPos.y;
}

void MathUtil::GlobalUIPosToScreen(Vector2 uiPos, Vector2& result) {
    result.x = uiPos.x;
    result.y = ScreenHeight() - uiPos.y;
}

void MathUtil::GlobalUIPosToScreen(Vector2 uiPos, Vector3& result) {
    result.x = uiPos.x;
    result.y = ScreenHeight() - uiPos.y;
}

void MathUtil::GlobalUIPosToWorld(Vector2 uiPos, const Camera& camera, Vector3& result) {
    Transform* t = camera.GetTransform().Get();
    float camZ = t ? t->Position().z : 0.0f;
    // The third value is the depth in front of the camera. A camera at z = -10 gives depth 10,
    // which reaches the plane z = 0 when it looks along +z. A camera without a transform counts as
    // z = 0.
    Vector3 w = camera.ScreenToWorldPoint({uiPos.x, ScreenHeight() - uiPos.y, -camZ});
    result.x = w.x;
    result.y = w.y;
}

void MathUtil::LocalUIPosToNode(Vector2 uiLocalPos, const UIObject& uiParent, const Transform& node, const Camera& camera,
                                Vector3& result) {
    Vector2 global = uiParent.LocalToGlobal(uiLocalPos);
    // The z must start at 0, because GlobalUIPosToWorld leaves it alone and WorldPosToNode then
    // reads it.
    Vector3 world{};
    GlobalUIPosToWorld(global, camera, world);
    WorldPosToNode(world, node, result);
}

void MathUtil::NodePosToUIGlobal(Vector3 localPos, const Transform& node, const Camera& camera, Vector2& result) {
    Vector3 world = node.TransformPoint(localPos);
    // The world z is replaced by 0 before projecting, whereas WorldPosToUILocal projects with the
    // z it is given.
    Vector3 screen = camera.WorldToScreenPoint({world.x, world.y, 0.0f});
    result.x = screen.x;
    result.y = ScreenHeight() - screen.y;
}

void MathUtil::NodePosToUILocal(Vector3 localPos, const UIObject& uiParent, const Transform& node, const Camera& camera,
                                Vector2& result) {
    Vector2 global;
    NodePosToUIGlobal(localPos, node, camera, global);
    result = uiParent.GlobalToLocal(global);
}

void MathUtil::WorldPosToUILocal(Vector3 worldPos, const UIObject& uiParent, const Camera& camera, Vector2& result) {
    Vector3 screen = camera.WorldToScreenPoint(worldPos);
    result = uiParent.GlobalToLocal({screen.x, ScreenHeight() - screen.y});
}

void MathUtil::WorldPosToUILocal(const FixedVector2& worldPos, const UIObject& uiParent, const Camera& camera,
                                 Vector2& result) {
    WorldPosToUILocal(Ostrel::Utils::ToEngineVector3(worldPos), uiParent, camera, result);
}

void MathUtil::GlobalUIPosToNode(Vector2 screenPos, const Transform& node, const Camera& camera, Vector3& result) {
    // The z the caller left in result is an input here: it goes into the node transform and can
    // change x and y if the node is rotated.
    GlobalUIPosToWorld(screenPos, camera, result);
    WorldPosToNode(result, node, result);
}

void MathUtil::NodeToUIScale(Vector3 localPos, const Transform& node, const Camera& camera, Vector2& result) {
    Vector2 a, b;
    NodePosToUIGlobal(localPos, node, camera, a);
    NodePosToUIGlobal({0, 0, localPos.z}, node, camera, b);
    // Subtracting the node's own axis point at the same z cancels its position and leaves the
    // offset. UI y points down, so an upward offset comes out negative.
    result = a - b;
}

}  // namespace Corvane

// For each axis, finds the range of t in which p1 + d * t lies between the two edges, and
// intersects the ranges. From (5, 15) to (5, -5) against a 10 by 10 rectangle at the origin, y
// gives 0.25 to 0.75, so the hit is (5, 10).
bool RectExtensions::RayCast(Rect rect, Vector2 p1, Vector2 p2, Vector2& point) {
    Vector2 d = p2 - p1;
    float tNear = -3.4028235e38f, tFar = 3.4028235e38f;
    const float lo[2] = {rect.x, rect.y}, hi[2] = {rect.x + rect.width, rect.y + rect.height};
    const float start[2] = {p1.x, p1.y}, dir[2] = {d.x, d.y};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this axis's edges cannot be divided by its direction; it either
        // lies between them throughout or misses.
        if (std::fabs(dir[axis]) < 1.1920929e-7f) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis]) return false;
            continue;
        }
        float inv = 1.0f / dir[axis];
        float t1 = (lo[axis] - start[axis]) * inv, t2 = (hi[axis] - start[axis]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // A negative tNear means that p1 is already inside or the rectangle lies behind it; above 1,
    // the segment ends too early.
    if (tNear < 0 || tNear > 1) return false;
    point = p1 + d * tNear;
    return true;
}

bool UIObjectExtensions::RayCast(const UIObject& gobj, float margin, Vector3 pos, const Corvane::Platform::Camera& camera,
                                 float& x, float& y) {
    Corvane::Platform::Rect inner{margin, margin, gobj.width - 2 * margin, gobj.height - 2 * margin};
    Vector2 local;
    Corvane::MathUtil::WorldPosToUILocal(pos, gobj, camera, local);
    Vector2 hit;
    bool ok = RectExtensions::RayCast(inner, local, inner.center(), hit);
    // For a 100 by 100 object with margin 10, local (150, 50) is pulled to (90, 50). A point
    // already inside the shrunken rectangle gives no hit and is returned unchanged, with false.
    Vector2 out = ok ? hit : local;
    x = out.x;
    y = out.y;
    return ok;
}

void UIComponentExtensions::SetDisplayName(Corvane::Platform::UIComponent& component, const std::string& name) {
    auto& root = component.RootContainer();
    // A container without a scene object still gets its own name and the component's.
    if (root->gameObject) root->gameObject->SetName(name);
    root->name = name;
    component.name = name;
}
