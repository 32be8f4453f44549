// Scene runner: steps a scene description and prints raw state per step.
//
//   physics_scene_runner run <scene.json> [--bodies]   "<step> <digest>" per step
//                                                     (and raw body lines with --bodies),
//                                                     then "final <digest>"
//   physics_scene_runner interleave <a.json> <b.json>  both scenes stepped in turn in
//                                                     one process; "a <step> <digest>"
//                                                     and "b <step> <digest>" lines
// Exit code 0 on success, 2 on bad usage or a bad scene.
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "physics/dynamics/tools/scene.h"
#include "platform/base/errors.h"

namespace {

using namespace Ostrel::Physics2D::Dynamics;
using namespace Ostrel::Physics2D::Dynamics::Tools;

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: physics_scene_runner run <scene.json> [--bodies]\n"
                 "       physics_scene_runner interleave <a.json> <b.json>\n");
    return 2;
}

Scene Load(const std::string& path) {
    std::string text;
    if (!ReadFile(path, text)) throw Corvane::Platform::IOException("Cannot read " + path);
    return Scene::FromJson(text);
}

int Run(const std::string& path, bool bodies) {
    const Scene scene = Load(path);
    auto world = scene.Build();
    for (int i = 1; i <= scene.Steps; ++i) {
        world->Step(scene.Dt, scene.VelocityIterations, scene.PositionIterations);
        std::printf("%d %016" PRIx64 "\n", i, WorldDigest(*world));
        if (bodies) std::fputs(BodyLines(*world).c_str(), stdout);
    }
    std::printf("final %016" PRIx64 "\n", WorldDigest(*world));
    return 0;
}

int Interleave(const std::string& pathA, const std::string& pathB) {
    const Scene a = Load(pathA);
    const Scene b = Load(pathB);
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

int main(int argc, char** argv) {
    try {
        if (argc >= 3 && std::string(argv[1]) == "run") {
            const bool bodies = argc >= 4 && std::string(argv[3]) == "--bodies";
            return Run(argv[2], bodies);
        }
        if (argc == 4 && std::string(argv[1]) == "interleave") return Interleave(argv[2], argv[3]);
        return Usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "physics_scene_runner: %s\n", e.what());
        return 2;
    }
}
