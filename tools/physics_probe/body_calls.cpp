// The physics bridge's stateful probe calls: worlds, bodies, fixtures and
// constraints kept between requests by the "id" of the request that made them,
// and the bridge operations on them; plus the shape builders.
#include <memory>

#include "physics/bridge/constraints.h"
#include "physics/bridge/game_bridge.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/world.h"
#include "platform/base/errors.h"
#include "platform/scene/colliders2d.h"
#include "tools/physics_probe/bridge_values.h"
#include "tools/physics_probe/probe.h"

namespace Corvane::Tools {

using namespace ProbeValues;
using namespace BridgeValues;
using Ostrel::FSHelper;
using Ostrel::PhysicsBodyExtensions;
using Ostrel::PhysicsFixtureExtensions;
using Ostrel::Physics2D::ConstraintHierarchy2D;
using Ostrel::Physics2D::ConstraintTransform;
using Ostrel::Physics2D::Dynamics::Body;
using Ostrel::Physics2D::Dynamics::BodyExtensions;
using Ostrel::Physics2D::Dynamics::Fixture;
using Ostrel::Physics2D::Dynamics::World;
using Platform::Fixed;
using Platform::FixedVector2;
using Platform::FormatException;
namespace Shapes = Ostrel::Physics2D::Collision::Shapes;

namespace {

// An object kept without a name could not be reached by a later request, so an empty id is an
// error here. Calls for which keeping is optional test c.id themselves.
const std::string& NeedId(const ProbeCall& c) {
    if (c.id.empty()) throw FormatException("This call keeps what it makes: give the request an \"id\".");
    return c.id;
}

// Strict on purpose of naming: a number or null is an error and is not turned into text.
std::string Text(const Json& v) {
    if (!v.is_string()) throw FormatException("Expected a text.");
    return v.get<std::string>();
}
// Takes JSON true and false alone; 0, 1 and "true" throw.
bool Bool(const Json& v) {
    if (!v.is_boolean()) throw FormatException("Expected true or false.");
    return v.get<bool>();
}

// Reads the name at the given argument and looks it up as a Held<T>, throwing when nothing is
// found. The reference points into the entry the probe keeps, so use it before anything replaces
// that name.
template <class T>
Held<T>& Kept(ProbeCall& c, size_t index, const char* kind) {
    const std::string name = Text(Arg(c.args, index));
    auto held = c.probe.Find<Held<T>>(name);
    if (!held) throw Platform::KeyNotFoundException(std::string("No ") + kind + " named " + name + ".");
    return *held;
}
// Worlds are kept directly and not inside a Held, hence the separate lookup. It returns shared
// ownership, which the callers pass on to the bodies and fixtures they keep.
std::shared_ptr<World> KeptWorld(ProbeCall& c, size_t index) {
    const std::string name = Text(Arg(c.args, index));
    auto world = c.probe.Find<World>(name);
    if (!world) throw Platform::KeyNotFoundException("No world named " + name + ".");
    return world;
}
Body& BodyAt(ProbeCall& c, size_t index) { return *Kept<Body>(c, index, "body").object; }
Fixture& FixtureAt(ProbeCall& c, size_t index) { return *Kept<Fixture>(c, index, "fixture").object; }

// An empty value becomes null. A value of another type has no JSON form here, so a fixed text
// marks that something is present.
Json FromValue(const Platform::Value& v) {
    if (v.Is<std::string>()) return v.Get<std::string>();
    return v.HasValue() ? Json("<not a text>") : Json();
}

Json FixtureState(const Fixture& f) {
    return Json{{"shape", FromShape(*f.Shape)}, {"sensor", f.IsSensor()}, {"friction", FromFixed(f.Friction)},
                {"restitution", FromFixed(f.Restitution)}, {"name", f.Name}, {"userData", FromValue(f.UserData)}};
}

// A snapshot taken after a call. Position and angle appear twice, converted and as raw fixed-point
// integers, so that two runs can be compared to the last bit. Fixtures are given as a count.
Json BodyState(const Body& b) {
    return Json{{"position", FromPoint(b.GetPosition())},
                {"x", b.GetPosition().x.RawValue()},
                {"y", b.GetPosition().y.RawValue()},
                {"angle", FromFixed(b.GetAngle())},
                {"angleRaw", b.GetAngle().RawValue()},
                {"flip", b.IsFlipX},
                {"enabled", b.IsEnabled()},
                {"awake", b.IsAwake()},
                {"disposed", b.IsDisposed()},
                {"fixedRotation", b.IsFixedRotation()},
                {"mass", FromFixed(b.Mass())},
                {"inertia", FromFixed(b.Inertia())},
                {"gravityScale", FromFixed(b.GravityScale)},
                {"linearDamping", FromFixed(b.LinearDamping())},
                {"angularDamping", FromFixed(b.AngularDamping())},
                {"windScale", FromFixed(b.WindScale)},
                {"name", b.Name},
                {"userData", FromValue(b.UserData)},
                {"fixtures", b.Fixtures.size()}};
}

// The answer for a fixture a call made: its state, kept under the request's id
// when one is given; null when the world was locked.
Json KeepFixture(ProbeCall& c, const std::shared_ptr<World>& world, const std::shared_ptr<Fixture>& f) {
    if (!f) return nullptr;
    // The fixture is stored together with its world, so the world stays alive as long as the
    // fixture is kept, even if its own id is reused.
    if (!c.id.empty()) c.probe.Keep(c.id, std::make_shared<Held<Fixture>>(Held<Fixture>{world, f}));
    return FixtureState(*f);
}

template <class C>
Json ConstraintState(const C& constraint) {
    Json out{{"child", BodyState(*constraint.child)}};
    // Settled at compile time: for the other constraint type this block is not compiled, so that
    // type needs no childOffset member.
    if constexpr (std::is_same_v<C, ConstraintHierarchy2D>) {
        out["offset"] = FromPoint(constraint.childOffset);
        out["offsetRaw"] = Json::array({constraint.childOffset.x.RawValue(), constraint.childOffset.y.RawValue()});
    }
    return out;
}

// Adds the PostStep call for one constraint type; the type name in front gives
// "ConstraintTransform.PostStep", for example. The handler runs PostStep on its own, without
// stepping the world, and answers its result.
template <class C>
void RegisterConstraint(Probe& probe, const std::string& type) {
    probe.Add(type + ".PostStep", [](ProbeCall& c) { return Json(Kept<C>(c, 0, "constraint").object->PostStep()); });
}

// Runs build on a collider of type C (with v's "offset") on a scene object
// that lives for the call only.
struct ScopedObject {
    // The destructor removes the object, so it also leaves the scene when reading the input or
    // building the shape throws.
    Platform::Ref<Platform::SceneObject> go = Platform::SceneObject::Create("probe collider");
    ~ScopedObject() { Platform::SceneObject::Destroy(go); }
};
// C is named by the caller and Build is deduced. The offset is set before build runs, because the
// shape is read from the collider there. Build must return finished JSON, since the collider is
// gone once this function returns.
template <class C, class Build>
Json OnCollider(const Json& v, Build&& build) {
    ScopedObject holder;
    auto collider = holder.go->AddComponent<C>();
    if (v.contains("offset")) collider->offset = FloatPoint(v["offset"]);
    return build(v, *collider);
}

}  // namespace

// Passes three integers to the bridge and then reads the body back, so the answer shows what was
// stored and not what was asked for. angleRaw comes from the body itself, degreesRaw from the
// bridge's reader.
Json BridgeValues::UpdateKeptBodyTransform(ProbeCall& c) {
    Body& b = BodyAt(c, 0);
    PhysicsBodyExtensions::UpdateBodyTransform(b, ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)), ToInt(Arg(c.args, 3)));
    int64_t x, y, r;
    PhysicsBodyExtensions::GetXYAndAngle(b, x, y, r);
    return Json{{"x", x}, {"y", y}, {"angleRaw", b.GetAngle().RawValue()}, {"degreesRaw", r}};
}

// Works on a kept ConstraintTransform and passes five integers on in the order given. The answer
// is the child's state right after the call.
Json BridgeValues::SetKeptTRS(ProbeCall& c) {
    auto& constraint = *Kept<ConstraintTransform>(c, 0, "constraint").object;
    constraint.SetTRS(ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)), ToInt(Arg(c.args, 3)), ToInt(Arg(c.args, 4)), ToInt(Arg(c.args, 5)));
    return ConstraintState(constraint);
}

// Registers the handlers by name. They run later, once per request: arguments are read by
// position, kept objects are looked up, the bridge is called and a snapshot is returned. Because
// they outlive this function, they must not refer to its locals.
void RegisterBridgeObjectCalls(Probe& probe) {
    // Worlds and bodies.
    probe.Add("World.Create", [](ProbeCall& c) {
        // With no arguments the gravity is (0, -10).
        auto world = std::make_shared<World>(c.args.empty() ? FixedVector2(Fixed(0), Fixed(-10)) : ToPoint(Arg(c.args, 0)));
        c.probe.Keep(NeedId(c), world);
        return FromPoint(world->Gravity);
    });
    probe.Add("World.CreateBody", [](ProbeCall& c) {
        auto world = KeptWorld(c, 0);
        if (!Arg(c.args, 1).is_object()) throw FormatException("Expected a body object.");
        // Checked before ToBody runs, so that a request without an id does not leave a body in the
        // world that nobody can name.
        const std::string& id = NeedId(c);
        auto made = ToBody(Arg(c.args, 1), world, c.probe);
        c.probe.Keep(id, std::make_shared<Held<Body>>(made));
        // value() returns a copy, or an empty array when the key is missing; binding it to a const
        // reference keeps it alive until the handler ends.
        const Json& fixtures = Arg(c.args, 1).value("fixtures", Json::array());
        // Pairs the described fixtures with the made ones by index, so it relies on ToBody keeping
        // their order. Testing both sizes matters when the counts differ: with three descriptions
        // and two fixtures, the third is skipped.
        for (size_t i = 0; i < fixtures.size() && i < made.object->Fixtures.size(); ++i) {
            if (fixtures[i].contains("id")) {
                c.probe.Keep(Text(fixtures[i]["id"]), std::make_shared<Held<Fixture>>(Held<Fixture>{world, made.object->Fixtures[i]}));
            }
        }
        return BodyState(*made.object);
    });
    probe.Add("World.Step", [](ProbeCall& c) {
        auto world = KeptWorld(c, 0);
        const int steps = c.args.size() > 1 ? ToInt(Arg(c.args, 1)) : 1;
        // The step length is a fixed-point division, so it is the same on every machine; 60 steps
        // make about one second, as 1/60 is rounded. Zero or a negative number of steps does
        // nothing and still answers the counts.
        for (int i = 0; i < steps; ++i) world->Step(Fixed(1) / Fixed(60), 8, 3);
        return Json{{"bodies", world->BodyCount()}, {"constraints", world->bodyConstraints.size()}};
    });
    probe.Add("World.DestroyBody", [](ProbeCall& c) {
        auto world = KeptWorld(c, 0);
        // The probe's own entry is not removed here, so the body's id can still be looked up
        // afterwards, and its state has a "disposed" field to show what happened.
        world->DestroyBody(Kept<Body>(c, 1, "body").object);
        return Json(world->BodyCount());
    });
    probe.Add("Body.Get", [](ProbeCall& c) { return BodyState(BodyAt(c, 0)); });
    probe.Add("Body.SetName", [](ProbeCall& c) {
        Body& b = BodyAt(c, 0);
        b.Name = Text(Arg(c.args, 1));
        return BodyState(b);
    });
    probe.Add("Body.SetIsEnabled", [](ProbeCall& c) {
        Body& b = BodyAt(c, 0);
        b.SetIsEnabled(Bool(Arg(c.args, 1)));
        return BodyState(b);
    });
    probe.Add("Body.AddBodyConstraint", [](ProbeCall& c) {
        Body& b = BodyAt(c, 0);
        const std::string name = Text(Arg(c.args, 1));
        // The name may belong to either constraint type, and entries are looked up by their exact
        // type, so both are tried in turn. This relies on Find giving null for an entry of the
        // other type.
        if (auto h = c.probe.Find<Held<ConstraintHierarchy2D>>(name)) {
            b.AddBodyConstraint(h->object);
        } else if (auto t = c.probe.Find<Held<ConstraintTransform>>(name)) {
            b.AddBodyConstraint(t->object);
        } else {
            throw Platform::KeyNotFoundException("No constraint named " + name + ".");
        }
        return Json(b.bodyConstraints.size());
    });
    probe.Add("BodyExtensions.FlipX", [](ProbeCall& c) {
        Body& b = BodyAt(c, 0);
        BodyExtensions::FlipX(b, Bool(Arg(c.args, 1)));
        return BodyState(b);
    });

    // PhysicsBodyExtensions on kept bodies; each answers the body's state
    // unless it reads a value.
    auto onBody = [&probe](const std::string& name, std::function<void(ProbeCall&, Body&)> act) {
        // act is copied into the stored handler, since the handler outlives this function. The
        // body is looked up before act runs, so an unknown name is reported ahead of a bad later
        // argument.
        probe.Add("PhysicsBodyExtensions." + name, [act](ProbeCall& c) {
            Body& b = BodyAt(c, 0);
            act(c, b);
            return BodyState(b);
        });
    };
    onBody("DestroyWeakness", [](ProbeCall&, Body& b) { PhysicsBodyExtensions::DestroyWeakness(b); });
    onBody("DestroyFixtureByUserData",
           [](ProbeCall& c, Body& b) { PhysicsBodyExtensions::DestroyFixtureByUserData(b, Text(Arg(c.args, 1))); });
    onBody("SetRestitutionFrictionWindScale", [](ProbeCall& c, Body& b) {
        PhysicsBodyExtensions::SetRestitutionFrictionWindScale(b, ToFixed(Arg(c.args, 1)), ToFixed(Arg(c.args, 2)),
                                                               ToFixed(Arg(c.args, 3)));
    });
    onBody("SetChildBodyActive", [](ProbeCall& c, Body& b) { PhysicsBodyExtensions::SetChildBodyActive(b, Text(Arg(c.args, 1))); });
    // Needs the body, four integers and a text; the seventh argument may be left out and is then
    // 0.
    onBody("UpdateBodyInfo", [](ProbeCall& c, Body& b) {
        PhysicsBodyExtensions::UpdateBodyInfo(b, ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)), ToInt(Arg(c.args, 3)),
                                              ToInt(Arg(c.args, 4)), Text(Arg(c.args, 5)),
                                              c.args.size() > 6 ? ToInt(Arg(c.args, 6)) : 0);
    });
    probe.Add("PhysicsBodyExtensions.CreateCircleFixture", [](ProbeCall& c) {
        // Takes the whole entry and not just the body, because KeepFixture needs the world to
        // store beside the new fixture.
        auto& held = Kept<Body>(c, 0, "body");
        return KeepFixture(c, held.world,
                           PhysicsBodyExtensions::CreateCircleFixture(*held.object, ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)),
                                                                      ToInt(Arg(c.args, 3))));
    });
    probe.Add("PhysicsBodyExtensions.CreatePolygonFixture", [](ProbeCall& c) {
        auto& held = Kept<Body>(c, 0, "body");
        const std::vector<FixedVector2> points = ToPointArray(Arg(c.args, 1));
        const int count = ToInt(Arg(c.args, 2));
        // The bridge gets a bare pointer and a count, so the range has to be checked here. The
        // negative test comes first, as -1 cast to size_t would be huge. With four points, a count
        // of 3 passes the first three and 5 throws.
        if (count < 0 || static_cast<size_t>(count) > points.size()) throw Platform::IndexOutOfRangeException();
        return KeepFixture(c, held.world, PhysicsBodyExtensions::CreatePolygonFixture(*held.object, points.data(), count));
    });
    probe.Add("PhysicsBodyExtensions.UpdateFixtureInfo", [](ProbeCall& c) {
        Fixture& f = FixtureAt(c, 0);
        PhysicsBodyExtensions::UpdateFixtureInfo(f, Bool(Arg(c.args, 1)), ToInt(Arg(c.args, 2)), ToInt(Arg(c.args, 3)),
                                                 Text(Arg(c.args, 4)));
        return FixtureState(f);
    });
    probe.Add("PhysicsBodyExtensions.GetGravityScale", [](ProbeCall& c) {
        // The bridge's readers answer through out parameters, so this and the following calls
        // declare locals, let the bridge fill them and convert them afterwards.
        Fixed result;
        PhysicsBodyExtensions::GetGravityScale(BodyAt(c, 0), result);
        return FromFixed(result);
    });
    probe.Add("PhysicsBodyExtensions.GetXY", [](ProbeCall& c) {
        // These have no starting value, so the answer depends on GetXY writing both.
        int64_t x, y;
        PhysicsBodyExtensions::GetXY(BodyAt(c, 0), x, y);
        return Json{{"x", x}, {"y", y}};
    });
    probe.Add("PhysicsBodyExtensions.GetXYAndAngle", [](ProbeCall& c) {
        int64_t x, y, r;
        PhysicsBodyExtensions::GetXYAndAngle(BodyAt(c, 0), x, y, r);
        return Json{{"x", x}, {"y", y}, {"r", r}};
    });
    probe.Add("PhysicsBodyExtensions.GetTransform", [](ProbeCall& c) {
        FixedVector2 position;
        Fixed rotation;
        int64_t x, y;
        // One call yields both forms, the fixed-point values and the integers, so the answer lets
        // them be compared with each other.
        PhysicsBodyExtensions::GetTransform(BodyAt(c, 0), position, rotation, x, y);
        return Json{{"position", FromPoint(position)}, {"rotation", FromFixed(rotation)}, {"x", x}, {"y", y}};
    });
    probe.Add("PhysicsBodyExtensions.GetPosition", [](ProbeCall& c) {
        FixedVector2 position;
        PhysicsBodyExtensions::GetPosition(BodyAt(c, 0), position);
        return FromPoint(position);
    });
    probe.Add("PhysicsBodyExtensions.GetAngle", [](ProbeCall& c) {
        Fixed rotation;
        PhysicsBodyExtensions::GetAngle(BodyAt(c, 0), rotation);
        return FromFixed(rotation);
    });
    probe.Add("PhysicsBodyExtensions.GetVelocity", [](ProbeCall& c) {
        FixedVector2 v;
        int64_t x, y;
        PhysicsBodyExtensions::GetVelocity(BodyAt(c, 0), v, x, y);
        return Json{{"velocity", FromPoint(v)}, {"x", x}, {"y", y}};
    });
    probe.Add("PhysicsBodyExtensions.GetInternalFixtures", [](ProbeCall& c) {
        // Started as an array so that a body without such fixtures answers [] and not null.
        Json out = Json::array();
        for (const auto& f : PhysicsBodyExtensions::GetInternalFixtures(BodyAt(c, 0))) out.push_back(FixtureState(*f));
        return out;
    });

    // PhysicsFixtureExtensions on kept fixtures; the end points start at zero.
    probe.Add("PhysicsFixtureExtensions.GetVertexes", [](ProbeCall& c) {
        FixedVector2 v1, v2;
        PhysicsFixtureExtensions::GetVertexes(FixtureAt(c, 0), v1, v2);
        return Json{{"v1", FromPoint(v1)}, {"v2", FromPoint(v2)}};
    });
    probe.Add("PhysicsFixtureExtensions.GetEdgeNormal", [](ProbeCall& c) {
        // Answered as constructed if the bridge writes nothing for the fixture's shape.
        FixedVector2 normal;
        PhysicsFixtureExtensions::GetEdgeNormal(FixtureAt(c, 0), normal);
        return FromPoint(normal);
    });
    probe.Add("PhysicsFixtureExtensions.GetEdgeSlope", [](ProbeCall& c) {
        Fixed angle;
        PhysicsFixtureExtensions::GetEdgeSlope(FixtureAt(c, 0), angle);
        return FromFixed(angle);
    });

    // Constraints between kept bodies.
    probe.Add("ConstraintHierarchy2D.Create", [](ProbeCall& c) {
        // The first argument is the parent and the second the child; the constraint is kept along
        // with the parent's world.
        auto& parent = Kept<Body>(c, 0, "body");
        auto& child = Kept<Body>(c, 1, "body");
        auto constraint = std::make_shared<ConstraintHierarchy2D>(parent.object, child.object,
                                                                  c.args.size() > 2 ? ToPoint(Arg(c.args, 2)) : FixedVector2());
        // Keeping it gives it a name and nothing more. Body.AddBodyConstraint is the call that
        // attaches it to a body.
        c.probe.Keep(NeedId(c), std::make_shared<Held<ConstraintHierarchy2D>>(Held<ConstraintHierarchy2D>{parent.world, constraint}));
        return ConstraintState(*constraint);
    });
    probe.Add("ConstraintHierarchy2D.SetOffset", [](ProbeCall& c) {
        auto& constraint = *Kept<ConstraintHierarchy2D>(c, 0, "constraint").object;
        // The integers go to the bridge unscaled. The answer holds the resulting offset in
        // converted and raw form, which shows how they were scaled.
        constraint.SetOffset(ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)), c.args.size() > 3 ? ToInt(Arg(c.args, 3)) : 10000);
        return ConstraintState(constraint);
    });
    RegisterConstraint<ConstraintHierarchy2D>(probe, "ConstraintHierarchy2D");
    probe.Add("ConstraintTransform.Create", [](ProbeCall& c) {
        auto& parent = Kept<Body>(c, 0, "body");
        // Takes no offset, unlike the hierarchy constraint; its numbers are given later through
        // SetKeptTRS.
        auto constraint = std::make_shared<ConstraintTransform>(parent.object, Kept<Body>(c, 1, "body").object);
        c.probe.Keep(NeedId(c), std::make_shared<Held<ConstraintTransform>>(Held<ConstraintTransform>{parent.world, constraint}));
        return ConstraintState(*constraint);
    });
    RegisterConstraint<ConstraintTransform>(probe, "ConstraintTransform");

    // The upload array and the shape builders.
    probe.Add("FSHelper.SetVertices", [](ProbeCall& c) {
        const int i = ToInt(Arg(c.args, 0));
        // Writes into a static array shared by all requests. The value stays there for a later
        // GetPolygonShapesByVerts call with null vertices, so filling the array and building from
        // it take several requests in order.
        FSHelper::SetVertices(i, ToInt(Arg(c.args, 1)), ToInt(Arg(c.args, 2)));
        return FromPoint(FSHelper::vertices[static_cast<size_t>(i)]);
    });
    probe.Add("FSHelper.GetPolygonShapesByVerts", [](ProbeCall& c) {
        const Json& verts = Arg(c.args, 0);
        const int count = c.args.size() > 1 ? ToInt(Arg(c.args, 1)) : 0;
        const std::vector<FixedVector2> given = verts.is_null() ? std::vector<FixedVector2>{} : ToPointArray(verts);
        // Null vertices select the shared array filled by SetVertices; otherwise the request's own
        // points are used. A missing count is passed on as 0.
        const auto shapes = verts.is_null() ? FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, count)
                                            : FSHelper::GetPolygonShapesByVerts(given, count);
        Json out = Json::array();
        for (const auto& s : shapes) {
            // The polygon is copied into the answer before the shape is handed back, because a
            // returned shape may be reused.
            out.push_back(FromShape(*s)["polygon"]);
            FSHelper::ReturnShape(s);
        }
        return out;
    });
    probe.Add("FSHelper.GetBoxShape", [](ProbeCall& c) {
        return OnCollider<Platform::BoxCollider2D>(Arg(c.args, 0), [](const Json& v, Platform::BoxCollider2D& box) {
            // Without a "size" the collider keeps its default, so the answer then shows the shape
            // of an untouched box.
            if (v.contains("size")) box.size = FloatPoint(v["size"]);
            return FromShape(*FSHelper::GetBoxShape(&box));
        });
    });
    probe.Add("FSHelper.GetCircleShape", [](ProbeCall& c) {
        const bool usePool = c.args.size() > 1 && Bool(Arg(c.args, 1));
        return OnCollider<Platform::CircleCollider2D>(Arg(c.args, 0), [usePool](const Json& v, Platform::CircleCollider2D& circle) {
            if (v.contains("radius")) circle.radius = Float(v["radius"]);
            const auto shape = FSHelper::GetCircleShape(&circle, usePool);
            Json out = FromShape(*shape);
            // A shape goes back only if it was asked for from the pool, and only after out holds
            // its values.
            if (usePool) FSHelper::ReturnShape(shape);
            return out;
        });
    });
    probe.Add("FSHelper.GetPolygonShape", [](ProbeCall& c) {
        const bool usePool = c.args.size() > 1 && Bool(Arg(c.args, 1));
        return OnCollider<Platform::PolygonCollider2D>(Arg(c.args, 0), [usePool](const Json& v, Platform::PolygonCollider2D& polygon) {
            if (v.contains("paths")) polygon.paths = FloatPolygons(v["paths"]);
            Json out = Json::array();
            // One collider can give several shapes, so the answer is an array. As with the circle,
            // a pooled shape is described first and then returned.
            for (const auto& s : FSHelper::GetPolygonShape(&polygon, usePool)) {
                out.push_back(FromShape(*s)["polygon"]);
                if (usePool) FSHelper::ReturnShape(s);
            }
            return out;
        });
    });
    probe.Add("FSHelper.LocalTranslatedVec3", [](ProbeCall& c) {
        const Json& input = Arg(c.args, 0);
        const Json& object = Arg(c.args, 1);
        auto go = Platform::SceneObject::Create("probe object");
        // at() throws when the array has fewer than three elements, where plain indexing on a
        // const value would not check.
        const auto vec3 = [](const Json& v) { return Platform::Vector3{Float(v.at(0)), Float(v.at(1)), Float(v.at(2))}; };
        // Position and rotation are optional and set before the translation, which reads them from
        // the object. A missing one leaves the new object's default.
        if (object.contains("position")) go->GetTransform()->SetLocalPosition(vec3(object["position"]));
        if (object.contains("euler")) go->GetTransform()->SetLocalRotation(Platform::QuaternionFromEuler(vec3(object["euler"])));
        const Platform::Vector3 out = FSHelper::LocalTranslatedVec3(vec3(input), go.Get());
        Platform::SceneObject::Destroy(go);
        return Json::array({out.x, out.y, out.z});
    });

    // The clip query of a kept fixture against a body.
    probe.Add("FSHelper.ClipFixture", [](ProbeCall& c) {
        Fixture& f = FixtureAt(c, 0);
        // The target is built in a fresh world of its own, so the query adds nothing to the world
        // that the kept fixture belongs to.
        auto target = ToBody(Arg(c.args, 1), std::make_shared<World>(), c.probe);
        FixedVector2 hit;
        FSHelper::Clip(&f, target.object.get(), hit);
        return FromPoint(hit);
    });
}

}  // namespace Corvane::Tools
