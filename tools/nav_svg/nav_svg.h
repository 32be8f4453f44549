// Draws a navigation scene to SVG: the mesh's polygons, a computed road and
// the agents' positions over time.
//
//   nlohmann::json scene = nlohmann::json::parse(file);
//   std::string svg = NavSvg::Run(scene);
//
// The scene: {"walkable": [[{x, y}...]], "obstacles": [...], "agentRadius",
// "cellSize", "road": {"from": {x, y}, "to": {x, y}}, "agents": [{"position",
// "destination"}], "frames", "dt"}. Main thread only; replaces the active mesh.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace NavSvg {

// Throws ArgumentException (via the builder) or a ProbeError-like
// std::runtime_error for a malformed scene.
std::string Run(const nlohmann::json& scene);

}  // namespace NavSvg
