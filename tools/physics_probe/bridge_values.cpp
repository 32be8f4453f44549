/*
 * Turns JSON arguments into float points, shapes and bodies for the bridge calls, and turns
 * outlines and shapes back into JSON. The float readers are layered: FloatPolygons goes through
 * ToFloatPoints and FloatPoint down to Float, so a bad number deep inside nested arrays is refused
 * at the lowest level. ToBody builds its fixtures with ToShape in the caller's world, unless it
 * gets the id of a body the probe already keeps. No state is held here; it lives in the probe and
 * the world.
 */
#include "tools/physics_probe/bridge_values.h"

#include "platform/base/errors.h"

namespace Corvane::Tools::BridgeValues {

using namespace ProbeValues;
using Ostrel::Physics2D::Dynamics::Body;
using Ostrel::Physics2D::Dynamics::BodyDef;
using Ostrel::Physics2D::Dynamics::BodyType;
using Ostrel::Physics2D::Dynamics::World;
using Platform::Fixed;
using Platform::FixedVector2;
using Platform::FormatException;
using Platform::Vector2;
namespace Shapes = Ostrel::Physics2D::Collision::Shapes;

float Float(const Json& v) {
    if (!v.is_number()) throw FormatException("Expected a number.");
    return v.get<float>();
}
Vector2 FloatPoint(const Json& v) {
    if (!v.is_array() || v.size() != 2) throw FormatException("Expected a point [x, y].");
    return {Float(v[0]), Float(v[1])};
}
FloatPoints ToFloatPoints(const Json& v) {
    if (!v.is_array()) throw FormatException("Expected an array of points.");
    FloatPoints points;
    for (const Json& p : v) points.push_back(FloatPoint(p));
    return points;
}
std::vector<FloatPoints> FloatPolygons(const Json& v) {
    if (!v.is_array()) throw FormatException("Expected an array of polygons.");
    std::vector<FloatPoints> polygons;
    for (const Json& p : v) polygons.push_back(ToFloatPoints(p));
    return polygons;
}
Json FromFloatPolygons(const std::vector<FloatPoints>& polygons) {
    Json out = Json::array();
    for (const auto& polygon : polygons) {
        Json points = Json::array();
        for (const Vector2& p : polygon) points.push_back(Json::array({p.x, p.y}));
        out.push_back(points);
    }
    return out;
}
std::vector<FixedVector2> ToPointArray(const Json& v) {
    if (!v.is_array()) throw FormatException("Expected an array of points.");
    std::vector<FixedVector2> points;
    for (const Json& p : v) points.push_back(ToPoint(p));
    return points;
}

std::shared_ptr<Shapes::Shape> ToShape(const Json& v) {
    // The keys are tried in the order circle, polygon, edge, so an object with both "circle" and
    // "polygon" becomes a circle. A value that is not an object contains no key and reaches the
    // throw at the end.
    if (v.contains("circle")) {
        auto circle = std::make_shared<Shapes::CircleShape>();
        circle->SetRadius(ToFixed(v["circle"]));
        // Without "center" the position keeps the shape's default.
        if (v.contains("center")) circle->Position = ToPoint(v["center"]);
        return circle;
    }
    if (v.contains("polygon")) {
        auto polygon = std::make_shared<Shapes::PolygonShape>();
        polygon->Set(ToPointArray(v["polygon"]));
        return polygon;
    }
    if (v.contains("edge")) {
        const auto ends = ToPointArray(v["edge"]);
        // The count is checked before ends[0] and ends[1] are read, as vector indexing checks
        // nothing.
        if (ends.size() != 2) throw FormatException("An edge is [v1, v2].");
        auto edge = std::make_shared<Shapes::EdgeShape>();
        edge->SetTwoSided(ends[0], ends[1]);
        return edge;
    }
    throw FormatException("Expected a shape {\"circle\": r}, {\"polygon\": [...]} or {\"edge\": [v1, v2]}.");
}

Json FromShape(const Shapes::Shape& shape) {
    // The static casts below rely on ShapeType matching the real class, so a case must cast only
    // to the class of its own kind.
    switch (shape.ShapeType()) {
        case Shapes::ShapeType::Circle: {
            const auto& circle = static_cast<const Shapes::CircleShape&>(shape);
            return Json{{"circle", FromFixed(circle.Radius())}, {"center", FromPoint(circle.Position)}};
        }
        case Shapes::ShapeType::Polygon: {
            Json points = Json::array();
            for (const FixedVector2& p : Shapes::PolygonShapeExtensions::GetVertices(static_cast<const Shapes::PolygonShape&>(shape))) {
                points.push_back(FromPoint(p));
            }
            return Json{{"polygon", points}};
        }
        case Shapes::ShapeType::Edge: {
            const auto& edge = static_cast<const Shapes::EdgeShape&>(shape);
            return Json{{"edge", Json::array({FromPoint(edge.Vertex1), FromPoint(edge.Vertex2)})}};
        }
        // Whatever is not a circle, polygon or edge is read as a chain. A new kind of shape needs
        // its own case above, because this cast is unchecked. ToShape has no "chain" key, so this
        // answer cannot be fed back as an argument.
        default: {
            Json points = Json::array();
            const auto& vertices = static_cast<const Shapes::ChainShape&>(shape).Vertices;
            for (int i = 0; i < vertices.Length(); ++i) points.push_back(FromPoint(vertices[i]));
            return Json{{"chain", points}};
        }
    }
}

Held<Body> ToBody(const Json& v, const std::shared_ptr<World>& world, Probe& probe) {
    if (v.is_string()) {
        // The holder is copied, so the caller shares ownership of the body and its world; the
        // world argument plays no part on this path.
        auto held = probe.Find<Held<Body>>(v.get<std::string>());
        if (!held) throw Platform::KeyNotFoundException("No body named " + v.get<std::string>() + ".");
        return *held;
    }
    if (!v.is_object()) throw FormatException("Expected a body object.");
    BodyDef def;
    if (v.contains("type")) {
        // A type that is not text matches none of the names and ends in the same exception as an
        // unknown one.
        const std::string type = v["type"].is_string() ? v["type"].get<std::string>() : "";
        if (type == "static") def.BodyType = BodyType::Static;
        else if (type == "kinematic") def.BodyType = BodyType::Kinematic;
        else if (type == "dynamic") def.BodyType = BodyType::Dynamic;
        else throw FormatException("A body's type is \"static\", \"kinematic\" or \"dynamic\".");
    }
    if (v.contains("position")) def.Position = ToPoint(v["position"]);
    if (v.contains("angle")) def.Angle = ToFixed(v["angle"]);
    auto body = world->CreateBody(def);
    if (v.contains("name")) body->Name = v["name"].get<std::string>();
    if (v.contains("userData")) body->UserData = Platform::Value(v["userData"].get<std::string>());
    if (v.contains("fixtures")) {
        for (const Json& f : v["fixtures"]) {
            Platform::Value userData;
            if (f.contains("userData")) userData = Platform::Value(f["userData"].get<std::string>());
            // The shape keys sit in the fixture object itself, so f is passed whole to ToShape. A
            // missing density means 0, and missing user data passes an empty Value.
            auto fixture = body->CreateFixture(ToShape(f), f.contains("density") ? ToFixed(f["density"]) : Fixed(0), userData);
            if (f.value("sensor", false)) fixture->SetIsSensor(true);
        }
    }
    // The world comes first in the holder, so on destruction the body is released before it.
    return {world, body};
}

}  // namespace Corvane::Tools::BridgeValues
