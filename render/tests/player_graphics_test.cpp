/*
 * Checks the player's graphics settings from storage to screen. The setting component loads its
 * values from the preferences or takes first-start defaults, the logic component applies frame
 * rate, resolution and antialiasing to the platform, and the panel shows the values and turns
 * clicks and toggle changes into new ones. The panel sits below the object that carries the other
 * two, and a frame step has to run before it shows anything. Preferences, screen size and frame
 * rate are static state, so they are reset around each test, and the preferences live in a
 * temporary folder owned by the fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/prefs_format.h"
#include "platform/render/additional_camera_data.h"
#include "platform/settings/frame_rate.h"
#include "render/player_graphics_ui.h"
#include "testing/temp_folder.h"

namespace Corvane {
namespace {

using namespace Platform;

class PlayerGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        Application::SetPersistentDataPath(folder.Str());
    }
    void TearDown() override { ResetAllStatics(); }

    // The settings object with the logic, and the panel under it with every control bound.
    void MakePanel() {
        // The setting and logic components are added before the panel exists, so they are in place
        // when the frame step starts the panel.
        auto root = SceneObject::Create("Graphics");
        setting = root->AddComponent<PlayerGraphicsSetting>();
        logic = root->AddComponent<PlayerGraphicsLogic>();
        auto panel = SceneObject::Create("Panel");
        panel->GetTransform()->SetParent(root->GetTransform());
        ui = panel->AddComponent<PlayerGraphicsUI>();
        ui->frameRateText = panel->AddComponent<Text>();
        ui->shaderLodText = panel->AddComponent<Text>();
        ui->resolutionLevelText = panel->AddComponent<Text>();
        // Each binding holds a pointer to a toggle member of the panel, so a binding added later
        // gets its control here without a change to this fixture.
        for (const auto& b : PlayerGraphicsUI::Bindings()) (*ui).*b.toggle = panel->AddComponent<Toggle>();
        FrameLoop::Step(1.0f / 60);  // Start
    }

    Testing::TempFolder folder;
    Ref<PlayerGraphicsSetting> setting;
    Ref<PlayerGraphicsLogic> logic;
    Ref<PlayerGraphicsUI> ui;
};

TEST_F(PlayerGraphicsTest, FirstStartTakesTheDefaultsAndTheNormalResolution) {
    Screen::SetSize(2400, 1080);
    MakePanel();
    EXPECT_EQ(setting->frameRate, 60);
    EXPECT_EQ(setting->shaderLod, 500);
    EXPECT_EQ(setting->resolutionLevel, ResolutionLevel::NORMAL);
    for (const auto& f : PlayerGraphicsSetting::Flags()) {
        SCOPED_TRACE(f.key);
        // These three flags start off and the rest of the table starts on, so a new flag that
        // should start off has to be named here.
        bool off = std::string(f.key) == "displayFPS" || std::string(f.key) == "dynamicQuality" ||
                   std::string(f.key) == "lowShadow";
        EXPECT_EQ((*setting).*f.field, !off);
    }
    // The normal level sets the longer side to 1334 and scales the other from the native size:
    // 1080 * 1334 / 2400 = 600.3, cut to 600.
    EXPECT_EQ(Screen::Width(), 1334);
    EXPECT_EQ(Screen::Height(), 600);
    EXPECT_TRUE(Screen::FullScreen());
    EXPECT_EQ(FrameRate::Target(), 60);
    EXPECT_EQ(ui->frameRateText->text, "FrameRate:60");
    EXPECT_EQ(ui->shaderLodText->text, "ShaderLod:500");
    EXPECT_EQ(ui->resolutionLevelText->text, "ResolutionLevel:NORMAL");
    EXPECT_TRUE(ui->hdrToggle->IsOn());
    EXPECT_FALSE(ui->LowShadowToggle->IsOn());
    EXPECT_FALSE(setting->GetSceneObject()->SceneHandle() != SceneObject::kPersistentScene) << "kept across loads";
}

TEST_F(PlayerGraphicsTest, SaveWritesEveryKeyAsAnInteger) {
    MakePanel();
    // The values changed here differ from the first-start defaults, so the check on the next run
    // cannot pass by falling back to them.
    setting->frameRate = 45;
    setting->shaderLod = 300;
    setting->resolutionLevel = ResolutionLevel::LOW;
    setting->hdr = false;
    setting->lowShadow = true;
    setting->reflectionMap = false;
    setting->Save();
    PlayerPrefs::Save();
    // The PlayerSetting entry marks that a store exists. Levels are stored by number, with LOW as
    // 2, and flags as 0 or 1. The mrt entry is expected to be 0 although this test assigns nothing
    // to it.
    const std::map<std::string, int> expected = {
        {"PlayerSetting", 1}, {"frameRate", 45}, {"shaderLod", 300}, {"resolutionLevel", 2},
        {"displayFPS", 0}, {"dynamicQuality", 0}, {"hdr", 0}, {"mrt", 0}, {"shadow", 1}, {"lowShadow", 1},
        {"playerLayer", 1}, {"alphaBuffer", 1}, {"distortion", 1}, {"sceneBloom", 1}, {"alphaBloom", 1},
        {"playerBloom", 1}, {"sceneColorLookup", 1}, {"alphaColorLookup", 1}, {"playerColorLookup", 1},
        {"mask", 1}, {"antialiasing", 1}, {"depthOfField", 1}, {"ambientOcclusion", 1}, {"volumetricFog", 1},
        {"vignette", 1}, {"border", 1}, {"radialBlur", 1}, {"cloudShadow", 1}, {"heightFog", 1},
        {"chromaticAberration", 1}, {"csPointLight", 1}, {"reflectionMap", 0},
    };
    for (const auto& [key, value] : expected) {
        SCOPED_TRACE(key);
        // The fallback of -1 is not an expected value, so a missing key fails instead of passing
        // as 0.
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value);
    }
    // Nothing else is written.
    std::ifstream in(PlayerPrefs::FilePath());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, int> stored;
    // std::get throws if an entry holds another type, which is how the test insists on integers
    // throughout the file.
    for (const auto& [key, entry] : PrefsFormat::Parse(text)) stored[key] = std::get<int>(entry);
    EXPECT_EQ(stored, expected);

    // The next run reads them back.
    ResetAllStatics();
    // The reset stands in for a restart. Pointing at the same folder again lets the new component
    // find the file written above.
    Application::SetPersistentDataPath(folder.Str());
    auto again = SceneObject::Create("Graphics")->AddComponent<PlayerGraphicsSetting>();
    EXPECT_EQ(again->frameRate, 45);
    EXPECT_EQ(again->resolutionLevel, ResolutionLevel::LOW);
    EXPECT_FALSE(again->hdr);
    EXPECT_TRUE(again->lowShadow);
    EXPECT_FALSE(again->reflectionMap);
}

TEST_F(PlayerGraphicsTest, AnOlderStoreFillsMissingKeysWithTheirMissingDefaults) {
    // With this marker present the component reads single keys instead of taking the first-start
    // values, and a missing key then has a default of its own. That is why dynamicQuality ends up
    // true here but false on a first start.
    PlayerPrefs::SetInt("PlayerSetting", 1);
    PlayerPrefs::SetInt("displayFPS", 0);
    PlayerPrefs::SetInt("frameRate", 50);
    PlayerPrefs::SetInt("resolutionLevel", 7);  // outside 0..3
    auto s = SceneObject::Create("Graphics")->AddComponent<PlayerGraphicsSetting>();
    EXPECT_FALSE(s->displayFPS) << "stored";
    EXPECT_TRUE(s->dynamicQuality) << "missing: true, unlike Init";
    EXPECT_TRUE(s->reflectionMap);
    EXPECT_FALSE(s->lowShadow);
    EXPECT_EQ(s->frameRate, 50);
    EXPECT_EQ(s->resolutionLevel, ResolutionLevel::NORMAL) << "a bad stored level falls back";
}

TEST_F(PlayerGraphicsTest, ResolutionComesFromTheNativeSize) {
    struct Case { const char* why; int w, h, level; int ew, eh; };
    // The longer side becomes 1920, 1334 or 1024 for levels 0, 1 and 2, and the other side keeps
    // the native ratio with the fraction cut. In the portrait case, 1080 * 1024 / 2400 = 460.8
    // gives 460.
    const Case cases[] = {
        {"landscape normal", 2400, 1080, 1, 1334, 600},
        {"portrait low", 1080, 2400, 2, 460, 1024},
        {"square high", 1000, 1000, 0, 1920, 1920},
        {"level outside 0..3 reads as normal", 2400, 1080, 9, 1334, 600},
        {"negative level too", 2400, 1080, -1, 1334, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ResetAllStatics();
        Screen::SetSize(c.w, c.h);
        auto l = SceneObject::Create("logic")->AddComponent<PlayerGraphicsLogic>();
        l->SetData(40, c.level, false);
        EXPECT_EQ(Screen::Width(), c.ew);
        EXPECT_EQ(Screen::Height(), c.eh);
        EXPECT_EQ(FrameRate::Target(), 40);
    }

    ResetAllStatics();
    Screen::SetSize(2400, 1080);
    auto l = SceneObject::Create("logic")->AddComponent<PlayerGraphicsLogic>();
    // Each call has to start from the native size. Going from level 1 to 0 on the current size of
    // 1334x600 would give 600 * 1920 / 1334 = 863.6, cut to 863, while the native size gives
    // exactly 864.
    for (int level : {3, 0, 3, 1, 0}) l->SetData(60, level, false);
    EXPECT_EQ(Screen::Width(), 1920) << "back and forth never shrinks";
    EXPECT_EQ(Screen::Height(), 864);

    ResetAllStatics();
    // A zero side leaves no ratio to scale by. The frame rate is applied all the same, so the call
    // must not return early for the whole of its work.
    Screen::SetSize(0, 0);
    auto zero = SceneObject::Create("logic")->AddComponent<PlayerGraphicsLogic>();
    zero->SetData(30, 0, false);
    EXPECT_EQ(Screen::Width(), 0) << "a zero side skips the resize";
    EXPECT_EQ(FrameRate::Target(), 30);
}

TEST_F(PlayerGraphicsTest, AntiAliasingGoesToTheMainCamerasData) {
    auto camObject = SceneObject::Create("Main Camera");
    // The logic finds the camera by this tag, since the test never hands the camera to it.
    camObject->SetTag("MainCamera");
    camObject->AddComponent<Camera>();
    auto data = camObject->AddComponent<AdditionalCameraData>();
    auto l = SceneObject::Create("logic")->AddComponent<PlayerGraphicsLogic>();
    l->SetData(60, 1, true);
    EXPECT_EQ(data->antialiasing, AntialiasingMode::FastApproximateAntialiasing);
    EXPECT_EQ(data->antialiasingQuality, AntialiasingQuality::Medium);
    l->SetData(60, 1, false);
    EXPECT_EQ(data->antialiasing, AntialiasingMode::None);
}

TEST_F(PlayerGraphicsTest, ClicksCycleAndToggleChangesApply) {
    Screen::SetSize(2400, 1080);
    MakePanel();
    std::vector<int> rates;
    // Starting from the default 60, the first click wraps round to 30.
    for (int i = 0; i < 3; ++i) {
        ui->OnFrameRateButtonClick();
        rates.push_back(setting->frameRate);
    }
    EXPECT_EQ(rates, (std::vector<int>{30, 45, 60}));
    EXPECT_EQ(FrameRate::Target(), 60);
    // A rate between the presets still moves to one of them: 50 and 36 go to 60, while 35 goes to
    // 45.
    setting->frameRate = 50;
    ui->OnFrameRateButtonClick();
    EXPECT_EQ(setting->frameRate, 60);
    setting->frameRate = 36;
    ui->OnFrameRateButtonClick();
    EXPECT_EQ(setting->frameRate, 60);
    setting->frameRate = 35;
    ui->OnFrameRateButtonClick();
    EXPECT_EQ(setting->frameRate, 45);
    EXPECT_EQ(ui->frameRateText->text, "FrameRate:45");

    ui->OnShaderLodClick();
    EXPECT_EQ(ui->shaderLodText->text, "ShaderLod:300");
    ui->OnShaderLodClick();
    EXPECT_EQ(setting->shaderLod, 500);

    // VERYLOW is the last level, so the click wraps to HIGH, and the new width shows that the
    // click also applies the level and not just the text.
    setting->resolutionLevel = ResolutionLevel::VERYLOW;
    ui->OnResolutionLevelClick();
    EXPECT_EQ(ui->resolutionLevelText->text, "ResolutionLevel:HIGH");
    EXPECT_EQ(Screen::Width(), 1920);

    ui->LowShadowToggle->SetIsOn(true);
    ui->antialiasingToggle->SetIsOn(false);
    // The settings are checked after a full frame, so the panel may pick up toggle changes either
    // at once or during the step.
    FrameLoop::Step(1.0f / 60);
    EXPECT_TRUE(setting->lowShadow);
    EXPECT_FALSE(setting->antialiasing);
    // A direct write to the setting does not move the toggle. GetSetting copies the values back
    // into the controls.
    setting->lowShadow = false;
    ui->GetSetting();
    EXPECT_FALSE(ui->LowShadowToggle->IsOn());
}

TEST_F(PlayerGraphicsTest, TimeScaleSetsTheClockEveryFrame) {
    auto ts = SceneObject::Create("time")->AddComponent<TimeScale>();
    ts->timeScale = 0.25f;
    FrameLoop::Step(1.0f / 60);
    EXPECT_EQ(Clock::TimeScale(), 0.25f);
}

}  // namespace
}  // namespace Corvane
