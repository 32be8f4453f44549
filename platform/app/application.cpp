#include "platform/app/application.h"

#include <cmath>

#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"

namespace Corvane::Platform {
namespace {
struct AppState {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool development = false;
    bool playing = true;
    std::string version = "1.0.0";
    std::string persistent = "persistent";
    std::string streaming = "streaming";
    std::string data = "data";
    NetworkReachability reach = NetworkReachability::ReachableViaLocalAreaNetwork;
    int sleepTimeout = Screen::SystemSetting;
    int width = 1920, height = 1080;
    bool fullScreen = true;
    int textInputInits = 0;
    std::string operatingSystem = "Linux";
};
AppState& A() {
    static AppState a;
    return a;
}
const bool kReset = RegisterResetHook([] { A() = AppState{}; });
}  // namespace

RuntimePlatform Application::Platform() { return A().platform; }
void Application::SetPlatform(RuntimePlatform p) { A().platform = p; }
bool Application::IsMobilePlatform() {
    return A().platform == RuntimePlatform::Android || A().platform == RuntimePlatform::IPhonePlayer;
}
bool Application::IsPlaying() { return A().playing; }
void Application::SetPlaying(bool playing) { A().playing = playing; }
bool Application::IsDevelopmentBuild() { return A().development; }
void Application::SetDevelopmentBuild(bool on) { A().development = on; }
const std::string& Application::Version() { return A().version; }
void Application::SetVersion(std::string v) { A().version = std::move(v); }
const std::string& Application::PersistentDataPath() { return A().persistent; }
void Application::SetPersistentDataPath(std::string p) { A().persistent = std::move(p); }
const std::string& Application::StreamingAssetsPath() { return A().streaming; }
void Application::SetStreamingAssetsPath(std::string p) { A().streaming = std::move(p); }
const std::string& Application::DataPath() { return A().data; }
void Application::SetDataPath(std::string p) { A().data = std::move(p); }
NetworkReachability Application::InternetReachability() { return A().reach; }
void Application::SetInternetReachability(NetworkReachability r) { A().reach = r; }
void Application::Quit() { FrameLoop::RequestQuit(); }

int Screen::SleepTimeout() { return A().sleepTimeout; }
void Screen::SetSleepTimeout(int t) { A().sleepTimeout = t; }
int Screen::Width() { return A().width; }
int Screen::Height() { return A().height; }
void Screen::SetSize(int width, int height) {
    A().width = width;
    A().height = height;
}
void Screen::SetResolution(int width, int height, bool fullScreen) {
    SetSize(width, height);
    A().fullScreen = fullScreen;
}
bool Screen::FullScreen() { return A().fullScreen; }
float Screen::Dpi() { return 160.0f; }

const std::string& SystemInfo::OperatingSystem() { return A().operatingSystem; }
void SystemInfo::SetOperatingSystem(std::string text) { A().operatingSystem = std::move(text); }

Ref<Camera> Camera::Main() {
    for (auto& c : World::ComponentsInOrder()) {
        if (c->IsDestroyed()) continue;
        auto cam = std::dynamic_pointer_cast<Camera>(c);
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        if (auto o = cam->GetSceneObject().Get(); o && o->CompareTag("MainCamera")) return Ref<Camera>(cam);
    }
    return {};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 eye{};
    Quaternion rot{};
    if (auto t = GetTransform()) {
        eye = t->Position();
        rot = t->Rotation();
    }
    Vector3 local = Rotate(Conjugate(rot), world - eye);
    float tanHalf = std::tan(m_fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    float aspect = Screen::Height() > 0 ? static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()) : 1.0f;
    if (local.z == 0.0f || tanHalf == 0.0f) return {0.5f, 0.5f, local.z};
    float x = local.x / (local.z * tanHalf * aspect);
    float y = local.y / (local.z * tanHalf);
    return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, local.z};
}

void TextInputPlugin::Init() { ++A().textInputInits; }
int TextInputPlugin::InitCount() { return A().textInputInits; }

}  // namespace Corvane::Platform
