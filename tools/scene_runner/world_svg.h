// Pictures of a physics world for people: the world's debug drawing (fixtures
// by body state, joints, contact pairs, centre-of-mass frames) and the links of
// its body constraints, collected by the bridge's drawers and written as SVG.
//
//   AddSceneConstraints(*world, sceneText);   // the scene's optional "constraints"
//   std::ofstream("world.svg") << WorldSvg(*world);
#pragma once

#include <string>

#include "physics/bridge/debug_drawer.h"
#include "physics/dynamics/world.h"

namespace Corvane::Tools {

// Colour of a constraint's link, parent origin to child origin (ARGB).
constexpr uint32_t kConstraintLinkColor = 0xFFFFA500u;

// The scene's "constraints" array, body indices in creation order (the order
// of "bodies", generated bodies after them):
//   { "type": "hierarchy", "parent": i, "child": j, "offset": [sx, sy] }
//   { "type": "transform", "parent": i, "child": j, "trs": [x, y, angle, scaleX, scaleY] }
// in 1/10000 units (angle in 1/10000 degree). FormatException on a bad entry.
void AddSceneConstraints(Ostrel::Physics2D::Dynamics::World& world, const std::string& sceneText);

// Everything the world draws, plus constraint links, in one EngineDrawer.
void DrawWorld(Ostrel::Physics2D::Dynamics::World& world, Ostrel::EngineDrawer& lines);
// The lines and points, y up, fitted into an 800-pixel-wide picture.
std::string LinesSvg(const Ostrel::EngineDrawer& lines);
std::string WorldSvg(Ostrel::Physics2D::Dynamics::World& world);

}  // namespace Corvane::Tools
