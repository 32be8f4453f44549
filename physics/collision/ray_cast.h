// Ray-cast input and output shared by shapes, boxes and the dynamic tree.
#pragma once

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Collision {

// The ray runs from P1 towards P2, up to MaxFraction of P2 - P1.
struct RayCastInput {
    FixedVector2 P1;
    FixedVector2 P2;
    Fixed MaxFraction;
};

// Hit point = P1 + Fraction * (P2 - P1); Normal is the surface normal there.
struct RayCastOutput {
    FixedVector2 Normal;
    Fixed Fraction;
};

}  // namespace Ostrel::Physics2D::Collision
