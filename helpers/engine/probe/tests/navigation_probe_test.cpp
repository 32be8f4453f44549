/*
 * Sends a batch of JSON calls to the navigation probe program and checks the answers, then checks
 * that each call name the probe lists is on its reference page. The calls of the first test build
 * on each other: the mesh comes first, and later calls name objects by the handles that earlier
 * ones returned.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "helpers/engine/probe/navigation_probe.h"
#include "testing/probe_answers.h"

using nlohmann::json;

namespace {

std::vector<json> RunProbe(const std::vector<std::string>& requests) {
    return Corvane::Testing::RunProbeAnswers(CORVANE_NAVIGATION_PROBE, requests);
}

// Handles count up across kinds of object: the agent is 1 and the skeleton animation 2, so a
// Create call added before them shifts the numbers used below.
TEST(NavigationProbe, DrivesMeshAgentAndHandlesThroughTheProgram) {
    auto answers = RunProbe({
        R"({"call": "NavMeshBuilder2D.Build", "args": [[[{"x":-10,"y":-10},{"x":10,"y":-10},{"x":10,"y":10},{"x":-10,"y":10}]], [[{"x":-5,"y":-5},{"x":5,"y":-5},{"x":5,"y":5},{"x":-5,"y":5}]]]})",
        R"({"call": "NavMesh2D.CalculatePath", "args": [{"x":-7,"y":1}, {"x":7,"y":1}], "id": "p"})",
        R"({"call": "NavMesh2D.SamplePosition", "args": [{"x":15,"y":0}, 2]})",
        R"({"call": "NavMeshAgent2D.Create", "args": [{"x":-7,"y":1,"z":3}]})",
        R"({"call": "Frame.Step", "args": [0.0333, 1]})",
        R"({"call": "NavMeshAgent2D.SetDestination", "args": [1, {"x":-7,"y":-7}]})",
        R"({"call": "Frame.Step", "args": [0.0333, 300]})",
        R"({"call": "NavMeshAgent2D.State", "args": [1]})",
        R"({"call": "SkeletonAnimationHandle.Create", "args": [[["Idle","idle"]], ["idle"], [["Idle"]]]})",
        R"({"call": "Animator.Play", "args": [2, "Idle", 0]})",
        R"({"call": "SkeletonAnimationHandle.GetCurrentAnimation", "args": [2, 0]})",
        R"({"call": "RegionFollower.Place", "args": [{"a":-1,"b":0,"c":0,"d":1,"worldX":2,"worldY":3}, {"x":1}, true]})",
        R"({"call": "NavMeshAgent2D.State", "args": [9]})",
    });
    // A wrong count ends the test here, since the indexing below would read past the end of a
    // shorter list.
    ASSERT_EQ(answers.size(), 13u);
    EXPECT_EQ(answers[0]["result"]["tilesX"], 1);
    // The road is a flat x, y list in ten-thousandths without the start point: round the hole's
    // corners (-5, 5) and (5, 5) to (7, 1). From y = 1 the upper side is the shorter way.
    EXPECT_EQ(answers[1], json::parse(R"({"result": {"ok": true, "road": [-50000, 50000, 50000, 50000, 70000, 10000]}, "id": "p"})"));
    // (15, 0) is 5 away from the mesh edge at x = 10, beyond the limit of 2.
    EXPECT_EQ(answers[2]["result"]["ok"], false);
    EXPECT_EQ(answers[2]["result"]["hit"]["distance"], 0);
    EXPECT_EQ(answers[3]["result"], 1);
    EXPECT_EQ(answers[5]["result"], true);
    const json& state = answers[7]["result"];
    EXPECT_NEAR(state["position"]["y"].get<double>(), -7, 0.05);
    EXPECT_EQ(state["z"], 0);
    EXPECT_EQ(answers[10]["result"], "idle");
    // A bone flipped in x at (2, 3): the attachment's (1, 0) lands at (1, 3), x scale negative.
    EXPECT_EQ(answers[11]["result"]["localPosition"]["x"], 1);
    EXPECT_EQ(answers[11]["result"]["localScale"]["x"], -1);
    // Handle 9 was never given out; the failure comes back as an answer of its own.
    EXPECT_EQ(answers[12]["error"]["type"], "ProbeError");
}

TEST(NavigationProbe, EveryCallIsOnTheReferencePage) {
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/helpers/engine/probe/REFERENCE.md");
    ASSERT_TRUE(in.good());
    const std::string page((std::istreambuf_iterator<char>(in)), {});
    Corvane::Probe::NavigationProbe probe;
    // The backquotes keep a name from matching inside a longer one.
    for (const auto& name : probe.CallNames()) EXPECT_NE(page.find("`" + name + "`"), std::string::npos) << name;
}

}  // namespace
