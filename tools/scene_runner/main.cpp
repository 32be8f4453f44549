// corvane_scene_runner: the physics scene runner (same commands and output as
// physics_scene_runner) that can also draw the world of `run`:
//   corvane_scene_runner run <scene.json> [--bodies] [--svg FILE [--frame N]]
// draws the world after step N (0: as built; default: the last step) into FILE.
// A scene may also list body constraints under "constraints" (world_svg.h).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "physics/dynamics/tools/runner.h"
#include "physics/dynamics/tools/scene.h"
#include "platform/base/errors.h"
#include "tools/scene_runner/world_svg.h"

namespace {

using namespace Ostrel::Physics2D::Dynamics;

constexpr const char* kProgram = "corvane_scene_runner";

// Returns the exit code as well, so that callers can write return Usage().
int Usage() {
    std::fprintf(stderr,
                 "usage: %s run <scene.json> [--bodies] [--svg FILE [--frame N]]\n"
                 "       %s interleave <a.json> <b.json>\n",
                 kProgram, kProgram);
    return 2;
}

}  // namespace

// Takes its own two options out of the arguments and hands the rest to the shared runner, with
// hooks that draw when a picture is wanted.
int main(int argc, char** argv) {
    std::vector<char*> args;
    std::string svgPath, frameText;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // The next argument is taken as the value whatever it looks like, so "--frame -1" reaches
        // the range check below. An option at the very end has no value and falls through to the
        // usage text.
        if ((a == "--svg" || a == "--frame") && i + 1 < argc) {
            (a == "--svg" ? svgPath : frameText) = argv[++i];
        } else if (a == "--svg" || a == "--frame") {
            return Usage();
        } else {
            args.push_back(argv[i]);
        }
    }
    if (svgPath.empty()) {
        if (!frameText.empty()) return Usage();
        return Tools::SceneRunnerMain(static_cast<int>(args.size()), args.data(), {}, kProgram);
    }
    // args[0] is still the program name, so the command is args[1] and the scene args[2].
    if (args.size() < 3 || std::string(args[1]) != "run") return Usage();
    int frame = -1;  // the last step
    if (!frameText.empty()) {
        size_t used = 0;
        try {
            // stoi stops at the first character it cannot use: "60x" gives used = 2 against a
            // length of 3 and is refused. A throw sets used to 0, which cannot equal the length of
            // a non-empty text.
            frame = std::stoi(frameText, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used != frameText.size() || frame < 0) {
            std::fprintf(stderr, "%s: --frame takes a step number of 0 or more\n", kProgram);
            return 2;
        }
    }
    bool drawn = false;
    auto draw = [&](World& world) {
        std::ofstream out(svgPath, std::ios::binary);
        out << Corvane::Tools::WorldSvg(world);
        // Tested after writing, so a file that could not be opened is caught here too.
        if (!out) throw Corvane::Platform::IOException("Cannot write " + svgPath);
        drawn = true;
    };
    Tools::RunnerHooks hooks;
    // Constraints go in before the first step. The hooks share frame by reference, so the last
    // step filled in here is the one that stepped compares with.
    hooks.built = [&](World& world, const std::string& text) {
        Corvane::Tools::AddSceneConstraints(world, text);
        const int steps = Tools::Scene::FromJson(text).Steps;
        if (frame > steps) {
            throw Corvane::Platform::FormatException("--frame " + std::to_string(frame) + " is beyond the scene's " +
                                                     std::to_string(steps) + " steps");
        }
        if (frame < 0) frame = steps;
        if (frame == 0) draw(world);
    };
    hooks.stepped = [&](World& world, int step) {
        if (step == frame) draw(world);
    };
    const int code = Tools::SceneRunnerMain(static_cast<int>(args.size()), args.data(), hooks, kProgram);
    // A run that succeeds without drawing still counts as a failure.
    if (code == 0 && !drawn) {
        std::fprintf(stderr, "%s: step %d was never reached\n", kProgram, frame);
        return 2;
    }
    return code;
}
