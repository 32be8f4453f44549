// The graphics settings panel: shows the player's choices on texts and
// toggles, writes toggle changes back and applies them through the logic.
//
//   auto ui = go->AddComponent<PlayerGraphicsUI>();   // go or a parent holds the setting and logic
//   ui->hdrToggle = ...;  ...                         // bound before its first frame
//   ui->OnFrameRateButtonClick();                     // 60 -> 30 -> 45 -> 60
//
// A bound toggle or text left unset is a NullReferenceException when used.
// Main thread only.
#pragma once

#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/ui/widgets.h"
#include "render/player_graphics_logic.h"
#include "render/player_graphics_setting.h"

namespace Corvane {

class PlayerGraphicsUI : public Platform::Component {
public:
    enum class FrameRate { Low = 30, Med = 40, High = 60 };
    enum class ShaderLod { Low = 300, High = 500 };

    // A text style made at start; nothing draws with it.
    struct TextStyle {
        bool background = true;
        Platform::Color textColor = Platform::Color::Black();
        int fontSize = 0;
    };

    inline static bool ShowEnable = true;
    Platform::Ref<Platform::SceneObject> display;
    Platform::Ref<Platform::Text> frameRateText, shaderLodText, resolutionLevelText;
    Platform::Ref<Platform::Toggle> displayFPSToggle, dynamicQualityToggle, hdrToggle, shadowToggle, playerBloomToggle,
        alphaBufferToggle, alphaBloomToggle, sceneBloomToggle, antialiasingToggle, depthOfFieldToggle,
        ambientOcclusionToggle, volumetricFogToggle, LowShadowToggle, radialBlurToggle, cloudShadowToggle,
        heightFogToggle, chromaticAberrationToggle, csPointLightToggle, reflectionMapToggle;
    Platform::Ref<Platform::Toggle> splitUIRenderScaleToggle;  // not used
    Platform::Ref<PlayerGraphicsSetting> graphicsSetting;
    Platform::Ref<PlayerGraphicsLogic> logic;
    TextStyle style;

    Platform::Routine Start() override;
    void Update() override;

    void GetSetting();
    void SetSetting();
    void Refresh();
    void OnFrameRateButtonClick();
    void OnShaderLodClick();
    void OnResolutionLevelClick();

    // A toggle and the setting field it shows, in panel order.
    struct Binding {
        Platform::Ref<Platform::Toggle> PlayerGraphicsUI::*toggle;
        bool PlayerGraphicsSetting::*field;
    };
    static const std::vector<Binding>& Bindings();
};

class TimeScale : public Platform::Component {
public:
    float timeScale = 1;
    // Every frame, the engine's time scale = timeScale.
    void Update() override;
};

}  // namespace Corvane
