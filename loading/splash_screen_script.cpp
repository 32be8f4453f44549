/*
 * Drives the splash logo through a small state machine advanced once per Update. After the start
 * delay it loads the next scene once and then waits in state 1 until FadeOut moves it to state 2.
 * The fade lowers the logo's alpha and finally destroys the object, which clears the static
 * instance handle. Camera size and logo scale are recomputed every frame, so they follow a change
 * of screen size.
 */
#include "loading/splash_screen_script.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <locale>

#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "platform/console/console.h"
#include "platform/loop/clock.h"
#include "platform/scene/scene_manager.h"

using namespace Corvane::Platform;

CORVANE_REGISTER_TYPE(SplashScreenScript, "SplashScreenScript", Corvane::Platform::Component)
CORVANE_REGISTER_TYPE(Corvane::Runtime::SpriteRenderer, "Corvane.Runtime.SpriteRenderer", Corvane::Platform::Component)
CORVANE_REGISTER_TYPE(Corvane::Runtime::OrthographicCamera, "Corvane.Runtime.OrthographicCamera",
                      Corvane::Platform::Component)

namespace {

Ref<SplashScreenScript> s_Instance;
const bool kReset = RegisterResetHook([] { s_Instance = {}; });

// Shortest text that reads back as the same float, as log lines show numbers.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

Ref<SplashScreenScript> SplashScreenScript::Instance() { return s_Instance; }

void SplashScreenScript::Awake() {
    s_Instance = Ref<SplashScreenScript>(SharedAs<SplashScreenScript>());
    try {
        // Number formatting and parsing no longer follow the device language.
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
    } catch (...) {
    }
    showTime = Clock::RealtimeSinceStartupF();
    state = 0;
    timer = 0;
    Console::Log("SplashScreenScript Awake time= " + FloatText(Clock::RealtimeSinceStartupF()));
    ColorWithAlpha(1);
    ChangeCameraSize();
    // The object must survive the scene load, since the fade runs after it.
    SceneObject::DontDestroyOnLoad(GetSceneObject());
}

void SplashScreenScript::Update() {
    ChangeCameraSize();
    // The frame that uses up the delay still returns. With 0.1 left and frames of 0.05, two
    // updates count down and the third loads the scene.
    if (startTime > 0) {
        startTime -= Clock::DeltaTime();
        return;
    }
    if (state == 0) {
        // Set before the load, so that a FadeOut called while the scene loads is not overwritten.
        state = 1;
        LoadScene();
    }
    if (state == 2) {
        timer += Clock::DeltaTime();
        UpdateFadeOut();
    }
}

void SplashScreenScript::OnDestroy() {
    // A newer splash may have taken over the handle, in which case it must stay.
    if (s_Instance.Get() == this) s_Instance = {};
}

void SplashScreenScript::FadeOut(float duration) {
    // A negative duration keeps the configured one.
    if (duration >= 0) fadeOutDuration = duration;
    state = 2;
    timer = 0;
}

void SplashScreenScript::ColorWithAlpha(float alpha) {
    if (auto* r = spRend.Get()) r->color = Color{1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)};
}

void SplashScreenScript::ChangeCameraSize() {
    // Half the screen height at 100 pixels per unit: 1080 pixels give 5.4.
    if (auto* cam = splashCamera.Get()) cam->orthographicSize = static_cast<float>(Screen::Height()) / 100.0f * 0.5f;
    if (spRend && LogoTransform) {
        // The iPhone scale follows the height, the other the longer side: 1024 by 768 gives 1024 /
        // 2048 = 0.5.
        float s;
        if (Application::Platform() == RuntimePlatform::IPhonePlayer)
            s = static_cast<float>(Screen::Height()) / 1080.0f;
        else
            s = static_cast<float>(std::max(Screen::Width(), Screen::Height())) / 2048.0f;
        LogoTransform->SetLocalScale(Vector3{s, s, 1});
    }
}

void SplashScreenScript::ChangeCameraSizeTest(int screenWidth, int screenHeight) {
    if (auto* cam = splashCamera.Get()) cam->orthographicSize = static_cast<float>(screenHeight) / 100.0f * 0.5f;
    if (spRend && LogoTransform) {
        float s = static_cast<float>(std::max(screenWidth, screenHeight)) / 2048.0f;
        LogoTransform->SetLocalScale(Vector3{s, s, 1});
    }
}

void SplashScreenScript::LoadScene() {
    Console::Log("loadScene start " + FloatText(Clock::RealtimeSinceStartupF()));
    if (sceneFormat == State::SceneByName)
        SceneManager::LoadSceneImmediate(sceneName);
    else
        SceneManager::LoadSceneImmediate(sceneIndex);
    Console::Log("loadScene end " + FloatText(Clock::RealtimeSinceStartupF()));
}

void SplashScreenScript::UpdateFadeOut() {
    // With a duration of 0.5 and a timer of 0.125 the alpha is 0.75. A zero duration fails this
    // test at once, so the division never sees zero.
    if (timer < fadeOutDuration) {
        ColorWithAlpha(1 - timer / fadeOutDuration);
        return;
    }
    ColorWithAlpha(0);
    state = 3;
    SceneObject::Destroy(GetSceneObject());
}
