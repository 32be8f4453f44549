// The persistent frame component that unloads the bundle layer's unused
// objects every frame within a time budget (2 ms by default).
//
//   Updater::OnStartup();            // once, after the first scene has loaded
//   Updater::InstallStartupHook();   // or: do it when the first scene loads
//
// Time comes from ResourceClock (monotonic, double). Main thread only.
#pragma once

#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

class Updater : public Platform::Component {
public:
    // Creates the persistent object "Updater" unless an Updater exists in the loaded scenes.
    static void OnStartup();
    // Runs OnStartup when the next scene has loaded (once).
    static void InstallStartupHook();

    static double maxUpdateTimeSlice();
    static void SetMaxUpdateTimeSlice(double seconds);
    // True once the budget is used up since this frame's update began.
    static bool busy();

    Platform::Routine Start() override;
    void Update() override;

private:
    static double _realtimeSinceUpdateStartup;
    static double s_maxUpdateTimeSlice;
    double _maxUpdateTimeSlice = 0.002;
};

}  // namespace Corvane::Runtime
