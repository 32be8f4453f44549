/*
 * Loads scenes from files, steps their worlds and prints one digest per step, so that two runs can
 * be compared line by line. SceneRunnerMain picks the command; a path then goes through ReadScene
 * and Scene::FromJson to Build, and the world is stepped with the scene's own Dt and iteration
 * counts. Errors travel as exceptions up to SceneRunnerMain, which turns them into a message and
 * an exit code.
 */
#include "physics/dynamics/tools/runner.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "physics/dynamics/tools/scene.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics::Tools {

namespace {

std::string ReadScene(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Corvane::Platform::IOException("Cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s run <scene.json> [--bodies]\n"
                 "       %s interleave <a.json> <b.json>\n",
                 program, program);
    return 2;
}

// A scene with 0 steps prints just the final line, which then holds the digest of the world as
// built, including what the built hook changed.
int Run(const std::string& path, bool bodies, const RunnerHooks& hooks) {
    const std::string text = ReadScene(path);
    const Scene scene = Scene::FromJson(text);
    auto world = scene.Build();
    if (hooks.built) hooks.built(*world, text);
    for (int i = 1; i <= scene.Steps; ++i) {
        world->Step(scene.Dt, scene.VelocityIterations, scene.PositionIterations);
        std::printf("%d %016" PRIx64 "\n", i, WorldDigest(*world));
        if (bodies) std::fputs(BodyLines(*world).c_str(), stdout);
        // Runs after the digest is printed, so a change the hook makes to the world shows first in
        // the next line.
        if (hooks.stepped) hooks.stepped(*world, i);
    }
    std::printf("final %016" PRIx64 "\n", WorldDigest(*world));
    return 0;
}

// With 3 steps in a and 5 in b, rounds 1 to 3 step both worlds and rounds 4 and 5 step b alone. No
// hooks run here.
int Interleave(const std::string& pathA, const std::string& pathB) {
    const Scene a = Scene::FromJson(ReadScene(pathA));
    const Scene b = Scene::FromJson(ReadScene(pathB));
    auto worldA = a.Build();
    auto worldB = b.Build();
    const int steps = std::max(a.Steps, b.Steps);
    for (int i = 1; i <= steps; ++i) {
        if (i <= a.Steps) {
            worldA->Step(a.Dt, a.VelocityIterations, a.PositionIterations);
            std::printf("a %d %016" PRIx64 "\n", i, WorldDigest(*worldA));
        }
        if (i <= b.Steps) {
            worldB->Step(b.Dt, b.VelocityIterations, b.PositionIterations);
            std::printf("b %d %016" PRIx64 "\n", i, WorldDigest(*worldB));
        }
    }
    return 0;
}

}  // namespace

int SceneRunnerMain(int argc, char** argv, const RunnerHooks& hooks, const char* program) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "run") {
            const bool bodies = argc >= 4 && std::string(argv[3]) == "--bodies";
            return Run(argv[2], bodies, hooks);
        }
        if (argc == 4 && std::string(argv[1]) == "interleave") return Interleave(argv[2], argv[3]);
        return Usage(program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 2;
    }
}

}  // namespace Ostrel::Physics2D::Dynamics::Tools
