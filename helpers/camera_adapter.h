// A camera component that sets the field of view from the screen's aspect
// ratio and follows screen-size changes:
//   fov = ceil(acos((W² - H²) / (W² + H²)) in degrees + 1)
// with W and H the screen size, the squares in 64-bit integers.
//
//   go->AddComponent<Camera>();  go->AddComponent<CameraAdapter>();   // 60 on 1920 x 1080
//
// Each adapter compares the screen against the size it applied last itself.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/app/application.h"

namespace Corvane {

class CameraAdapter : public Platform::Component {
public:
    // The screen size last applied, shared by all adapters.
    inline static int ScreenWidth = 0;
    inline static int ScreenHeight = 0;
    // Stored with templates; not used.
    int Width = 1920;
    int Height = 1080;

    void Awake() override;
    void Update() override;

    // The field of view for a screen size; none for a 0 x 0 size.
    static bool FieldOfViewFor(std::int64_t width, std::int64_t height, float& fov);
    float LastWidth() const { return lastwidth; }
    float LastHeight() const { return lastheight; }

private:
    void UpdateFov();
    float lastwidth = 0;
    float lastheight = 0;
};

}  // namespace Corvane
