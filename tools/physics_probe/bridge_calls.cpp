// The physics bridge's calls of the probe: integer bridge units, constraints,
// outlines, clip queries and the position order.
#include <memory>

#include "physics/bridge/clip_helper.h"
#include "physics/bridge/constraints.h"
#include "physics/bridge/engine_settings.h"
#include "physics/bridge/game_bridge.h"
#include "physics/bridge/position_comparer.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/world.h"
#include "platform/base/errors.h"
#include "tools/physics_probe/probe.h"

namespace Corvane::Tools {

using namespace ProbeValues;
using Ostrel::ClipHelper;
using Ostrel::FSHelper;
using Ostrel::Physics2D::Dynamics::Body;
using Ostrel::Physics2D::Dynamics::BodyDef;
using Ostrel::Physics2D::Dynamics::BodyType;
using Ostrel::Physics2D::Dynamics::World;
using Platform::Fixed;
using Platform::FixedVector2;
using Platform::FormatException;
using Platform::Vector2;
namespace Shapes = Ostrel::Physics2D::Collision::Shapes;

namespace {

float Float(const Json& v) {
    if (!v.is_number()) throw FormatException("Expected a number.");
    return v.get<float>();
}
Vector2 FloatPoint(const Json& v) {
    if (!v.is_array() || v.size() != 2) throw FormatException("Expected a point [x, y].");
    return {Float(v[0]), Float(v[1])};
}
Json FromFloatPoint(Vector2 p) { return Json::array({p.x, p.y}); }
FSHelper::PointList FloatPoints(const Json& v) {
    if (!v.is_array()) throw FormatException("Expected an array of points.");
    FSHelper::PointList points;
    for (const Json& p : v) points.push_back(FloatPoint(p));
    return points;
}
std::vector<FSHelper::PointList> FloatPolygons(const Json& v) {
    if (!v.is_array()) throw FormatException("Expected an array of polygons.");
    std::vector<FSHelper::PointList> polygons;
    for (const Json& p : v) polygons.push_back(FloatPoints(p));
    return polygons;
}
Json FromFloatPolygons(const std::vector<FSHelper::PointList>& polygons) {
    Json out = Json::array();
    for (const auto& polygon : polygons) {
        Json points = Json::array();
        for (const Vector2& p : polygon) points.push_back(FromFloatPoint(p));
        out.push_back(points);
    }
    return out;
}

// {"circle": radius, "center": point} or {"polygon": [points]} (convex, counter-clockwise).
std::shared_ptr<Shapes::Shape> ToShape(const Json& v) {
    if (v.contains("circle")) {
        auto circle = std::make_shared<Shapes::CircleShape>();
        circle->SetRadius(ToFixed(v["circle"]));
        if (v.contains("center")) circle->Position = ToPoint(v["center"]);
        return circle;
    }
    if (v.contains("polygon")) {
        std::vector<FixedVector2> points;
        for (const Json& p : v["polygon"]) points.push_back(ToPoint(p));
        auto polygon = std::make_shared<Shapes::PolygonShape>();
        polygon->Set(points);
        return polygon;
    }
    throw FormatException("Expected a shape {\"circle\": r} or {\"polygon\": [...]}.");
}

// A body: {"position": point, "angle": radians, "fixtures": [{shape..., "sensor": bool}]}.
struct ProbeBody {
    std::shared_ptr<World> world;
    std::shared_ptr<Body> body;
};
ProbeBody ToBody(const Json& v, const std::shared_ptr<World>& world) {
    if (!v.is_object()) throw FormatException("Expected a body object.");
    BodyDef def;
    if (v.contains("position")) def.Position = ToPoint(v["position"]);
    if (v.contains("angle")) def.Angle = ToFixed(v["angle"]);
    auto body = world->CreateBody(def);
    if (v.contains("fixtures")) {
        for (const Json& f : v["fixtures"]) {
            auto fixture = body->CreateFixture(ToShape(f), Fixed(0), {});
            if (f.value("sensor", false)) fixture->SetIsSensor(true);
        }
    }
    return {world, body};
}

Json Hit(const FixedVector2& hit) { return FromPoint(hit); }

// The hit point with the overlap pieces behind it.
Json Query(const FSHelper::PointList& border, const Body& target, Vector2 start) {
    FixedVector2 hit;
    FSHelper::Clip(border, &target, start, hit);
    return Json{{"hit", Hit(hit)},
                {"pieces", FromFloatPolygons(ClipHelper::clip(FSHelper::SolidOutlines(target), {border}))}};
}

}  // namespace

void RegisterBridgeCalls(Probe& probe) {
    probe.Add("PhysicsBodyExtensions.UpdateBodyTransform", [](ProbeCall& c) {
        World world;
        auto body = world.CreateBody(BodyDef{});
        Ostrel::PhysicsBodyExtensions::UpdateBodyTransform(*body, ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)));
        int64_t x, y, r;
        Ostrel::PhysicsBodyExtensions::GetXYAndAngle(*body, x, y, r);
        return Json{{"x", x}, {"y", y}, {"angleRaw", body->GetAngle().RawValue()}, {"degreesRaw", r}};
    });
    probe.Add("ConstraintTransform.SetTRS", [](ProbeCall& c) {
        World world;
        BodyDef def;
        def.Position = ToPoint(Arg(c.args, 0));
        def.Angle = ToFixed(Arg(c.args, 1)) * Platform::FixedMath::Deg2Rad;
        auto parent = world.CreateBody(def);
        if (Arg(c.args, 2).get<bool>()) Ostrel::Physics2D::Dynamics::BodyExtensions::FlipX(*parent, true);
        def = BodyDef{};
        def.BodyType = BodyType::Dynamic;
        auto child = world.CreateBody(def);
        Ostrel::Physics2D::ConstraintTransform constraint(parent, child);
        const Json& trs = Arg(c.args, 3);
        if (!trs.is_array() || trs.size() != 5) throw FormatException("Expected [x, y, angle, scaleX, scaleY].");
        constraint.SetTRS(ToInt(trs[0]), ToInt(trs[1]), ToInt(trs[2]), ToInt(trs[3]), ToInt(trs[4]));
        return Json{{"position", FromPoint(child->GetPosition())}, {"angle", FromFixed(child->GetAngle())}, {"flip", child->IsFlipX}};
    });
    probe.Add("OstrelConfig.PairIndex", [](ProbeCall& c) {
        return Json(Ostrel::OstrelConfig::PairIndex(ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("FSHelper.GetPoints", [](ProbeCall& c) {
        const auto shape = ToShape(Arg(c.args, 2));
        return FromFloatPolygons({FSHelper::GetPoints(ToPoint(Arg(c.args, 0)), ToFixed(Arg(c.args, 1)), *shape)});
    });
    probe.Add("FSHelper.ClipRectangle", [](ProbeCall& c) {
        auto target = ToBody(Arg(c.args, 4), std::make_shared<World>());
        const float minX = Float(Arg(c.args, 0)), minY = Float(Arg(c.args, 1));
        const float maxX = Float(Arg(c.args, 2)), maxY = Float(Arg(c.args, 3));
        return Query({{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}, *target.body, FloatPoint(Arg(c.args, 5)));
    });
    probe.Add("FSHelper.ClipCircle", [](ProbeCall& c) {
        auto target = ToBody(Arg(c.args, 3), std::make_shared<World>());
        return Query(FSHelper::CirclePoints(Float(Arg(c.args, 0)), Float(Arg(c.args, 1)), Float(Arg(c.args, 2))),
                     *target.body, FloatPoint(Arg(c.args, 4)));
    });
    probe.Add("FSHelper.ClipBodies", [](ProbeCall& c) {
        auto world = std::make_shared<World>();
        auto a = ToBody(Arg(c.args, 0), world);
        auto b = ToBody(Arg(c.args, 1), world);
        FixedVector2 hit;
        FSHelper::Clip(a.body.get(), b.body.get(), hit);
        return Hit(hit);
    });
    probe.Add("FSHelper.GetClipPosition", [](ProbeCall& c) {
        FixedVector2 hit;
        FSHelper::GetClipPosition(FloatPolygons(Arg(c.args, 0)), FloatPoint(Arg(c.args, 1)), FloatPoint(Arg(c.args, 2)), hit);
        return Hit(hit);
    });
    probe.Add("ClipHelper.clip", [](ProbeCall& c) {
        return FromFloatPolygons(ClipHelper::clip(FloatPolygons(Arg(c.args, 0)), FloatPolygons(Arg(c.args, 1))));
    });
    probe.Add("PositionComparer.Compare", [](ProbeCall& c) {
        return Json(Ostrel::PositionComparer::Compare(FloatPoint(Arg(c.args, 0)), FloatPoint(Arg(c.args, 1))));
    });
}

}  // namespace Corvane::Tools
