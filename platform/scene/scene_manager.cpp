/*
 * Switches scenes from a build list, with the list, the active scene, the queued load and the
 * listeners in one static state. LoadScene stores just an index, which ApplyPendingLoad later
 * hands to LoadSceneImmediate. That function destroys the old scene's objects, activates a new
 * handle, runs the builder and then tells the listeners.
 */
#include "platform/scene/scene_manager.h"

#include <optional>

#include "platform/base/statics.h"
#include "platform/console/console.h"

namespace Corvane::Platform {
namespace {
struct SceneState {
    std::vector<SceneDescription> build;
    Scene active;
    std::optional<int> pending;
    int nextHandle = 1;
    MulticastDelegate<void(const Scene&)> loaded;
};
SceneState& S() {
    static SceneState s;
    return s;
}
// Besides the active scene, this drops the build list and the SceneLoaded listeners, and handles
// start again at 1.
const bool kReset = RegisterResetHook([] { S() = SceneState{}; });

int IndexOf(std::string_view name) {
    auto& b = S().build;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

std::vector<Ref<SceneObject>> Scene::GetRootObjects() const {
    std::vector<Ref<SceneObject>> out;
    // Handles tell the scenes apart, and the order is that of creation. Destroyed objects can
    // still be listed while a pass runs, hence the first test.
    for (auto& o : World::Objects())
        if (!o->IsDestroyed() && o->SceneHandle() == handle && !o->GetTransform()->Parent())
            out.push_back(Ref<SceneObject>(o));
    return out;
}

void SceneManager::SetBuildList(std::vector<SceneDescription> scenes) { S().build = std::move(scenes); }
int SceneManager::SceneCountInBuildSettings() { return static_cast<int>(S().build.size()); }

void SceneManager::LoadScene(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) {
        Console::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list.");
        return;
    }
    // One slot holds the request, so a second LoadScene before the next frame replaces the first.
    S().pending = i;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Console::LogError("Scene with build index " + std::to_string(buildIndex) +
                          " couldn't be loaded because it is not in the build list.");
        return;
    }
    S().pending = buildIndex;
}

void SceneManager::LoadSceneImmediate(int buildIndex) {
    auto& s = S();
    if (buildIndex < 0 || buildIndex >= SceneCountInBuildSettings()) {
        Console::LogError("Scene with build index " + std::to_string(buildIndex) +
                          " couldn't be loaded because it is not in the build list.");
        return;
    }
    // Before the first load the handle is 0 and nothing is destroyed.
    if (s.active.IsValid()) World::Internal::DestroyScene(s.active.handle);
    // Each load takes a fresh handle, even for the same scene, so objects of the old and new
    // instance can't be confused.
    Scene next{s.build[static_cast<std::size_t>(buildIndex)].name, buildIndex, s.nextHandle++};
    s.active = next;
    // This must precede the builder, because SceneObject::Create stamps new objects with the
    // active handle.
    World::Internal::SetActiveSceneHandle(next.handle);
    if (auto& build = s.build[static_cast<std::size_t>(buildIndex)].build) {
        // A builder that throws leaves its scene active with whatever it had made, and the
        // listeners are still called.
        try {
            build();
        } catch (const std::exception& e) {
            Console::LogException(e);
        }
    }
    s.loaded.Invoke(next);
}

Scene SceneManager::GetActiveScene() { return S().active; }
bool SceneManager::HasPendingLoad() { return S().pending.has_value(); }
MulticastDelegate<void(const Scene&)>& SceneManager::SceneLoaded() { return S().loaded; }

void SceneManager::LoadSceneImmediate(std::string_view name) {
    int i = IndexOf(name);
    if (i < 0) {
        Console::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list.");
        return;
    }
    LoadSceneImmediate(i);
}

void SceneManager::Internal::ApplyPendingLoad() {
    auto& s = S();
    if (!s.pending) return;
    int i = *s.pending;
    // Cleared before loading, so that a LoadScene call from the builder stays queued for the next
    // time.
    s.pending.reset();
    LoadSceneImmediate(i);
}

}  // namespace Corvane::Platform
