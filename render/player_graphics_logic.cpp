/*
 * Turns the chosen settings into calls on the frame rate, the screen and the main camera. Awake
 * keeps the native size before SetData first resizes the screen, and later calls scale from that
 * size, so rounding does not build up.
 */
#include "render/player_graphics_logic.h"

#include <cstdint>

#include "platform/app/application.h"
#include "platform/render/additional_camera_data.h"
#include "platform/settings/frame_rate.h"

namespace Corvane {

using namespace Platform;

void PlayerGraphicsLogic::Awake() {
    m_nativeWidth = Screen::Width();
    m_nativeHeight = Screen::Height();
}

void PlayerGraphicsLogic::SetData(int frameRate, int level, bool enableAA) {
    FrameRate::SetTarget(frameRate);
    if (level < 0 || level > 3) level = 1;
    const std::int64_t L = ResolutionLevel[static_cast<std::size_t>(level)];
    // The size applied last is the screen's now; the native one keeps every level exact.
    if (m_nativeWidth <= 0 || m_nativeHeight <= 0) {
        m_nativeWidth = Screen::Width();
        m_nativeHeight = Screen::Height();
    }
    const std::int64_t W = m_nativeWidth, H = m_nativeHeight;
    if (W > 0 && H > 0) {
        // The short side is rounded down: 2400 x 1080 at LOW gives 1024 x 460, from 1080 * 1024 /
        // 2400 = 460.8. A square screen takes the second branch.
        if (W > H) Screen::SetResolution(static_cast<int>(L), static_cast<int>(H * L / W), true);
        else Screen::SetResolution(static_cast<int>(W * L / H), static_cast<int>(L), true);
    }
    if (auto cam = Camera::Main())
        if (auto data = cam->GetComponent<AdditionalCameraData>()) {
            data->antialiasing = enableAA ? AntialiasingMode::FastApproximateAntialiasing : AntialiasingMode::None;
            data->antialiasingQuality = AntialiasingQuality::Medium;
        }
}

}  // namespace Corvane
