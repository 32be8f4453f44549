// FloatPeer: the same scene in a double-precision rigid-body library, stepped
// beside the fixed-point world in the benchmarks as a speed reference.
//
//   World world(...);  AddPyramid(world, 20, Fixed::Half());
//   FloatPeer peer(world, 8);         // copies bodies, shapes, density, friction, gravity
//   peer.Step(1.0 / 60);  peer.TouchingContacts();
//
// The copy takes each body's type, position and angle and each fixture's
// circle or polygon (with the polygon's skin radius), density and friction.
// The peer mixes friction as the product of both sides where the world takes
// their geometric mean, so each peer shape gets the square root of its
// friction and every pair sees the same coefficient. Its collision slop is
// the world's linear slop; sleeping stays off. The peer has one iteration
// count and no separate position pass.
#pragma once

#include <memory>

#include "physics/dynamics/world.h"

namespace Ostrel::Physics2D::Dynamics::Bench {

class FloatPeer {
public:
    FloatPeer(const World& world, int iterations);
    ~FloatPeer();
    FloatPeer(const FloatPeer&) = delete;
    FloatPeer& operator=(const FloatPeer&) = delete;

    void Step(double dt);
    int DynamicBodies() const;
    // Body pairs whose shapes touch (at least one contact point).
    int TouchingContacts() const;

private:
    struct State;
    std::unique_ptr<State> _s;
};

}  // namespace Ostrel::Physics2D::Dynamics::Bench
