/*
 * Exercises the helper services through their static interfaces on top of the platform layer:
 * string ids, profiling, camera, config, vibration, body transforms, saved preferences and object
 * cloning. The services keep process-wide state, so most tests run in a fixture that resets the
 * statics before and after. Tests set the simulated screen, platform or data path first, call the
 * helper, and step the frame loop where the effect comes with a frame. Vibration tests read back
 * the Java calls that a recording bridge collected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "helpers/adaptive_performance_config.h"
#include "helpers/body_extensions.h"
#include "helpers/camera_adapter.h"
#include "helpers/string_id.h"
#include "helpers/t_profiler.h"
#include "helpers/utility_scene_object_utils.h"
#include "helpers/tests/test_support.h"
#include "helpers/vibration.h"
#include "platform/java/java_recording_bridge.h"
#include "platform/loop/frame_loop.h"
#include "platform/prefs/player_prefs.h"

using namespace Corvane;
using namespace Corvane::Platform;
using Glimmora::AdaptivePerformance::AdaptivePerformanceConfig;

// The reset before each test is what lets the tests expect exact values, such as string ids
// starting at 1.
class ServicesTest : public HelpersTest::Clean {};

TEST_F(ServicesTest, StringIdsCountFromOne) {
    EXPECT_EQ(StringId::StringToHash("a"), 1);
    EXPECT_EQ(StringId::StringToHash("b"), 2);
    EXPECT_EQ(StringId::StringToHash("a"), 1);
    EXPECT_EQ(StringId::HashToString(2), "b");
    // An id that was not handed out reads as empty text rather than throwing.
    EXPECT_EQ(StringId::HashToString(7), "");
    EXPECT_THROW(StringId::StringToHash(static_cast<const char*>(nullptr)), ArgumentNullException);
}

TEST_F(ServicesTest, StringIdsFromEightThreadsAreOneToOne) {
    constexpr int kTexts = 1000, kThreads = 8;
    // Both dimensions are sized before the threads start and thread t writes just row t, so the
    // results need no lock.
    std::vector<std::vector<int>> seen(kThreads, std::vector<int>(kTexts));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread walks the texts from its own starting point.
            for (int k = 0; k < kTexts; ++k) {
                // Starting points lie 125 apart, which spreads 8 threads evenly over 1000 texts.
                // Thread 7 starts at 875 and wraps to 0 after 125 steps, so threads race to
                // register different texts first.
                int i = (k + t * 125) % kTexts;
                seen[t][i] = StringId::StringToHash("text" + std::to_string(i));
            }
        });
    for (auto& th : threads) th.join();
    std::vector<int> ids = seen[0];
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], ids) << "thread " << t << " saw other ids";
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // After sorting, the ids must be exactly 1 to 1000, which rules out both gaps and one id
    // shared by two texts.
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(sorted[i], i + 1);
    for (int i = 0; i < kTexts; ++i) EXPECT_EQ(StringId::HashToString(ids[i]), "text" + std::to_string(i));
}

TEST_F(ServicesTest, ProfilerCountsOnlySamplesWithinTheLevel) {
    TProfiler::SetProfileLevel(1);
    TProfiler::BeginSample("a");
    TProfiler::BeginSample("b");
    // With the level at 1, the second begin still deepens the nesting to 2 but opens no sample, so
    // the two counters part. Both ends are needed to bring them back to 0.
    EXPECT_EQ(TProfiler::CurrentLevel(), 2);
    EXPECT_EQ(TProfiler::SampleLevel(), 1);
    TProfiler::EndSample();
    TProfiler::EndSample();
    EXPECT_EQ(TProfiler::CurrentLevel(), 0);
    EXPECT_EQ(TProfiler::SampleLevel(), 0);
}

// Needs no fixture, as the field of view is computed from the arguments alone.
TEST(CameraAdapterFov, TableAgainstTheClosedFormInFloat) {
    // The last row's squares do not fit in 32 bits.
    struct Row {
        int w, h, want;
    } rows[] = {{1920, 1080, 60}, {1080, 1920, 123}, {2400, 1080, 50}, {2048, 1536, 75}, {1000, 1000, 91},
                {100000, 50000, 55}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h));
        // Widened before multiplying: 100000 squared is 10,000,000,000, beyond a 32-bit int.
        double w2 = double(r.w) * r.w, h2 = double(r.h) * r.h;
        // For 1920x1080 the ratio is about 0.519, the angle about 58.7 degrees, and adding 1 and
        // rounding up gives 60. The float steps matter for the square: the product rounds to
        // exactly 90, giving 91, while extra precision could leave it slightly above and give 92.
        float closed = std::ceil(std::acos(static_cast<float>((w2 - h2) / (w2 + h2))) * 57.29578f + 1.0f);
        float fov = -1;
        ASSERT_TRUE(CameraAdapter::FieldOfViewFor(r.w, r.h, fov));
        EXPECT_EQ(fov, closed);
        EXPECT_EQ(fov, r.want);
    }
    float fov;
    // A size of 0x0 would divide zero by zero, so it is refused through the return value.
    EXPECT_FALSE(CameraAdapter::FieldOfViewFor(0, 0, fov));
}

TEST_F(ServicesTest, EachCameraAdapterFollowsResizesItself) {
    Screen::SetSize(1920, 1080);
    auto makeCamera = [] {
        auto go = SceneObject::Create("cam");
        auto cam = go->AddComponent<Camera>();
        go->AddComponent<CameraAdapter>();
        return cam;
    };
    auto a = makeCamera();
    auto b = makeCamera();
    // The adapters act during a frame step, so a new screen size reaches the cameras after the
    // next step.
    FrameLoop::Step(1.0f / 60);
    EXPECT_EQ(a->FieldOfView(), 60);
    Screen::SetSize(1080, 1920);
    FrameLoop::Step(1.0f / 60);
    EXPECT_EQ(a->FieldOfView(), 123);
    // Two cameras are needed here: if the adapters shared one remembered size, the first to run
    // would update it and the second would notice no change.
    EXPECT_EQ(b->FieldOfView(), 123) << "the second adapter saw the resize too";
    EXPECT_EQ(CameraAdapter::ScreenWidth, 1080);
}

TEST_F(ServicesTest, ConfigStoreReadsDirtyMarksAndCallbacks) {
    std::vector<std::string> calls;
    AdaptivePerformanceConfig::Callback cb([&](const std::string& k) { calls.push_back(k); });
    AdaptivePerformanceConfig::AddOnConfigChangeCallBack(cb);
    AdaptivePerformanceConfig::AddOnConfigChangeCallBack(cb);
    EXPECT_EQ(AdaptivePerformanceConfig::CallbackCount(), 1u) << "registered once";

    EXPECT_TRUE(AdaptivePerformanceConfig::SetConfig("k", "1"));
    EXPECT_FALSE(AdaptivePerformanceConfig::SetConfig("k", "1"));
    // Two SetConfig calls give one notification, because storing the same text again returns false
    // and calls nobody.
    EXPECT_EQ(calls, std::vector<std::string>{"k"});
    EXPECT_EQ(AdaptivePerformanceConfig::GetIntConfig("k", 5), 1);
    // Both the mark and the cached values matter: the float read finds no mark and no float cached
    // earlier, so it returns 2.5 although the text is "1".
    EXPECT_EQ(AdaptivePerformanceConfig::GetFloatConfig("k", 2.5f), 2.5f) << "the int read took the dirty mark";
    EXPECT_EQ(AdaptivePerformanceConfig::GetIntConfig("k", 5), 1) << "cached";
    EXPECT_TRUE(AdaptivePerformanceConfig::SetConfig("k", ""));
    EXPECT_EQ(AdaptivePerformanceConfig::GetIntConfig("k", 5), 0) << "empty reads as 0";
    EXPECT_EQ(AdaptivePerformanceConfig::GetStringConfig("never", "d"), "d");
    // An empty text still counts as a stored value, so the default "d" is not used, unlike for the
    // key that was not set.
    EXPECT_EQ(AdaptivePerformanceConfig::GetStringConfig("k", "d"), "");
    EXPECT_TRUE(AdaptivePerformanceConfig::HaveConfig("k"));

    // Surrounding spaces and letter case must not matter when a bool is read.
    AdaptivePerformanceConfig::SetConfig("b", " TRUE ");
    EXPECT_TRUE(AdaptivePerformanceConfig::GetBoolConfig("b", false));
    AdaptivePerformanceConfig::SetConfig("b", "0");
    EXPECT_FALSE(AdaptivePerformanceConfig::GetBoolConfig("b", true));

    auto host = SceneObject::Find(AdaptivePerformanceConfig::kHostName);
    ASSERT_TRUE(host);
    EXPECT_TRUE(HasFlag(host->GetHideFlags(), HideFlags::HideInHierarchy));
    // Placing the host in the persistent scene keeps it from belonging to an ordinary one.
    EXPECT_EQ(host->SceneHandle(), SceneObject::kPersistentScene);
}

TEST_F(ServicesTest, UnparsableConfigValueLogsOnceAndGivesTheDefault) {
    HelpersTest::ErrorLines errors;
    AdaptivePerformanceConfig::SetConfig("ShadowResolution", "abc");
    EXPECT_EQ(AdaptivePerformanceConfig::GetIntConfig("ShadowResolution", 512), 512);
    // The repeated read must give the default again without a second error line.
    EXPECT_EQ(AdaptivePerformanceConfig::GetIntConfig("ShadowResolution", 512), 512);
    EXPECT_EQ(errors.Lines(), std::vector<std::string>{
                                  "AdaptivePerformanceConfig: the value 'abc' of 'ShadowResolution' is not a valid Int32."});
}

TEST_F(ServicesTest, HostClearsCallbacksWhenDestroyed) {
    AdaptivePerformanceConfig::AddOnConfigChangeCallBack(AdaptivePerformanceConfig::Callback([](const std::string&) {}));
    // Destroys at once, so the callback count can be checked without a frame step.
    SceneObject::DestroyImmediate(AdaptivePerformanceConfig::Instance()->GetSceneObject());
    EXPECT_EQ(AdaptivePerformanceConfig::CallbackCount(), 0u);
    EXPECT_FALSE(AdaptivePerformanceConfig::Instance()) << "created once per process";
    EXPECT_TRUE(AdaptivePerformanceConfig::SetConfig("k", "v")) << "the store still works";
}

// Replaces the Java side with a recorder, so tests can check the exact calls. Device must run
// first in a test, since the bridge and both objects are empty until then.
class VibrationTest : public ServicesTest {
protected:
    void Device(const std::string& os) {
        Application::SetPlatform(RuntimePlatform::Android);
        SystemInfo::SetOperatingSystem(os);
        java = std::make_shared<RecordingJavaBridge>();
        activity = java->MakeObject("android.app.Activity");
        vibrator = java->MakeObject("android.os.Vibrator");
        // Scripted answers are keyed by class and member. They hand back known objects, so a later
        // call's target can be compared with the vibrator's id.
        java->Answer(Vibration::kPlayerClass, "currentActivity", activity);
        java->Answer("android.app.Activity", "getSystemService", vibrator);
        JavaBridge::SetCurrent(java);
    }
    std::vector<std::string> Members() {
        std::vector<std::string> out;
        // Joins class, member and descriptor into one text. A record with an empty member and
        // descriptor, such as the class lookup of VibrationEffect, ends in a bare dot.
        for (auto& c : java->Calls()) out.push_back(c.ClassName + "." + c.Member + c.Descriptor);
        return out;
    }
    std::shared_ptr<RecordingJavaBridge> java;
    JavaObject activity, vibrator;
};

TEST_F(VibrationTest, EffectsFromApi26) {
    Device("Android OS 13 / API-33 (TQ3A)");
    EXPECT_EQ(Vibration::AndroidVersion(), 33);
    Vibration::VibratePop();
    auto calls = java->Calls();
    // The full list fixes the order as well: the activity and its vibrator are fetched before the
    // effect is built and played.
    EXPECT_EQ(Members(), (std::vector<std::string>{
                             "com.corvane.player.PlayerActivity.currentActivityLandroid/app/Activity;",
                             "android.app.Activity.getSystemService(Ljava/lang/String;)Ljava/lang/Object;",
                             "android.app.Activity.getApplicationContext()Landroid/content/Context;",
                             "android.os.VibrationEffect.",
                             "android.os.VibrationEffect.createOneShot(JI)Landroid/os/VibrationEffect;",
                             "android.os.Vibrator.vibrate(Landroid/os/VibrationEffect;)V"}));
    EXPECT_EQ(calls[1].Args, (JavaArgs{JavaValue("vibrator")}));
    EXPECT_EQ(calls[4].Args, (JavaArgs{JavaValue(std::int64_t{50}), JavaValue(std::int32_t{-1})}));
    EXPECT_EQ(calls[5].Target, vibrator.Id());
}

TEST_F(VibrationTest, PlainCallsBelowApi26) {
    Device("Android OS 7.1 / API-25");
    Vibration::Init();
    // Init makes the lookups. Clearing them leaves the two calls under test, and the count of 2
    // also shows that nothing is looked up again.
    java->ClearCalls();
    Vibration::VibrateNope();
    Vibration::Cancel();
    auto calls = java->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Member + calls[0].Descriptor, "vibrate([JI)V");
    // Android reads the pattern as alternating off and on times in milliseconds: wait 0, buzz 50,
    // pause 50, buzz 50. The -1 means no repeat.
    EXPECT_EQ(calls[0].Args, (JavaArgs{JavaValue(std::vector<std::int64_t>{0, 50, 50, 50}), JavaValue(std::int32_t{-1})}));
    EXPECT_EQ(calls[1].Member, "cancel");
}

TEST_F(VibrationTest, ApiLevelTextAndOtherPlatforms) {
    Device("Android OS without a level");
    EXPECT_EQ(Vibration::AndroidVersion(), 0);
    SystemInfo::SetOperatingSystem("Android OS 14 / API-3x");
    // The level must be a number as a whole; "3x" gives 0, not 3.
    EXPECT_EQ(Vibration::AndroidVersion(), 0);
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    // A readable level is set on purpose, so the 0 can come only from the platform check.
    SystemInfo::SetOperatingSystem("API-33");
    EXPECT_EQ(Vibration::AndroidVersion(), 0);
    java->ClearCalls();
    Vibration::VibratePeek();
    EXPECT_FALSE(Vibration::HasVibrator());
    EXPECT_TRUE(java->Calls().empty());
}

TEST_F(VibrationTest, HasVibratorAsksTheContextService) {
    Device("API-30");
    // The service is reached through the application context, not the activity. Both classes have
    // a getSystemService answer, and only the context's leads to the object that answers
    // hasVibrator.
    auto context = java->MakeObject("android.content.Context");
    auto service = java->MakeObject("android.os.VibratorService");
    java->Answer("android.app.Activity", "getApplicationContext", context);
    java->Answer("android.content.Context", "VIBRATOR_SERVICE", JavaValue("vibrator"));
    java->Answer("android.content.Context", "getSystemService", service);
    java->Answer("android.os.VibratorService", "hasVibrator", JavaValue(true));
    EXPECT_TRUE(Vibration::HasVibrator());
    java->Throw("android.os.VibratorService", "hasVibrator", "java.lang.SecurityException: denied");
    // A Java failure passes through to the caller instead of reading as false.
    EXPECT_THROW(Vibration::HasVibrator(), JavaException);
}

TEST_F(ServicesTest, BodyExtensionsMirror) {
    auto from = SceneObject::Create("logic")->GetTransform();
    auto to = SceneObject::Create("body")->GetTransform();
    from->SetLocalScale({-1, 2, 1});
    from->SetEulerAngles({0, 0, 30});
    from->SetPosition({1, 2, 3});
    BodyExtensions::UpdateRotationFromTransform(to, from);
    // The negative x scale adds a half turn: 30 + 180 = 210.
    EXPECT_NEAR(to->EulerAngles().z, 210, 1e-3);
    to->SetLocalScale({0, -3, 1});
    BodyExtensions::UpdateScaleFromTransform(to, from);
    // Sizes come from the source and signs from the target: x is 1 with the sign of 0, y is 2 with
    // the sign of -3, giving (1, -2, 1).
    EXPECT_EQ(to->LocalScale(), (Vector3{1, -2, 1})) << "0 counts as positive";
    BodyExtensions::UpdatePositionFromTransform(to, from);
    EXPECT_EQ(to->Position(), (Vector3{1, 2, 3}));
    // A half turn about y points the right axis along negative x, which must flip the target's x
    // scale from 1 to a negative value.
    from->SetEulerAngles({0, 180, 0});
    BodyExtensions::UpdateDirectionFromTransform(to, from, false);
    EXPECT_LT(to->LocalScale().x, 0) << "the right axis points left";
}

TEST_F(ServicesTest, PlayerPrefsLastAcrossRuns) {
    Corvane::Testing::TempFolder tmp;
    Application::SetPersistentDataPath(tmp.Str());
    PlayerPrefs::SetInt("PlayerSetting", 1);
    PlayerPrefs::SetFloat("scale", 0.75f);
    PlayerPrefs::SetString("name", "\xE4\xB8\xAD");
    PlayerPrefs::Save();
    // Drops the values held in memory, so the reads below must come from the saved file. The data
    // path is reset too and has to be set again before the first read.
    ResetAllStatics();  // a new run
    Application::SetPersistentDataPath(tmp.Str());
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerSetting"), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("scale"), 0.75f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "\xE4\xB8\xAD");
    EXPECT_EQ(PlayerPrefs::GetInt("scale", 9), 9) << "another kind gives the default";
    EXPECT_FALSE(PlayerPrefs::HasKey("nope"));

    tmp.Write(PlayerPrefs::kFileName, "{broken");
    // Without this reset the values loaded earlier would still answer, and the damaged file would
    // not be read.
    ResetAllStatics();
    Application::SetPersistentDataPath(tmp.Str());
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerSetting", 7), 7) << "a damaged file is an empty store";
}

TEST_F(ServicesTest, CloneSceneObjectKeepsTheParentAndLocalPose) {
    auto parent = SceneObject::Create("parent");
    // The offset parent tells local from world position: a copy that took the world position as
    // local would sit at (11, 2, 3).
    parent->GetTransform()->SetLocalPosition({10, 0, 0});
    auto original = SceneObject::Create("child");
    original->GetTransform()->SetParent(parent->GetTransform());
    original->GetTransform()->SetLocalPosition({1, 2, 3});
    original->GetTransform()->SetLocalScale({2, 2, 2});
    original->SetActive(false);
    auto copy = Runtime::Utility::SceneObjectUtils::CloneSceneObject(original, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform()->Parent().Get(), parent->GetTransform().Get());
    EXPECT_EQ(copy->GetTransform()->LocalPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->GetTransform()->LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_TRUE(copy->ActiveSelf()) << "the copy is activated";
    Runtime::Utility::SceneObjectUtils::Kill(copy);
    // Lets a frame pass for the kill to take effect; the handle then tests false although the
    // variable still exists.
    FrameLoop::Step(1.0f / 60);
    EXPECT_FALSE(copy);
    // An empty original gives an empty result instead of an error.
    EXPECT_FALSE(Runtime::Utility::SceneObjectUtils::CloneSceneObject({}, true));
}
