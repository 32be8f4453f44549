// The active render target, and reading its pixels back into a texture.
//
//   RenderTarget::SetActive(rt);
//   RenderTarget::ReadPixels(*tex, {0, 0, 64, 32}, 0, 0);
//   RenderTarget::SetActive({});
//
// Main thread only.
#pragma once

#include "platform/render/texture.h"

namespace Corvane::Platform {

class RenderTarget {
public:
    static Ref<RenderTexture> Active();
    static void SetActive(Ref<RenderTexture> target);
    // Copies the pixels of `source` (pixels of the active target, from its
    // bottom-left; fractions truncated) into `dest` from (destX, destY). Only
    // the part inside both is copied; an RGB24 texture gets alpha 1. Answers
    // false, copying nothing, without an active target, and false when part
    // of the rectangle lay outside the target.
    static bool ReadPixels(Texture2D& dest, Rect source, int destX, int destY);
};

}  // namespace Corvane::Platform
