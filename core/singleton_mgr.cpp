/*
 * Keeps two registries, scene objects by name and singletons in a list, so that a restart can tear
 * them down and load a scene again. Both live in one State reached through S(), and lookups answer
 * empty before anything was retained. Releasing one singleton just drops it from the list, whereas
 * the parameterless Release destroys the objects first, then releases the singletons and finally
 * unloads assets.
 */
#include "core/singleton_mgr.h"

#include <optional>
#include <vector>

#include "core/type_name_pair.h"
#include "platform/app/application.h"
#include "platform/assets/asset_release.h"
#include "platform/base/ordered_dict.h"
#include "platform/base/statics.h"
#include "platform/scene/scene_manager.h"

namespace Corvane::Runtime {
namespace {

using Platform::Ref;
using Platform::SceneObject;

struct State {
    // Both created at the first retain.
    std::optional<std::vector<std::shared_ptr<ISingleton>>> singletons;
    std::optional<Platform::OrderedDict<std::string, Ref<SceneObject>>> gameObjects;
    Ref<SceneObject> root;
};
State& S() {
    static State s;
    return s;
}
// A reset only drops the references; it calls neither Destroy nor the singletons' Release.
const bool kReset = Platform::RegisterResetHook([] { S() = State{}; });

SceneObject& Live(const Ref<SceneObject>& go) {
    SceneObject* o = go.Get();
    if (!o) throw Platform::NullReferenceException();
    return *o;
}

}  // namespace

Ref<SceneObject> SingletonMgr::Root() {
    State& s = S();
    if (!s.root) {
        Ref<SceneObject> root = SceneObject::Find("EngineMgr");
        if (!root) root = SceneObject::Create("EngineMgr");
        SceneObject::DontDestroyOnLoad(root);
        s.root = root;
    }
    return s.root;
}

// Duplicates are not filtered: a singleton retained twice has two entries, and releasing it by
// reference removes just the first.
void SingletonMgr::Retain(const std::shared_ptr<ISingleton>& singleton) {
    State& s = S();
    if (!s.singletons) s.singletons.emplace();
    s.singletons->push_back(singleton);
}

// The key is the name held at this moment. Release looks the object up by its current name, so
// renaming it in between leaves it registered and not destroyed.
void SingletonMgr::Retain(const Ref<SceneObject>& go) {
    const std::string& name = Live(go).Name();
    State& s = S();
    if (!s.gameObjects) s.gameObjects.emplace();
    s.gameObjects->TryAdd(name, go);
}

void SingletonMgr::Release(const Ref<SceneObject>& go) {
    const std::string name = Live(go).Name();
    State& s = S();
    if (!s.gameObjects) return;
    Ref<SceneObject>* entry = s.gameObjects->Find(name);
    // Another object of the same name keeps its entry: it is not this one's.
    if (!entry || entry->Address() != go.Address()) return;
    // Removed before destroying: SceneSingleton::OnDestroy can call back into this method, which
    // then finds no entry and returns instead of destroying again.
    s.gameObjects->Remove(name);
    SceneObject::Destroy(go);
}

void SingletonMgr::Release(const std::shared_ptr<ISingleton>& singleton) {
    State& s = S();
    if (!s.singletons) return;
    for (auto it = s.singletons->begin(); it != s.singletons->end(); ++it) {
        if (*it == singleton) {
            s.singletons->erase(it);
            return;
        }
    }
}

void SingletonMgr::Release() {
    State& s = S();
    if (s.gameObjects) {
        // Destroying may run hooks that touch the map: work on a copy.
        std::vector<Ref<SceneObject>> objects;
        for (auto& [name, go] : *s.gameObjects) objects.push_back(go);
        for (auto& go : objects) SceneObject::Destroy(go);
        s.gameObjects->Clear();
    }
    if (s.singletons) {
        // The copy keeps each singleton alive through its Release, even if that call takes it off
        // the list. It goes out of scope before the assets are unloaded.
        std::vector<std::shared_ptr<ISingleton>> singletons = *s.singletons;
        for (auto& singleton : singletons)
            if (singleton) singleton->Release();
        s.singletons->clear();
    }
    Platform::AssetRelease::UnloadUnusedAssets();
}

Ref<SceneObject> SingletonMgr::GetSceneObject(std::string_view name) {
    State& s = S();
    if (!s.gameObjects) return {};
    Ref<SceneObject>* go = s.gameObjects->Find(std::string(name));
    return go ? *go : Ref<SceneObject>();
}

bool SingletonMgr::ContainsKey(std::string_view name) {
    State& s = S();
    return s.gameObjects && s.gameObjects->ContainsKey(std::string(name));
}

std::shared_ptr<ISingleton> SingletonMgr::GetSingleton(std::string_view name) {
    State& s = S();
    if (!s.singletons) return nullptr;
    for (auto& singleton : *s.singletons) {
        if (!singleton) continue;
        const auto& object = *singleton;
        if (FullTypeName(typeid(object)) == name) return singleton;
    }
    return nullptr;
}

void SingletonMgr::ReStart() {
    Release();
    try {
        // Loading replaces every object of the active scene, so its unload
        // is part of the load here.
        Platform::Scene active = Platform::SceneManager::GetActiveScene();
        // The editor reloads the scene being worked on, other builds start from scene 0. If this
        // throws, scene 0 is loaded in the handler, and a failure there reaches the caller.
        if (Platform::Application::IsEditor()) Platform::SceneManager::LoadScene(active.name);
        else Platform::SceneManager::LoadScene(0);
    } catch (...) {
        Platform::SceneManager::LoadScene(0);
    }
}

}  // namespace Corvane::Runtime
