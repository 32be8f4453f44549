/*
 * Checks how texts stored under configuration keys change the values the render pipeline reads,
 * such as render scale, shadows, antialiasing and post effects. A text set in the configuration
 * store reaches static optional fields through a callback that Init registers, and the pipeline
 * asset, the effects and the getters consult those fields when they are read. Init therefore has
 * to come before a change for the change to count. The table test compares a complete set of
 * readings for each key, so an effect on an unrelated setting fails as well. Fields, store and
 * callbacks are static, which is why they are reset around each test and each table row.
 */
#include "render/pipeline_adaptive_performance.h"

#include <gtest/gtest.h>

#include <functional>

#include "helpers/adaptive_performance_config.h"
#include "platform/base/statics.h"
#include "platform/render/pipeline_settings.h"
#include "testing/console_capture.h"

namespace Corvane {
namespace {

using namespace Platform;
using Glimmora::AdaptivePerformance::AdaptivePerformanceConfig;
using P = PipelineAdaptivePerformance;

class AdaptiveQualityTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllStatics(); }
    void TearDown() override { ResetAllStatics(); }
};

// What the pipeline reads, with stored settings chosen so that each key's effect shows.
struct Readings {
    // The initial values are what Read returns while no override is held. A table row starts from
    // them and alters just the fields its key should affect.
    float scaleBegun = 0.9f, scaleNotBegun = 0.9f;
    bool shadowsStoredOff = false, shadowsStoredOn = true;
    int shadowResolution = 2048;
    AntialiasingMode aaFromFxaa = AntialiasingMode::FastApproximateAntialiasing;
    AntialiasingMode aaFromNone = AntialiasingMode::None;
    bool bloomAtIntensity1 = true, bloomAtIntensity0 = false, depthOfField = true, motionBlur = true;
    bool radialBlur = true, cloudShadow = true;
    friend bool operator==(const Readings&, const Readings&) = default;
};

std::ostream& operator<<(std::ostream& o, const Readings& r) {
    return o << "scale " << r.scaleBegun << "/" << r.scaleNotBegun << " shadows " << r.shadowsStoredOff << "/"
             << r.shadowsStoredOn << " res " << r.shadowResolution << " aa " << static_cast<int>(r.aaFromFxaa) << "/"
             << static_cast<int>(r.aaFromNone) << " bloom " << r.bloomAtIntensity1 << "/" << r.bloomAtIntensity0
             << " dof " << r.depthOfField << " motion " << r.motionBlur << " radial " << r.radialBlur << " cloud "
             << r.cloudShadow;
}

// Stores fixed values in a fresh asset and fresh effects, then reads them back through the same
// calls the pipeline uses, so any difference from the defaults comes from a held override. It ends
// with the scale not begun, a state later checks in the same test depend on.
Readings Read() {
    Readings r;
    RenderPipelineAsset asset;
    asset.renderScale = 0.9f;
    asset.mainLightShadowmapResolution = 2048;
    P::BeginScale();
    r.scaleBegun = asset.RenderScale();
    // The scale override counts between BeginScale and EndScale, so the same stored 0.9 is read
    // once on each side. With 0.7 configured the readings are 0.7 and then 0.9.
    P::EndScale();
    r.scaleNotBegun = asset.RenderScale();
    asset.supportsMainLightShadows = false;
    // Shadows are read with both stored values because an override can act in either direction: a
    // held true shows only against a stored false, and a held false only against a stored true.
    r.shadowsStoredOff = asset.SupportsMainLightShadows();
    asset.supportsMainLightShadows = true;
    r.shadowsStoredOn = asset.SupportsMainLightShadows();
    r.shadowResolution = asset.MainLightShadowmapResolution();
    r.aaFromFxaa = QualityOverrides::Current().CameraAntialiasing(AntialiasingMode::FastApproximateAntialiasing);
    r.aaFromNone = QualityOverrides::Current().CameraAntialiasing(AntialiasingMode::None);
    Bloom bloom;
    // Intensity 1 makes bloom active by itself and intensity 0 makes it inactive. Reading both
    // tells a switch that can only turn bloom off from one that could also force it on.
    bloom.intensity.Override(1);
    r.bloomAtIntensity1 = bloom.IsActive();
    bloom.intensity.Override(0);
    r.bloomAtIntensity0 = bloom.IsActive();
    DepthOfField dof;
    dof.mode.Override(DepthOfField::Gaussian);
    r.depthOfField = dof.IsActive();
    MotionBlur motion;
    motion.intensity.Override(0.5f);
    r.motionBlur = motion.IsActive();
    // Both getters take the stored value as first argument and write their answer to the second.
    r.radialBlur = r.cloudShadow = true;
    P::GetRadialBlurEnable(true, r.radialBlur);
    P::GetCloudShadowEnable(true, r.cloudShadow);
    return r;
}

TEST_F(AdaptiveQualityTest, ConfigurationTextsAgainstReadings) {
    struct Row {
        const char* why;
        const char* key;
        const char* text;
        std::function<void(Readings&)> change;
    };
    // Each lambda edits the expected readings, and an empty one means the key must leave them all
    // alone. For example, AA set to 0 turns the FXAA camera to None while the camera already at
    // None reads the same.
    const Row rows[] = {
        {"scale applies only while begun", "ScreenScaleRadio", "0.7", [](Readings& r) { r.scaleBegun = 0.7f; }},
        {"shadows off", "Shadow", "0", [](Readings& r) { r.shadowsStoredOn = false; }},
        {"a held true switches shadows on", "Shadow", "1", [](Readings& r) { r.shadowsStoredOff = true; }},
        {"the platform's bool text", "Shadow", "False", [](Readings& r) { r.shadowsStoredOn = false; }},
        {"resolution", "ShadowResolution", "1024", [](Readings& r) { r.shadowResolution = 1024; }},
        {"an empty text reads as 0, not 512", "ShadowResolution", "", [](Readings& r) { r.shadowResolution = 0; }},
        {"AA can only switch off", "AA", "1", [](Readings&) {}},
        {"AA off for every camera", "AA", "0", [](Readings& r) { r.aaFromFxaa = AntialiasingMode::None; }},
        {"bloom 1 does not beat intensity 0", "Bloom", "1", [](Readings&) {}},
        {"bloom off whatever its intensity", "Bloom", "0", [](Readings& r) { r.bloomAtIntensity1 = false; }},
        {"depth of field off", "DOF", "0", [](Readings& r) { r.depthOfField = false; }},
        {"motion blur off", "MotionBlur", "0", [](Readings& r) { r.motionBlur = false; }},
        {"radial blurs off", "RadialBlur", "0", [](Readings& r) { r.radialBlur = false; }},
        {"cloud shadow off", "CloudShadow", "0", [](Readings& r) { r.cloudShadow = false; }},
        {"dynamic light is stored only", "DynamicLight", "0", [](Readings&) {}},
        {"keys compare exactly", "shadow", "0", [](Readings&) {}},
        {"other keys do nothing", "Quality", "0", [](Readings&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Without this a value held from the previous row would show up in the next one. The reset
        // also drops the callback, so Init has to run again before SetConfig.
        ResetAllStatics();
        P::Init();
        // True means the stored text changed. After the reset each row's text is new to its key,
        // even for keys that nothing reacts to.
        EXPECT_TRUE(AdaptivePerformanceConfig::SetConfig(row.key, row.text));
        Readings expected;
        row.change(expected);
        EXPECT_EQ(Read(), expected);
    }
    EXPECT_EQ(P::DynamicLightEnable, std::nullopt) << "reset between rows";
    P::Init();
    // DynamicLight changes none of the readings, so the field itself is the one place where its
    // effect can be seen.
    AdaptivePerformanceConfig::SetConfig("DynamicLight", "0");
    EXPECT_EQ(P::DynamicLightEnable, std::optional<bool>(false));
}

TEST_F(AdaptiveQualityTest, OnlyChangesAfterInitAreSeenAndInitRegistersOnce) {
    EXPECT_EQ(Read(), Readings{}) << "nothing set";
    AdaptivePerformanceConfig::SetConfig("Shadow", "0");
    EXPECT_EQ(Read(), Readings{}) << "before Init";
    P::Init();
    P::Init();
    EXPECT_EQ(AdaptivePerformanceConfig::CallbackCount(), 1u);
    // The text 0 was already stored before Init, so setting it again is no change and the field
    // stays unset. The later text false means the same bool but differs as text, so it does get
    // through.
    EXPECT_FALSE(AdaptivePerformanceConfig::SetConfig("Shadow", "0"));
    EXPECT_EQ(Read(), Readings{}) << "the same text is no change";
    AdaptivePerformanceConfig::SetConfig("Shadow", "false");
    EXPECT_FALSE(Read().shadowsStoredOn);

    // Starts as true so that the false checked below must have been written by the getter.
    bool r = true;
    EXPECT_TRUE(P::GetShadowEnable(true, r));
    EXPECT_FALSE(r);
    float scale = 0;
    AdaptivePerformanceConfig::SetConfig("ScreenScaleRadio", "0.5");
    // The getter returns false when no override applies but still writes its out parameter, here
    // the fallback 2 in place of the initial 0. Once begun, it returns true and writes the
    // configured 0.5.
    EXPECT_FALSE(P::GetScreenScaleRadio(2, scale)) << "not begun";
    EXPECT_EQ(scale, 2);
    P::BeginScale();
    EXPECT_TRUE(P::GetScreenScaleRadio(2, scale));
    EXPECT_EQ(scale, 0.5f);
    int res = 0;
    // No text was set for this key in the test, so the fallback 77 comes back with false.
    EXPECT_FALSE(P::GetShadowResolution(77, res));
    EXPECT_EQ(res, 77);
}

// The store logs an unparsable text and answers the key's default, so the
// field takes that default instead of keeping its previous value.
TEST_F(AdaptiveQualityTest, UnparsableTextTakesTheDefault) {
    P::Init();
    // Both fields first get values that differ from their defaults, 1024 against 512 and false
    // against true. Otherwise taking the default could not be told from keeping the old value.
    AdaptivePerformanceConfig::SetConfig("ShadowResolution", "1024");
    AdaptivePerformanceConfig::SetConfig("Shadow", "0");
    Testing::ConsoleCapture errors;
    AdaptivePerformanceConfig::SetConfig("ShadowResolution", "lots");
    AdaptivePerformanceConfig::SetConfig("Shadow", "maybe");
    EXPECT_EQ(P::ShadowResolution, std::optional<int>(512));
    EXPECT_EQ(P::ShadowEnable, std::optional<bool>(true));
    EXPECT_EQ(errors.Texts(LogType::Error).size(), 2u);
}

}  // namespace
}  // namespace Corvane
