#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/statics.h"
#include "testing/temp_folder.h"
#include "tools/physics_probe/probe.h"

using Corvane::Tools::Json;
using Corvane::Tools::Probe;

namespace {

class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvane::Platform::ResetAllStatics();
        Corvane::Tools::RegisterPolygonCalls(probe);
    }
    Json Ask(const std::string& line) { return Json::parse(probe.HandleLine(line)); }
    Probe probe;
};

}  // namespace

TEST_F(ProbeTest, AnswersResultsAndErrorsLineByLine) {
    struct Case {
        const char* name;
        const char* request;
        const char* answer;
    } cases[] = {
        {"plain value", R"({"call":"Vertices.GetSignedArea","args":[[[0,0],[0,2],[1,2],[1,1],[2,1],[2,0]]]})",
         R"({"result":-3.0})"},
        {"enumeration answer", R"({"call":"Vertices.CheckPolygon","args":[[[0,0],[1,0]]]})",
         R"({"result":"InvalidAmountOfVertices"})"},
        {"pieces", R"({"call":"Triangulate.ConvexPartition","args":[[[0,0],[2,0],[2,1],[1,1],[1,2],[0,2]],"Bayazit"]})",
         R"({"result":[[[1.0,1.0],[1.0,2.0],[0.0,2.0],[0.0,0.0]],[[0.0,0.0],[2.0,0.0],[2.0,1.0],[1.0,1.0]]]})"},
        {"no intersection is null", R"({"call":"LineTools.LineIntersect2","args":[[0,0],[1,0],[0,1],[1,1]]})",
         R"({"result":null})"},
        {"the tool's own error", R"({"call":"SimplifyTools.ReduceByArea","args":[[[0,0],[1,0],[1,1],[0,1]],-1]})",
         R"({"error":{"message":"must be equal to or greater than zero.","param":"areaTolerance","type":"ArgumentOutOfRangeException"}})"},
        {"unknown call", R"({"call":"Nothing.Here","args":[]})",
         R"({"error":{"message":"Unknown call: Nothing.Here","type":"KeyNotFoundException"}})"},
        {"wrong argument shape", R"({"call":"Vertices.GetArea","args":[[[0,0,0]]]})",
         R"({"error":{"message":"A point is [x, y].","type":"FormatException"}})"},
        {"missing argument", R"({"call":"Vertices.PointInPolygon","args":[[[0,0],[1,0],[0,1]]]})",
         R"({"error":{"message":"Missing argument 2.","type":"FormatException"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(probe.HandleLine(c.request), c.answer);
    }
    EXPECT_EQ(Ask("not json")["error"]["type"], "FormatException");
}

TEST_F(ProbeTest, ObjectsCreatedWithAnIdKeepTheirChanges) {
    EXPECT_EQ(Ask(R"({"call":"Vertices.Create","id":"box","args":[[[0,0],[0,1],[1,1],[1,0]]]})")["result"].size(), 4u);
    Ask(R"({"call":"Vertices.Translate","args":["box",[1,2]]})");
    // Bayazit turns the caller's outline counter-clockwise, as it does in code.
    Ask(R"({"call":"BayazitDecomposer.ConvexPartition","args":["box"]})");
    EXPECT_EQ(Ask(R"({"call":"Vertices.Get","args":["box"]})")["result"],
              Json::parse("[[2.0,2.0],[2.0,3.0],[1.0,3.0],[1.0,2.0]]"));
    EXPECT_EQ(Ask(R"({"call":"Vertices.Get","args":["other"]})")["error"]["type"], "KeyNotFoundException");
}

TEST_F(ProbeTest, EveryCallIsOnTheReferencePage) {
    std::ifstream page(std::filesystem::path(PROBE_SOURCE_DIR) / "README.md");
    std::stringstream text;
    text << page.rdbuf();
    ASSERT_FALSE(text.str().empty());
    for (const std::string& name : probe.Names()) EXPECT_NE(text.str().find("`" + name + "`"), std::string::npos) << name;
}

TEST(ProbeProgram, ReadsStdinAndDrawsTheLastDecomposition) {
    const Corvane::Testing::TempFolder dir("probe");
    const auto svg = dir / "pieces.svg";
    {
        std::ofstream in(dir / "requests.txt");
        in << R"({"call":"Vertices.GetArea","args":[[[0,0],[1,0],[0,1]]]})" << "\n\n"
           << R"({"call":"CDTDecomposer.ConvexPartition","args":[{"outline":[[0,0],[4,0],[4,4],[0,4]],"holes":[[[1,1],[3,1],[3,3],[1,3]]]}]})"
           << "\n";
    }
    const std::string command = std::string(PROBE_PATH) + " --svg " + svg.string() + " < " + (dir / "requests.txt").string();
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    EXPECT_EQ(pclose(out), 0);
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, R"({"result":0.5})");
    EXPECT_EQ(Json::parse(second)["result"].size(), 8u);
    std::ifstream picture(svg);
    std::stringstream drawn;
    drawn << picture.rdbuf();
    // Eight triangles, the outline and the hole.
    size_t paths = 0;
    for (size_t at = drawn.str().find("<path"); at != std::string::npos; at = drawn.str().find("<path", at + 1)) ++paths;
    EXPECT_EQ(paths, 10u);
}
