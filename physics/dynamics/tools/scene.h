// Scene: builds a world from a JSON scene description and digests its raw
// state, for the scene runner, the determinism checks and the benchmarks.
//
//   Scene scene = Scene::FromJson(text);     // throws FormatException on bad input
//   auto world = scene.Build();
//   for (int i = 0; i < scene.Steps; ++i) { world->Step(scene.Dt, scene.VelocityIterations, scene.PositionIterations); }
//   uint64_t d = WorldDigest(*world);
//
// Numbers are integers, "n/d" strings (one Fixed division) or "raw:<int64>",
// so that a scene means the same raw values on every machine.
//
// Scene description:
//   { "gravity": [x, y], "dt": "1/60", "velocityIterations": 8, "positionIterations": 3,
//     "steps": 300, "continuous": true, "subStepping": false,
//     "bodies": [ { "type": "static|kinematic|dynamic", "position": [x, y], "angle": a,
//                   "linearVelocity": [x, y], "angularVelocity": w, "bullet": false,
//                   "fixedRotation": false, "autoMass": true, "windScale": 0,
//                   "gravityScale": 1, "ignoreGravity": false, "linearDamping": 0,
//                   "angularDamping": 0, "allowSleep": true,
//                   "fixtures": [ { "shape": "box", "hx": h, "hy": h, "center": [x, y], "angle": a }
//                               | { "shape": "circle", "radius": r, "center": [x, y] }
//                               | { "shape": "polygon", "vertices": [[x, y], ...] }
//                               | { "shape": "edge", "v1": [x, y], "v2": [x, y] }
//                               | { "shape": "chain", "vertices": [[x, y], ...], "loop": false }
//                               with "density", "friction", "restitution", "sensor" ] } ],
//     "joints": [ { "type": "revolute|distance|prismatic|weld|wheel", "bodyA": i, "bodyB": j,
//                   "anchor": [x, y], "anchorB": [x, y], "axis": [x, y], "collideConnected": false,
//                   "enableLimit": false, "lower": l, "upper": u, "enableMotor": false,
//                   "motorSpeed": s, "maxMotor": m, "stiffness": k, "damping": c } ],
//     "generators": [ { "kind": "pyramid", "base": n, "size": s }
//                   | { "kind": "pile", "count": n, "radius": r, "width": w }
//                   | { "kind": "chain", "links": n }
//                   | { "kind": "bullets", "count": n, "speed": v } ] }
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/dynamics/world.h"

namespace Ostrel::Physics2D::Dynamics::Tools {

class Scene {
public:
    static Scene FromJson(const std::string& text);

    FixedVector2 Gravity{Fixed(0), Fixed(-10)};
    Fixed Dt = Fixed(1) / Fixed(60);
    int32_t VelocityIterations = 8;
    int32_t PositionIterations = 3;
    int32_t Steps = 60;
    bool Continuous = true;
    bool SubStepping = false;

    std::unique_ptr<World> Build() const;

private:
    std::string _text;
};

// Builders shared with the benchmarks.
void AddPyramid(World& world, int base, Fixed halfSize);
void AddPile(World& world, int count, Fixed radius, Fixed width);
void AddChain(World& world, int links);
void AddBullets(World& world, int count, Fixed speed);

// FNV-1a over the raw state of every body (list order) and the contact count.
uint64_t WorldDigest(const World& world);
// One line per body: index, raw centre x y, angle, velocity x y, angular velocity, awake.
std::string BodyLines(const World& world);

}  // namespace Ostrel::Physics2D::Dynamics::Tools
