/*
 * Sends a batch of JSON text requests to the probe program and compares the parsed answers with
 * the requests by position. The batch shares one state, so later requests depend on earlier ones.
 * A second test builds the probe in-process and looks for its call names on the reference page.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "helpers/probe/probe.h"
#include "helpers/tests/test_support.h"
#include "testing/probe_answers.h"

using nlohmann::json;

namespace {

std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    return Corvane::Testing::RunProbeAnswers(CORVANE_HELPERS_PROBE, requests);
}

}  // namespace

TEST(Probe, AnswersOneLinePerRequestThroughTheProgram) {
    // Order matters: "a" and "b" must be hashed first, as ids 1 and 2, before HashToString can
    // turn 2 back into "b".
    auto answers = RunProbe({
        R"({"call": "IOExtension.GetFileExtendName", "args": ["a/b.tar.gz"], "id": 7})",
        R"({"call": "CommonExtensions.ToInt32", "args": [3.5]})",
        R"({"call": "Utility.Converter.GetBytes", "args": [1, "System.Int32", [0, 0, 0, 0, 0, 0, 0, 0], 7]})",
        R"({"call": "Utility.Byte.GetBuffer", "args": [[1, 2, 255], 1, 5]})",
        R"({"call": "StringId.StringToHash", "args": ["a"]})",
        R"({"call": "StringId.StringToHash", "args": ["b"]})",
        R"({"call": "StringId.HashToString", "args": [2]})",
        R"({"call": "AdaptivePerformanceConfig.SetConfig", "args": ["k", "1"]})",
        R"({"call": "AdaptivePerformanceConfig.GetIntConfig", "args": ["k", 5]})",
        R"({"call": "AdaptivePerformanceConfig.GetFloatConfig", "args": ["k", 2.5]})",
        "not json",
        R"({"call": "No.Such"})",
    });
    // Stops here on a wrong count, since the checks below index up to 11. The unparsable line and
    // the unknown call must yield answers too.
    ASSERT_EQ(answers.size(), 12u);
    EXPECT_EQ(answers[0], json::parse(R"({"result": ".gz", "id": 7})"));
    EXPECT_EQ(answers[1], json::parse(R"({"result": 4})"));
    EXPECT_EQ(answers[2], json::parse(R"({"error": {"type": "Exception", "message": "Start index is invalid."}})"));
    EXPECT_EQ(answers[3], json::parse(R"({"error": {"type": "Exception", "message": "Start index is invalid."}})"));
    EXPECT_EQ(answers[4]["result"], 1);
    EXPECT_EQ(answers[5]["result"], 2);
    EXPECT_EQ(answers[6]["result"], "b");
    EXPECT_EQ(answers[7]["result"], true);
    EXPECT_EQ(answers[8]["result"], 1);
    // The value "1" is stored, but the int read before this one used up its change mark, so the
    // float read gives its default.
    EXPECT_EQ(answers[9]["result"], 2.5);
    EXPECT_EQ(answers[10]["error"]["type"], "ProbeError");
    EXPECT_EQ(answers[11]["error"]["message"], "unknown call No.Such");
}

TEST(Probe, EveryCallIsOnTheReferencePage) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/helpers/probe/REFERENCE.md");
    ASSERT_TRUE(in.good());
    std::string page((std::istreambuf_iterator<char>(in)), {});
    Corvane::Probe::Probe probe;
    // The backticks keep a name from matching inside a longer one.
    for (const auto& name : probe.CallNames()) EXPECT_NE(page.find("`" + name + "`"), std::string::npos) << name;
}
