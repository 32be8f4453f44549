// Renders what a camera sees through the pipeline's standard renderer (with
// the custom post-processing chain and the scene's post-processing volumes)
// and writes it as a PNG.
//
//   InstallCustomPostProcess();
//   Image frame = RenderCameraFrame(*Camera::Main());
//   WriteCameraFramePng(*Camera::Main(), "frame.png");
//
// Main thread only.
#pragma once

#include <string>

#include "platform/render/standard_renderer.h"

namespace Corvane {

// The main camera, or else the camera tagged "MainCamera" even when the game
// switched it off (the sample game does); none without either.
Platform::Ref<Platform::Camera> FrameCamera();

// One frame of the scene's mesh renderers in the camera's culling mask at the screen size (times the
// active render scale inside the pipeline). The scene's enabled volumes join
// the volume manager for the frame.
Platform::Image RenderCameraFrame(const Platform::Camera& camera, int threads = 4);

// Renders a frame and writes it to `path`; IOException when it cannot be written.
Platform::Image WriteCameraFramePng(const Platform::Camera& camera, const std::string& path, int threads = 4);

// Makes Camera::Render draw the camera's frame into its target texture
// (resampled bilinearly when the target's size is not the frame's), so that
// reading a camera's target back sees what the pipeline draws.
void InstallCameraRenderHook(int threads = 4);

}  // namespace Corvane
