/*
 * Runs the bundle layer's unloading once per frame and measures the time it takes. OnStartup
 * creates a persistent object with this component, at once or through a one-time scene hook. Start
 * then sets the time budget, and each Update notes its start time, against which busy() compares.
 */
#include "resources/updater.h"

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "platform/scene/scene_manager.h"
#include "resources/asset.h"
#include "resources/resource_clock.h"

namespace Corvane::Runtime {

CORVANE_REGISTER_TYPE(Updater, "Corvane.Runtime.Updater", Platform::Component)

double Updater::_realtimeSinceUpdateStartup = 0;
double Updater::s_maxUpdateTimeSlice = 0;

namespace {
const bool kReset = Platform::RegisterResetHook([] {
    Updater::SetMaxUpdateTimeSlice(0);
});
}  // namespace

void Updater::OnStartup() {
    using Platform::SceneObject;
    if (SceneObject::FindObjectOfType<Updater>(true)) return;
    auto go = SceneObject::Create("Updater");
    go->AddComponent<Updater>();
    SceneObject::DontDestroyOnLoad(go);
}

void Updater::InstallStartupHook() {
    // The handler stays subscribed, so a flag shared with it lets only the first loaded scene
    // through.
    auto fired = std::make_shared<bool>(false);
    Platform::SceneManager::SceneLoaded() += [fired](const Platform::Scene&) {
        if (*fired) return;
        *fired = true;
        OnStartup();
    };
}

double Updater::maxUpdateTimeSlice() { return s_maxUpdateTimeSlice; }
void Updater::SetMaxUpdateTimeSlice(double seconds) { s_maxUpdateTimeSlice = seconds; }

// A budget of 0, as after a reset, reports busy at once.
bool Updater::busy() { return ResourceClock::Now() - _realtimeSinceUpdateStartup >= s_maxUpdateTimeSlice; }

Platform::Routine Updater::Start() {
    s_maxUpdateTimeSlice = _maxUpdateTimeSlice;
    return {};
}

void Updater::Update() {
    // Must come before the unloading, which would otherwise be measured from the previous frame.
    _realtimeSinceUpdateStartup = ResourceClock::Now();
    Asset::UnloadUnusedBundles();
}

}  // namespace Corvane::Runtime
