// The pipeline's own effects, kept as settings with their active tests (they
// are not drawn): the bloom, depth-of-field and motion-blur volume components.
// Their active tests, and the asset's quality reads, ask QualityOverrides.
//
//   bool bloom = VolumeManager::Instance().Stack<Bloom>()->IsActive();
//
// Main thread only.
#pragma once

#include "platform/render/render_pipeline.h"

namespace Corvane::Platform {

class Bloom : public VolumeComponent {
public:
    Bloom();
    ClampedFloatParameter threshold{0.9f, 0.0f, 65472.0f};
    ClampedFloatParameter intensity{0.0f, 0.0f, 65472.0f};
    ClampedFloatParameter scatter{0.7f, 0.0f, 1.0f};
    ClampedFloatParameter clamp{65472.0f, 0.0f, 65472.0f};
    BoolParameter highQualityFiltering{false};
    ClampedIntParameter skipIterations{1, 0, 16};
    bool IsActive() const override;
};

class DepthOfField : public VolumeComponent {
public:
    enum Mode { Off = 0, Gaussian = 1, Bokeh = 2 };
    DepthOfField();
    ClampedIntParameter mode{Off, Off, Bokeh};
    ClampedFloatParameter gaussianStart{10.0f, 0.0f, 100000.0f};
    ClampedFloatParameter gaussianEnd{30.0f, 0.0f, 100000.0f};
    ClampedFloatParameter gaussianMaxRadius{1.0f, 0.5f, 1.5f};
    BoolParameter highQualitySampling{false};
    ClampedFloatParameter focusDistance{10.0f, 0.1f, 100000.0f};
    ClampedFloatParameter aperture{5.6f, 1.0f, 32.0f};
    ClampedFloatParameter focalLength{50.0f, 1.0f, 300.0f};
    ClampedIntParameter bladeCount{5, 3, 9};
    ClampedFloatParameter bladeCurvature{1.0f, 0.0f, 1.0f};
    ClampedFloatParameter bladeRotation{0.0f, -180.0f, 180.0f};
    bool IsActive() const override;
};

class MotionBlur : public VolumeComponent {
public:
    enum Quality { Low = 0, Medium = 1, High = 2 };
    MotionBlur();
    ClampedIntParameter quality{Low, Low, High};
    ClampedFloatParameter intensity{0.0f, 0.0f, 1.0f};
    ClampedFloatParameter clamp{0.05f, 0.0f, 0.2f};
    bool IsActive() const override;
};

}  // namespace Corvane::Platform
