// Plain-value conversions of the physics bridge's probe calls (engine float
// points, shapes, bodies); they throw FormatException on a value of the wrong shape.
#pragma once

#include <memory>
#include <vector>

#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/world.h"
#include "tools/physics_probe/probe.h"

namespace Corvane::Tools::BridgeValues {

using FloatPoints = std::vector<Platform::Vector2>;

float Float(const Json& v);
Platform::Vector2 FloatPoint(const Json& v);
FloatPoints ToFloatPoints(const Json& v);
std::vector<FloatPoints> FloatPolygons(const Json& v);
Json FromFloatPolygons(const std::vector<FloatPoints>& polygons);
std::vector<Platform::FixedVector2> ToPointArray(const Json& v);

// {"circle": radius, "center": point}, {"polygon": [points]} (convex) or {"edge": [v1, v2]}.
std::shared_ptr<Ostrel::Physics2D::Collision::Shapes::Shape> ToShape(const Json& v);
// The same shapes back; a chain as {"chain": [points]}.
Json FromShape(const Ostrel::Physics2D::Collision::Shapes::Shape& shape);

// A kept object with the world it lives in, so the world outlives it.
template <class T>
struct Held {
    std::shared_ptr<Ostrel::Physics2D::Dynamics::World> world;
    std::shared_ptr<T> object;
};

// A body made in world from {"type", "position", "angle" (radians), "name", "userData",
// "fixtures": [shape with optional "sensor", "density", "userData", "id"]}, or the
// id text of a kept body (KeyNotFoundException when there is none).
Held<Ostrel::Physics2D::Dynamics::Body> ToBody(const Json& v, const std::shared_ptr<Ostrel::Physics2D::Dynamics::World>& world,
                                              Probe& probe);

// The stateful forms of two calls that also take plain values: a kept body's
// UpdateBodyTransform (then its GetXYAndAngle) and a kept ConstraintTransform's SetTRS.
Json UpdateKeptBodyTransform(ProbeCall& c);
Json SetKeptTRS(ProbeCall& c);

}  // namespace Corvane::Tools::BridgeValues
