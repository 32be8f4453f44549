/*
 * Resolves components to their transforms and does the multi-step edits, tree searches and path
 * building behind the chainable setters. Partial writes read a whole vector, change some of its
 * axes and store it back in the space it came from. The searches recurse through file-local
 * helpers that return raw pointers, which the public methods wrap again with SharedAs. The scene
 * tree is the only state, so callbacks that edit it can change what is visited next.
 */
#include "helpers/engine/transform_extension.h"

#include <algorithm>
#include <vector>

#include "helpers/engine/scene_object_extension.h"
#include "physics/bridge/utils.h"
#include "platform/console/console.h"
#include "platform/ui/rect_transform.h"

using namespace Corvane::Platform;

// A transform is returned as itself, and any other component is asked for its transform. The
// const_cast is needed because components arrive as const while the setters modify the result. The
// returned reference does not keep the transform alive.
Transform& TransformExtension::Of(const Component& c) {
    if (auto t = dynamic_cast<const Transform*>(&c)) return const_cast<Transform&>(*t);
    Transform* t = c.GetTransform().Get();
    if (!t) throw NullReferenceException();
    return *t;
}

void TransformExtension::LocalIdentity(Transform& t) {
    t.SetLocalPosition({});
    t.SetLocalRotation({});
    t.SetLocalScale(Vector3::One());
}

// Position and rotation are reset in world space but scale only locally, so under a parent scaled
// by 2 the object still appears at twice its size.
void TransformExtension::Identity(Transform& t) {
    t.SetPosition({});
    t.SetRotation({});
    t.SetLocalScale(Vector3::One());
}

void TransformExtension::SetLocalXY(Transform& t, const FixedVector2& v) {
    // Only x and y of the converted vector are used; the transform keeps its own z, so depth
    // survives a 2D move.
    Vector3 e = Ostrel::Utils::ToEngineVector3(v);
    t.SetLocalPosition({e.x, e.y, t.LocalPosition().z});
}

void TransformExtension::SetWorldXY(Transform& t, const FixedVector2& v) {
    Vector3 e = Ostrel::Utils::ToEngineVector3(v);
    t.SetPosition({e.x, e.y, t.Position().z});
}

namespace {
// 0 is x, 1 is y and every other index is z, with no range check. The result refers into v, so
// assigning to it changes the caller's copy until that is written back.
float& Axis(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
}  // namespace

// Read and write must use the same space, or a parent's offset would leak into the axes that
// should stay. Axis 1 with value 7 turns (1, 2, 3) into (1, 7, 3).
void TransformExtension::SetAxis(Transform& t, Space space, int axis, float value) {
    switch (space) {
        case Space::LocalPosition: {
            Vector3 v = t.LocalPosition();
            Axis(v, axis) = value;
            t.SetLocalPosition(v);
            break;
        }
        case Space::LocalScale: {
            Vector3 v = t.LocalScale();
            Axis(v, axis) = value;
            t.SetLocalScale(v);
            break;
        }
        case Space::Position: {
            Vector3 v = t.Position();
            Axis(v, axis) = value;
            t.SetPosition(v);
            break;
        }
    }
}

void TransformExtension::MapAxis(Transform& t, int axis, const std::function<float(float)>& setter) {
    if (!setter) throw ArgumentNullException("Value cannot be null.", "setter");
    Vector3 v = t.Position();
    // The setter gets the current world coordinate, and its result is stored afterwards: doubling
    // x = 3 gives 6. If it throws, this method writes nothing. If it moves the same transform
    // itself, SetPosition overwrites that with the copy read earlier.
    Axis(v, axis) = setter(Axis(v, axis));
    t.SetPosition(v);
}

// A rotation cannot be changed one angle at a time, so all three are read, one is replaced and the
// quaternion is rebuilt: (10, 20, 30) with axis 2 set to 45 becomes (10, 20, 45).
void TransformExtension::SetLocalEulerAxis(Transform& t, int axis, float degrees) {
    Vector3 e = t.LocalEulerAngles();
    Axis(e, axis) = degrees;
    t.SetLocalRotation(QuaternionFromEuler(e));
}

void TransformExtension::SetChildActive(Transform& t, std::string_view path, bool active) {
    Ref<Transform> child = t.Find(path);
    // Thrown before anything is activated or deactivated.
    if (!child) throw ArgumentException("No child at the path '" + std::string(path) + "'.", "tranformPath");
    child->GetSceneObject()->SetActive(active);
}

void TransformExtension::DestroyChildren(Transform& t) {
    // Collected first, so that destruction cannot change what is visited.
    std::vector<Ref<Transform>> children;
    children.reserve(t.Children().size());
    // Only direct children are collected, and the count is read once before the loop.
    for (int i = 0, n = t.ChildCount(); i < n; ++i) children.push_back(t.GetChild(i));
    for (auto& c : children) SceneObjectExtension::DestroySceneObjGracefully(Ref<Component>(c));
}

void TransformExtension::GetLocalScaleXYZ(const Ref<Component>& self, float& x, float& y, float& z) {
    Vector3 s = Of(self).LocalScale();
    x = s.x;
    y = s.y;
    z = s.z;
}

void TransformExtension::GetXY(const Ref<Component>& self, Vector2& pos) {
    Vector3 p = Of(self).Position();
    pos = {p.x, p.y};
}

void TransformExtension::GetXY(const Ref<Component>& self, float& x, float& y) {
    Vector3 p = Of(self).Position();
    x = p.x;
    y = p.y;
}

void TransformExtension::GetXYZ(const Ref<Component>& self, float& x, float& y, float& z) {
    Vector3 p = Of(self).Position();
    x = p.x;
    y = p.y;
    z = p.z;
}

// The path is copied because a view cannot be edited. "panel.button" is looked up as
// "panel/button", so a name that itself contains a dot is read as two levels.
Ref<Transform> TransformExtension::FindByPath(const Ref<Transform>& selfTrans, std::string_view path) {
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '.', '/');
    return selfTrans->Find(slashed);
}

namespace {
// A direct lookup hit beats a deeper one in an earlier sibling's branch. Below that level the
// order is still depth first, so a match deep under the first child beats a shallow one under the
// second. The starting transform's own name is not tested.
Transform* Seek(const Transform& t, std::string_view name) {
    if (Ref<Transform> direct = t.Find(name)) return direct.Get();
    for (auto& c : t.Children())
        if (Transform* ct = c.Get())
            if (Transform* hit = Seek(*ct, name)) return hit;
    return nullptr;
}
}  // namespace

Ref<Transform> TransformExtension::SeekTrans(const Ref<Transform>& selfTransform, std::string_view uniqueName) {
    Transform* hit = Seek(*selfTransform, uniqueName);
    return hit ? Ref<Transform>(hit->SharedAs<Transform>()) : Ref<Transform>{};
}

// The walk goes on below a deactivated match, so nested matches are switched off as well. An empty
// prefix matches every name and therefore deactivates the whole subtree.
void TransformExtension::HideByPrefix(const Ref<Transform>& selfTransform, std::string_view prefixName) {
    ActionRecursion(selfTransform, [prefixName](const Ref<Transform>& t) {
        if (t->Name().starts_with(prefixName)) t->GetSceneObject()->SetActive(false);
    });
}

void TransformExtension::ActionRecursion(const Ref<Transform>& tfParent,
                                         const std::function<void(const Ref<Transform>&)>& action) {
    if (!tfParent) throw NullReferenceException();
    // Runs before the children are read, so children that the action adds here are visited too.
    action(tfParent);
    auto children = tfParent->Children();  // an action may re-parent
    for (auto& c : children)
        if (c) ActionRecursion(c, action);
}

namespace {
// Changes ASCII letters only; bytes of multi-byte UTF-8 characters pass through, so accented
// capitals do not match their small forms.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The three ignore-case modes act alike, and the others compare bytes exactly, so no culture rules
// apply. Sizes are compared first because std::equal reads as many characters from b as a has.
bool NamesEqual(std::string_view a, std::string_view b, StringComparison cmp) {
    switch (cmp) {
        case StringComparison::CurrentCultureIgnoreCase:
        case StringComparison::InvariantCultureIgnoreCase:
        case StringComparison::OrdinalIgnoreCase:
            return a.size() == b.size() &&
                   std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
        default:
            return a == b;
    }
}

// self must refer to the same transform as t; it is passed along because the predicate takes a
// Ref. The start is tested before its children, so it can be the hit itself. The child list is
// iterated directly, so a predicate should not alter the tree.
Transform* FindFirst(Transform& t, const std::function<bool(const Ref<Transform>&)>& pred, const Ref<Transform>& self) {
    if (pred(self)) return &t;
    for (auto& c : t.Children())
        if (Transform* ct = c.Get())
            if (Transform* hit = FindFirst(*ct, pred, c)) return hit;
    return nullptr;
}
}  // namespace

Ref<Transform> TransformExtension::FindChildRecursion(const Ref<Transform>& tfParent, std::string_view name,
                                                      StringComparison stringComparison) {
    Transform& root = *tfParent;
    Transform* hit = FindFirst(
        root, [&](const Ref<Transform>& t) { return NamesEqual(t->Name(), name, stringComparison); }, tfParent);
    return hit ? Ref<Transform>(hit->SharedAs<Transform>()) : Ref<Transform>{};
}

Ref<Transform> TransformExtension::FindChildRecursion(const Ref<Transform>& tfParent,
                                                      const std::function<bool(const Ref<Transform>&)>& predicate) {
    // Checked up front, since calling an empty std::function would throw std::bad_function_call
    // instead.
    if (!predicate) throw ArgumentNullException("Value cannot be null.", "predicate");
    Transform* hit = FindFirst(*tfParent, predicate, tfParent);
    if (!hit) return {};
    Console::Log("Hit " + hit->Name());
    return Ref<Transform>(hit->SharedAs<Transform>());
}

void TransformExtension::CopyDataFromTrans(const Ref<Transform>& selfTrans, const Ref<Transform>& fromTrans) {
    Transform& from = *fromTrans;
    // Must come first: local values are relative to the parent, and keeping the world pose while
    // re-parenting adjusts them, which would undo an earlier copy.
    selfTrans->SetParent(from.Parent(), true);
    selfTrans->SetLocalPosition(from.LocalPosition());
    selfTrans->SetLocalRotation(from.LocalRotation());
    selfTrans->SetLocalScale(from.LocalScale());
}

// Walks up from the transform and stops at parent or past the root, so a parent that is not an
// ancestor yields the full path from the root.
std::string TransformExtension::GetPath(const Ref<Transform>& transform, const Ref<Transform>& parent) {
    const Transform* t = &*transform;
    const Transform* stop = parent.Get();
    if (t == stop) return {};
    // Names from the transform upwards, then joined from the top.
    const Transform* chain[64];
    std::vector<const Transform*> more;
    std::size_t n = 0, length = 0;
    for (const Transform* cur = t; cur && cur != stop; cur = cur->Parent().Get()) {
        // The first 64 levels need no heap allocation; deeper ones spill into the vector, where
        // level 64 is more[0].
        if (n < 64) chain[n] = cur;
        else more.push_back(cur);
        ++n;
        // The extra 1 is for a slash. "panel/button" reserves 6 + 7 = 13 characters and uses 12,
        // as the last name has none.
        length += cur->Name().size() + 1;
    }
    std::string out;
    out.reserve(length);
    // Tests before decrementing, so the unsigned index runs from n - 1 to 0 and the body never
    // sees a wrapped value.
    for (std::size_t i = n; i-- > 0;) {
        const Transform* cur = i < 64 ? chain[i] : more[i - 64];
        out += cur->Name();
        if (i) out += '/';
    }
    return out;
}

Ref<SceneObject> TransformExtension::DestroyAllChild(const Ref<SceneObject>& selfGameObj) {
    DestroyChildren(*selfGameObj->GetTransform());
    return selfGameObj;
}

void TransformExtension::Example() {
    Ref<SceneObject> go = SceneObject::Create("TransformExtension.Example");
    Ref<Transform> t = go->GetTransform();
    // Nested calls run from the inside out: the reset comes first, then the position, then the
    // scale.
    LocalScale(Position(LocalIdentity(t), 1.0f, 2.0f), 2.0f);
    RotationZ(t, 45.0f);
    GetPath(t);
}
