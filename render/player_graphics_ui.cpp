/*
 * Keeps the panel's widgets and the settings object in step and passes changes on to the graphics
 * logic. Start looks up both partners, fills the widgets and applies the settings once. After that
 * Update polls the toggles, while the three click handlers change a number, rewrite its text and
 * call Refresh. Bindings is the one list that reading, writing and comparing the toggles share, so
 * a toggle left out of it has no effect on the settings.
 */
#include "render/player_graphics_ui.h"

#include "platform/base/statics.h"
#include "platform/loop/clock.h"

namespace Corvane {

using namespace Platform;
using UI = PlayerGraphicsUI;
using S = PlayerGraphicsSetting;

namespace {
const bool kReset = RegisterResetHook([] { PlayerGraphicsUI::ShowEnable = true; });

template <class T>
Ref<T> InParents(const Component& c) {
    // The walk starts at the component's own object, so a partner on the same object wins over one
    // on a parent. An empty reference comes back when the root is passed without a match.
    for (Ref<Transform> t = c.GetTransform(); t; t = t->Parent())
        if (auto o = t->GetSceneObject())
            if (auto found = o->GetComponent<T>()) return found;
    return {};
}
}  // namespace

const std::vector<UI::Binding>& PlayerGraphicsUI::Bindings() {
    static const std::vector<Binding> b = {
        {&UI::displayFPSToggle, &S::displayFPS},
        {&UI::dynamicQualityToggle, &S::dynamicQuality},
        {&UI::hdrToggle, &S::hdr},
        {&UI::shadowToggle, &S::shadow},
        {&UI::playerBloomToggle, &S::playerBloom},
        {&UI::alphaBufferToggle, &S::alphaBuffer},
        {&UI::alphaBloomToggle, &S::alphaBloom},
        {&UI::sceneBloomToggle, &S::sceneBloom},
        {&UI::antialiasingToggle, &S::antialiasing},
        {&UI::depthOfFieldToggle, &S::depthOfField},
        {&UI::ambientOcclusionToggle, &S::ambientOcclusion},
        {&UI::volumetricFogToggle, &S::volumetricFog},
        {&UI::LowShadowToggle, &S::lowShadow},
        {&UI::radialBlurToggle, &S::radialBlur},
        {&UI::cloudShadowToggle, &S::cloudShadow},
        {&UI::heightFogToggle, &S::heightFog},
        {&UI::chromaticAberrationToggle, &S::chromaticAberration},
        {&UI::csPointLightToggle, &S::csPointLight},
        {&UI::reflectionMapToggle, &S::reflectionMap},
    };
    return b;
}

Routine PlayerGraphicsUI::Start() {
    if (display) display->SetActive(ShowEnable);
    graphicsSetting = InParents<PlayerGraphicsSetting>(*this);
    logic = InParents<PlayerGraphicsLogic>(*this);
    // The toggles must show the settings before the first Update; otherwise that Update would take
    // their initial states for the player's changes and copy them over the loaded choices.
    if (graphicsSetting) GetSetting();
    style = TextStyle{false, Color::White(), 40};
    Refresh();
    return {};
}

void PlayerGraphicsUI::Update() {
    if (!graphicsSetting) return;
    for (const Binding& b : Bindings())
        if ((this->*b.toggle)->IsOn() != (*graphicsSetting).*b.field) {
            // One difference is enough: SetSetting copies every bound toggle, so several changes
            // in one frame cost a single Refresh, and the loop can stop here.
            SetSetting();
            Refresh();
            return;
        }
}

void PlayerGraphicsUI::GetSetting() {
    S& s = *graphicsSetting;
    frameRateText->text = "FrameRate:" + std::to_string(s.frameRate);
    shaderLodText->text = "ShaderLod:" + std::to_string(s.shaderLod);
    resolutionLevelText->text = "ResolutionLevel:" + ResolutionLevelName(s.resolutionLevel);
    for (const Binding& b : Bindings()) (this->*b.toggle)->SetIsOn(s.*b.field);
}

void PlayerGraphicsUI::SetSetting() {
    S& s = *graphicsSetting;
    for (const Binding& b : Bindings()) s.*b.field = (this->*b.toggle)->IsOn();
}

void PlayerGraphicsUI::Refresh() {
    if (!logic) return;
    S& s = *graphicsSetting;
    logic->SetData(s.frameRate, static_cast<int>(s.resolutionLevel), s.antialiasing);
}

void PlayerGraphicsUI::OnFrameRateButtonClick() {
    S& s = *graphicsSetting;
    // Values between the steps move up: a stored 40 is above 35 and below 60, so it becomes 60.
    // Anything from 60 upwards goes to 30.
    s.frameRate = s.frameRate <= 35 ? 45 : s.frameRate < 60 ? 60 : 30;
    frameRateText->text = "FrameRate:" + std::to_string(s.frameRate);
    Refresh();
}

void PlayerGraphicsUI::OnShaderLodClick() {
    S& s = *graphicsSetting;
    s.shaderLod = s.shaderLod > 400 ? 300 : 500;
    shaderLodText->text = "ShaderLod:" + std::to_string(s.shaderLod);
    Refresh();
}

void PlayerGraphicsUI::OnResolutionLevelClick() {
    S& s = *graphicsSetting;
    int next = static_cast<int>(s.resolutionLevel) + 1;
    // VERYLOW is 3, so its next value 4 wraps to 0, which is HIGH.
    s.resolutionLevel = static_cast<ResolutionLevel>(next > 3 || next < 0 ? 0 : next);
    resolutionLevelText->text = "ResolutionLevel:" + ResolutionLevelName(s.resolutionLevel);
    Refresh();
}

void TimeScale::Update() { Clock::SetTimeScale(timeScale); }

}  // namespace Corvane
