// Scenes and the build list. A scene is a named builder that creates its
// objects; loading replaces every object that is not kept across loads.
// Loads requested by name or index happen at the start of the next frame.
//
//   SceneManager::SetBuildList({{"Launch", [] { SceneObject::Create("Splash")->AddComponent<Splash>(); }},
//                               {"Main", BuildMain}});
//   SceneManager::LoadScene("Main");
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/delegate.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

struct SceneDescription {
    std::string name;
    std::function<void()> build;
};

struct Scene {
    std::string name;
    int buildIndex = -1;
    int handle = 0;
    bool IsValid() const { return handle > 0; }
    std::vector<Ref<SceneObject>> GetRootObjects() const;
};

class SceneManager {
public:
    static void SetBuildList(std::vector<SceneDescription> scenes);
    static int SceneCountInBuildSettings();

    // Queue a load for the next frame. An unknown scene logs an error and loads nothing.
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    // Loads at once (destroying the current scene's objects now).
    static void LoadSceneImmediate(int buildIndex);
    static void LoadSceneImmediate(std::string_view name);

    static Scene GetActiveScene();
    static bool HasPendingLoad();

    // Raised after a scene's objects were built.
    static MulticastDelegate<void(const Scene&)>& SceneLoaded();

    struct Internal {
        static void ApplyPendingLoad();
    };
};

}  // namespace Corvane::Platform
