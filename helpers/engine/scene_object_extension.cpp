/*
 * Small helpers over scene objects, components, transforms and rect transforms; the file keeps no
 * state of its own. ForEachObject walks a subtree for the searches by component name and for the
 * recursive layer change, and Change does the work of all the single-axis setters and adders. Many
 * setters return the reference they were given, so that calls can be nested or chained.
 * DestroySceneObjGracefully accepts an empty reference, while the setters expect a living object.
 */
#include "helpers/engine/scene_object_extension.h"

#include <cmath>
#include <functional>

#include "platform/app/application.h"
#include "platform/console/console.h"
#include "platform/scene/layer_mask.h"
#include "render/matrix_utils.h"

using namespace Corvane::Platform;

namespace {

// Depth first, each parent before its children. Inactive objects are visited too, unlike in
// GetRenderersInChildren. f runs before the children are read, so the walk sees changes f makes to
// them.
void ForEachObject(SceneObject& o, const std::function<void(SceneObject&)>& f) {
    f(o);
    auto t = o.GetTransform().Get();
    if (!t) return;
    for (auto& c : t->Children())
        if (auto ct = c.Get())
            if (auto co = ct->GetSceneObject().Get()) ForEachObject(*co, f);
}

// Searches the object itself and everything below it. The walk cannot be stopped early, so once
// found is set the remaining components are merely skipped.
bool HasComponentNamed(const Ref<SceneObject>& gobj, std::string_view shortName) {
    bool found = false;
    ForEachObject(*gobj, [&](SceneObject& o) {
        for (auto& c : o.Components()) {
            if (found || c->IsDestroyed()) continue;
            // Goes by the component's own registered class: an unregistered class has no entry and
            // cannot match, and a class derived from the named one does not match either.
            const TypeInfo* type = FindType(typeid(*c));
            if (type && type->Name == shortName) found = true;
        }
    });
    return found;
}

}  // namespace

// Returning the argument allows nesting, as in Layer(Hide(Show(go)), 0).
Ref<SceneObject> SceneObjectExtension::Show(const Ref<SceneObject>& selfObj) {
    selfObj->SetActive(true);
    return selfObj;
}

Ref<SceneObject> SceneObjectExtension::Hide(const Ref<SceneObject>& selfObj) {
    selfObj->SetActive(false);
    return selfObj;
}

Ref<SceneObject> SceneObjectExtension::Layer(const Ref<SceneObject>& selfObj, int layer) {
    // A bad number throws, while an unknown name in the overload below is logged and leaves the
    // layer as it was.
    if (layer < 0 || layer >= LayerMask::kLayerCount)
        throw ArgumentOutOfRangeException("A layer number runs from 0 to 31.", "layer");
    selfObj->SetLayer(layer);
    return selfObj;
}

Ref<SceneObject> SceneObjectExtension::Layer(const Ref<SceneObject>& selfObj, std::string_view layerName) {
    SceneObject& o = *selfObj;
    int layer = LayerMask::NameToLayer(layerName);
    // A negative number is how the look-up reports an unknown name.
    if (layer < 0) {
        Console::LogError("Layer '" + std::string(layerName) + "' is not defined.");
        return selfObj;
    }
    o.SetLayer(layer);
    return selfObj;
}

Ref<SceneObject> SceneObjectExtension::Name(const Ref<SceneObject>& selfObj, std::string n) {
    selfObj->SetName(std::move(n));
    return selfObj;
}

void SceneObjectExtension::DestroySceneObj(const Ref<Component>& selfBehaviour) {
    SceneObject::Destroy(selfBehaviour->GetSceneObject());
}

// Unlike DestroySceneObj, this does nothing for an empty component or one without an object, and
// it uses the immediate form of destruction when the application is not playing.
void SceneObjectExtension::DestroySceneObjGracefully(const Ref<Component>& selfBehaviour) {
    if (!selfBehaviour) return;
    Ref<SceneObject> go = selfBehaviour->GetSceneObject();
    if (!go) return;
    if (Application::IsPlaying()) SceneObject::Destroy(go);
    else SceneObject::DestroyImmediate(go);
}

// The text must equal the short name under which the class is registered; renaming the
// registration makes this return false without any error.
bool SceneObjectExtension::HasRegionFollow(const Ref<SceneObject>& gobj) { return HasComponentNamed(gobj, "RegionFollower"); }
bool SceneObjectExtension::HasBoneFollow(const Ref<SceneObject>& gobj) { return HasComponentNamed(gobj, "BoneFollower"); }

void SceneObjectExtension::ReOrderChildrenZ(const Ref<SceneObject>&) {}

void SceneObjectExtension::Example() {
    Ref<SceneObject> go = SceneObject::Create("SceneObjectExtension.Example");
    Layer(Hide(Show(go)), 0);
    Name(go, "SceneObjectExtension.Example.Renamed");
}

// Tests only for a template, so an inactive object counts as in the scene.
bool EngineExtension::InScene(const Ref<SceneObject>& gameObject) { return !gameObject->IsTemplate(); }

// Returns the first living component whose class is type or derives from it, so asking for a base
// class can return a derived component. A new one is made only when none fits.
Ref<Component> EngineExtension::GetOrAddComponent(const Ref<SceneObject>& gameObject, const TypeInfo* type) {
    if (!type) throw ArgumentNullException("Value cannot be null.", "type");
    SceneObject& o = *gameObject;
    for (auto& c : o.Components())
        if (!c->IsDestroyed()) {
            const TypeInfo* ct = FindType(typeid(*c));
            // Components of unregistered classes are passed over, as their relation to type cannot
            // be tested.
            if (ct && IsAssignableFrom(type, ct)) return Ref<Component>(c);
        }
    std::shared_ptr<Component> made;
    if (type->Factory) made = std::dynamic_pointer_cast<Component>(type->Factory());
    // Covers both a type without a factory and a factory whose product is not a component.
    if (!made)
        throw ArgumentException("The type '" + type->FullName + "' is not a component that can be created.", "type");
    return o.AddComponent(made);
}

Ref<Corvane::Runtime::AutoReleaseAsset> EngineExtension::AutoReleaseAsset(const Ref<SceneObject>& gameObject,
                                                                          std::string_view path) {
    auto c = GetOrAddComponent<Corvane::Runtime::AutoReleaseAsset>(gameObject);
    // Runs for a component that was already there as well, so a second call with another path sets
    // up the same component again.
    c->Setup(path);
    return c;
}

void EngineExtension::SetLayerRecursively(const Ref<SceneObject>& gameObject, int layer) {
    // Inactive children get the layer too, since the walk does not look at the active state.
    ForEachObject(*gameObject, [layer](SceneObject& o) { o.SetLayer(layer); });
}

namespace {
enum class Part { Position, LocalPosition, LocalScale };
// Reads the whole vector, changes one axis and writes the whole vector back. Axis 0 is x, 1 is y
// and anything else z. With add, axis 1 and v = 5, a position of (1, 2, 3) becomes (1, 7, 3).
void Change(const Ref<Transform>& tr, Part part, int axis, float v, bool add) {
    Transform& t = *tr;
    Vector3 cur = part == Part::Position ? t.Position() : part == Part::LocalPosition ? t.LocalPosition() : t.LocalScale();
    // Refers into cur, so the assignment below changes the vector that is then written back.
    float& a = axis == 0 ? cur.x : axis == 1 ? cur.y : cur.z;
    a = add ? a + v : v;
    if (part == Part::Position) t.SetPosition(cur);
    else if (part == Part::LocalPosition) t.SetLocalPosition(cur);
    else t.SetLocalScale(cur);
}
}  // namespace

// World position: the value is read and written in world space, so under a turned parent a change
// of one axis here can alter several local axes.
void EngineExtension::SetPositionX(const Ref<Transform>& t, float v) { Change(t, Part::Position, 0, v, false); }
void EngineExtension::SetPositionY(const Ref<Transform>& t, float v) { Change(t, Part::Position, 1, v, false); }
void EngineExtension::SetPositionZ(const Ref<Transform>& t, float v) { Change(t, Part::Position, 2, v, false); }
void EngineExtension::AddPositionX(const Ref<Transform>& t, float d) { Change(t, Part::Position, 0, d, true); }
void EngineExtension::AddPositionY(const Ref<Transform>& t, float d) { Change(t, Part::Position, 1, d, true); }
void EngineExtension::AddPositionZ(const Ref<Transform>& t, float d) { Change(t, Part::Position, 2, d, true); }
// The same edits relative to the parent.
void EngineExtension::SetLocalPositionX(const Ref<Transform>& t, float v) { Change(t, Part::LocalPosition, 0, v, false); }
void EngineExtension::SetLocalPositionY(const Ref<Transform>& t, float v) { Change(t, Part::LocalPosition, 1, v, false); }
void EngineExtension::SetLocalPositionZ(const Ref<Transform>& t, float v) { Change(t, Part::LocalPosition, 2, v, false); }
void EngineExtension::AddLocalPositionX(const Ref<Transform>& t, float d) { Change(t, Part::LocalPosition, 0, d, true); }
void EngineExtension::AddLocalPositionY(const Ref<Transform>& t, float d) { Change(t, Part::LocalPosition, 1, d, true); }
void EngineExtension::AddLocalPositionZ(const Ref<Transform>& t, float d) { Change(t, Part::LocalPosition, 2, d, true); }
void EngineExtension::SetLocalScaleX(const Ref<Transform>& t, float v) { Change(t, Part::LocalScale, 0, v, false); }
void EngineExtension::SetLocalScaleY(const Ref<Transform>& t, float v) { Change(t, Part::LocalScale, 1, v, false); }
void EngineExtension::SetLocalScaleZ(const Ref<Transform>& t, float v) { Change(t, Part::LocalScale, 2, v, false); }
// Adds to the scale and does not multiply: a scale of 2 with d = 1 becomes 3.
void EngineExtension::AddLocalScaleX(const Ref<Transform>& t, float d) { Change(t, Part::LocalScale, 0, d, true); }
void EngineExtension::AddLocalScaleY(const Ref<Transform>& t, float d) { Change(t, Part::LocalScale, 1, d, true); }
void EngineExtension::AddLocalScaleZ(const Ref<Transform>& t, float d) { Change(t, Part::LocalScale, 2, d, true); }

// Turns towards the point's x on the plane z = 0, taken at the transform's own height; the point's
// y takes no part. From (0, 0, -4) towards x = 3, d is (3, 0, 4) with length 5, so the direction
// is (0.6, 0, 0.8).
void EngineExtension::LookAt2D(const Ref<Transform>& transform, Vector2 lookAtPoint2D) {
    Transform& t = *transform;
    Vector3 pos = t.Position();
    Vector3 d{lookAtPoint2D.x - pos.x, 0.0f, 0.0f - pos.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Already at the target: there is no direction to face, and the rotation stays as it was.
    if (length == 0.0f) return;
    // A direction shorter than 1e-5 normalises to zero, which looks nowhere: identity.
    if (length < 1e-5f) {
        t.SetRotation(Quaternion::Identity());
        return;
    }
    // d has no y part, so it can never be parallel to the up vector (0, 1, 0), which would leave
    // the turn undefined.
    t.SetRotation(Corvane::LookRotation(d * (1.0f / length), {0, 1, 0}));
}

void EngineExtension::Example() {
    Ref<SceneObject> go = SceneObject::Create("EngineExtension.Example");
    Ref<Transform> t = go->GetTransform();
    SetPositionX(t, 1);
    AddLocalScaleY(t, 1);
    // The object is at x = 1 by now, so d is (2, 0, 0) and it turns to face along +x.
    LookAt2D(t, {3, 0});
}

Vector3 RectTransformExtension::GetPosInRootTrans(const Ref<RectTransform>& rectTransform, const Ref<Transform>& root) {
    // The centre of the bounds, which differs from the rect's pivot position unless the pivot is
    // in the middle.
    return RectTransformUtility::CalculateRelativeRectTransformBounds(*root, *rectTransform).center;
}

Vector3 RectTransformExtension::GetWorldSize(const Ref<RectTransform>& rectTransform) {
    return RectTransformUtility::CalculateRelativeRectTransformBounds(*rectTransform).size;
}

Ref<RectTransform> RectTransformExtension::AnchorPosX(const Ref<RectTransform>& rt, float x) {
    // The position is set as a whole, so the other axis is read first and passed back unchanged.
    Vector2 p = rt->AnchoredPosition();
    rt->SetAnchoredPosition({x, p.y});
    return rt;
}

Ref<RectTransform> RectTransformExtension::AnchorPosY(const Ref<RectTransform>& rt, float y) {
    Vector2 p = rt->AnchoredPosition();
    rt->SetAnchoredPosition({p.x, y});
    return rt;
}

Ref<RectTransform> RectTransformExtension::SetSizeWidth(const Ref<RectTransform>& rt, float width) {
    // sizeDelta is a plain field, so one part can be written without reading the other.
    rt->sizeDelta.x = width;
    return rt;
}

Ref<RectTransform> RectTransformExtension::SetSizeHeight(const Ref<RectTransform>& rt, float height) {
    rt->sizeDelta.y = height;
    return rt;
}
