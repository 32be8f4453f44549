/*
 * Holds the active render target and the ambient colour as process-wide state, and copies pixels
 * of that target into a texture. Both values live in function-local statics, created on first use,
 * which the public getters and setters share without a lock. ReadPixels depends on an earlier
 * SetActive.
 */
#include "platform/render/render_target.h"

#include <algorithm>

#include "platform/base/statics.h"
#include "platform/render/renderers_2d.h"

namespace Corvane::Platform {
namespace {
Ref<RenderTexture>& ActiveTarget() {
    static Ref<RenderTexture> active;
    return active;
}
Color& Ambient() {
    static Color c{0.212f, 0.227f, 0.259f, 1.0f};
    return c;
}
// Initialising this constant registers the hook. The ambient colour is written out here and in
// Ambient(), so change both together.
const bool kReset = RegisterResetHook([] {
    ActiveTarget().Reset();
    Ambient() = {0.212f, 0.227f, 0.259f, 1.0f};
});
}  // namespace

Ref<RenderTexture> RenderTarget::Active() { return ActiveTarget(); }
void RenderTarget::SetActive(Ref<RenderTexture> target) { ActiveTarget() = std::move(target); }

bool RenderTarget::ReadPixels(Texture2D& dest, Rect source, int destX, int destY) {
    RenderTexture* src = ActiveTarget().Get();
    if (!src) return false;
    int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
    // Tests the source side only; clipping at `dest` does not make the answer false. With a
    // 64-pixel-wide target, x 60 and width 8 reach 68, so columns 60 to 63 are copied and the
    // answer is false.
    bool inside = sx >= 0 && sy >= 0 && sx + w <= src->Width() && sy + h <= src->Height();
    const bool opaque = dest.Format() == TextureFormat::RGB24;
    for (int y = 0; y < h; ++y) {
        int ry = sy + y, dy = destY + y;
        if (ry < 0 || ry >= src->Height() || dy < 0 || dy >= dest.Height()) continue;
        for (int x = 0; x < w; ++x) {
            int rx = sx + x, dx = destX + x;
            if (rx < 0 || rx >= src->Width() || dx < 0 || dx >= dest.Width()) continue;
            Vector4 c = src->Pixels().At(rx, ry);
            if (opaque) c.w = 1.0f;
            dest.Pixels().At(dx, dy) = c;
        }
    }
    return inside;
}

Color RenderSettings::AmbientLight() { return Ambient(); }
void RenderSettings::SetAmbientLight(Color c) { Ambient() = c; }

}  // namespace Corvane::Platform
