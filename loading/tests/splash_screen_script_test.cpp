/*
 * Plays the splash screen through real scenes and frames: a countdown, the load of the next scene,
 * a wait, then a fade that destroys the splash. The fixture lists two scenes and requests the
 * first, whose builder creates the splash and stores references to its parts. Those references are
 * empty until a frame has been stepped, so each test steps before using them. Loads are counted
 * from the console log and builds of the second scene from a counter.
 */
#include "loading/splash_screen_script.h"

#include <gtest/gtest.h>

#include "loading/tests/test_support.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"

using namespace Corvane::Platform;
using Corvane::Runtime::OrthographicCamera;
using Corvane::Runtime::SpriteRenderer;

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        capture.emplace();
        // These builders run when their scene is built, not here. They capture this, so the
        // fixture must outlive the scene list; TearDown resets the statics before the members are
        // destroyed.
        SceneManager::SetBuildList({
            {"Launch",
             [this] {
                 auto go = SceneObject::Create("Splash");
                 auto logo = SceneObject::Create("Logo");
                 logo->GetTransform()->SetParent(go->GetTransform());
                 renderer = logo->AddComponent<SpriteRenderer>();
                 camera = go->AddComponent<OrthographicCamera>();
                 // Awake runs inside AddComponent, so the links are set on the
                 // component before the frame hooks see them.
                 splash = go->AddComponent<SplashScreenScript>();
                 splash->LogoTransform = logo->GetTransform();
                 splash->spRend = renderer;
                 splash->splashCamera = camera;
                 splash->sceneIndex = 1;
             }},
            {"Main", [this] { SceneObject::Create("Host"); ++mainBuilt; }},
        });
        // The screen size and platform set the expected logo scale and camera size, so changing
        // them here breaks the numbers in the scale test.
        Screen::SetSize(1080, 2400);
        Application::SetPlatform(RuntimePlatform::Android);
        SceneManager::LoadScene(0);
    }
    void TearDown() override { ResetAllStatics(); }
    // Counts finished loads by their log line, whether the scene was requested by index or by
    // name.
    int Loads() { return capture->CountPrefix("loadScene end "); }

    std::optional<LoadingTest::ConsoleCapture> capture;
    Ref<SplashScreenScript> splash;
    Ref<SpriteRenderer> renderer;
    Ref<OrthographicCamera> camera;
    int mainBuilt = 0;
};

TEST_F(SplashTest, CountdownLoadsTheNextSceneInTheThirdFrameAndSurvivesIt) {
    FrameLoop::Step(0.05f);  // scene 0 built, Awake; first Update: 0.1 -> 0.05
    ASSERT_TRUE(splash);
    EXPECT_EQ(capture->CountPrefix("SplashScreenScript Awake time= "), 1);
    EXPECT_EQ(SplashScreenScript::Instance().Get(), splash.Get());
    EXPECT_EQ(Loads(), 0);
    FrameLoop::Step(0.05f);  // 0.05 -> 0
    EXPECT_EQ(Loads(), 0);
    // The second frame brings the countdown to 0 but does not load; the load follows in the next
    // update.
    FrameLoop::Step(0.05f);  // countdown over: load
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(capture->CountPrefix("loadScene start "), 1);
    EXPECT_EQ(mainBuilt, 1);
    EXPECT_EQ(splash->CurrentState(), 1);
    // Five more frames show that the waiting state does not load again.
    FrameLoop::StepFrames(5, 0.05f);
    EXPECT_EQ(Loads(), 1);
    ASSERT_TRUE(SplashScreenScript::Instance());  // found from the next scene
    EXPECT_EQ(SceneObject::Find("Host").Get() != nullptr, true);
}

// The load by name used to wait for the next frame's start.
TEST_F(SplashTest, LoadByNameBuildsTheNextSceneInTheSameFrame) {
    FrameLoop::Step(0.05f);
    ASSERT_TRUE(splash);
    // Set after Awake but before the countdown ends, so the choice between index and name is made
    // at the moment of loading.
    splash->sceneFormat = SplashScreenScript::State::SceneByName;
    splash->sceneName = "Main";
    FrameLoop::Step(0.05f);
    EXPECT_EQ(mainBuilt, 0);
    FrameLoop::Step(0.05f);  // countdown over: load now, not at the next frame
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(mainBuilt, 1);
    EXPECT_TRUE(SceneObject::Find("Host"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Main");
    EXPECT_FALSE(SceneManager::HasPendingLoad());
}

TEST_F(SplashTest, LogoScaleAndCameraSizeFollowTheScreen) {
    FrameLoop::Step(0.05f);
    // The expected sizes equal the screen height divided by 200: 2400 / 200 = 12 here and 1024 /
    // 200 = 5.12 at the end.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 12.0f);
    Vector3 s = splash->LogoTransform->LocalScale();
    EXPECT_FLOAT_EQ(s.x, 1.171875f);  // 2400 / 2048
    EXPECT_FLOAT_EQ(s.y, 1.171875f);
    EXPECT_FLOAT_EQ(s.z, 1.0f);
    Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    // The new platform takes effect in the next frame, without the splash being created again.
    FrameLoop::Step(0.05f);
    EXPECT_FLOAT_EQ(splash->LogoTransform->LocalScale().x, 2400.0f / 1080.0f);
    splash->ChangeCameraSizeTest(2048, 1024);
    EXPECT_FLOAT_EQ(splash->LogoTransform->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5.12f);
}

TEST_F(SplashTest, FadeOutUsesTheStoredOrGivenDurationAndDestroysTheSplash) {
    struct Row {
        const char* name;
        float duration;
        int framesToGone;  // 0.1 s frames after the call
    };
    const Row rows[] = {
        {"negative keeps 0.5 s", -1.0f, 5},
        {"zero ends on the next frame", 0.0f, 1},
        {"0.2 s", 0.2f, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row destroys its splash, so the next one needs a new set of scenes. This call comes
        // on top of the one the framework already made for the test.
        SetUp();
        FrameLoop::StepFrames(4, 0.05f);  // loaded, waiting
        ASSERT_EQ(splash->CurrentState(), 1);
        splash->FadeOut(r.duration);
        EXPECT_EQ(splash->CurrentState(), 2);
        for (int i = 1; i < r.framesToGone; ++i) {
            FrameLoop::Step(0.1f);
            ASSERT_TRUE(splash) << "frame " << i;
            // After i frames the alpha is 1 - 0.1 * i / duration: with the stored 0.5 s, two
            // frames leave 0.6. The zero row skips this loop, so there is no division by zero.
            EXPECT_NEAR(renderer->color.a, 1.0f - 0.1f * i / (r.duration < 0 ? 0.5f : r.duration), 1e-5);
        }
        FrameLoop::Step(0.1f);
        FrameLoop::Step(0.1f);  // destruction happens at the end of the frame
        EXPECT_FALSE(splash);
        EXPECT_FALSE(SplashScreenScript::Instance());
        // The renderer may be gone together with the splash, so its alpha is read only if it still
        // exists.
        EXPECT_EQ(renderer ? renderer->color.a : 0.0f, 0.0f);
    }
}

TEST_F(SplashTest, FadeOutDuringTheCountdownSkipsTheSceneLoad) {
    FrameLoop::Step(0.05f);
    // The countdown still has 0.05 s to run. Fading replaces that state, so the six frames, 0.3 s
    // in total, finish the 0.1 s fade without reaching the load.
    splash->FadeOut(0.1f);
    FrameLoop::StepFrames(6, 0.05f);
    EXPECT_EQ(Loads(), 0);
    EXPECT_EQ(mainBuilt, 0);
    EXPECT_FALSE(splash);
}
