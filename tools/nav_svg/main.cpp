// corvane_nav_svg SCENE.json OUT.svg: draws a navigation mesh, a computed road
// and agents' positions over time (see nav_svg.h for the scene).
#include <fstream>
#include <iostream>

#include "platform/console/console.h"
#include "tools/nav_svg/nav_svg.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: corvane_nav_svg SCENE.json OUT.svg\n";
        return 2;
    }
    Corvane::Platform::Console::SetSink([](Corvane::Platform::LogType, const std::string& m) { std::cerr << m << "\n"; });
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::string svg = NavSvg::Run(nlohmann::json::parse(in));
        std::ofstream out(argv[2]);
        out << svg;
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "corvane_nav_svg: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
