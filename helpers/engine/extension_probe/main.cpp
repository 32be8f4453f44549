// corvane_helpers_engine_probe: JSON requests on standard input, one per
// line; one JSON answer per line on standard output. See REFERENCE.md.
#include <iostream>
#include <string>

#include "helpers/engine/extension_probe/engine_probe.h"
#include "platform/console/console.h"

int main() {
    // Log lines go to standard error so that standard output holds only answers.
    Corvane::Platform::Console::SetSink([](Corvane::Platform::LogType, const std::string& m) { std::cerr << m << "\n"; });
    Corvane::Probe::Probe probe;
    Corvane::Probe::AddEngineCalls(probe);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::cout << probe.Handle(line) << "\n" << std::flush;
    }
    return 0;
}
