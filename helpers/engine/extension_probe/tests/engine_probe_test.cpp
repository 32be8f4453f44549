#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "helpers/engine/extension_probe/engine_probe.h"
#include "testing/program_lines.h"

using nlohmann::json;

namespace {

std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    auto run = Corvane::Testing::RunProgramLines(CORVANE_ENGINE_PROBE, requests);
    EXPECT_EQ(run.exitCode, 0);
    std::vector<json> out;
    for (auto& line : run.lines) out.push_back(json::parse(line));
    return out;
}

TEST(EngineProbe, AnswersASequenceThroughTheProgram) {
    auto answers = RunProbe({
        R"({"call": "Screen.SetSize", "args": [1920, 1080]})",
        R"({"call": "Camera.Create", "args": [{"orthographic": true, "size": 5.4, "position": {"z": -10}}]})",
        R"({"call": "MathUtil.GlobalUIPosToWorld", "args": [{"x": 0, "y": 0}, 1, {"z": 3}], "id": "w"})",
        R"({"call": "Transform.Create", "args": ["a"]})",
        R"({"call": "Transform.Create", "args": ["b", 2]})",
        R"({"call": "Transform.Create", "args": ["c", 3]})",
        R"({"call": "TransformExtension.GetPath", "args": [4, 2]})",
        R"({"call": "ColorExtension.HtmlStringToColor", "args": ["#FF000080"]})",
        R"({"call": "Vector2Extension.ToIntPoint", "args": [{"x": 1.23456, "y": -0.00005}, 10000]})",
        R"({"call": "CallbackExtension.GetRandomWithPower", "args": [[3, 1], [3]]})",
        R"({"call": "TResources.LoadAsset", "args": [""]})",
        R"({"call": "RectExtensions.RayCast", "args": [{"x": 0, "y": 0, "width": 10, "height": 10}, {"x": -5, "y": 5}, {"x": 5, "y": 5}]})",
        R"({"call": "MathUtil.GetNearestPoint", "args": [{"x": 0, "y": 0}, []]})",
        R"({"call": "IOExtension.GetFileExtendName", "args": ["a/b.tar.gz"]})",
        R"({"call": "MathUtil.WorldPosToScreen", "args": [{"x": 0, "y": 0}, 99]})",
    });
    ASSERT_EQ(answers.size(), 15u);
    EXPECT_EQ(answers[1]["result"], 1);
    EXPECT_EQ(answers[2]["id"], "w");
    EXPECT_NEAR(answers[2]["result"]["x"].get<double>(), -9.6, 1e-4);
    EXPECT_NEAR(answers[2]["result"]["y"].get<double>(), 5.4, 1e-4);
    EXPECT_EQ(answers[2]["result"]["z"], 3.0) << "the caller's z stays";
    EXPECT_EQ(answers[6]["result"], "b/c");
    EXPECT_EQ(answers[7]["result"]["r"], 1.0);
    EXPECT_NEAR(answers[7]["result"]["a"].get<double>(), 128 / 255.0, 1e-6);
    EXPECT_EQ(answers[8]["result"], json::parse(R"({"X": 12345, "Y": 0})"));
    EXPECT_EQ(answers[9]["result"], 1);
    EXPECT_EQ(answers[10]["result"],
              json::parse(R"([{"callback": "failure", "assetName": "", "status": 1, "errorMessage": "Asset name is invalid."}])"));
    EXPECT_EQ(answers[11]["result"]["point"], json::parse(R"({"x": 0.0, "y": 5.0})"));
    EXPECT_EQ(answers[12], json::parse(R"({"error": {"type": "ArgumentException", "message": "The array must hold at least one point."}})"));
    EXPECT_EQ(answers[13]["result"], ".gz") << "the helpers probe's calls answer too";
    EXPECT_EQ(answers[14]["error"]["type"], "ProbeError");
}

TEST(EngineProbe, EveryEngineCallIsOnTheReferencePage) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/helpers/engine/extension_probe/REFERENCE.md");
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    Corvane::Probe::Probe helpersOnly;
    auto base = helpersOnly.CallNames();
    std::set<std::string> known(base.begin(), base.end());
    Corvane::Probe::Probe probe;
    Corvane::Probe::AddEngineCalls(probe);
    int engineCalls = 0;
    for (const auto& name : probe.CallNames()) {
        if (known.count(name)) continue;
        ++engineCalls;
        EXPECT_NE(page.find("`" + name + "`"), std::string::npos) << name;
    }
    EXPECT_GT(engineCalls, 40);
}

}  // namespace
