/*
 * Turns a JSON description into a physics world, and reduces a world to numbers that can be
 * compared. FromJson reads the settings, keeps the text and builds a trial world; Build parses the
 * kept text again on each call and returns a fresh world that the caller owns. Small readers such
 * as Num, Vec and Flag check the values and throw FormatException through Bad. Bodies are created
 * first, then the joints that refer to them by index, then the generators' content. WorldDigest
 * and BodyLines read raw fixed-point values, so comparing their output involves no rounding.
 */
#include "physics/dynamics/tools/scene.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/dynamics/joints/distance_joint.h"
#include "physics/dynamics/joints/prismatic_joint.h"
#include "physics/dynamics/joints/revolute_joint.h"
#include "physics/dynamics/joints/weld_joint.h"
#include "physics/dynamics/joints/wheel_joint.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics::Tools {

using nlohmann::json;
using namespace Collision::Shapes;
using Corvane::Platform::FormatException;

namespace {

// Marked noreturn so that functions returning a value, such as MakeShape and TypeOf, can end in a
// call to it without a return statement.
[[noreturn]] void Bad(const std::string& what) { throw FormatException("Bad scene: " + what); }

// Accepts a JSON integer, a JSON float or a string. The string forms avoid the detour through
// double: "1/60" divides Fixed(1) by Fixed(60), and "raw:" sets the stored value directly.
Fixed Num(const json& v, const char* what) {
    if (v.is_number_integer()) return Fixed(v.get<int64_t>());
    if (v.is_number_float()) return Fixed::FromDouble(v.get<double>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // stoll reports text without digits, or a value beyond 64 bits, with exceptions derived
        // from logic_error. The empty handler lets those cases fall through to Bad, which names
        // the field.
        try {
            // Base 0 makes stoll read the number's own prefix: raw:16 and raw:0x10 both give the
            // raw value 16.
            if (s.rfind("raw:", 0) == 0) return Fixed::FromRaw(std::stoll(s.substr(4), nullptr, 0));
            const auto slash = s.find('/');
            if (slash != std::string::npos) {
                return Fixed(std::stoll(s.substr(0, slash))) / Fixed(std::stoll(s.substr(slash + 1)));
            }
            return Fixed(std::stoll(s));
        } catch (const std::logic_error&) {
        }
    }
    Bad(std::string("number expected for ") + what);
}

// The fallback applies when the key is absent. A key that is present with a wrong type, null
// included, throws instead. The fallback forms of Vec, Flag and Int follow the same rule.
Fixed Num(const json& obj, const char* key, Fixed fallback) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Num(*it, key);
}

FixedVector2 Vec(const json& v, const char* what) {
    if (!v.is_array() || v.size() != 2) Bad(std::string("[x, y] expected for ") + what);
    return FixedVector2(Num(v[0], what), Num(v[1], what));
}

FixedVector2 Vec(const json& obj, const char* key, FixedVector2 fallback) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Vec(*it, key);
}

bool Flag(const json& obj, const char* key, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Bad(std::string("true or false expected for ") + key);
    return it->get<bool>();
}

// Refusing negative values is what lets AddJoint cast a body index to size_t, and the upper bound
// keeps the cast to int exact.
int Int(const json& obj, const char* key, int fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_number_integer()) Bad(std::string("integer expected for ") + key);
    const int64_t v = it->get<int64_t>();
    if (v < 0 || v > 1000000) Bad(std::string("out of range: ") + key);
    return static_cast<int>(v);
}

// Has no fallback, so a missing key throws. A list entry that is not an object fails here too,
// because find on it returns end; Build relies on this for the entries of its lists.
std::string Text(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) Bad(std::string("text expected for ") + key);
    return it->get<std::string>();
}

// Does not check how many points there are: an empty list gives an empty vector, and a caller that
// needs a minimum tests for it, as the chain case does.
std::vector<FixedVector2> Points(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) Bad(std::string("point list expected for ") + key);
    std::vector<FixedVector2> pts;
    for (const auto& p : *it) pts.push_back(Vec(p, key));
    return pts;
}

// Sizes of a box are half extents, so one without hx and hy is 1 by 1. Keys that the chosen kind
// does not read are ignored without an error.
std::shared_ptr<Shape> MakeShape(const json& f) {
    const std::string kind = Text(f, "shape");
    if (kind == "box") {
        auto box = std::make_shared<PolygonShape>();
        const Fixed hx = Num(f, "hx", Fixed::Half()), hy = Num(f, "hy", Fixed::Half());
        // Either key alone selects the long form; the other one then falls back to the origin or
        // to angle 0.
        if (f.contains("center") || f.contains("angle"))
            box->SetAsBox(hx, hy, Vec(f, "center", FixedVector2()), Num(f, "angle", Fixed(0)));
        else
            box->SetAsBox(hx, hy);
        return box;
    }
    if (kind == "circle") {
        auto circle = std::make_shared<CircleShape>();
        circle->SetRadius(Num(f, "radius", Fixed::Half()));
        circle->Position = Vec(f, "center", FixedVector2());
        return circle;
    }
    if (kind == "polygon") {
        auto poly = std::make_shared<PolygonShape>();
        const auto pts = Points(f, "vertices");
        poly->Set(pts);
        return poly;
    }
    if (kind == "edge") {
        auto edge = std::make_shared<EdgeShape>();
        edge->SetTwoSided(Vec(f, "v1", FixedVector2()), Vec(f, "v2", FixedVector2()));
        return edge;
    }
    if (kind == "chain") {
        auto chain = std::make_shared<ChainShape>();
        const auto pts = Points(f, "vertices");
        // Has to come before the CreateChain call, since front and back are undefined on an empty
        // vector.
        if (pts.size() < 2) Bad("a chain needs two vertices");
        if (Flag(f, "loop", false)) chain->CreateLoop(pts);
        else chain->CreateChain(pts, static_cast<int>(pts.size()), pts.front(), pts.back());
        return chain;
    }
    Bad("unknown shape " + kind);
}

BodyType TypeOf(const std::string& t) {
    if (t == "static") return BodyType::Static;
    if (t == "kinematic") return BodyType::Kinematic;
    if (t == "dynamic") return BodyType::Dynamic;
    Bad("unknown body type " + t);
}

// Used by the generators for a body with a single fixture. One shape may be passed to many calls,
// as AddPyramid does with its box. Fixture settings not given here keep the defaults of
// FixtureDef.
std::shared_ptr<Body> AddBody(World& world, BodyType type, FixedVector2 position, const std::shared_ptr<Shape>& shape,
                              Fixed density, Fixed friction) {
    BodyDef def;
    def.BodyType = type;
    def.Position = position;
    auto body = world.CreateBody(def);
    // Set before CreateFixture, the same order as in Build, so that the setting is in place when
    // the fixture arrives.
    body->UseAutoMass = true;
    FixtureDef fd;
    fd.Shape = shape;
    fd.Density = density;
    fd.Friction = friction;
    body->CreateFixture(fd);
    return body;
}

// The vector holds the entries of the scene's own bodies list, in list order. Bodies made by
// generators are not in it, so a JSON joint cannot refer to them.
void AddJoint(World& world, const std::vector<std::shared_ptr<Body>>& bodies, const json& j) {
    const int a = Int(j, "bodyA", 0), b = Int(j, "bodyB", 0);
    // Int has already refused negatives. With an empty list even index 0 fails, since 0 >= 0.
    if (static_cast<size_t>(a) >= bodies.size() || static_cast<size_t>(b) >= bodies.size()) Bad("joint body index out of range");
    const std::string type = Text(j, "type");
    const FixedVector2 anchor = Vec(j, "anchor", FixedVector2());
    const bool collide = Flag(j, "collideConnected", false);
    if (type == "revolute") {
        Joints::RevoluteJointDef d;
        d.Initialize(bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)], anchor);
        d.CollideConnected = collide;
        d.EnableLimit = Flag(j, "enableLimit", false);
        d.LowerAngle = Num(j, "lower", Fixed(0));
        d.UpperAngle = Num(j, "upper", Fixed(0));
        d.EnableMotor = Flag(j, "enableMotor", false);
        d.MotorSpeed = Num(j, "motorSpeed", Fixed(0));
        d.MaxMotorTorque = Num(j, "maxMotor", Fixed(0));
        world.CreateJoint(d);
    } else if (type == "distance") {
        Joints::DistanceJointDef d;
        d.Initialize(bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)], anchor, Vec(j, "anchorB", anchor));
        d.CollideConnected = collide;
        // Initialize has to run first, because both bounds fall back to d.Length. A joint with
        // neither key gets equal bounds.
        d.MinLength = Num(j, "lower", d.Length);
        d.MaxLength = Num(j, "upper", d.Length);
        d.Stiffness = Num(j, "stiffness", Fixed(0));
        d.Damping = Num(j, "damping", Fixed(0));
        world.CreateJoint(d);
    } else if (type == "prismatic" || type == "wheel") {
        const FixedVector2 axis = Vec(j, "axis", FixedVector2(Fixed(1), Fixed(0)));
        if (type == "prismatic") {
            Joints::PrismaticJointDef d;
            d.Initialize(bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)], anchor, axis);
            d.CollideConnected = collide;
            d.EnableLimit = Flag(j, "enableLimit", false);
            d.LowerTranslation = Num(j, "lower", Fixed(0));
            d.UpperTranslation = Num(j, "upper", Fixed(0));
            d.EnableMotor = Flag(j, "enableMotor", false);
            d.MotorSpeed = Num(j, "motorSpeed", Fixed(0));
            // The key maxMotor is a force here but a torque for revolute and wheel joints.
            d.MaxMotorForce = Num(j, "maxMotor", Fixed(0));
            world.CreateJoint(d);
        } else {
            // Limits are not read for a wheel, so enableLimit, lower and upper have no effect on
            // it.
            Joints::WheelJointDef d;
            d.Initialize(bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)], anchor, axis);
            d.CollideConnected = collide;
            d.EnableMotor = Flag(j, "enableMotor", false);
            d.MotorSpeed = Num(j, "motorSpeed", Fixed(0));
            d.MaxMotorTorque = Num(j, "maxMotor", Fixed(0));
            d.Stiffness = Num(j, "stiffness", Fixed(0));
            d.Damping = Num(j, "damping", Fixed(0));
            world.CreateJoint(d);
        }
    } else if (type == "weld") {
        Joints::WeldJointDef d;
        d.Initialize(bodies[static_cast<size_t>(a)], bodies[static_cast<size_t>(b)], anchor);
        d.CollideConnected = collide;
        d.Stiffness = Num(j, "stiffness", Fixed(0));
        d.Damping = Num(j, "damping", Fixed(0));
        world.CreateJoint(d);
    } else {
        Bad("unknown joint type " + type);
    }
}

}  // namespace

// Each reader gets the current member of s as its fallback, so a setting left out of the text
// keeps the default that Scene gives it.
Scene Scene::FromJson(const std::string& text) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        // Converts the parser's own exception, so malformed JSON and a wrong field value reach the
        // caller as the same type.
        throw FormatException(std::string("Bad scene: ") + e.what());
    }
    if (!root.is_object()) Bad("an object expected");
    Scene s;
    s.Gravity = Vec(root, "gravity", s.Gravity);
    s.Dt = Num(root, "dt", s.Dt);
    s.VelocityIterations = Int(root, "velocityIterations", s.VelocityIterations);
    s.PositionIterations = Int(root, "positionIterations", s.PositionIterations);
    s.Steps = Int(root, "steps", s.Steps);
    s.Continuous = Flag(root, "continuous", s.Continuous);
    s.SubStepping = Flag(root, "subStepping", s.SubStepping);
    // Has to be stored before the trial Build: with an empty _text, Build returns early and would
    // check no bodies, joints or generators.
    s._text = text;
    // Parse the whole description once so that errors surface here.
    s.Build();
    return s;
}

// Gravity, Continuous and SubStepping come from the members, so changing them after FromJson takes
// effect here, while the content comes from _text. Dt, Steps and the iteration counts are not
// applied to the world; whoever steps it passes them.
std::unique_ptr<World> Scene::Build() const {
    auto world = std::make_unique<World>(Gravity);
    world->ContinuousPhysics = Continuous;
    world->SubStepping = SubStepping;
    // A Scene that was not read from JSON has no text and gives a world with settings but no
    // bodies.
    if (_text.empty()) return world;
    const json root = json::parse(_text);
    std::vector<std::shared_ptr<Body>> bodies;
    if (auto it = root.find("bodies"); it != root.end()) {
        if (!it->is_array()) Bad("bodies must be a list");
        for (const auto& b : *it) {
            BodyDef def;
            def.BodyType = TypeOf(Text(b, "type"));
            def.Position = Vec(b, "position", FixedVector2());
            def.Angle = Num(b, "angle", Fixed(0));
            def.LinearVelocity = Vec(b, "linearVelocity", FixedVector2());
            def.AngularVelocity = Num(b, "angularVelocity", Fixed(0));
            def.Bullet = Flag(b, "bullet", false);
            def.FixedRotation = Flag(b, "fixedRotation", false);
            def.AllowSleep = Flag(b, "allowSleep", true);
            def.LinearDamping = Num(b, "linearDamping", Fixed(0));
            def.AngularDamping = Num(b, "angularDamping", Fixed(0));
            def.GravityScale = Num(b, "gravityScale", Fixed(1));
            auto body = world->CreateBody(def);
            // These settings go on the body itself, after CreateBody and before its fixtures are
            // added.
            body->UseAutoMass = Flag(b, "autoMass", true);
            body->WindScale = Num(b, "windScale", Fixed(0));
            body->IgnoreGravity = Flag(b, "ignoreGravity", false);
            if (auto fs = b.find("fixtures"); fs != b.end()) {
                if (!fs->is_array()) Bad("fixtures must be a list");
                for (const auto& f : *fs) {
                    FixtureDef fd;
                    fd.Shape = MakeShape(f);
                    fd.Density = Num(f, "density", Fixed(1));
                    fd.Friction = Num(f, "friction", FixedConstants::Point2);
                    fd.Restitution = Num(f, "restitution", Fixed(0));
                    fd.IsSensor = Flag(f, "sensor", false);
                    body->CreateFixture(fd);
                }
            }
            // The position in this vector is the index that bodyA and bodyB refer to, so a body
            // without fixtures is appended as well.
            bodies.push_back(body);
        }
    }
    // Runs once the whole bodies list is built, so a joint can refer to a body anywhere in it.
    if (auto it = root.find("joints"); it != root.end()) {
        if (!it->is_array()) Bad("joints must be a list");
        for (const auto& j : *it) AddJoint(*world, bodies, j);
    }
    if (auto it = root.find("generators"); it != root.end()) {
        if (!it->is_array()) Bad("generators must be a list");
        for (const auto& g : *it) {
            const std::string kind = Text(g, "kind");
            // Missing keys take the defaults given here: a plain pyramid has base 10, so 10 + 9 +
            // ... + 1 = 55 boxes on its ground.
            if (kind == "pyramid") AddPyramid(*world, Int(g, "base", 10), Num(g, "size", Fixed::Half()));
            else if (kind == "pile") AddPile(*world, Int(g, "count", 250), Num(g, "radius", Fixed::Half()), Num(g, "width", Fixed(20)));
            else if (kind == "chain") AddChain(*world, Int(g, "links", 100));
            else if (kind == "bullets") AddBullets(*world, Int(g, "count", 200), Num(g, "speed", Fixed(100)));
            else Bad("unknown generator " + kind);
        }
    }
    return world;
}

// The ground has half height 1 and its centre at y = -1, so its top lies at y = 0 and the first
// row rests on it. A base of 0 adds the ground alone.
void AddPyramid(World& world, int base, Fixed halfSize) {
    auto groundShape = std::make_shared<PolygonShape>();
    groundShape->SetAsBox(Fixed(100), Fixed(1));
    AddBody(world, BodyType::Static, FixedVector2(Fixed(0), Fixed(-1)), groundShape, Fixed(0), Fixed::Half());
    auto box = std::make_shared<PolygonShape>();
    box->SetAsBox(halfSize, halfSize);
    const Fixed size = Fixed(2) * halfSize;
    for (int row = 0; row < base; ++row) {
        const int count = base - row;
        // Rows are centred on x = 0, each box one size apart.
        const Fixed x0 = -(Fixed(count - 1) * halfSize);
        const Fixed y = halfSize + Fixed(row) * size;
        for (int i = 0; i < count; ++i)
            AddBody(world, BodyType::Dynamic, FixedVector2(x0 + Fixed(i) * size, y), box, Fixed(1), Fixed::Half());
    }
}

void AddPile(World& world, int count, Fixed radius, Fixed width) {
    auto wall = std::make_shared<PolygonShape>();
    wall->SetAsBox(Fixed(1), Fixed(100));
    auto floor = std::make_shared<PolygonShape>();
    // SetAsBox takes half extents, so the floor is twice as wide as the pit and runs on under the
    // walls: for width 20 it spans -20 to 20.
    floor->SetAsBox(width, Fixed(1));
    const Fixed halfWidth = width / Fixed(2);
    AddBody(world, BodyType::Static, FixedVector2(Fixed(0), Fixed(-1)), floor, Fixed(0), Fixed::Half());
    // A wall's centre lies its half thickness of 1 outside the pit, which puts the inner face
    // exactly at -halfWidth. At y = 99 with half height 100 it reaches from -1 to 199.
    AddBody(world, BodyType::Static, FixedVector2(-halfWidth - Fixed(1), Fixed(99)), wall, Fixed(0), Fixed::Half());
    AddBody(world, BodyType::Static, FixedVector2(halfWidth + Fixed(1), Fixed(99)), wall, Fixed(0), Fixed::Half());
    auto circle = std::make_shared<CircleShape>();
    circle->SetRadius(radius);
    // Leaves a gap of a quarter radius between neighbours: radius 0.5 gives 1 + 0.125 = 1.125, so
    // circles in a row do not touch at the start.
    const Fixed spacing = Fixed(2) * radius + radius / Fixed(4);
    // One column is left out to make room for the shift of odd rows. The minimum of 1 keeps the
    // divisions by perRow defined when the pit is narrow.
    const int perRow = std::max(1, (width / spacing).ToInt() - 1);
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow, col = i % perRow;
        // Odd rows shift by half a spacing so the pile does not stand in columns.
        const Fixed shift = (row % 2 == 1) ? spacing / Fixed(2) : Fixed(0);
        const FixedVector2 p(-halfWidth + radius + shift + Fixed(col) * spacing, radius + Fixed(row) * spacing);
        AddBody(world, BodyType::Dynamic, p, circle, Fixed(1), Fixed::Half());
    }
}

// Lays links out to the right at y = 25, held at (0, 25) by a joint to the ground body. Link i has
// its centre at i + 0.5 and is joined at x = i to the one before; link 2 sits at 2.5 and is joined
// at 2.
void AddChain(World& world, int links) {
    auto groundShape = std::make_shared<EdgeShape>();
    groundShape->SetTwoSided(FixedVector2(Fixed(-40), Fixed(0)), FixedVector2(Fixed(40), Fixed(0)));
    auto ground = AddBody(world, BodyType::Static, FixedVector2(), groundShape, Fixed(0), Fixed::Half());
    auto link = std::make_shared<PolygonShape>();
    // Half length 0.6 at a spacing of 1 makes neighbours overlap by 0.2, with the joint in the
    // middle of the overlap.
    link->SetAsBox(Fixed::Half() + Fixed(1) / Fixed(10), Fixed(1) / Fixed(8));
    const Fixed y = Fixed(25);
    std::shared_ptr<Body> prev = ground;
    for (int i = 0; i < links; ++i) {
        auto body = AddBody(world, BodyType::Dynamic, FixedVector2(Fixed::Half() + Fixed(i), y), link, Fixed(20), Fixed(1) / Fixed(5));
        Joints::RevoluteJointDef jd;
        jd.Initialize(prev, body, FixedVector2(Fixed(i), y));
        world.CreateJoint(jd);
        prev = body;
    }
}

// Fires balls from x = 0 alternately right and left at thin walls. At speed 100 and a step of 1/60
// a ball moves about 1.67, while a wall is 0.1 thick, so testing end positions alone could miss
// the hit.
void AddBullets(World& world, int count, Fixed speed) {
    auto wallShape = std::make_shared<PolygonShape>();
    wallShape->SetAsBox(Fixed(1) / Fixed(20), Fixed(200));
    AddBody(world, BodyType::Static, FixedVector2(Fixed(30), Fixed(0)), wallShape, Fixed(0), Fixed::Half());
    AddBody(world, BodyType::Static, FixedVector2(Fixed(-30), Fixed(0)), wallShape, Fixed(0), Fixed::Half());
    auto ball = std::make_shared<CircleShape>();
    ball->SetRadius(Fixed(1) / Fixed(10));
    for (int i = 0; i < count; ++i) {
        // The division is on integers: 200 balls start at y = -100 to 99, and 5 balls at -2 to 2.
        // Being 1 apart with diameter 0.2, they start without touching.
        const FixedVector2 p(Fixed(0), Fixed(i) - Fixed(count / 2));
        auto body = AddBody(world, BodyType::Dynamic, p, ball, Fixed(1), Fixed(0));
        body->SetIsBullet(true);
        body->IgnoreGravity = true;
        body->SetLinearVelocity(FixedVector2((i % 2 == 0) ? speed : -speed, Fixed(0)));
    }
}

// The result depends on the order of BodyList, the order of the fields and both constants.
// Changing one of these alters the digest of an unchanged world, so it no longer matches digests
// recorded before.
uint64_t WorldDigest(const World& world) {
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](int64_t v) {
        uint64_t u = static_cast<uint64_t>(v);
        // Takes the bytes from the lowest up by shifting, so the result does not depend on the
        // machine's byte order. The unsigned multiplication wraps by definition.
        for (int i = 0; i < 8; ++i) {
            h ^= (u >> (8 * i)) & 0xFF;
            h *= 1099511628211ULL;
        }
    };
    for (const auto& b : world.BodyList) {
        mix(b->Sweep.C.x.RawValue());
        mix(b->Sweep.C.y.RawValue());
        mix(b->Sweep.A.RawValue());
        mix(b->LinearVelocity.x.RawValue());
        mix(b->LinearVelocity.y.RawValue());
        mix(b->AngularVelocity.RawValue());
        // Sleep state counts too: worlds with equal positions and velocities are still told apart
        // when a body sleeps in just one of them.
        mix(b->IsAwake() ? 1 : 0);
    }
    mix(world.ContactCount());
    return h;
}

// Writes the same seven values per body that WorldDigest mixes in, in the same order, so that when
// two digests differ these lines can show where. The contact count is not among them.
std::string BodyLines(const World& world) {
    std::string out;
    int i = 0;
    // Large enough for the longest line: six 64-bit values take at most 20 characters each, and
    // the rest adds fewer than 30.
    char line[256];
    for (const auto& b : world.BodyList) {
        std::snprintf(line, sizeof line, "body %d %lld %lld %lld %lld %lld %lld %d\n", i++,
                      static_cast<long long>(b->Sweep.C.x.RawValue()), static_cast<long long>(b->Sweep.C.y.RawValue()),
                      static_cast<long long>(b->Sweep.A.RawValue()), static_cast<long long>(b->LinearVelocity.x.RawValue()),
                      static_cast<long long>(b->LinearVelocity.y.RawValue()),
                      static_cast<long long>(b->AngularVelocity.RawValue()), b->IsAwake() ? 1 : 0);
        out += line;
    }
    return out;
}

}  // namespace Ostrel::Physics2D::Dynamics::Tools
