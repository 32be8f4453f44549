// The physics bridge's plain-value calls of the probe: integer bridge units, constraints,
// outlines, clip queries, matrices and the position order (kept objects: body_calls.cpp).
#include <memory>

#include "physics/bridge/clip_helper.h"
#include "physics/bridge/constraints.h"
#include "physics/bridge/engine_settings.h"
#include "physics/bridge/game_bridge.h"
#include "physics/bridge/position_comparer.h"
#include "physics/bridge/shape_helper.h"
#include "physics/bridge/utils.h"
#include "physics/dynamics/world.h"
#include "platform/base/errors.h"
#include "tools/physics_probe/bridge_values.h"
#include "tools/physics_probe/probe.h"

namespace Corvane::Tools {

using namespace ProbeValues;
using namespace BridgeValues;
using Ostrel::ClipHelper;
using Ostrel::FSHelper;
using Ostrel::Physics2D::Dynamics::Body;
using Ostrel::Physics2D::Dynamics::BodyDef;
using Ostrel::Physics2D::Dynamics::BodyType;
using Ostrel::Physics2D::Dynamics::World;
using Platform::FixedVector2;
using Platform::FormatException;
using Platform::Vector2;

namespace {

Json Hit(const FixedVector2& hit) { return FromPoint(hit); }

// Floats [x, y] or [x, y, z].
std::vector<float> Floats(const Json& v, size_t lo, size_t hi) {
    // Both ends are inclusive and checked before any element is read, so callers can index up to
    // lo - 1 without a further test. With lo 2 and hi 3 the message reads "Expected 2 or 3
    // numbers."; with 4 and 4 it reads "Expected 4 numbers."
    if (!v.is_array() || v.size() < lo || v.size() > hi) {
        throw FormatException("Expected " + std::to_string(lo) + (lo == hi ? "" : " or " + std::to_string(hi)) + " numbers.");
    }
    std::vector<float> out;
    // Float refuses an element that is not a number, so text or null inside the array ends the
    // call with a FormatException.
    for (const Json& n : v) out.push_back(Float(n));
    return out;
}
// Answers the stored integers of the fixed-point values instead of decimals, so two results that
// differ by a single raw unit stay distinguishable in the JSON.
Json Raw(std::initializer_list<Platform::Fixed> values) {
    Json out = Json::array();
    for (Platform::Fixed f : values) out.push_back(f.RawValue());
    return out;
}

// Columns ex and ey.
Json FromMatrix(const Ostrel::Matrix2x2Extensions::Matrix2x2& m) { return Json{{"ex", FromPoint(m.Ex)}, {"ey", FromPoint(m.Ey)}}; }

// The hit point with the overlap pieces behind it.
Json Query(const FSHelper::PointList& border, const Body& target, Vector2 start) {
    // Clip hands its result back through hit. The answer carries whatever Clip leaves there and
    // has no separate field for a miss.
    FixedVector2 hit;
    FSHelper::Clip(border, &target, start, hit);
    // The pieces come from a second, independent clip: the target's solid outlines are the first
    // operand and the border, wrapped as a list of one polygon, is the second. Swapping them would
    // no longer match the order used by the other clip calls.
    return Json{{"hit", Hit(hit)},
                {"pieces", FromFloatPolygons(ClipHelper::clip(FSHelper::SolidOutlines(target), {border}))}};
}

}  // namespace

void RegisterBridgeCalls(Probe& probe) {
    // The calls on kept objects are registered through the same probe, so one registration call
    // gives a caller both groups.
    RegisterBridgeObjectCalls(probe);
    probe.Add("PhysicsBodyExtensions.UpdateBodyTransform", [](ProbeCall& c) {
        // Text as the first argument is the id of a kept body and selects the stateful form.
        // Otherwise the three arguments are integers applied to a body that exists only for this
        // call.
        if (Arg(c.args, 0).is_string()) return UpdateKeptBodyTransform(c);
        // The world is declared before the body, so on return the body handle is released first
        // and the world after it.
        World world;
        auto body = world.CreateBody(BodyDef{});
        Ostrel::PhysicsBodyExtensions::UpdateBodyTransform(*body, ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)));
        int64_t x, y, r;
        // Reading back after the update shows the round trip: x, y and r come out of
        // GetXYAndAngle, while angleRaw is taken straight from the body. The two angle fields
        // therefore expose both sides of the conversion.
        Ostrel::PhysicsBodyExtensions::GetXYAndAngle(*body, x, y, r);
        return Json{{"x", x}, {"y", y}, {"angleRaw", body->GetAngle().RawValue()}, {"degreesRaw", r}};
    });
    probe.Add("ConstraintTransform.SetTRS", [](ProbeCall& c) {
        // The same split as for UpdateBodyTransform: id text goes to the kept constraint, plain
        // values build a parent and a child for this one call.
        if (Arg(c.args, 0).is_string()) return SetKeptTRS(c);
        World world;
        BodyDef def;
        def.Position = ToPoint(Arg(c.args, 0));
        // The parent's angle is given in degrees here and converted, so 90 becomes about 1.5708.
        // The "angle" of a body object read by ToBody is in radians and is not converted.
        def.Angle = ToFixed(Arg(c.args, 1)) * Platform::FixedMath::Deg2Rad;
        auto parent = world.CreateBody(def);
        // The flip is applied before the constraint is built, so both the constructor and SetTRS
        // see the parent in its final state.
        if (Arg(c.args, 2).get<bool>()) Ostrel::Physics2D::Dynamics::BodyExtensions::FlipX(*parent, true);
        // The definition is reused, so it is reset first; without this the child would start with
        // the parent's position and angle.
        def = BodyDef{};
        def.BodyType = BodyType::Dynamic;
        auto child = world.CreateBody(def);
        Ostrel::Physics2D::ConstraintTransform constraint(parent, child);
        const Json& trs = Arg(c.args, 3);
        // The size is checked before indexing because reading past the end of a const JSON array
        // is undefined, not an exception.
        if (!trs.is_array() || trs.size() != 5) throw FormatException("Expected [x, y, angle, scaleX, scaleY].");
        constraint.SetTRS(ToInt(trs[0]), ToInt(trs[1]), ToInt(trs[2]), ToInt(trs[3]), ToInt(trs[4]));
        // SetTRS returns its effect through the child, so the answer is read from the child body
        // and not from the constraint.
        return Json{{"position", FromPoint(child->GetPosition())}, {"angle", FromFixed(child->GetAngle())}, {"flip", child->IsFlipX}};
    });
    probe.Add("OstrelConfig.PairIndex", [](ProbeCall& c) {
        return Json(Ostrel::OstrelConfig::PairIndex(ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("OstrelConfig.GetIgnoreLayerCollision", [](ProbeCall& c) {
        // The settings: {"physics2DEnabled", "physics3DEnabled", "ignore2D": [[a, b], ...], "ignore3D": [...]}.
        const Json& v = c.args.size() > 2 ? Arg(c.args, 2) : Json::object();
        // The settings object is the optional third argument. Without it, or without its keys,
        // both engines count as enabled and mark sets no ignored pair, so a call with two layers
        // alone tests the defaults.
        Ostrel::OstrelConfig config;
        config.physics2DEnabled = v.value("physics2DEnabled", true);
        config.physics3DEnabled = v.value("physics3DEnabled", true);
        // The matrix parameter is generic so that one lambda fills both the 2D and the 3D table; a
        // missing key gives an empty list and leaves the table as it was.
        auto mark = [&v](const char* key, auto& matrix) {
            for (const Json& pair : v.value(key, Json::array())) {
                const int index = Ostrel::OstrelConfig::PairIndex(ToInt(pair.at(0)), ToInt(pair.at(1)));
                // The index is tested before the write, since a negative one would turn into a
                // huge offset in the cast below and land outside the table. The probe answers such
                // a pair with an exception.
                if (index < 0 || index >= Ostrel::OstrelConfig::COLLISION_TOGGLES) throw Platform::IndexOutOfRangeException();
                matrix[static_cast<size_t>(index)] = true;
            }
        };
        mark("ignore2D", config.physics2DIgnoreMatrix);
        mark("ignore3D", config.physics3DIgnoreMatrix);
        return Json(config.GetIgnoreLayerCollision(ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("LayerCollisionMatrix.CollisionEnabled", [](ProbeCall& c) {
        return Json(Ostrel::LayerCollisionMatrix::CollisionEnabled(ToInt(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("FSHelper.GetPoints", [](ProbeCall& c) {
        // The shape is held in a local because GetPoints takes it by reference and needs it alive
        // for the whole call.
        const auto shape = ToShape(Arg(c.args, 2));
        // GetPoints gives a single outline; the braces wrap it as a list of one, so the answer is
        // nested like that of the calls with several polygons.
        return FromFloatPolygons({FSHelper::GetPoints(ToPoint(Arg(c.args, 0)), ToFixed(Arg(c.args, 1)), *shape)});
    });
    probe.Add("FSHelper.ClipRectangle", [](ProbeCall& c) {
        // The new world is shared with the returned holder, which keeps it alive during the query.
        // When the argument is the id of a kept body, the new world stays unused and the body's
        // own world is held instead.
        auto target = ToBody(Arg(c.args, 4), std::make_shared<World>(), c.probe);
        const float minX = Float(Arg(c.args, 0)), minY = Float(Arg(c.args, 1));
        const float maxX = Float(Arg(c.args, 2)), maxY = Float(Arg(c.args, 3));
        // The corners run around the box in order: 0, 0, 2, 1 gives (0,0), (2,0), (2,1), (0,1),
        // counterclockwise with y up. Giving minX greater than maxX alone would reverse that
        // direction, as nothing sorts the values.
        return Query({{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}, *target.object, FloatPoint(Arg(c.args, 5)));
    });
    probe.Add("FSHelper.ClipCircle", [](ProbeCall& c) {
        auto target = ToBody(Arg(c.args, 3), std::make_shared<World>(), c.probe);
        // The circle is turned into a point outline first, so it passes through the same Query as
        // the rectangle.
        return Query(FSHelper::CirclePoints(Float(Arg(c.args, 0)), Float(Arg(c.args, 1)), Float(Arg(c.args, 2))),
                     *target.object, FloatPoint(Arg(c.args, 4)));
    });
    probe.Add("FSHelper.ClipBodies", [](ProbeCall& c) {
        // Two bodies described by value share this world; a body given by id stays in the one it
        // was kept with.
        auto world = std::make_shared<World>();
        auto a = ToBody(Arg(c.args, 0), world, c.probe);
        auto b = ToBody(Arg(c.args, 1), world, c.probe);
        FixedVector2 hit;
        FSHelper::Clip(a.object.get(), b.object.get(), hit);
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
    probe.Add("ClipHelper.createPolygons", [](ProbeCall& c) {
        Json out = Json::array();
        // These points are written from their own X and Y members, since they are not the float
        // vectors that FromFloatPolygons accepts.
        for (const auto& path : ClipHelper::createPolygons(FloatPolygons(Arg(c.args, 0)))) {
            Json points = Json::array();
            for (const auto& p : path) points.push_back(Json::array({p.X, p.Y}));
            out.push_back(points);
        }
        return out;
    });
    probe.Add("ShapeCastOutputExtensions.GetEndPos", [](ProbeCall& c) {
        // Lambda is the one field filled in; the rest of the output keeps its default state, so
        // this call tests GetEndPos for that input alone.
        Ostrel::ShapeCastOutputExtensions::Output output;
        output.Lambda = ToFixed(Arg(c.args, 2));
        FixedVector2 end;
        Ostrel::ShapeCastOutputExtensions::GetEndPos(output, ToPoint(Arg(c.args, 0)), ToPoint(Arg(c.args, 1)), end);
        return FromPoint(end);
    });
    probe.Add("Matrix2x2Extensions.SetRS", [](ProbeCall& c) {
        Ostrel::Matrix2x2Extensions::Matrix2x2 m;
        Ostrel::Matrix2x2Extensions::SetRS(ToFixed(Arg(c.args, 0)), ToPoint(Arg(c.args, 1)), m);
        return FromMatrix(m);
    });
    probe.Add("Matrix2x2Extensions.CreateRotationZS", [](ProbeCall& c) {
        Ostrel::Matrix2x2Extensions::Matrix2x2 m;
        Ostrel::Matrix2x2Extensions::CreateRotationZS(ToFixed(Arg(c.args, 0)), ToFixed(Arg(c.args, 1)), m);
        return FromMatrix(m);
    });
    probe.Add("Matrix2x2Extensions.Mul", [](ProbeCall& c) {
        const Json& m = Arg(c.args, 0);
        // Both columns are confirmed before they are read, because looking up a missing key in a
        // const JSON object is undefined.
        if (!m.is_object() || !m.contains("ex") || !m.contains("ey")) throw FormatException("A matrix is {\"ex\": point, \"ey\": point}.");
        FixedVector2 out;
        Ostrel::Matrix2x2Extensions::Mul({ToPoint(m["ex"]), ToPoint(m["ey"])}, ToPoint(Arg(c.args, 1)), out);
        return FromPoint(out);
    });
    // Engine float values to Fixed (answered raw) and back.
    probe.Add("Utils.ToFixedVector2", [](ProbeCall& c) {
        // The number of elements picks the overload: [1, 2] runs the Vector2 form and [1, 2, 3]
        // the Vector3 form.
        const auto f = Floats(Arg(c.args, 0), 2, 3);
        const FixedVector2 v = f.size() == 2 ? Ostrel::Utils::ToFixedVector2(Vector2{f[0], f[1]})
                                             : Ostrel::Utils::ToFixedVector2(Platform::Vector3{f[0], f[1], f[2]});
        return Raw({v.x, v.y});
    });
    probe.Add("Utils.ToFixedVector", [](ProbeCall& c) {
        const auto f = Floats(Arg(c.args, 0), 2, 3);
        const auto v = f.size() == 2 ? Ostrel::Utils::ToFixedVector(Vector2{f[0], f[1]})
                                     : Ostrel::Utils::ToFixedVector(Platform::Vector3{f[0], f[1], f[2]});
        // Three components are answered even for a two-number input, which makes the z chosen by
        // the Vector2 overload visible.
        return Raw({v.x, v.y, v.z});
    });
    probe.Add("Utils.ToFixedQuaternion", [](ProbeCall& c) {
        const auto f = Floats(Arg(c.args, 0), 4, 4);
        const auto q = Ostrel::Utils::ToFixedQuaternion({f[0], f[1], f[2], f[3]});
        return Raw({q.x, q.y, q.z, q.w});
    });
    probe.Add("Utils.ToEngineVector3", [](ProbeCall& c) {
        const Json& v = Arg(c.args, 0);
        // The size test admits exactly 2 or 3, so the branch below may treat everything that is
        // not 2 as 3. The elements are read as fixed-point values, not through Floats, because
        // this conversion starts from Fixed.
        if (!v.is_array() || v.size() < 2 || v.size() > 3) throw FormatException("Expected 2 or 3 numbers.");
        const Platform::Vector3 out = v.size() == 2
                                          ? Ostrel::Utils::ToEngineVector3(ToPoint(v))
                                          : Ostrel::Utils::ToEngineVector3(Platform::FixedVector3(ToFixed(v[0]), ToFixed(v[1]), ToFixed(v[2])));
        return Json::array({out.x, out.y, out.z});
    });
    probe.Add("Utils.ToEngineVector2", [](ProbeCall& c) {
        const Vector2 out = Ostrel::Utils::ToEngineVector2(ToPoint(Arg(c.args, 0)));
        return Json::array({out.x, out.y});
    });
    probe.Add("Utils.ToQuaternion", [](ProbeCall& c) {
        const Json& v = Arg(c.args, 0);
        if (!v.is_array() || v.size() != 4) throw FormatException("Expected 4 numbers.");
        const auto q = Ostrel::Utils::ToQuaternion(Platform::FixedQuaternion(ToFixed(v[0]), ToFixed(v[1]), ToFixed(v[2]), ToFixed(v[3])));
        return Json::array({q.x, q.y, q.z, q.w});
    });
    probe.Add("Utils.ToEngineColor", [](ProbeCall& c) {
        const Json& v = Arg(c.args, 0);
        if (!v.is_array() || v.size() != 4) throw FormatException("Expected [a, r, g, b].");
        // Alpha changes place between input and answer: the argument starts with it, as FromArgb
        // expects, and the answer ends with it.
        const auto colour = Ostrel::Utils::ToEngineColor(
            Ostrel::Physics2D::Common::Color::FromArgb(ToInt(v[0]), ToInt(v[1]), ToInt(v[2]), ToInt(v[3])));
        return Json::array({colour.r, colour.g, colour.b, colour.a});
    });
    probe.Add("Utils.Abs", [](ProbeCall& c) {
        const auto f = Floats(Arg(c.args, 0), 3, 3);
        const Platform::Vector3 out = Ostrel::Utils::Abs({f[0], f[1], f[2]});
        return Json::array({out.x, out.y, out.z});
    });
    probe.Add("PositionComparer.Compare", [](ProbeCall& c) {
        return Json(Ostrel::PositionComparer::Compare(FloatPoint(Arg(c.args, 0)), FloatPoint(Arg(c.args, 1))));
    });
}

}  // namespace Corvane::Tools
