// The scene runner's commands, shared by physics_scene_runner and by programs
// that add options around it (tools/scene_runner draws worlds).
//
//   run <scene.json> [--bodies]   "<step> <digest>" per step (and raw body
//                                 lines with --bodies), then "final <digest>"
//   interleave <a.json> <b.json>  both scenes stepped in turn in one process;
//                                 "a <step> <digest>" and "b <step> <digest>" lines
//
//   return SceneRunnerMain(argc, argv);
//
// Exit code 0 on success, 2 on bad usage or a bad scene (message on stderr).
#pragma once

#include <functional>
#include <string>

#include "physics/dynamics/world.h"

namespace Ostrel::Physics2D::Dynamics::Tools {

struct RunnerHooks {
    // After `run` has built its world, with the scene's text.
    std::function<void(World&, const std::string& sceneText)> built;
    // After each step of `run` (steps count from 1).
    std::function<void(World&, int step)> stepped;
};

// program names the program in messages.
int SceneRunnerMain(int argc, char** argv, const RunnerHooks& hooks = {}, const char* program = "physics_scene_runner");

}  // namespace Ostrel::Physics2D::Dynamics::Tools
