// The splash component of the first scene: shows the logo, counts down
// `startTime` of frame time, loads the next scene and stays on screen across
// that load until the launch procedures call FadeOut; then it fades the logo
// out and destroys its object.
//
//   auto splash = SceneObject::Create("Splash")->AddComponent<SplashScreenScript>();
//   SplashScreenScript::Instance()->FadeOut(0.5f);   // from a launch procedure
//
// Main thread only.
#pragma once

#include <string>

#include "platform/app/application.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Runtime {

// The logo's renderer: its colour carries the fade's alpha.
class SpriteRenderer : public Platform::Component {
public:
    Platform::Color color = Platform::Color::White();
    bool WantsFrameCalls() const override { return false; }
};

// Orthographic projection settings beside a camera.
class OrthographicCamera : public Platform::Component {
public:
    float orthographicSize = 5.0f;
    bool WantsFrameCalls() const override { return false; }
};

}  // namespace Corvane::Runtime

class SplashScreenScript : public Corvane::Platform::Component {
public:
    enum class State : int { SceneByIndex = 0, SceneByName = 1 };

    // The live splash component, or an empty handle.
    static Corvane::Platform::Ref<SplashScreenScript> Instance();

    float startTime = 0.1f;
    float fadeOutDuration = 0.5f;
    State sceneFormat = State::SceneByIndex;
    std::string sceneName;
    int sceneIndex = 0;
    Corvane::Platform::Ref<Corvane::Platform::Transform> LogoTransform;
    Corvane::Platform::Ref<Corvane::Runtime::SpriteRenderer> spRend;
    Corvane::Platform::Ref<Corvane::Runtime::OrthographicCamera> splashCamera;
    float showTime = 0;

    // A duration of 0 or more replaces fadeOutDuration; the fade starts next frame.
    void FadeOut(float duration);

    // Read-only views for callers that watch the splash.
    int CurrentState() const { return state; }
    float FadeTimer() const { return timer; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The scaling rule for a given screen size, without the iOS case.
    void ChangeCameraSizeTest(int screenWidth, int screenHeight);
    static bool IsIPad() { return false; }

private:
    void ColorWithAlpha(float alpha);
    void ChangeCameraSize();
    void LoadScene();
    void UpdateFadeOut();

    int state = 0;  // 0 waiting, 1 scene loaded, 2 fading, 3 done
    float timer = 0;
};
