/*
 * Applies a field of view computed from the screen size when the component wakes, then again
 * whenever Update sees a size other than the one it last recorded.
 */
#include "helpers/camera_adapter.h"

#include <cmath>

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"

namespace Corvane {

CORVANE_REGISTER_TYPE(CameraAdapter, "Corvane.CameraAdapter", Platform::Component)

namespace {
const bool kReset = Platform::RegisterResetHook([] {
    // Zero sizes make the next Awake read the screen again.
    CameraAdapter::ScreenWidth = 0;
    CameraAdapter::ScreenHeight = 0;
});
}  // namespace

bool CameraAdapter::FieldOfViewFor(std::int64_t w, std::int64_t h, float& fov) {
    std::int64_t sum = w * w + h * h;
    if (sum == 0) return false;
    float ratio = static_cast<float>(w * w - h * h) / static_cast<float>(sum);
    constexpr float kRad2Deg = 57.29578f;
    // For 1920 x 1080 the ratio is 2520000 / 4852800, about 0.519; its arc cosine is about 58.7
    // degrees, and adding 1 and rounding up gives 60.
    fov = std::ceil(std::acos(ratio) * kRad2Deg + 1.0f);
    return true;
}

void CameraAdapter::Awake() {
    if (ScreenWidth == 0 && ScreenHeight == 0) {
        ScreenWidth = Platform::Screen::Width();
        ScreenHeight = Platform::Screen::Height();
    }
    UpdateFov();
}

void CameraAdapter::Update() {
    int w = Platform::Screen::Width(), h = Platform::Screen::Height();
    // Against this adapter's own last size: a shared one let only the first adapter see a resize.
    if (static_cast<float>(w) != lastwidth || static_cast<float>(h) != lastheight) {
        ScreenWidth = w;
        ScreenHeight = h;
        UpdateFov();
    }
}

void CameraAdapter::UpdateFov() {
    auto camera = GetComponent<Platform::Camera>();
    // Returns before the size is recorded, so Update keeps retrying until a camera is present.
    if (!camera) return;
    float fov;
    // A 0 x 0 size leaves the camera unchanged but is still recorded.
    if (FieldOfViewFor(ScreenWidth, ScreenHeight, fov)) camera->SetFieldOfView(fov);
    lastwidth = static_cast<float>(ScreenWidth);
    lastheight = static_cast<float>(ScreenHeight);
}

}  // namespace Corvane
