// Component singletons and the registry behind the game restart.
//
// SceneSingleton<T>: one component T on a scene object named after T, parented
// under the persistent root "EngineMgr" and registered with SingletonMgr.
// SingletonMgr keeps those objects by name and the registry singletons to
// release on a restart.
//
//   class Settings : public SceneSingleton<Settings> { ... };
//   Settings::Instance()->...;            // found in the scene or created
//   SingletonMgr::ReStart();              // release everything, load scene 0
//
// Main thread only. Null scene objects given to Retain/Release throw
// NullReferenceException.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/singleton.h"
#include "platform/base/type_registry.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class SingletonMgr {
public:
    // The persistent root "EngineMgr", found or created.
    static Platform::Ref<Platform::SceneObject> Root();

    static void Retain(const std::shared_ptr<ISingleton>& singleton);
    // Registers the object under its name unless the name is taken.
    static void Retain(const Platform::Ref<Platform::SceneObject>& go);
    // Destroys the object and forgets its name, when it is the object
    // registered under that name.
    static void Release(const Platform::Ref<Platform::SceneObject>& go);
    // Forgets the singleton (does not call its Release).
    static void Release(const std::shared_ptr<ISingleton>& singleton);
    // Destroys every registered object, releases every retained singleton and
    // has the engine release unreferenced assets.
    static void Release();

    static Platform::Ref<Platform::SceneObject> GetSceneObject(std::string_view name);
    static bool ContainsKey(std::string_view name);
    // The first retained singleton whose full type name is `name`.
    static std::shared_ptr<ISingleton> GetSingleton(std::string_view name);

    // The game restart: Release, then load the first scene of the build list.
    static void ReStart();
};

template <class T>
class SceneSingleton : public Platform::Component {
public:
    // The live instance: the stored one, else an active T in the loaded
    // scenes, else a T on an object named after T (created when needed).
    static Platform::Ref<T> Instance() {
        if (_instance) return _instance;
        const std::string name = Platform::ShortTypeName(typeid(T));
        if (Platform::Ref<T> found = Platform::SceneObject::FindObjectOfType<T>()) {
            Platform::Ref<Platform::SceneObject> go = found->GetSceneObject();
            go->SetName(name);
            _instance = found;
            SingletonMgr::Retain(go);
            return _instance;
        }
        Platform::Ref<Platform::SceneObject> host = SingletonMgr::GetSceneObject(name);
        if (!host) host = Platform::SceneObject::Find(name);
        if (!host) host = Platform::SceneObject::Create(name);
        Platform::Ref<T> own = host->GetComponent<T>();
        if (!own) own = host->AddComponent<T>();
        _instance = own;
        return _instance;
    }
    static void Active() { (void)Instance(); }
    static bool IsValid() { return static_cast<bool>(_instance); }

    static void Release() {
        if (!_instance) return;
        SingletonMgr::Release(_instance->GetSceneObject());
        _instance.Reset();
    }

    // True when this is the instance; otherwise destroys this component's object.
    bool CheckInstance() {
        // As T*: with another polymorphic base first, T and this base sit at different addresses.
        if (Instance().Get() == static_cast<T*>(this)) return true;
        Platform::SceneObject::Destroy(GetSceneObject());
        return false;
    }
    int GetPriority() const { return Priority(); }

    virtual int Priority() const { return 1; }
    virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) { (void)elapseSeconds, (void)realElapseSeconds; }

    // Creation hook; a derived Awake must call this one.
    void Awake() override {
        if (CheckInstance()) OnLoad();
        if (Platform::Ref<Platform::SceneObject> root = SingletonMgr::Root())
            GetTransform()->SetParent(root->GetTransform());
    }
    // Destruction hook; a derived OnDestroy must call this one.
    void OnDestroy() override {
        if (_instance.Address() != static_cast<const void*>(static_cast<T*>(this))) return;
        Release();
        _instance.Reset();
    }

protected:
    SceneSingleton() { (void)_resetHook; }
    virtual void OnLoad() {}

private:
    inline static Platform::Ref<T> _instance;
    inline static const bool _resetHook = Platform::RegisterResetHook([] { _instance.Reset(); });
};

}  // namespace Corvane::Runtime
