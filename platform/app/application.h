// Application, device and screen facts, and the engine components the host
// prepares (camera, post-processing volume) plus the mobile text-input plug-in.
// Values are settable so that the player and tests can describe a device.
//
//   if (Application::IsMobilePlatform()) ...;  Screen::SetSleepTimeout(Screen::NeverSleep);
//   if (auto cam = Camera::Main()) cam->SetBackgroundColor(Color::White());
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

enum class RuntimePlatform {
    LinuxPlayer,
    WindowsPlayer,
    OSXPlayer,
    Android,
    IPhonePlayer,
    WebGLPlayer,
    WindowsEditor,
    OSXEditor,
    LinuxEditor,
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Application {
public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform p);
    static bool IsMobilePlatform();
    static bool IsEditor() { return false; }
    // False while the engine is not running the game (it is by default).
    static bool IsPlaying();
    static void SetPlaying(bool playing);
    static bool IsDevelopmentBuild();
    static void SetDevelopmentBuild(bool on);
    static const std::string& Version();
    static void SetVersion(std::string v);
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string p);
    // The read-only folder shipped with the application.
    static const std::string& StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string p);
    static const std::string& DataPath();
    static void SetDataPath(std::string p);
    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability r);
    // Asks the frame loop to stop after the current frame.
    static void Quit();
};

class Screen {
public:
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int SleepTimeout();
    static void SetSleepTimeout(int t);
    // Read inline: conversions ask for them on every call.
    static int Width() { return s_size.width; }
    static int Height() { return s_size.height; }
    static void SetSize(int width, int height);
    // The player's chosen resolution; the screen then reports that size.
    static void SetResolution(int width, int height, bool fullScreen);
    static bool FullScreen();
    static float Dpi();

private:
    struct Size {
        int width = 1920, height = 1080;
    };
    static Size s_size;
};

// Device facts the engine reports.
class SystemInfo {
public:
    // The operating-system description, such as "Android OS 13 / API-33 (TQ3A/123)".
    static const std::string& OperatingSystem();
    static void SetOperatingSystem(std::string text);
};

class Camera : public Component {
public:
    // The first enabled camera tagged "MainCamera", or none.
    static Ref<Camera> Main();

    Color BackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color c) { m_background = c; }
    int CullingMask() const { return m_cullingMask; }
    void SetCullingMask(int mask) { m_cullingMask = mask; }
    // The render pipeline's per-camera post-processing switch.
    bool RenderPostProcessing() const { return m_postProcessing; }
    void SetRenderPostProcessing(bool on) { m_postProcessing = on; }
    // Vertical field of view in degrees.
    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees) { m_fieldOfView = degrees; }
    // Projection. The camera looks along its transform's +z with +y up; an
    // orthographic camera shows orthographicSize world units from the centre
    // to the top edge. The image is the whole screen (Screen::Width x Height).
    bool Orthographic() const { return m_orthographic; }
    void SetOrthographic(bool on) { m_orthographic = on; }
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    float NearClipPlane() const { return m_near; }
    void SetNearClipPlane(float d) { m_near = d; }
    float FarClipPlane() const { return m_far; }
    void SetFarClipPlane(float d) { m_far = d; }
    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;
    // View space: the camera's space with z negated (forward is -z), unscaled.
    Matrix44 WorldToCameraMatrix() const;
    // Clip-space projection of view space (depth -1 at the near plane, 1 at
    // the far one). Computed from the settings until set; a set matrix stays
    // until ResetProjectionMatrix.
    Matrix44 ProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix44& m) {
        m_projection = m;
        m_customProjection = true;
    }
    void ResetProjectionMatrix() { m_customProjection = false; }
    // Screen space: pixels from the bottom-left, z the distance in front of
    // the camera in world units. Both go through the projection matrix; world
    // to screen of an unrotated orthographic camera through a kept map that
    // gives the same floats.
    Vector3 WorldToScreenPoint(Vector3 world) const {
        // Inline for an orthographic camera without rotation, the usual 2D
        // camera: the same floats as the matrix path.
        if (const ScreenMap* m = CurrentScreenMap()) {
            Vector3 local = world - m->position;
            return {(m->scaleX * local.x + 1.0f) * 0.5f * m->pixelWidth,
                    (m->scaleY * local.y + 1.0f) * 0.5f * m->pixelHeight, local.z};
        }
        return MatrixWorldToScreenPoint(world);
    }
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The screen point over the pixel size: x and y 0..1 across the view.
    Vector3 WorldToViewportPoint(Vector3 world) const;

    // Rendering: the target texture (none: the screen) and one render now,
    // done by the installed render hook (the render pipeline's). Without a
    // hook a render clears the target to the background colour; without a
    // target it does nothing.
    const Ref<RenderTexture>& TargetTexture() const { return m_target; }
    void SetTargetTexture(Ref<RenderTexture> t) { m_target = std::move(t); }
    void Render();
    using RenderHook = std::function<void(Camera& camera, RenderTexture& target)>;
    static void SetRenderHook(RenderHook hook);
    // The render pipeline replaces NaN and infinite colours before post-processing.
    bool StopNaN() const { return m_stopNaN; }
    void SetStopNaN(bool on) { m_stopNaN = on; }
    bool WantsFrameCalls() const override { return false; }

private:
    bool m_stopNaN = false;
    // The settings the computed projection was made from, and that projection.
    struct ProjectionKey {
        bool orthographic;
        float size, fov, nearPlane, farPlane;
        int width, height;
        bool operator==(const ProjectionKey&) const = default;
    };
    ProjectionKey Key() const;
    Matrix44 ComputeProjection() const;
    // World to screen of an orthographic camera with the computed projection
    // and no rotation is x and y each scaled and moved: the camera's position,
    // the projection's two scales and the pixel size, kept until the camera's
    // transform (or an ancestor), its size or the screen size changes.
    struct ScreenMap {
        const Transform* transform;
        std::uint64_t poseStamp;
        float size;
        int width, height;
        bool unrotated;
        Vector3 position;
        float scaleX, scaleY, pixelWidth, pixelHeight;
    };
    // The map for the current state, or null when the matrix path applies.
    const ScreenMap* CurrentScreenMap() const {
        const Transform* t = TransformPtr();
        if (!m_orthographic || m_customProjection || !t) return nullptr;
        const ScreenMap& m = m_screenMap;
        if (m.transform != t || m.poseStamp != t->PoseStamp() || m.size != m_orthographicSize ||
            m.width != Screen::Width() || m.height != Screen::Height())
            RebuildScreenMap(*t);
        return m.unrotated ? &m : nullptr;
    }
    void RebuildScreenMap(const Transform& t) const;
    Vector3 MatrixWorldToScreenPoint(Vector3 world) const;
    mutable ScreenMap m_screenMap{};
    mutable ProjectionKey m_cachedKey{};
    mutable Matrix44 m_cachedProjection;
    mutable bool m_cached = false;
    Ref<RenderTexture> m_target;
    Matrix44 m_projection;
    bool m_customProjection = false;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    Color m_background{0.19f, 0.30f, 0.47f, 0.0f};
    float m_fieldOfView = 60.0f;
    int m_cullingMask = -1;
    bool m_postProcessing = true;
};

class VolumeComponent;

// A post-processing volume; the render layer blends its profile's components
// (enabled volumes, lower priority first, each by its weight).
class Volume : public Component {
public:
    int priority = 0;
    std::vector<std::shared_ptr<VolumeComponent>> components;

    bool IsGlobal() const { return m_global; }
    void SetIsGlobal(bool g) { m_global = g; }
    float Weight() const { return m_weight; }
    void SetWeight(float w) { m_weight = w; }
    bool WantsFrameCalls() const override { return false; }

private:
    bool m_global = true;
    float m_weight = 1.0f;
};

// The native keyboard plug-in of mobile builds; here it only counts its set-ups.
class TextInputPlugin {
public:
    static void Init();
    static int InitCount();
};

}  // namespace Corvane::Platform
