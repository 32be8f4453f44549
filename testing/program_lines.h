// Runs a program on input lines and returns its output lines (what a line
// protocol, such as the probes', answers).
//
//   auto answers = Corvane::Testing::RunProgramLines(PROBE_PATH, {R"({"call": "X.Y"})"});
//
// Standard error is dropped; `exitCode` is the program's exit status (-1 when
// it could not be run or did not exit normally).
#pragma once

#include <string>
#include <vector>

namespace Corvane::Testing {

struct ProgramLines {
    std::vector<std::string> lines;  // without their line ends
    int exitCode = -1;
};

ProgramLines RunProgramLines(const std::string& program, const std::vector<std::string>& input);

}  // namespace Corvane::Testing
