// The render pipeline's extra data on a camera's object: its anti-aliasing
// and whether it renders shadows.
//
//   auto data = camObject->AddComponent<AdditionalCameraData>();
//   data->antialiasing = AntialiasingMode::FastApproximateAntialiasing;
//
// Main thread only.
#pragma once

#include "platform/render/quality_overrides.h"
#include "platform/scene/scene_object.h"

namespace Corvane::Platform {

class AdditionalCameraData : public Component {
public:
    AntialiasingMode antialiasing = AntialiasingMode::None;
    AntialiasingQuality antialiasingQuality = AntialiasingQuality::High;
    bool renderShadows = true;
    bool WantsFrameCalls() const override { return false; }
};

}  // namespace Corvane::Platform
