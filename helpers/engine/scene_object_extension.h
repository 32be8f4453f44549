// Extension operations on scene objects and components (showing, layers,
// names, destruction, component lookups) and the engine-wide conveniences
// of EngineExtension.
//
//   SceneObjectExtension::Layer(SceneObjectExtension::Show(go), "UI");
//   EngineExtension::SetLayerRecursively(go, 5);
//   EngineExtension::LookAt2D(turret, {3, 0});
//
// Main thread only.
#pragma once

#include <string_view>
#include <vector>

#include "platform/base/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "resources/auto_release_asset.h"

namespace Corvane::Platform {
class MeshRenderer;
}

class SceneObjectExtension {
public:
    using SceneObject = Corvane::Platform::SceneObject;
    using Component = Corvane::Platform::Component;
    template <class T>
    using Ref = Corvane::Platform::Ref<T>;

    static Ref<SceneObject> Show(const Ref<SceneObject>& selfObj);
    static Ref<SceneObject> Hide(const Ref<SceneObject>& selfObj);
    static Ref<SceneObject> Layer(const Ref<SceneObject>& selfObj, int layer);
    // By the layer-name table. A name no layer has logs the error
    // "Layer '<name>' is not defined." and leaves the layer.
    static Ref<SceneObject> Layer(const Ref<SceneObject>& selfObj, std::string_view layerName);
    template <class T>
    static Ref<T> Layer(const Ref<T>& selfComponent, int layer) {
        Layer(selfComponent->GetSceneObject(), layer);
        return selfComponent;
    }
    template <class T>
    static Ref<T> Layer(const Ref<T>& selfComponent, std::string_view layerName) {
        Layer(selfComponent->GetSceneObject(), layerName);
        return selfComponent;
    }
    static Ref<SceneObject> Name(const Ref<SceneObject>& selfObj, std::string n);

    // Destroys the component's object at the end of the frame.
    static void DestroySceneObj(const Ref<Component>& selfBehaviour);
    // Only while the component and its object live: at the end of the frame
    // when playing, at once otherwise.
    static void DestroySceneObjGracefully(const Ref<Component>& selfBehaviour);
    template <class T>
    static Ref<T> DestroySceneObjAfterDelay(const Ref<T>& selfBehaviour, float delay) {
        SceneObject::Destroy(selfBehaviour->GetSceneObject(), delay);
        return selfBehaviour;
    }
    template <class T>
    static Ref<T> DestroySceneObjAfterDelayGracefully(const Ref<T>& selfBehaviour, float delay) {
        if (selfBehaviour && selfBehaviour->GetSceneObject())
            SceneObject::Destroy(selfBehaviour->GetSceneObject(), delay);
        return selfBehaviour;
    }

    // A component registered as "RegionFollower" (the region follower of the
    // skeletal-animation handles) on the object or below it, inactive included.
    static bool HasRegionFollow(const Ref<SceneObject>& gobj);
    // The same for a component registered as "BoneFollower".
    static bool HasBoneFollow(const Ref<SceneObject>& gobj);
    // The mesh renderers of the object and its descendants, active ones only;
    // `renderers` is emptied first.
    static void GetRenderersInChildren(const Ref<SceneObject>& self,
                                       std::vector<Ref<Corvane::Platform::MeshRenderer>>& renderers);
    static void ReOrderChildrenZ(const Ref<SceneObject>& gameObject);

    static void Example();
};

class EngineExtension {
public:
    using SceneObject = Corvane::Platform::SceneObject;
    using Component = Corvane::Platform::Component;
    using Transform = Corvane::Platform::Transform;
    template <class T>
    using Ref = Corvane::Platform::Ref<T>;
    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;

    // False for template objects, which live outside every scene.
    static bool InScene(const Ref<SceneObject>& gameObject);
    // The first live component of that registered type, or a new one. A type
    // that is not a component with a factory throws ArgumentException
    // ("The type '<name>' is not a component that can be created.", "type").
    static Ref<Component> GetOrAddComponent(const Ref<SceneObject>& gameObject, const Corvane::Platform::TypeInfo* type);
    template <class T>
    static Ref<T> GetOrAddComponent(const Ref<SceneObject>& gameObject) {
        if (auto c = gameObject->GetComponent<T>()) return c;
        return gameObject->AddComponent<T>();
    }
    static Ref<Corvane::Runtime::AutoReleaseAsset> AutoReleaseAsset(const Ref<SceneObject>& gameObject,
                                                                    std::string_view path);
    // The layer of the object and of every descendant, inactive ones included.
    static void SetLayerRecursively(const Ref<SceneObject>& gameObject, int layer);

    static Vector2 ToVector2(Vector3 v) { return {v.x, v.y}; }
    static Vector3 ToVector3(Vector2 v) { return {v.x, v.y, 0}; }
    // A 2D point placed in the x-z plane at height y.
    static Vector3 ToVector3(Vector2 v, float y) { return {v.x, y, v.y}; }

    static void SetPositionX(const Ref<Transform>& t, float v);
    static void SetPositionY(const Ref<Transform>& t, float v);
    static void SetPositionZ(const Ref<Transform>& t, float v);
    static void AddPositionX(const Ref<Transform>& t, float d);
    static void AddPositionY(const Ref<Transform>& t, float d);
    static void AddPositionZ(const Ref<Transform>& t, float d);
    static void SetLocalPositionX(const Ref<Transform>& t, float v);
    static void SetLocalPositionY(const Ref<Transform>& t, float v);
    static void SetLocalPositionZ(const Ref<Transform>& t, float v);
    static void AddLocalPositionX(const Ref<Transform>& t, float d);
    static void AddLocalPositionY(const Ref<Transform>& t, float d);
    static void AddLocalPositionZ(const Ref<Transform>& t, float d);
    static void SetLocalScaleX(const Ref<Transform>& t, float v);
    static void SetLocalScaleY(const Ref<Transform>& t, float v);
    static void SetLocalScaleZ(const Ref<Transform>& t, float v);
    static void AddLocalScaleX(const Ref<Transform>& t, float d);
    static void AddLocalScaleY(const Ref<Transform>& t, float d);
    static void AddLocalScaleZ(const Ref<Transform>& t, float d);

    // Turns about the vertical axis towards (x, y, 0) with the y part of the
    // direction dropped; a zero direction changes nothing.
    static void LookAt2D(const Ref<Transform>& transform, Vector2 lookAtPoint2D);

    static void Example();
};

class RectTransformExtension {
public:
    using RectTransform = Corvane::Platform::RectTransform;
    using Transform = Corvane::Platform::Transform;
    template <class T>
    using Ref = Corvane::Platform::Ref<T>;
    using Vector3 = Corvane::Platform::Vector3;

    // The centre of the bounds of the rectangle (children included) in root's space.
    static Vector3 GetPosInRootTrans(const Ref<RectTransform>& rectTransform, const Ref<Transform>& root);
    // The size of those bounds in the rectangle's own space.
    static Vector3 GetWorldSize(const Ref<RectTransform>& rectTransform);
    static Ref<RectTransform> AnchorPosX(const Ref<RectTransform>& rectTransform, float x);
    static Ref<RectTransform> AnchorPosY(const Ref<RectTransform>& rectTransform, float y);
    static Ref<RectTransform> SetSizeWidth(const Ref<RectTransform>& rectTransform, float width);
    static Ref<RectTransform> SetSizeHeight(const Ref<RectTransform>& rectTransform, float height);
};
