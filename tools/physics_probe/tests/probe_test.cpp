/*
 * Checks the probe from the outside, by sending request lines and comparing the answers. The
 * fixture's tests share one path: a fresh probe gets the polygon and bridge calls, and requests go
 * in through HandleLine, either directly or through Ask. Objects made by one request are reached
 * by later ones through their ids, so the order of requests within a test matters. One more test
 * holds the registered names against the reference page, and the last runs the built program on a
 * file of requests and inspects its output and picture.
 */
#include <gtest/gtest.h>

#include <cmath>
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

// GoogleTest builds a new fixture for each test, so kept objects and their ids do not carry over
// from one test to the next.
class ProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static state is shared by the whole process, unlike the probe, so it is reset before the
        // calls are registered.
        Corvane::Platform::ResetAllStatics();
        Corvane::Tools::RegisterPolygonCalls(probe);
        Corvane::Tools::RegisterBridgeCalls(probe);
    }
    // Parses the answer so that a test can pick out single fields. An error answer is returned
    // like any other; a test that needs success has to look for "result".
    Json Ask(const std::string& line) { return Json::parse(probe.HandleLine(line)); }
    Probe probe;
};

}  // namespace

// Compares whole answer lines, so number formatting and key order count too: nlohmann sorts object
// keys, which puts "message" before "param" and "type". The first outline is a 2 by 2 square
// without a 1 by 1 corner, listed clockwise, hence the area of -3.0.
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
    // The message here is the JSON library's own wording, so the check stops at the type.
    EXPECT_EQ(Ask("not json")["error"]["type"], "FormatException");
}

// Shows that calls naming an id change the kept object itself, and that the changes add up from
// one request to the next.
TEST_F(ProbeTest, ObjectsCreatedWithAnIdKeepTheirChanges) {
    EXPECT_EQ(Ask(R"({"call":"Vertices.Create","id":"box","args":[[[0,0],[0,1],[1,1],[1,0]]]})")["result"].size(), 4u);
    Ask(R"({"call":"Vertices.Translate","args":["box",[1,2]]})");
    // Bayazit turns the caller's outline counter-clockwise, as it does in code.
    Ask(R"({"call":"BayazitDecomposer.ConvexPartition","args":["box"]})");
    // The box was given clockwise. Moved by (1, 2) it reads (1,2), (1,3), (2,3), (2,2), and the
    // decomposition reverses that order. Both changes have to show in the kept object for this to
    // match.
    EXPECT_EQ(Ask(R"({"call":"Vertices.Get","args":["box"]})")["result"],
              Json::parse("[[2.0,2.0],[2.0,3.0],[1.0,3.0],[1.0,2.0]]"));
    EXPECT_EQ(Ask(R"({"call":"Vertices.Get","args":["other"]})")["error"]["type"], "KeyNotFoundException");
}

TEST_F(ProbeTest, BridgeCallsAnswerRawUnitsAndHitPoints) {
    const Json units = Ask(R"({"call":"PhysicsBodyExtensions.UpdateBodyTransform","args":[10000,0,900000]})")["result"];
    // Raw values count steps of 1/2^32. An input of 10000 becomes 0x100000A90, which is one plus
    // 2704 steps, and not an exact one.
    EXPECT_EQ(units["x"], 0x100000A90LL);
    EXPECT_EQ(units["angleRaw"], 0x1921FC601LL);
    // 0x5A is 90, so the 900000 sent comes back as 90 degrees plus 0x3BF08 raw steps.
    EXPECT_EQ(units["degreesRaw"], 0x5A0003BF08LL);
    const Json placed = Ask(R"({"call":"ConstraintTransform.SetTRS","args":[[0,0],0,true,[10000,0,0,10000,10000]]})")["result"];
    // With flip set, the x offset of 10000 ends up at -1. It is exact here, without the 2704 extra
    // steps seen above.
    EXPECT_EQ(placed["position"], Json::parse("[-1.0,0.0]"));
    EXPECT_EQ(placed["flip"], true);
    const Json hit = Ask(R"({"call":"FSHelper.ClipRectangle","args":[-2,-2,0,2,)"
                         R"({"fixtures":[{"polygon":[[-1,-1],[1,-1],[1,1],[-1,1]]}]},[-5,0]]})")["result"]["hit"];
    EXPECT_NEAR(hit[0].get<double>(), -0.5, 1e-4);
    EXPECT_NEAR(hit[1].get<double>(), 0, 1e-4);
    // A circle of radius 0 is refused as a malformed request.
    EXPECT_EQ(Ask(R"({"call":"FSHelper.ClipRectangle","args":[0,0,1,1,{"fixtures":[{"circle":0}]}]})")["error"]["type"],
              "FormatException");
    // The float 0.1 is 0.100000001490116; times 2^32 that is 429496736.4, truncated toward zero either way.
    EXPECT_EQ(Ask(R"({"call":"Utils.ToFixedVector2","args":[[0.1,-0.1]]})")["result"], Json::parse("[429496736,-429496736]"));
}

// Builds a parent body with two constrained children, then follows them through stepping,
// switching, fixture removal and body removal. The later parts rely on the state the earlier ones
// leave behind.
TEST_F(ProbeTest, KeptBodiesRunBridgeSequences) {
    for (const char* line : {
             R"({"call":"World.Create","id":"w","args":[[0,0]]})",
             R"({"call":"World.CreateBody","id":"p","args":["w",{"type":"kinematic"}]})",
             R"({"call":"World.CreateBody","id":"a","args":["w",{"type":"dynamic","name":"body_state_a"}]})",
             R"({"call":"World.CreateBody","id":"b","args":["w",{"type":"dynamic","name":"body_state_b"}]})",
             R"({"call":"ConstraintHierarchy2D.Create","id":"ha","args":["p","a"]})",
             R"({"call":"ConstraintHierarchy2D.Create","id":"hb","args":["p","b"]})",
             R"({"call":"Body.AddBodyConstraint","args":["p","ha"]})",
             R"({"call":"Body.AddBodyConstraint","args":["p","hb"]})",
             R"({"call":"ConstraintHierarchy2D.SetOffset","args":["ha",10000,0]})",
             R"({"call":"PhysicsBodyExtensions.UpdateBodyTransform","args":["p",20000,30000,900000]})",
             R"({"call":"World.Step","args":["w"]})",
         }) {
        SCOPED_TRACE(line);
        // Stops at the first failed request, since the following ones use the ids it should have
        // created. The trace names the request.
        ASSERT_TRUE(Ask(line).contains("result"));
    }
    // The parent at (2, 3) * (One + 2704 raw) turned 90 degrees; the child one exact unit to its right.
    const Json child = Ask(R"({"call":"PhysicsBodyExtensions.GetXYAndAngle","args":["a"]})")["result"];
    // The parent's 20000 carries 2 * 2704 = 5408 extra raw steps, while the child's offset of
    // 10000 counts as exactly 2^32. The offset is added along x although the parent is turned by
    // 90 degrees, so y is the parent's y unchanged.
    EXPECT_EQ(child["x"], 2 * 0x100000A90LL + 0x100000000LL);
    EXPECT_EQ(child["y"], 3 * 0x100000A90LL);
    EXPECT_EQ(child["r"], 0x5A0003BF08LL);

    Ask(R"({"call":"PhysicsBodyExtensions.SetChildBodyActive","args":["p","body_state_a"]})");
    // Naming one child enables it and disables its sibling, which the request does not mention.
    EXPECT_EQ(Ask(R"({"call":"Body.Get","args":["a"]})")["result"]["enabled"], true);
    EXPECT_EQ(Ask(R"({"call":"Body.Get","args":["b"]})")["result"]["enabled"], false);

    Ask(R"({"call":"World.CreateBody","id":"e","args":["w",{"fixtures":[)"
        R"({"edge":[[0,0],[1,0]],"id":"edge","userData":"weakness"},{"circle":1,"userData":"weakness"},{"circle":1,"id":"keep"}]}]})");
    // The edge runs from (0, 0) to (1, 0). Seen from its second end the direction is (-1, 0),
    // which is 180 degrees and not 0.
    EXPECT_NEAR(Ask(R"({"call":"PhysicsFixtureExtensions.GetEdgeSlope","args":["edge"]})")["result"].get<double>(), 180, 1e-6)
        << "from v2 to v1";
    // Two of the three fixtures carry the matching userData, so the one with the id "keep"
    // remains.
    EXPECT_EQ(Ask(R"({"call":"PhysicsBodyExtensions.DestroyWeakness","args":["e"]})")["result"]["fixtures"], 1);
    // The id still resolves after the fixture is destroyed, but both ends now read as zero; v2 was
    // (1, 0) before.
    EXPECT_EQ(Ask(R"({"call":"PhysicsFixtureExtensions.GetVertexes","args":["edge"]})")["result"],
              Json::parse(R"({"v1":[0.0,0.0],"v2":[0.0,0.0]})")) << "a destroyed fixture's body is gone";

    Ask(R"({"call":"World.DestroyBody","args":["w","a"]})");
    // With its child body destroyed, the constraint answers false, and the next step leaves one of
    // the two constraints in the world.
    EXPECT_EQ(Ask(R"({"call":"ConstraintHierarchy2D.PostStep","args":["ha"]})")["result"], false);
    EXPECT_EQ(Ask(R"({"call":"World.Step","args":["w"]})")["result"]["constraints"], 1) << "the world dropped it";

    // A body has to be created with an id, unlike requests that just return a value.
    EXPECT_EQ(Ask(R"({"call":"World.CreateBody","args":["w",{}]})")["error"]["type"], "FormatException") << "no id";
    EXPECT_EQ(Ask(R"({"call":"Body.Get","args":["nobody"]})")["error"]["message"], "No body named nobody.");
}

TEST_F(ProbeTest, ShapeBuildersAnswerTheirPieces) {
    // An L of area 3 uploaded in 1/10000 units: two convex pieces.
    const int l[][2] = {{0, 0}, {20000, 0}, {20000, 10000}, {10000, 10000}, {10000, 20000}, {0, 20000}};
    for (int i = 0; i < 6; ++i) {
        // Uploads one vertex per request by index. The next call passes null for the polygon and a
        // count of 6, and so works on these uploaded vertices.
        Ask(Json{{"call", "FSHelper.SetVertices"}, {"args", {i, l[i][0], l[i][1]}}}.dump());
    }
    const Json pieces = Ask(R"({"call":"FSHelper.GetPolygonShapesByVerts","args":[null,6]})")["result"];
    ASSERT_EQ(pieces.size(), 2u);
    double area = 0;
    for (const Json& piece : pieces) {
        for (size_t i = 0; i < piece.size(); ++i) {
            const Json& a = piece[i];
            const Json& b = piece[(i + 1) % piece.size()];
            // The shoelace sum over the ring, with the modulo joining the last point to the first.
            // Counter-clockwise pieces add to the area and clockwise ones would subtract, so the
            // total also checks the winding.
            area += 0.5 * (a[0].get<double>() * b[1].get<double>() - b[0].get<double>() * a[1].get<double>());
        }
    }
    // Both coordinates are too large by the factor 1 + 2704/2^32, so the area grows by its square,
    // about 3.8e-6 here. The tolerance of 1e-6 is tight enough to tell this from a plain 3.
    EXPECT_NEAR(area, 3 * std::pow(1 + 2704.0 / 4294967296.0, 2), 1e-6) << "the inexact unit product, squared";

    // Half of the size is 1 by 0.5; around the centre (0, 0.5) that gives x from -1 to 1 and y
    // from 0 to 1.
    EXPECT_EQ(Ask(R"({"call":"FSHelper.GetBoxShape","args":[{"size":[2,1],"offset":[0,0.5]}]})")["result"],
              Json::parse(R"({"polygon":[[-1.0,0.0],[1.0,0.0],[1.0,1.0],[-1.0,1.0]]})"));
    for (int round = 0; round < 2; ++round) {  // the second takes the pooled circle the first gave back
        EXPECT_EQ(Ask(R"({"call":"FSHelper.GetCircleShape","args":[{"radius":2,"offset":[1,0]},true]})")["result"],
                  Json::parse(R"({"circle":2.0,"center":[1.0,0.0]})"));
    }
    // The L gives two convex pieces and the separate triangle one, which makes three.
    EXPECT_EQ(Ask(R"({"call":"FSHelper.GetPolygonShape","args":[{"paths":[[[0,0],[2,0],[2,1],[1,1],[1,2],[0,2]],[[5,5],[6,5],[6,6]]]},true]})")
                  ["result"].size(),
              3u);
    // An index of 128 is refused, and so is a count of 4 for a polygon of three points; the count
    // is not cut down to fit.
    EXPECT_EQ(Ask(R"({"call":"FSHelper.SetVertices","args":[128,0,0]})")["error"]["type"], "IndexOutOfRangeException");
    EXPECT_EQ(Ask(R"({"call":"FSHelper.GetPolygonShapesByVerts","args":[[[0,0],[1,0],[0,1]],4]})")["error"]["type"],
              "IndexOutOfRangeException");
}

TEST_F(ProbeTest, EveryCallIsOnTheReferencePage) {
    std::ifstream page(std::filesystem::path(PROBE_SOURCE_DIR) / "README.md");
    std::stringstream text;
    text << page.rdbuf();
    // Without this check an unreadable page would be reported once for every registered name.
    ASSERT_FALSE(text.str().empty());
    // The backticks make the match exact: without them the entry for Vertices.GetArea would also
    // pass for Vertices.Get.
    for (const std::string& name : probe.Names()) EXPECT_NE(text.str().find("`" + name + "`"), std::string::npos) << name;
}

// Runs the real program through a shell, which supplies the input redirection. The blank line
// between the two requests must not produce an answer, or the second line read below would not be
// the decomposition.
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
    // Closed after the output has been read to its end, so the program cannot stall on a full
    // pipe.
    EXPECT_EQ(pclose(out), 0);
    std::istringstream lines(text);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, R"({"result":0.5})");
    // Triangulating 8 vertices with one hole takes 8 + 2 * 1 - 2 = 8 triangles.
    EXPECT_EQ(Json::parse(second)["result"].size(), 8u);
    std::ifstream picture(svg);
    std::stringstream drawn;
    drawn << picture.rdbuf();
    // Eight triangles, the outline and the hole.
    size_t paths = 0;
    // Each search starts one character after the last match, so the same element is not counted
    // twice.
    for (size_t at = drawn.str().find("<path"); at != std::string::npos; at = drawn.str().find("<path", at + 1)) ++paths;
    EXPECT_EQ(paths, 10u);
}
