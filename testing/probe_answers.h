// Runs a probe program on request lines and parses its answer lines as JSON,
// expecting the program to end normally.
//
//   auto answers = Corvane::Testing::RunProbeAnswers(PROBE_PATH, {R"({"call": "X.Y"})"});
//   EXPECT_EQ(answers[0]["result"], 1);
//
// Header-only: the test needs GoogleTest and nlohmann/json.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/program_lines.h"

namespace Corvane::Testing {

inline std::vector<nlohmann::json> RunProbeAnswers(const std::string& program, const std::vector<std::string>& requests) {
    const auto run = RunProgramLines(program, requests);
    EXPECT_EQ(run.exitCode, 0) << program;
    std::vector<nlohmann::json> out;
    for (const auto& line : run.lines) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace Corvane::Testing
