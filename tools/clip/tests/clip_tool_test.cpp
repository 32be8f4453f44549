/*
 * Runs the built clipping tool as a separate process and judges it by its exit status and the JSON
 * on its standard output. The fixture writes each job to a file in a temporary folder, starts the
 * tool through the shell and collects what it prints. The expected values are areas, point counts
 * and error texts that can be worked out by hand from the small shapes in the jobs.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "testing/temp_folder.h"



namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct ToolRun {
    // The tool's exit code, or -1 if it did not exit normally, for example when a signal ended it.
    int status;
    std::string out;
};

class ClipTool : public ::testing::Test {
protected:
    // Extra arguments go before the job file. Each call overwrites the same job.json, so the runs
    // of a test must follow one another. Standard error is not captured.
    ToolRun Tool(const std::string& job, const std::string& args = "") {
        const fs::path in = dir_ / "job.json";
        std::ofstream(in) << job;
        const std::string cmd = std::string(CLIP_TOOL_PATH) + " " + args + " " + in.string();
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        // pclose waits for the process and returns a wait status, from which the exit code has to
        // be extracted.
        const int status = ::pclose(p);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
    }

    Corvane::Testing::TempFolder dir_{"clip_tool"};
};

// Shoelace formula with j trailing i, starting at the last point so that the contour closes. The
// result is positive for counter-clockwise paths with y upwards: (0,0), (10,0), (10,10), (0,10)
// sums to -200 and returns 100. An empty path gives 0.
double Area(const json& path) {
    double a = 0;
    for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++)
        a += (path[j][0].get<double>() + path[i][0].get<double>()) * (path[j][1].get<double>() - path[i][1].get<double>());
    return -a / 2;
}

TEST_F(ClipTool, ClipsPathsAndDrawsThem) {
    const ToolRun r = Tool(R"({"operation": "union", "fill": "non_zero",
        "subject": [[[0,0],[10,0],[10,10],[0,10]]], "clip": [[[5,5],[15,5],[15,15],[5,15]]]})",
                       "--svg " + (dir_ / "u.svg").string());
    ASSERT_EQ(r.status, 0) << r.out;
    const json answer = json::parse(r.out);
    ASSERT_EQ(answer["paths"].size(), 1u);
    // Two squares of 100 overlap in a 5 by 5 corner: 100 + 100 - 25 = 175.
    EXPECT_EQ(Area(answer["paths"][0]), 175);

    std::ifstream svg(dir_ / "u.svg");
    std::stringstream text;
    text << svg.rdbuf();
    EXPECT_EQ(text.str().rfind("<svg ", 0), 0u);
    // This colour is written only for a non-empty result list.
    EXPECT_NE(text.str().find("#20c040"), std::string::npos) << "the result is drawn";
}

TEST_F(ClipTool, WritesTheTreeForOpenPathsAndOffsets) {
    // The job does not ask for a tree; the open line alone brings it. The line from x = -5 to 15
    // is cut to the square, leaving its two end points.
    ToolRun r = Tool(R"({"operation": "intersection", "open": [[[-5,5],[15,5]]], "clip": [[[0,0],[10,0],[10,10],[0,10]]]})");
    ASSERT_EQ(r.status, 0) << r.out;
    json tree = json::parse(r.out)["tree"];
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(tree[0]["open"].get<bool>());
    EXPECT_EQ(tree[0]["contour"].size(), 2u);

    // The outer square grows by 100 on each side, from 1000 to 1200. The inner one is wound the
    // other way, so it is a hole that shrinks from 600 to 400 and has a negative area.
    r = Tool(R"({"operation": "offset", "delta": 100, "join": "miter", "tree": true,
        "subject": [[[0,0],[1000,0],[1000,1000],[0,1000]], [[200,200],[200,800],[800,800],[800,200]]]})");
    ASSERT_EQ(r.status, 0) << r.out;
    tree = json::parse(r.out)["tree"];
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(Area(tree[0]["contour"]), 1200.0 * 1200.0);
    ASSERT_EQ(tree[0]["children"].size(), 1u);
    EXPECT_TRUE(tree[0]["children"][0]["hole"].get<bool>());
    EXPECT_EQ(Area(tree[0]["children"][0]["contour"]), -400.0 * 400.0);

    r = Tool(R"({"operation": "point_in_polygon", "subject": [[[0,0],[10,0],[10,10],[0,10]]], "points": [[5,5],[10,5],[11,5]]})");
    ASSERT_EQ(r.status, 0) << r.out;
    // The points lie inside, on the edge and outside, in that order.
    EXPECT_EQ(json::parse(r.out)["results"], json::parse("[1, -1, 0]"));
}

TEST_F(ClipTool, RefusesBadJobs) {
    struct Row {
        const char* why;
        const char* job;
        const char* error;
    };
    // The first coordinate, 2147483648, fits in 64 bits and passes the JSON reader, so that row
    // shows an engine exception also ending as a refused job.
    const Row rows[] = {
        {"out of range", R"({"operation": "union", "subject": [[[0,0],[2147483648,0],[0,5]]]})", "Coordinate outside allowed range"},
        {"not JSON", "{\"operation\": ", "malformed job: "},
        {"unknown operation", R"({"operation": "melt"})", "unknown operation \"melt\""},
        {"fractional coordinate", R"({"operation": "union", "subject": [[[0.5,0],[1,0],[0,1]]]})",
         "coordinates must be integers in the 64-bit range"},
        {"bad fill", R"({"operation": "union", "fill": "odd"})", "\"fill\" must be one of even_odd, non_zero, positive, negative"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ToolRun r = Tool(row.job);
        EXPECT_EQ(r.status, 1);
        const std::string error = json::parse(r.out)["error"].get<std::string>();
        // Only the start is compared, because the message for malformed JSON goes on with the
        // parser's own text.
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
    }
}

}  // namespace
