/*
 * Checks scene constraints and world drawing at two levels. The first tests build a world in
 * process, add the constraints from the scene text and inspect the collected lines or the refusal
 * messages. The others start the built programs through a shell and look at exit code, printed
 * text and SVG file. Both levels use the small scene below, and the comparison with the plain
 * runner uses a scene file from disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "physics/dynamics/tools/scene.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/scene/scene_object.h"
#include "testing/temp_folder.h"
#include "tools/scene_runner/world_svg.h"

namespace {

using Corvane::Platform::FormatException;
using Corvane::Platform::Vector2;
using Ostrel::Physics2D::Dynamics::Tools::Scene;

// A kinematic parent with a hierarchy child one unit to its right and a
// transform child one unit above, over a static ground.
const char* kScene = R"({
  "gravity": [0, -10], "steps": 3,
  "bodies": [
    { "type": "static", "position": [0, -1], "fixtures": [ { "shape": "box", "hx": 5, "hy": "1/2" } ] },
    { "type": "kinematic", "position": [1, 2], "linearVelocity": [6, 0], "fixtures": [ { "shape": "box", "hx": "1/4", "hy": "1/4" } ] },
    { "type": "dynamic", "position": [0, 0], "fixtures": [ { "shape": "circle", "radius": "1/4" } ] },
    { "type": "dynamic", "position": [0, 0], "fixtures": [ { "shape": "circle", "radius": "1/4" } ] }
  ],
  "constraints": [
    { "type": "hierarchy", "parent": 1, "child": 2, "offset": [10000, 0] },
    { "type": "transform", "parent": 1, "child": 3, "trs": [0, 10000, 0, 10000, 10000] }
  ]
})";

// code is the program's exit code, or -1 when there is none; text holds standard output and
// standard error together.
struct Output {
    int code;
    std::string text;
};
// Standard error is merged into the pipe so that usage and error messages can be checked as well.
Output RunProgram(const std::string& command) {
    FILE* out = popen((command + " 2>&1").c_str(), "r");
    if (out == nullptr) return {-1, ""};
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, out)) text.append(buf, n);
    const int status = pclose(out);
    // A program ended by a signal has no exit code, so it gives -1 and cannot be mistaken for an
    // ordinary failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SceneDrawing, ConstraintLinksJoinParentAndChildOrigins) {
    Corvane::Platform::ResetAllStatics();
    auto world = Scene::FromJson(kScene).Build();
    // Building the world does not add the constraints; this separate call reads them from the same
    // text.
    Corvane::Tools::AddSceneConstraints(*world, kScene);
    ASSERT_EQ(world->bodyConstraints.size(), 2u);
    auto lines = Corvane::Platform::SceneObject::Create("lines")->AddComponent<Ostrel::EngineDrawer>();
    Corvane::Tools::DrawWorld(*world, *lines);
    // Lines are grouped by colour, so the links can be picked out from fixtures and body frames.
    // They follow the order of the scene's constraint list.
    const auto& links = lines->Lines().at(Corvane::Tools::kConstraintLinkColor);
    ASSERT_EQ(links.size(), 2u);
    // The parent sits at (1, 2). An offset of 10000 is one unit, so the hierarchy child belongs at
    // (2, 2) and the transform child at (1, 3). Both bodies start at (0, 0) in the scene, so these
    // ends show that adding a constraint moves the child.
    const Vector2 ends[][2] = {{{1, 2}, {2, 2}}, {{1, 2}, {1, 3}}};  // placed at once, before any step
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(links[i].first.x, ends[i][0].x, 1e-6);
        EXPECT_NEAR(links[i].first.y, ends[i][0].y, 1e-6);
        EXPECT_NEAR(links[i].second.x, ends[i][1].x, 1e-6);
        EXPECT_NEAR(links[i].second.y, ends[i][1].y, 1e-6);
    }
    // Four fixtures drawn in three body colours, plus each body's frame.
    EXPECT_EQ(lines->Lines().count(0xFF80E680u), 1u) << "static";
    // The key holds opaque alpha first and then red, green and blue: 0xFF8080E6 is the #8080e6
    // looked for in the SVG further down.
    EXPECT_EQ(lines->Lines().count(0xFF8080E6u), 1u) << "kinematic";
    EXPECT_EQ(lines->Lines().count(0xFFE6B3B3u), 1u) << "awake dynamic";
}

// The scene has four bodies, numbered 0 to 3, so body 4 is the first number out of range.
TEST(SceneDrawing, BadConstraintEntriesAreRefusedByName) {
    Corvane::Platform::ResetAllStatics();
    auto world = Scene::FromJson(kScene).Build();
    const struct {
        const char* constraints;
        const char* message;
    } cases[] = {
        {R"([{"type":"spring","parent":0,"child":1}])", "Unknown constraint type \"spring\"."},
        {R"([{"type":"hierarchy","parent":0,"child":4,"offset":[0,0]}])", "A constraint names body 4 of 4."},
        {R"([{"type":"hierarchy","parent":0,"offset":[0,0]}])", "A constraint needs the integer \"child\"."},
        {R"([{"type":"transform","parent":0,"child":1,"trs":[0,0,0]}])", "A constraint's \"trs\" is an array of 5 integers."},
        {R"({"type":"hierarchy"})", "\"constraints\" is an array."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constraints);
        try {
            // The text has no other key than "constraints", so a refusal can come from nothing
            // else in the scene.
            Corvane::Tools::AddSceneConstraints(*world, std::string(R"({"constraints":)") + c.constraints + "}");
            // Reached when no exception was thrown; without it an accepted entry would pass
            // unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const FormatException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(SceneRunnerProgram, PrintsWhatThePlainRunnerPrintsAndDrawsTheFrameAsked) {
    const Corvane::Testing::TempFolder dir("scene_runner");
    const std::string scene = std::string(SCENES_DIR) + "/mixed.json";
    const auto svg = dir / "world.svg";
    const Output plain = RunProgram(std::string(PLAIN_RUNNER_PATH) + " run " + scene + " --bodies");
    const Output drawing =
        RunProgram(std::string(SCENE_RUNNER_PATH) + " run " + scene + " --bodies --svg " + svg.string() + " --frame 60");
    ASSERT_EQ(plain.code, 0) << plain.text;
    ASSERT_EQ(drawing.code, 0) << drawing.text;
    // Asking for a picture must not change what is printed.
    EXPECT_EQ(drawing.text, plain.text);
    const std::string picture = ReadFile(svg);
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    EXPECT_EQ(picture.rfind("<svg ", 0), 0u);
    // Step 60 still has contacts; by the last step the bodies have left each other.
    for (const char* colour : {"#80e680", "#8080e6", "#e6b3b3", "#80cccc", "#4de6e6"}) {
        EXPECT_NE(picture.find(std::string("stroke=\"") + colour), std::string::npos)
            << colour << " (static, kinematic, awake dynamic, joint, contact pair)";
    }

    const auto first = dir / "first.svg";
    const Output built = RunProgram(std::string(SCENE_RUNNER_PATH) + " run " + scene + " --svg " + first.string() + " --frame 0");
    ASSERT_EQ(built.code, 0) << built.text;
    EXPECT_EQ(ReadFile(first).find("#4de6e6"), std::string::npos) << "no contacts before the first step";
}

// Covers a frame past the end, a negative frame, a frame without a picture, a picture for the
// wrong command and a scene that cannot be read. They share exit code 2, so the message tells them
// apart.
TEST(SceneRunnerProgram, RefusesFramesItCannotDraw) {
    const Corvane::Testing::TempFolder dir("scene_runner");
    const std::string scene = dir.Write("scene.json", kScene);
    const std::string runner = SCENE_RUNNER_PATH;
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"run " + scene + " --svg " + dir.Str("a.svg") + " --frame 4", "--frame 4 is beyond the scene's 3 steps"},
        {"run " + scene + " --svg " + dir.Str("a.svg") + " --frame -1", "--frame takes a step number"},
        {"run " + scene + " --frame 1", "usage:"},
        {"interleave " + scene + " " + scene + " --svg " + dir.Str("a.svg"), "usage:"},
        {"run " + dir.Str("missing.json") + " --svg " + dir.Str("a.svg"), "Cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Output out = RunProgram(runner + " " + c.args);
        EXPECT_EQ(out.code, 2);
        EXPECT_NE(out.text.find(c.says), std::string::npos) << out.text;
    }
    // The refusals come before the picture file is opened, so not even an empty one is left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.svg"));
    // Step 3 is the last of the three and has to be accepted, one below the refused 4.
    const Output ok = RunProgram(runner + " run " + scene + " --svg " + dir.Str("b.svg") + " --frame 3");
    EXPECT_EQ(ok.code, 0) << ok.text;
    EXPECT_NE(ReadFile(dir / "b.svg").find("stroke=\"#ffa500\""), std::string::npos) << "constraint links";
}

}  // namespace
