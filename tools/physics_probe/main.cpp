// corvane_physics_probe: reads JSON requests from stdin, one per line, and
// writes one JSON answer per line (see README.md for the calls).
//   corvane_physics_probe [--svg FILE]
// With --svg, the last decomposition or triangulation is drawn into FILE.
#include <fstream>
#include <iostream>
#include <string>

#include "tools/physics_probe/probe.h"

int main(int argc, char** argv) {
    std::string svgPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--svg" && i + 1 < argc) {
            svgPath = argv[++i];
        } else {
            std::cerr << "usage: corvane_physics_probe [--svg FILE]\n";
            return 2;
        }
    }
    Corvane::Tools::Probe probe;
    Corvane::Tools::RegisterPolygonCalls(probe);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << probe.HandleLine(line) << std::endl;
    }
    if (!svgPath.empty()) {
        const auto* drawing = probe.LastDrawing();
        if (drawing == nullptr) {
            std::cerr << "corvane_physics_probe: nothing to draw\n";
            return 1;
        }
        std::ofstream out(svgPath);
        out << Corvane::Tools::DrawSvg(*drawing);
        if (!out) {
            std::cerr << "corvane_physics_probe: cannot write " << svgPath << "\n";
            return 1;
        }
    }
    return 0;
}
