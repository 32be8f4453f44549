/*
 * Holds the settable facts about application, device and screen, and does the camera's projection
 * maths. Most facts live in one AppState that a reset replaces whole; the screen size and the
 * render hook sit outside it and are restored separately. World-to-screen conversion comes here
 * when the header's inline map does not apply and goes through ProjectionMatrix, which returns a
 * custom matrix or a cached one. ScreenToWorldPoint undoes the same steps with the same matrix.
 */
#include "platform/app/application.h"

#include <cmath>

#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"

namespace Corvane::Platform {
namespace {
// The initializers are the values a reset restores, so a field added here is reset without further
// code.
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
    bool fullScreen = true;
    int textInputInits = 0;
    std::string operatingSystem = "Linux";
};
// A function-local static is built on first use, so code running during static initialization can
// already call this.
AppState& A() {
    static AppState a;
    return a;
}
// The constant exists only for the registration its initializer performs. The screen size is a
// separate static, so it needs its own line, which must match the defaults in Screen::Size.
const bool kReset = RegisterResetHook([] {
    A() = AppState{};
    Screen::SetSize(1920, 1080);
});
}  // namespace

Screen::Size Screen::s_size;

RuntimePlatform Application::Platform() { return A().platform; }
void Application::SetPlatform(RuntimePlatform p) { A().platform = p; }
bool Application::IsMobilePlatform() {
    return A().platform == RuntimePlatform::Android || A().platform == RuntimePlatform::IPhonePlayer;
}
bool Application::IsPlaying() { return A().playing; }
void Application::SetPlaying(bool playing) { A().playing = playing; }
bool Application::IsDevelopmentBuild() { return A().development; }
void Application::SetDevelopmentBuild(bool on) { A().development = on; }
// The string getters return references to the stored text, so a later setter call or reset changes
// what a kept reference shows.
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
void Screen::SetSize(int width, int height) { s_size = {width, height}; }
void Screen::SetResolution(int width, int height, bool fullScreen) {
    SetSize(width, height);
    A().fullScreen = fullScreen;
}
bool Screen::FullScreen() { return A().fullScreen; }
float Screen::Dpi() { return 160.0f; }

const std::string& SystemInfo::OperatingSystem() { return A().operatingSystem; }
void SystemInfo::SetOperatingSystem(std::string text) { A().operatingSystem = std::move(text); }

Ref<Camera> Camera::Main() {
    // Nothing is remembered between calls: each one walks the components until a match, so the
    // result follows changes of tag and enabled state.
    for (auto& c : World::ComponentsInOrder()) {
        if (c->IsDestroyed()) continue;
        auto cam = std::dynamic_pointer_cast<Camera>(c);
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        if (auto o = cam->GetSceneObject().Get(); o && o->CompareTag("MainCamera")) return Ref<Camera>(cam);
    }
    return {};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 s = WorldToScreenPoint(world);
    float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    // An empty screen yields the middle of the view instead of a division by zero. On a 1920 wide
    // screen x 480 gives 0.25; z passes through as the distance.
    return {w > 0 ? s.x / w : 0.5f, h > 0 ? s.y / h : 0.5f, s.z};
}

void TextInputPlugin::Init() { ++A().textInputInits; }
int TextInputPlugin::InitCount() { return A().textInputInits; }

}  // namespace Corvane::Platform

namespace Corvane::Platform {
namespace {
// One hook shared by all cameras, not one per camera.
Camera::RenderHook& Hook() {
    static Camera::RenderHook hook;
    return hook;
}
const bool kHookReset = RegisterResetHook([] { Hook() = nullptr; });
}  // namespace

int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }
float Camera::Aspect() const {
    int h = PixelHeight();
    return h > 0 ? static_cast<float>(PixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix44 Camera::WorldToCameraMatrix() const {
    Transform* t = GetTransform().Get();
    Vector3 pos = t ? t->Position() : Vector3{};
    // The conjugate of a unit quaternion is its inverse, which turns world directions into camera
    // space.
    Quaternion inv = Conjugate(t ? t->Rotation() : Quaternion{});
    Vector3 ax = Rotate(inv, {1, 0, 0}), ay = Rotate(inv, {0, 1, 0}), az = Rotate(inv, {0, 0, 1});
    // Rows of the inverse rotation are the images of the axes' columns.
    Matrix44 m;
    float r[3][3] = {{ax.x, ay.x, az.x}, {ax.y, ay.y, az.y}, {ax.z, ay.z, az.z}};
    for (int i = 0; i < 3; ++i) {
        float sign = i == 2 ? -1.0f : 1.0f;
        for (int j = 0; j < 3; ++j) m.m[i][j] = sign * r[i][j];
        // The translation is the camera position taken through the inverse rotation and negated.
        // The sign flips the whole third row: an unrotated camera at z -10 gets -1 and -10 there,
        // so the world origin lands at view z -10, in front of the camera.
        m.m[i][3] = -sign * (r[i][0] * pos.x + r[i][1] * pos.y + r[i][2] * pos.z);
    }
    return m;
}

// Must contain every input ComputeProjection reads; a setting left out would let ProjectionMatrix
// return a stale matrix.
Camera::ProjectionKey Camera::Key() const {
    return {m_orthographic, m_orthographicSize, m_fieldOfView, m_near, m_far, PixelWidth(), PixelHeight()};
}

Matrix44 Camera::ProjectionMatrix() const {
    if (m_customProjection) return m_projection;
    // Conversions run every frame: the matrix is remade only when a setting changed.
    ProjectionKey key = Key();
    if (!m_cached || !(key == m_cachedKey)) {
        m_cachedProjection = ComputeProjection();
        m_cachedKey = key;
        m_cached = true;
    }
    return m_cachedProjection;
}

Matrix44 Camera::ComputeProjection() const {
    Matrix44 p;
    float aspect = Aspect();
    if (m_orthographic) {
        // Size 5 on a 1920 x 1080 screen gives a y scale of 0.2 and an x scale of 0.1125, so 5
        // units up reaches the top edge at 1.
        p.m[0][0] = 1.0f / (m_orthographicSize * aspect);
        p.m[1][1] = 1.0f / m_orthographicSize;
        p.m[2][2] = -2.0f / (m_far - m_near);
        p.m[2][3] = -(m_far + m_near) / (m_far - m_near);
    } else {
        // Dividing by 360 instead of 180 halves the angle while converting it to radians. For 60
        // degrees f is 1 / tan(30 degrees), about 1.732.
        float f = 1.0f / std::tan(m_fieldOfView * 3.14159265358979f / 360.0f);
        p.m[0][0] = f / aspect;
        p.m[1][1] = f;
        p.m[2][2] = (m_far + m_near) / (m_near - m_far);
        p.m[2][3] = 2.0f * m_far * m_near / (m_near - m_far);
        // Makes clip w equal to minus view z, the distance in front of the camera, which the later
        // divide uses for perspective.
        p.m[3][2] = -1.0f;
        p.m[3][3] = 0.0f;
    }
    return p;
}

void Camera::RebuildScreenMap(const Transform& t) const {
    Matrix44 p = ComputeProjection();
    int w = Screen::Width(), h = Screen::Height();
    // The values are positional and must keep the member order of ScreenMap. The near and far
    // planes are not part of its key because the two scales taken from the matrix do not depend on
    // them. A rotated camera is stored too, marked as such, so it does not cause a rebuild on each
    // call.
    m_screenMap = {&t,
                   t.PoseStamp(),
                   m_orthographicSize,
                   w,
                   h,
                   t.Rotation() == Quaternion::Identity(),
                   t.Position(),
                   p.m[0][0],
                   p.m[1][1],
                   static_cast<float>(w),
                   static_cast<float>(h)};
}

Vector3 Camera::MatrixWorldToScreenPoint(Vector3 world) const {
    Transform* t = TransformPtr();
    Vector3 local = world;
    if (t) {
        local = world - t->Position();
        Quaternion q = t->Rotation();
        // Skipping the identity rotation leaves the plain difference, the same value the header's
        // inline map starts from, so both paths agree.
        if (!(q == Quaternion::Identity())) local = Rotate(Conjugate(q), local);
    }
    float v[4] = {local.x, local.y, -local.z, 1.0f};
    Matrix44 p = ProjectionMatrix();
    float clip[4];
    for (int i = 0; i < 4; ++i) clip[i] = p.m[i][0] * v[0] + p.m[i][1] * v[1] + p.m[i][2] * v[2] + p.m[i][3];
    float nx = clip[0], ny = clip[1];
    // The computed orthographic matrix gives w 1 and needs no divide. The returned z is the
    // camera-space distance, not a depth value; it is negative for points behind the camera, which
    // x and y alone do not reveal.
    if (clip[3] != 1.0f) {
        nx /= clip[3];
        ny /= clip[3];
    }
    return {(nx + 1.0f) * 0.5f * static_cast<float>(PixelWidth()), (ny + 1.0f) * 0.5f * static_cast<float>(PixelHeight()),
            local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(PixelWidth()), h = static_cast<float>(PixelHeight());
    float nx = w > 0 ? 2.0f * screen.x / w - 1.0f : 0.0f;
    float ny = h > 0 ? 2.0f * screen.y / h - 1.0f : 0.0f;
    float vz = -screen.z;
    // The view-space x and y that project to (nx, ny) at depth vz: two linear
    // equations, valid for any projection matrix (mirrored ones included).
    Matrix44 p = ProjectionMatrix();
    auto& m = p.m;
    // Multiplying the projection equations by w and collecting vx and vy gives a 2 x 2 system,
    // solved by Cramer's rule. With a 60 degree view, the top centre pixel and distance 10, ny is
    // 1, d is 1.732 and f is 10, so vy is about 5.77. A zero determinant falls back to the
    // camera's axis.
    float a = m[0][0] - nx * m[3][0], b = m[0][1] - nx * m[3][1];
    float c = m[1][0] - ny * m[3][0], d = m[1][1] - ny * m[3][1];
    float e = nx * (m[3][2] * vz + m[3][3]) - (m[0][2] * vz + m[0][3]);
    float f = ny * (m[3][2] * vz + m[3][3]) - (m[1][2] * vz + m[1][3]);
    float det = a * d - b * c;
    float vx = det != 0 ? (e * d - b * f) / det : 0.0f;
    float vy = det != 0 ? (a * f - e * c) / det : 0.0f;
    Vector3 local{vx, vy, -vz};
    Transform* t = TransformPtr();
    return t ? t->Position() + Rotate(t->Rotation(), local) : local;
}

void Camera::Render() {
    RenderTexture* target = m_target.Get();
    if (!target) return;
    // The hook replaces the clear as well, so an installed hook has to fill the target itself if
    // it wants the background colour.
    if (auto& hook = Hook()) {
        hook(*this, *target);
        return;
    }
    target->Pixels().Fill({m_background.r, m_background.g, m_background.b, m_background.a});
}

void Camera::SetRenderHook(RenderHook hook) { Hook() = std::move(hook); }

}  // namespace Corvane::Platform
