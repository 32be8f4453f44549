// Scene runner: steps a scene description and prints raw state per step
// (commands in runner.h). tools/scene_runner is the same runner with drawing.
#include "physics/dynamics/tools/runner.h"

int main(int argc, char** argv) { return Ostrel::Physics2D::Dynamics::Tools::SceneRunnerMain(argc, argv); }
