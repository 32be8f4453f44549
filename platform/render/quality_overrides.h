// The points at which the pipeline reads its quality settings, and the hook a
// game-side service installs to lower them while the game runs. With no hook
// (or one that holds nothing) the pipeline's own settings stand.
//
//   QualityOverrides::Install(std::make_shared<MyOverrides>());
//   float scale = RenderPipelineAsset::Active()->RenderScale();   // asks the hook
//
// Main thread only.
#pragma once

#include <memory>

namespace Corvane::Platform {

enum class AntialiasingMode { None = 0, FastApproximateAntialiasing = 1, SubpixelMorphologicalAntiAliasing = 2 };
enum class AntialiasingQuality { Low = 0, Medium = 1, High = 2 };

// The pipeline's own effects whose active test a hook may gate.
enum class PipelineEffect { Bloom, DepthOfField, MotionBlur };

class QualityOverrides {
public:
    virtual ~QualityOverrides() = default;
    virtual float RenderScale(float stored) const { return stored; }
    virtual bool MainLightShadows(bool stored) const { return stored; }
    virtual int MainLightShadowResolution(int stored) const { return stored; }
    // Called with the camera's own mode when its data are set up for a frame.
    virtual AntialiasingMode CameraAntialiasing(AntialiasingMode own) const { return own; }
    virtual bool EffectActive(PipelineEffect, bool own) const { return own; }

    // Replaces the installed hook (null: none).
    static void Install(std::shared_ptr<const QualityOverrides> hook);
    // The installed hook, or one that changes nothing.
    static const QualityOverrides& Current();
};

}  // namespace Corvane::Platform
