// The host component: registers the registry singletons, drives their frame,
// fixed-step and end-of-frame hooks, and releases them when it is destroyed.
// The registry is process-wide and outlives the component.
//
//   SceneObject::Create("Game")->AddComponent<Corvane::Runtime::Game>();
//   auto probe = Game::AddSingleton<MyService>();   // throws on a second MyService
//
// Main thread only. AddSingleton throws Exception("already exist singleton: <Type>")
// and lets an exception of Active() through; hook exceptions are caught per
// object and written to the console.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/singleton.h"
#include "platform/base/ordered_dict.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class Game : public Platform::Component {
public:
    template <class T>
    static std::shared_ptr<T> AddSingleton() {
        static_assert(std::is_base_of_v<ISingleton, T>);
        auto singleton = std::make_shared<T>();
        AddSingleton(singleton);
        return singleton;
    }
    static void AddSingleton(const std::shared_ptr<ISingleton>& singleton);

    static void SetMainCamera();
    static void ReStart();
    static void SetNeedUpdateHomeIndicator();

    static void LoadAOT();
    static bool IsAOTLoaded();

    // Registry views.
    static std::size_t SingletonCount();
    static std::size_t RegisteredTypeCount();
    static bool HasSingletonType(const std::type_info& t);
    // Registered objects, bottom of the stack first.
    static std::vector<std::shared_ptr<ISingleton>> Singletons();
    // Objects in the frame rotation, head first.
    static std::vector<std::shared_ptr<ISingleton>> Updaters();
    static std::vector<std::shared_ptr<ISingleton>> FixedUpdaters();
    static std::vector<std::shared_ptr<ISingleton>> LateUpdaters();

    // Editable on the component; read by the game logic only.
    bool exportFightData = true;

    // Engine callbacks.
    void Awake() override;
    Platform::Routine Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    friend struct GameTestAccess;
    static void OnStartGame();
    static void LoadMetadataForAOTAssembly(const std::vector<std::string>& names);
    static void DisableGlobalVolume();
    static void InitAdSdk();
};

}  // namespace Corvane::Runtime
