/*
 * Renders one frame of the scene off screen and returns its pixels. RenderCameraFrame gathers the
 * camera data, the visible renderers and the enabled volumes, runs the standard renderer on a
 * temporary target and then undoes its changes to the shared volume manager. The PNG writer and
 * the camera hook both build on it.
 */
#include "render/camera_frame.h"

#include "platform/render/mesh_renderer.h"
#include "platform/render/png_writer.h"

namespace Corvane {

using namespace Platform;

Ref<Camera> FrameCamera() {
    if (auto cam = Camera::Main()) return cam;
    for (auto& c : SceneObject::FindObjectsOfType<Camera>(true))
        if (auto o = c->GetSceneObject().Get(); o && o->CompareTag("MainCamera")) return c;
    return {};
}

Image RenderCameraFrame(const Camera& camera, int threads) {
    RenderingData data;
    data.cameraData = MakeCameraData(camera);
    // A layer is a bit number: a mask of 33 (32 + 1) takes layers 0 and 5. The collected list is a
    // temporary, so its items can be moved out.
    for (RendererItem& r : CollectRenderers())
        if (camera.CullingMask() & (1 << r.layer)) data.renderers.push_back(std::move(r));
    auto& volumes = VolumeManager::Instance();
    std::vector<std::shared_ptr<Volume>> added;
    for (auto& v : SceneObject::FindObjectsOfType<Volume>())
        if (v->IsActiveAndEnabled()) {
            added.push_back(std::static_pointer_cast<Volume>(v->SharedComponent()));
            volumes.Add(added.back());
        }
    auto output = RenderTexture::Create(data.cameraData.pixelWidth, data.cameraData.pixelHeight);
    // The volumes leave the manager and the output is freed on every path.
    struct Undo {
        VolumeManager& volumes;
        std::vector<std::shared_ptr<Volume>>& added;
        Ref<RenderTexture> output;
        ~Undo() {
            for (auto& v : added) volumes.Remove(v);
            if (output) output->Release();
        }
    } undo{volumes, added, output};
    StandardRenderer renderer;
    ScriptableRenderContext ctx(output, threads);
    renderer.Render(ctx, data);
    // Copies the pixels, because undo releases the output when the function is left.
    Image frame = output->Pixels();
    return frame;
}

Image WriteCameraFramePng(const Camera& camera, const std::string& path, int threads) {
    Image frame = RenderCameraFrame(camera, threads);
    WritePng(frame, path);
    return frame;
}

void InstallCameraRenderHook(int threads) {
    Camera::SetRenderHook([threads](Camera& camera, RenderTexture& target) {
        Image frame = RenderCameraFrame(camera, threads);
        // Pixels only: the target keeps its own format and filter.
        Image& out = target.Pixels();
        // Another size is sampled at pixel centres: a target two pixels wide reads at 0.25 and
        // 0.75 of the frame's width.
        const bool sameSize = frame.Width() == out.Width() && frame.Height() == out.Height();
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                out.At(x, y) = sameSize ? frame.At(x, y)
                                        : frame.SampleBilinear((x + 0.5) / out.Width(), (y + 0.5) / out.Height());
    });
}

}  // namespace Corvane
