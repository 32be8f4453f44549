// Applies the player's frame rate, resolution level and anti-aliasing.
//
//   auto logic = go->AddComponent<PlayerGraphicsLogic>();   // captures the native screen size
//   logic->SetData(30, static_cast<int>(ResolutionLevel::LOW), true);
//
// The long side of the native size becomes the level's length and the aspect
// ratio stays. Main thread only.
#pragma once

#include <array>

#include "platform/scene/scene_object.h"

namespace Corvane {

class PlayerGraphicsLogic : public Platform::Component {
public:
    // The long side in pixels for HIGH, NORMAL, LOW and VERYLOW.
    static constexpr std::array<int, 4> ResolutionLevel = {1920, 1334, 1024, 800};

    // Declared for the panel's frame counter; not used here.
    float updateInterval = 0.5f;
    float lastInterval = 0;
    float fps = 0;
    static constexpr int fpsArrayLen = 15;
    std::array<float, fpsArrayLen> fpsArray{};
    static constexpr int Width_1080p = 1920, Height_1080p = 1080, Width_750p = 1334, Height_750p = 750,
                         Width_576p = 1024, Height_576p = 576;

    void Awake() override;
    bool WantsFrameCalls() const override { return false; }

    // Target frame rate; resolution from the native size (a level outside 0..3
    // counts as NORMAL; a native side of 0 skips the resize); the main
    // camera's anti-aliasing: fast approximate when enableAA, else none, at
    // medium quality.
    void SetData(int frameRate, int level, bool enableAA);

    int NativeWidth() const { return m_nativeWidth; }
    int NativeHeight() const { return m_nativeHeight; }

private:
    int m_nativeWidth = 0, m_nativeHeight = 0;
};

}  // namespace Corvane
