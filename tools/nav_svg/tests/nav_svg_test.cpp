/*
 * Draws the bundled example scene once and checks the returned SVG as text: it counts polygon
 * tags, looks for the road's stroke colour, and reads back the dot centres.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <vector>

#include "platform/base/statics.h"
#include "tools/nav_svg/nav_svg.h"

namespace {

TEST(NavSvg, DrawsMeshRoadAndAgentTracks) {
    Corvane::Platform::ResetAllStatics();
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/tools/nav_svg/example.json");
    ASSERT_TRUE(in.good());
    const std::string svg = NavSvg::Run(nlohmann::json::parse(in));
    std::size_t polygons = 0;
    // The search restarts one character past the last hit, so a tag is counted once and the loop
    // ends at npos.
    for (std::size_t at = svg.find("<polygon"); at != std::string::npos; at = svg.find("<polygon", at + 1)) ++polygons;
    // The ring's triangles and the drawn hole.
    EXPECT_GT(polygons, 8u);
    EXPECT_NE(svg.find("stroke=\"#c03030\""), std::string::npos);
    // Two agent tracks, each ending in a dot at its destination, (8, 8) and (-8, 8), y drawn negated.
    const std::regex dot("<circle cx=\"([-0-9.e]+)\" cy=\"([-0-9.e]+)\"");
    std::vector<std::pair<double, double>> dots;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dot); it != std::sregex_iterator(); ++it)
        dots.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    // A wrong count has to stop the test here, because the checks below index dots[0] and dots[1].
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_NEAR(dots[0].first, 8, 0.1);
    EXPECT_NEAR(dots[0].second, -8, 0.1);
    EXPECT_NEAR(dots[1].first, -8, 0.1);
    EXPECT_NEAR(dots[1].second, -8, 0.1);
    Corvane::Platform::ResetAllStatics();
}

}  // namespace
