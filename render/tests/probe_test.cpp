/*
 * Runs the render probe as a separate program, feeds it a sequence of JSON requests and checks the
 * answer at the same position for each. State carries over from one request to the next: named
 * objects persist under their id, and a configuration text alters later calls. A bad request must
 * produce an error answer and leave the rest of the sequence running. A second test keeps the
 * reference page in step with the calls the probe offers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "render/probe/probe.h"
#include "testing/probe_answers.h"

using nlohmann::json;

namespace {

std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    return Corvane::Testing::RunProbeAnswers(CORVANE_RENDER_PROBE, requests);
}

}  // namespace

TEST(RenderProbe, AnswersASequenceThroughTheProgram) {
    // The order matters: Bloom.IsActive is asked on both sides of the SetConfig request, which
    // works only because Init comes before it. A request inserted here shifts the indices used
    // below.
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
        R"({"call": "CustomPostProcess.GetAcitvePostProcessingRenderers", "args": [[{"effect": "ScreenBinarization", "params": {"intensity": 0.5}}, {"effect": "CloudShadow", "params": {"shadowStrength": 0.5}}, {"effect": "DepthFog", "params": {"fogStrength": 0}}]]})",
    });
    ASSERT_EQ(answers.size(), 14u);
    // The lengths are taken along the rows: (0,-1,0) gives x = 1 and (2,0,0) gives y = 2. Taking
    // columns would swap the two.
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
    // The longer native side, 2400, becomes 1024 at level 2, and 1080 * 1024 / 2400 = 460.8 is cut
    // to 460.
    EXPECT_EQ(answers[9]["result"][0]["width"], 460);
    EXPECT_EQ(answers[9]["result"][0]["height"], 1024);
    EXPECT_EQ(answers[9]["result"][0]["antialiasing"], 1);
    EXPECT_EQ(answers[10]["error"]["type"], "ArgumentException");
    EXPECT_EQ(answers[11]["error"], json::parse(R"({"type": "ProbeError", "message": "no object with id nobody"})"));
    EXPECT_EQ(answers[12]["error"]["type"], "ProbeError");
    EXPECT_EQ(answers[13]["result"], json::parse(R"(["CloudShadowRenderer", "ScreenBinarizationRenderer"])"))
        << "registration order, whatever the order of the volumes; fog strength 0 is inactive";
}

TEST(RenderProbe, ReferencePageListsEveryCall) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/render/probe/REFERENCE.md");
    std::stringstream page;
    page << in.rdbuf();
    Corvane::RenderProbe::Probe probe;
    // The backticks are part of the search, so a name that is just a piece of a longer one does
    // not count. If the page cannot be opened the text is empty and each name fails.
    for (const auto& name : probe.CallNames()) EXPECT_NE(page.str().find("`" + name + "`"), std::string::npos) << name;
}
