/*
 * Orders two points by x, falling back to y when fixed-point rounding puts the x gap within EN4.
 */
#include "physics/bridge/position_comparer.h"

#include <cmath>

#include "physics/common/settings.h"

namespace Ostrel {

int PositionComparer::Compare(Corvane::Platform::Vector2 a, Corvane::Platform::Vector2 b) {
    using Physics2D::Fixed;
    const Fixed en4 = Physics2D::FixedConstants::EN4;
    float d;
    if (Fixed::FromFloat(std::fabs(a.x - b.x)) <= en4) {
        if (Fixed::FromFloat(std::fabs(a.y - b.y)) <= en4) return 0;
        d = a.y - b.y;
    } else {
        d = a.x - b.x;
    }
    // d is nonzero here, as its size has just tested above EN4.
    return d > 0 ? 1 : -1;
}

}  // namespace Ostrel
