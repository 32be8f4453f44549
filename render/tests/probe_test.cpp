#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "render/probe/probe.h"
#include "testing/temp_folder.h"

using nlohmann::json;

namespace {

// Runs the probe program on the request lines and returns its answers.
std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    Corvane::Testing::TempFolder tmp;
    {
        std::ofstream in(tmp.Path() / "requests.jsonl");
        for (const auto& r : requests) in << r << "\n";
    }
    std::string cmd = std::string(CORVANE_RENDER_PROBE) + " < " + (tmp.Path() / "requests.jsonl").string() + " 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr);
    std::vector<json> out;
    std::string line;
    char buf[65536];
    while (p && std::fgets(buf, sizeof buf, p)) {
        line += buf;
        if (!line.empty() && line.back() == '\n') {
            out.push_back(json::parse(line));
            line.clear();
        }
    }
    if (p) {
        EXPECT_EQ(::pclose(p), 0);
    }
    return out;
}

}  // namespace

TEST(RenderProbe, AnswersASequenceThroughTheProgram) {
    auto answers = RunProbe({
        R"({"call": "MatrixUtils.GetScale", "args": [{"rows": [[0,-1,0,0],[2,0,0,0],[0,0,1,0],[0,0,0,1]]}], "id": "m"})",
        R"({"call": "GaussianBlur.Render", "args": [{"width":3,"height":1,"pixels":[[0,0,0,1],[1,1,1,1],[0,0,0,1]]}, {"Enable": true}]})",
        R"({"call": "PipelineAdaptivePerformance.Init"})",
        R"({"call": "Bloom.IsActive", "args": [1]})",
        R"({"call": "AdaptivePerformanceConfig.SetConfig", "args": ["Bloom", "0"]})",
        R"({"call": "Bloom.IsActive", "args": [1]})",
        R"({"call": "ScreenTransitionSingleFocusSoft.Create", "id": "f"})",
        R"({"call": "ScreenTransitionSingleFocusSoft.Close", "id": "f", "args": [true]})",
        R"({"call": "ScreenTransitionSingleFocusSoft.OnCloseEnd", "id": "f"})",
        R"({"call": "PlayerGraphicsLogic.SetData", "args": [1080, 2400, [[30, 2, true]]]})",
        R"({"call": "SphericalHarmonicsCommon.ConvertRenderFormat", "args": ["RGB24"]})",
        R"({"call": "ScreenTransitionSingleFocusSoft.Open", "id": "nobody"})",
        "{broken",
    });
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[0], json::parse(R"({"id": "m", "result": {"x": 1.0, "y": 2.0, "z": 1.0}})"));
    // One iteration: a [1 2 1]/4 kernel, the edges clamped.
    EXPECT_EQ(answers[1]["result"]["image"]["pixels"], json::parse("[[0.25,0.25,0.25,1],[0.5,0.5,0.5,1],[0.25,0.25,0.25,1]]"));
    EXPECT_EQ(answers[3]["result"], true);
    EXPECT_EQ(answers[4]["result"], true);
    EXPECT_EQ(answers[5]["result"], false) << "the key switched bloom off";
    const json& chained = answers[8]["result"];
    EXPECT_EQ(chained["calls"], json::parse(R"(["close"])"));
    EXPECT_EQ(chained["isWorking"], true) << "the Open inside the callback keeps running";
    EXPECT_EQ(chained["animator"]["state"], "Open");
    EXPECT_EQ(answers[9]["result"][0]["width"], 460);
    EXPECT_EQ(answers[9]["result"][0]["height"], 1024);
    EXPECT_EQ(answers[9]["result"][0]["antialiasing"], 1);
    EXPECT_EQ(answers[10]["error"]["type"], "ArgumentException");
    EXPECT_EQ(answers[11]["error"], json::parse(R"({"type": "ProbeError", "message": "no object with id nobody"})"));
    EXPECT_EQ(answers[12]["error"]["type"], "ProbeError");
}

TEST(RenderProbe, ReferencePageListsEveryCall) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/render/probe/REFERENCE.md");
    std::stringstream page;
    page << in.rdbuf();
    Corvane::RenderProbe::Probe probe;
    for (const auto& name : probe.CallNames()) EXPECT_NE(page.str().find("`" + name + "`"), std::string::npos) << name;
}
