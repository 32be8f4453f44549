/*
 * Rebuilds a World's bodies, circles and polygons as Chipmunk objects and steps them in double
 * precision. The constructor makes the space first, then each body, then that body's shapes, and
 * records every pointer in State. The later calls work on that State alone and do not read the
 * World again, so changes made to it after construction do not reach the copy. The destructor
 * takes the objects down in the reverse direction.
 */
#include "physics/dynamics/bench/float_peer.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/common/settings.h"

namespace Ostrel::Physics2D::Dynamics::Bench {

using Collision::Shapes::CircleShape;
using Collision::Shapes::PolygonShape;
using Collision::Shapes::ShapeType;

// Owns the Chipmunk objects through raw pointers; the FloatPeer destructor frees them, not State
// itself.
struct FloatPeer::State {
    cpSpace* space = nullptr;
    std::vector<cpBody*> bodies;  // dynamic bodies, in world order
    std::vector<cpBody*> statics;
    std::vector<cpShape*> shapes;
};

namespace {
cpVect ToCp(FixedVector2 v) { return cpv(v.x.ToDouble(), v.y.ToDouble()); }
}  // namespace

FloatPeer::FloatPeer(const World& world, int iterations) : _s(std::make_unique<State>()) {
    _s->space = cpSpaceNew();
    cpSpaceSetIterations(_s->space, iterations);
    cpSpaceSetGravity(_s->space, ToCp(world.Gravity));
    cpSpaceSetCollisionSlop(_s->space, Settings::LinearSlop.ToDouble());
    for (const auto& b : world.BodyList) {
        const bool dynamic = b->BodyType() == BodyType::Dynamic;
        // Mass and moment start at zero and come from the shapes' densities set below, so Chipmunk
        // works out both from the geometry.
        cpBody* body = dynamic ? cpBodyNew(0, 0) : cpBodyNewStatic();
        cpBodySetPosition(body, ToCp(b->GetPosition()));
        // Chipmunk takes radians; Body::Angle() gives degrees and would not fit here.
        cpBodySetAngle(body, b->GetAngle().ToDouble());
        cpSpaceAddBody(_s->space, body);
        (dynamic ? _s->bodies : _s->statics).push_back(body);
        for (const auto& f : b->FixtureList()) {
            cpShape* shape = nullptr;
            if (f->ShapeType() == ShapeType::Circle) {
                const auto& c = static_cast<const CircleShape&>(*f->Shape);
                shape = cpCircleShapeNew(body, c.Radius().ToDouble(), ToCp(c.Position));
            } else if (f->ShapeType() == ShapeType::Polygon) {
                const auto& p = static_cast<const PolygonShape&>(*f->Shape);
                std::vector<cpVect> verts;
                for (int i = 0; i < p.Count; ++i) verts.push_back(ToCp(p.Vertices[i]));
                // The raw variant takes the vertices as they are, without building a hull, so they
                // must already be convex and counter-clockwise. Chipmunk copies them, so verts may
                // go out of scope.
                shape = cpPolyShapeNewRaw(body, p.Count, verts.data(), p.Radius().ToDouble());
            } else {
                continue;  // the benchmark scenes use circles and polygons only
            }
            if (dynamic) cpShapeSetDensity(shape, f->Density().ToDouble());
            // For frictions 0.2 and 0.8 the product of the roots is sqrt(0.16) = 0.4, the same as
            // their geometric mean.
            cpShapeSetFriction(shape, std::sqrt(f->Friction.ToDouble()));
            cpShapeSetElasticity(shape, f->Restitution.ToDouble());
            cpSpaceAddShape(_s->space, shape);
            _s->shapes.push_back(shape);
        }
    }
}

FloatPeer::~FloatPeer() {
    // Shapes go before the bodies they point to, and each object leaves the space before it is
    // freed, because the space still holds pointers to it. cpSpaceFree does not free the bodies or
    // shapes added by the user.
    for (cpShape* s : _s->shapes) {
        cpSpaceRemoveShape(_s->space, s);
        cpShapeFree(s);
    }
    for (auto* list : {&_s->bodies, &_s->statics}) {
        for (cpBody* b : *list) {
            cpSpaceRemoveBody(_s->space, b);
            cpBodyFree(b);
        }
    }
    cpSpaceFree(_s->space);
}

void FloatPeer::Step(double dt) { cpSpaceStep(_s->space, dt); }

int FloatPeer::DynamicBodies() const { return static_cast<int>(_s->bodies.size()); }

int FloatPeer::TouchingContacts() const {
    // Each dynamic pair is seen from both bodies; count it from the lower address.
    struct Count {
        cpBody* self;
        int n;
    } count{nullptr, 0};
    for (cpBody* b : _s->bodies) {
        count.self = b;
        // The callback is a plain C function pointer, so the lambda captures nothing and gets its
        // state through the data pointer.
        cpBodyEachArbiter(
            b,
            [](cpBody*, cpArbiter* arb, void* data) {
                auto* c = static_cast<Count*>(data);
                // An arbiter can exist without any contact point; such a pair does not count as
                // touching.
                if (cpArbiterGetCount(arb) == 0) return;
                cpBody *a = nullptr, *o = nullptr;
                cpArbiterGetBodies(arb, &a, &o);
                cpBody* other = a == c->self ? o : a;
                // A non-dynamic partner is counted at once, since only dynamic bodies are walked
                // and the pair is met from one side.
                if (cpBodyGetType(other) != CP_BODY_TYPE_DYNAMIC || c->self < other) ++c->n;
            },
            &count);
    }
    return count.n;
}

}  // namespace Ostrel::Physics2D::Dynamics::Bench
