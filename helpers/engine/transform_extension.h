// Extension operations on transforms: chainable setters that take any
// component (acting on its object's transform), readers, and searches and
// path texts over the transform tree.
//
//   TransformExtension::LocalPosition(TransformExtension::Parent(label, panel), 10, 0);
//   std::string path = TransformExtension::GetPath(button, root);   // "panel/button"
//
// World-space operations use position and rotation; local ones local
// position, rotation and scale. Euler angles are degrees in [0, 360), applied
// z, then x, then y. A receiver that is none or destroyed throws
// NullReferenceException. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/ref.h"
#include "platform/fixed/fixed_vector.h"
#include "platform/scene/scene_object.h"

enum class StringComparison {
    CurrentCulture,
    CurrentCultureIgnoreCase,
    InvariantCulture,
    InvariantCultureIgnoreCase,
    Ordinal,
    OrdinalIgnoreCase,
};

class TransformExtension {
public:
    using Transform = Corvane::Platform::Transform;
    using Component = Corvane::Platform::Component;
    using SceneObject = Corvane::Platform::SceneObject;
    template <class T>
    using Ref = Corvane::Platform::Ref<T>;
    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;
    using Quaternion = Corvane::Platform::Quaternion;
    using FixedVector2 = Corvane::Platform::FixedVector2;

    // The transform a component stands for (itself for a transform).
    static Transform& Of(const Component& c);
    template <class T>
    static Transform& Of(const Ref<T>& c) {
        return Of(static_cast<const Component&>(*c));
    }

#define CORVANE_CHAIN(Name, Params, Body)   \
    template <class T>                      \
    static Ref<T> Name(const Ref<T>& self Params) { \
        Transform& t = Of(self);            \
        Body;                               \
        return self;                        \
    }
#define P(...) , __VA_ARGS__

    // Re-parents under parent's transform (the root for none); the world pose stays.
    CORVANE_CHAIN(Parent, P(const Ref<Component>& parentComponent),
                  t.SetParent(parentComponent ? Of(*parentComponent).GetTransform() : Ref<Transform>{}, true))
    CORVANE_CHAIN(AsRootTransform, , t.SetParent(Ref<Transform>{}, true))
    CORVANE_CHAIN(LocalIdentity, , LocalIdentity(t))
    CORVANE_CHAIN(Identity, , Identity(t))
    CORVANE_CHAIN(LocalPositionIdentity, , t.SetLocalPosition({}))
    CORVANE_CHAIN(LocalRotationIdentity, , t.SetLocalRotation({}))
    CORVANE_CHAIN(LocalScaleIdentity, , t.SetLocalScale(Vector3::One()))
    CORVANE_CHAIN(PositionIdentity, , t.SetPosition({}))
    CORVANE_CHAIN(RotationIdentity, , t.SetRotation({}))
    CORVANE_CHAIN(LocalPosition, P(Vector3 localPos), t.SetLocalPosition(localPos))
    CORVANE_CHAIN(LocalPosition, P(float x, float y, float z), t.SetLocalPosition({x, y, z}))
    CORVANE_CHAIN(LocalPosition, P(float x, float y), t.SetLocalPosition({x, y, t.LocalPosition().z}))
    CORVANE_CHAIN(LocalPosition, P(const FixedVector2& localPos), SetLocalXY(t, localPos))
    CORVANE_CHAIN(LocalPositionX, P(float x), SetAxis(t, Space::LocalPosition, 0, x))
    CORVANE_CHAIN(LocalPositionY, P(float y), SetAxis(t, Space::LocalPosition, 1, y))
    CORVANE_CHAIN(LocalPositionZ, P(float z), SetAxis(t, Space::LocalPosition, 2, z))
    CORVANE_CHAIN(LocalRotation, P(Quaternion localRotation), t.SetLocalRotation(localRotation))
    // The current local Euler angles with one replaced.
    CORVANE_CHAIN(LocalRotationY, P(float y), SetLocalEulerAxis(t, 1, y))
    CORVANE_CHAIN(LocalRotationZ, P(float z), SetLocalEulerAxis(t, 2, z))
    CORVANE_CHAIN(LocalScale, P(Vector3 scale), t.SetLocalScale(scale))
    CORVANE_CHAIN(LocalScale, P(float xyz), t.SetLocalScale({xyz, xyz, xyz}))
    CORVANE_CHAIN(LocalScale, P(float x, float y, float z), t.SetLocalScale({x, y, z}))
    CORVANE_CHAIN(LocalScale, P(float x, float y), t.SetLocalScale({x, y, t.LocalScale().z}))
    CORVANE_CHAIN(LocalScaleX, P(float x), SetAxis(t, Space::LocalScale, 0, x))
    CORVANE_CHAIN(LocalScaleY, P(float y), SetAxis(t, Space::LocalScale, 1, y))
    CORVANE_CHAIN(LocalScaleZ, P(float z), SetAxis(t, Space::LocalScale, 2, z))
    CORVANE_CHAIN(Position, P(Vector3 position), t.SetPosition(position))
    CORVANE_CHAIN(Position, P(float x, float y, float z), t.SetPosition({x, y, z}))
    CORVANE_CHAIN(Position, P(float x, float y), t.SetPosition({x, y, t.Position().z}))
    CORVANE_CHAIN(Position, P(Vector2 position), t.SetPosition({position.x, position.y, t.Position().z}))
    CORVANE_CHAIN(Position, P(const FixedVector2& position), SetWorldXY(t, position))
    CORVANE_CHAIN(PositionX, P(float x), SetAxis(t, Space::Position, 0, x))
    CORVANE_CHAIN(PositionY, P(float y), SetAxis(t, Space::Position, 1, y))
    CORVANE_CHAIN(PositionZ, P(float z), SetAxis(t, Space::Position, 2, z))
    CORVANE_CHAIN(PositionX, P(const std::function<float(float)>& setter), MapAxis(t, 0, setter))
    CORVANE_CHAIN(PositionY, P(const std::function<float(float)>& setter), MapAxis(t, 1, setter))
    CORVANE_CHAIN(PositionZ, P(const std::function<float(float)>& setter), MapAxis(t, 2, setter))
    CORVANE_CHAIN(Rotation, P(Quaternion rotation), t.SetRotation(rotation))
    CORVANE_CHAIN(Rotation, P(float x, float y, float z), t.SetEulerAngles({x, y, z}))
    // World rotation (0, 0, z): x and y are reset.
    CORVANE_CHAIN(RotationZ, P(float z), t.SetEulerAngles({0, 0, z}))
    CORVANE_CHAIN(AsLastSibling, , t.SetAsLastSibling())
    CORVANE_CHAIN(AsFirstSibling, , t.SetAsFirstSibling())
    CORVANE_CHAIN(SiblingIndex, P(int index), t.SetSiblingIndex(index))
    // Activates / deactivates the child at a name or "a/b" path. A missing
    // child throws ArgumentException("No child at the path '<path>'.", "tranformPath").
    CORVANE_CHAIN(ShowChildTransByPath, P(std::string_view tranformPath), SetChildActive(t, tranformPath, true))
    CORVANE_CHAIN(HideChildTransByPath, P(std::string_view tranformPath), SetChildActive(t, tranformPath, false))
    // Destroys every child (see DestroyChildren); the count drops at the end of the frame.
    CORVANE_CHAIN(DestroyAllChild, , DestroyChildren(t))
#undef P
#undef CORVANE_CHAIN

    // Readers.
    static Vector3 GetLocalPosition(const Ref<Component>& self) { return Of(self).LocalPosition(); }
    static void GetLocalPosition(const Ref<Component>& self, Vector3& pos) { pos = Of(self).LocalPosition(); }
    static Quaternion GetLocalRotation(const Ref<Component>& self) { return Of(self).LocalRotation(); }
    static Vector3 GetLocalEulerAngles(const Ref<Component>& self) { return Of(self).LocalEulerAngles(); }
    static float GetLocalRotationZ(const Ref<Component>& self) { return Of(self).LocalEulerAngles().z; }
    static Vector3 GetLocalScale(const Ref<Component>& self) { return Of(self).LocalScale(); }
    static void GetLocalScale(const Ref<Component>& self, Vector3& scale) { scale = Of(self).LocalScale(); }
    static void GetLocalScaleXYZ(const Ref<Component>& self, float& x, float& y, float& z);
    static Vector3 GetPosition(const Ref<Component>& self) { return Of(self).Position(); }
    static void GetPosition(const Ref<Component>& self, Vector3& pos) { pos = Of(self).Position(); }
    static void GetXY(const Ref<Component>& self, Vector2& pos);
    static void GetXY(const Ref<Component>& self, float& x, float& y);
    static void GetXYZ(const Ref<Component>& self, float& x, float& y, float& z);
    static Quaternion GetRotation(const Ref<Component>& self) { return Of(self).Rotation(); }
    static Vector3 GetEulerAngles(const Ref<Component>& self) { return Of(self).EulerAngles(); }
    static void GetEulerAngles(const Ref<Component>& self, Vector3& angles) { angles = Of(self).EulerAngles(); }
    static float GetRotationZ(const Ref<Component>& self) { return Of(self).EulerAngles().z; }
    // All four give the world ("lossy") scale.
    static Vector3 GetGlobalScale(const Ref<Component>& self) { return Of(self).LossyScale(); }
    static Vector3 GetScale(const Ref<Component>& self) { return Of(self).LossyScale(); }
    static void GetScale(const Ref<Component>& self, Vector3& scale) { scale = Of(self).LossyScale(); }
    static Vector3 GetWorldScale(const Ref<Component>& self) { return Of(self).LossyScale(); }
    static Vector3 GetLossyScale(const Ref<Component>& self) { return Of(self).LossyScale(); }

    // On a transform itself.
    static void TransformPoint(const Ref<Transform>& selfTrans, Vector3 localPos, Vector3& result) {
        result = selfTrans->TransformPoint(localPos);
    }
    static void SetLocalScale(const Ref<Transform>& t, Vector3 newScale) { t->SetLocalScale(newScale); }
    static void SetLocalScaleZero(const Ref<Transform>& t) { t->SetLocalScale({}); }
    static float GetPositionX(const Ref<Transform>& t) { return t->Position().x; }
    static float GetPositionY(const Ref<Transform>& t) { return t->Position().y; }
    static float GetPositionZ(const Ref<Transform>& t) { return t->Position().z; }
    static float GetLocalPositionX(const Ref<Transform>& t) { return t->LocalPosition().x; }
    static float GetLocalPositionY(const Ref<Transform>& t) { return t->LocalPosition().y; }
    static float GetLocalPositionZ(const Ref<Transform>& t) { return t->LocalPosition().z; }

    // The child lookup with every "." read as "/"; none when missing.
    static Ref<Transform> FindByPath(const Ref<Transform>& selfTrans, std::string_view path);
    // Depth first, but each level tries its direct lookup before descending.
    static Ref<Transform> SeekTrans(const Ref<Transform>& selfTransform, std::string_view uniqueName);
    // Deactivates this object and every descendant whose name starts with the prefix.
    static void HideByPrefix(const Ref<Transform>& selfTransform, std::string_view prefixName);
    // Pre-order: the transform, then each child's subtree in child order.
    static void ActionRecursion(const Ref<Transform>& tfParent, const std::function<void(const Ref<Transform>&)>& action);
    static Ref<Transform> FindChildRecursion(const Ref<Transform>& tfParent, std::string_view name,
                                             StringComparison stringComparison);
    // The first match in pre-order; the hit is logged as "Hit <name>".
    static Ref<Transform> FindChildRecursion(const Ref<Transform>& tfParent,
                                             const std::function<bool(const Ref<Transform>&)>& predicate);
    // Moves under fromTrans's parent (world pose kept), then copies its local values.
    static void CopyDataFromTrans(const Ref<Transform>& selfTrans, const Ref<Transform>& fromTrans);
    // Names from just below parent (the root for none) down to transform, by "/";
    // "" for parent itself.
    static std::string GetPath(const Ref<Transform>& transform, const Ref<Transform>& parent = {});
    static Ref<SceneObject> DestroyAllChild(const Ref<SceneObject>& selfGameObj);

    // Creates an object and runs a few of the operations on it.
    static void Example();

private:
    enum class Space { LocalPosition, LocalScale, Position };
    static void LocalIdentity(Transform& t);
    static void Identity(Transform& t);
    static void SetLocalXY(Transform& t, const FixedVector2& v);
    static void SetWorldXY(Transform& t, const FixedVector2& v);
    static void SetAxis(Transform& t, Space space, int axis, float value);
    static void MapAxis(Transform& t, int axis, const std::function<float(float)>& setter);
    static void SetLocalEulerAxis(Transform& t, int axis, float degrees);
    static void SetChildActive(Transform& t, std::string_view path, bool active);
    static void DestroyChildren(Transform& t);
};
