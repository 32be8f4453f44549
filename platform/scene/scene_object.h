// The engine's scene-object model: scene objects with components, transforms
// with parenting, scenes, destruction and lookups.
//
//   Ref<SceneObject> go = SceneObject::Create("Host");
//   Ref<MyComponent> c = go->AddComponent<MyComponent>();   // Awake runs now
//   SceneObject::DontDestroyOnLoad(go);
//   SceneObject::Destroy(go);           // at the end of this frame
//
// The world owns every object; callers hold Ref handles that test false once
// the object is destroyed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/ref.h"
#include "platform/loop/routine.h"
#include "platform/scene/math_types.h"

namespace Corvane::Platform {

class SceneObject;
class Transform;

enum class HideFlags : unsigned {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
inline HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFlag(HideFlags v, HideFlags f) {
    return (static_cast<unsigned>(v) & static_cast<unsigned>(f)) == static_cast<unsigned>(f);
}

// Base of scene objects, components and assets: named, destroyable.
class EngineObject : public Destroyable {
public:
    const std::string& Name() const { return m_name; }
    virtual void SetName(std::string name) { m_name = std::move(name); }
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags f) { m_hideFlags = f; }
    std::int64_t InstanceId() const { return m_id; }

protected:
    EngineObject();
    friend class World;

private:
    std::string m_name;
    HideFlags m_hideFlags = HideFlags::None;
    std::int64_t m_id;
};

// Base of every component. Hooks are called by the frame loop while the
// component is enabled and its object is active in the hierarchy.
class Component : public EngineObject {
public:
    Ref<SceneObject> GetSceneObject() const { return m_object; }
    Ref<Transform> GetTransform() const;
    // The transform for use within one call (hot paths): no handle is made.
    // Null once the component is destroyed.
    Transform* TransformPtr() const;
    const std::string& Name() const;
    void SetName(std::string name) override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const;

    // Runs a routine owned by this component.
    RoutineId StartRoutine(Routine r);
    void StopRoutine(RoutineId id) { Routines::Stop(id); }
    void StopAllRoutines() { Routines::StopAll(this); }

    template <class T>
    Ref<T> GetComponent() const;

    std::shared_ptr<Component> SharedComponent() { return SharedAs<Component>(); }

protected:
    Component() = default;

public:
    // Engine callbacks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // Called before the first frame update; may be a routine.
    virtual Routine Start() { return {}; }
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // True for components whose frame hooks matter; others are skipped cheaply.
    virtual bool WantsFrameCalls() const { return true; }

private:
    friend class World;
    friend class SceneObject;
    Ref<SceneObject> m_object;
    // Valid while the component is not destroyed: an object's destruction
    // destroys its components first.
    SceneObject* m_objectRaw = nullptr;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_enabledCalled = false;
    bool m_pendingDestroy = false;
    // Its object's active-in-hierarchy state, kept by the object.
    bool m_objectActive = false;
};

class Transform : public Component {
public:
    Ref<Transform> Parent() const { return m_parent; }
    // Moves this transform under parent (null: to the root), last among the children.
    void SetParent(const Ref<Transform>& parent);
    // With worldPositionStays, the local values change so that the world pose stays.
    void SetParent(const Ref<Transform>& parent, bool worldPositionStays);
    int ChildCount() const;
    Ref<Transform> GetChild(int index) const;
    // Finds a descendant by a "/"-separated path of names.
    Ref<Transform> Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Ref<Transform>& parent) const;
    Ref<Transform> Root() const;

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) {
        m_localPosition = p;
        TouchPose();
    }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q;
        TouchPose();
    }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) {
        m_localScale = s;
        TouchPose();
    }

    // World space, through the parent chain.
    Vector3 Position() const;
    void SetPosition(Vector3 p);
    Quaternion Rotation() const;
    void SetRotation(Quaternion q);
    Vector3 EulerAngles() const { return EulerFromQuaternion(Rotation()); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(QuaternionFromEuler(degrees)); }
    Vector3 LocalEulerAngles() const { return EulerFromQuaternion(m_localRotation); }
    // The x axis in world space (rotation only, as the engine's "right").
    Vector3 Right() const { return Rotate(Rotation(), Vector3{1, 0, 0}); }
    // Product of the scales up the chain, per axis.
    Vector3 LossyScale() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    bool WantsFrameCalls() const override { return false; }

    const std::vector<Ref<Transform>>& Children() const { return m_children; }

    // Rises whenever the local pose or the parent of this transform or of one
    // of its ancestors changes; while it stays, so does the world pose (for
    // caches of values derived from it).
    std::uint64_t PoseStamp() const {
        std::uint64_t stamp = m_poseStamp;
        for (const Transform* t = m_parent.Get(); t; t = t->m_parent.Get())
            if (t->m_poseStamp > stamp) stamp = t->m_poseStamp;
        return stamp;
    }

private:
    friend class World;
    friend class SceneObject;
    // Every change takes the next value of one clock, so a change anywhere up
    // the chain makes the chain's largest stamp larger than any seen before.
    static std::uint64_t s_poseClock;
    void TouchPose() { m_poseStamp = ++s_poseClock; }
    std::uint64_t m_poseStamp = ++s_poseClock;
    Ref<Transform> m_parent;
    std::vector<Ref<Transform>> m_children;
    Vector3 m_localPosition{};
    Quaternion m_localRotation{};
    Vector3 m_localScale = Vector3::One();
};

class SceneObject : public EngineObject {
public:
    // Creates an active object with a transform in the active scene.
    static Ref<SceneObject> Create(std::string name = "New Game Object");
    // Creates a template object outside any scene (as a loaded template asset
    // is): never active in the hierarchy, so its components get no callbacks,
    // and invisible to the scene lookups; objects parented under it are
    // templates too. Copies made with Instantiate live in the active scene.
    static Ref<SceneObject> CreateTemplate(std::string name);
    // Whether the object lives outside every scene.
    bool IsTemplate() const { return m_scene == kNoScene; }

    Ref<Transform> GetTransform() const { return m_transform; }

    bool ActiveSelf() const { return m_active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return m_layer; }
    void SetLayer(int layer) { m_layer = layer; }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    // The handle of the scene the object belongs to (kPersistentScene when kept across loads).
    int SceneHandle() const { return m_scene; }

    // Adding a kind of transform (a rectangle transform, say) to an object
    // that has a plain one replaces it in place: parent, sibling index,
    // children and local values carry over, and the plain one is destroyed.
    // A second transform of any other kind throws InvalidOperationException.
    template <class T>
    Ref<T> AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_shared<T>();
        Attach(c);
        return Ref<T>(c);
    }
    // Adds a component made elsewhere (by a type lookup, say).
    Ref<Component> AddComponent(const std::shared_ptr<Component>& c) {
        Attach(c);
        return Ref<Component>(c);
    }

    template <class T>
    Ref<T> GetComponent() const {
        for (auto& c : m_components)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : m_components)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(Ref<T>(t));
        return out;
    }
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_components; }

    std::shared_ptr<SceneObject> Shared() { return SharedAs<SceneObject>(); }

    // Lookups over live objects of the loaded scenes (active ones unless said).
    static Ref<SceneObject> Find(std::string_view name);
    template <class T>
    static Ref<T> FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false);

    // Destroys at the end of the frame (children and components with it).
    static void Destroy(const Ref<SceneObject>& obj);
    static void Destroy(const Ref<Component>& comp);
    // Destroys after that many seconds of scaled time (at the end of that frame).
    static void Destroy(const Ref<SceneObject>& obj, float delaySeconds);
    // Destroys now.
    static void DestroyImmediate(const Ref<SceneObject>& obj);
    static void DestroyImmediate(const Ref<Component>& comp);
    // Keeps a root object (and its children) across scene loads.
    static void DontDestroyOnLoad(const Ref<SceneObject>& obj);

    static constexpr int kPersistentScene = -1;
    static constexpr int kNoScene = -2;

    SceneObject() = default;

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void Attach(const std::shared_ptr<Component>& c);
    void ReplaceTransform(const std::shared_ptr<Transform>& t);
    // Awake and OnEnable of a component just added, when the object is active.
    void WakeAdded(Component& c);
    void ApplyActiveChange(bool wasActive);
    // Recomputes the cached active-in-hierarchy state from this object and its
    // parent; when it changed, its components and children follow.
    void RefreshActiveInHierarchy();

    Ref<Transform> m_transform;
    Transform* m_transformRaw = nullptr;  // held by m_components
    std::vector<std::shared_ptr<Component>> m_components;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    int m_scene = 0;
    bool m_active = true;
    bool m_activeInHierarchy = true;  // ignoring its own destruction
    bool m_pendingDestroy = false;
};

// Every live scene object and component, in creation order.
class World {
public:
    static const std::vector<std::shared_ptr<SceneObject>>& Objects();
    static const std::vector<std::shared_ptr<Component>>& ComponentsInOrder();
    static std::size_t ObjectCount();

    // Frame loop only.
    struct Internal {
        static void StartPending();
        static void DestroyPending();
        // Destroys every object of the given scene handle (all when kAll).
        static void DestroyScene(int sceneHandle);
        static void DestroyAll();
        static void SetActiveSceneHandle(int handle);
        enum class Phase { FixedUpdate, Update, LateUpdate, ApplicationQuit };
        // Calls one hook on every started, active and enabled component that
        // wants frame calls (asked once, when the component is added).
        static void RunPhase(Phase phase);
        static constexpr int kAll = -1000;
    };

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    static void Register(const std::shared_ptr<SceneObject>& obj);
    static void RegisterComponent(const std::shared_ptr<Component>& c);
    static void QueueDestroy(const std::shared_ptr<SceneObject>& obj);
    static void QueueDestroy(const std::shared_ptr<Component>& c);
    static void DestroyObjectNow(const std::shared_ptr<SceneObject>& obj);
    static void DestroyComponentNow(const std::shared_ptr<Component>& c);
    // Drops destroyed entries; deferred while a pass walks the lists.
    static void Compact();
    static int ActiveSceneHandle();
    static void MarkDirty();
};

inline Transform* Component::TransformPtr() const {
    return IsDestroyed() || !m_objectRaw ? nullptr : m_objectRaw->m_transformRaw;
}

template <class T>
Ref<T> Component::GetComponent() const {
    if (auto o = m_object.Get()) return o->GetComponent<T>();
    return {};
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return {};
    if (auto own = GetComponent<T>()) return own;
    auto t = m_transform.Get();
    if (!t) return {};
    for (auto& child : t->Children()) {
        if (auto ct = child.Get())
            if (auto o = ct->GetSceneObject().Get())
                if (auto found = o->GetComponentInChildren<T>(includeInactive)) return found;
    }
    return {};
}

template <class T>
Ref<T> SceneObject::FindObjectOfType(bool includeInactive) {
    for (auto& c : World::ComponentsInOrder()) {
        if (c->IsDestroyed()) continue;
        auto t = std::dynamic_pointer_cast<T>(c);
        if (!t) continue;
        if (!includeInactive && !c->IsActiveAndEnabled()) continue;
        if (auto o = c->GetSceneObject().Get(); o && o->IsTemplate()) continue;
        return Ref<T>(t);
    }
    return {};
}

template <class T>
std::vector<Ref<T>> SceneObject::FindObjectsOfType(bool includeInactive) {
    std::vector<Ref<T>> out;
    for (auto& c : World::ComponentsInOrder()) {
        if (c->IsDestroyed()) continue;
        auto t = std::dynamic_pointer_cast<T>(c);
        if (!t) continue;
        if (!includeInactive && !c->IsActiveAndEnabled()) continue;
        if (auto o = c->GetSceneObject().Get(); o && o->IsTemplate()) continue;
        out.push_back(Ref<T>(t));
    }
    return out;
}

}  // namespace Corvane::Platform
