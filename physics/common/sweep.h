// Sweep: a body's motion over one step, for continuous collision. Value type.
//
//   Transform xf; sweep.GetTransform(xf, beta);   // pose at fraction beta of the step
#pragma once

#include "physics/common/math_utils.h"

namespace Ostrel::Physics2D::Common {

struct Sweep {
    FixedVector2 LocalCenter;  // centre of mass in the body frame
    FixedVector2 C0;           // world centre at Alpha0
    FixedVector2 C;            // world centre at the end of the step
    Fixed A0;                  // angle (radians) at Alpha0
    Fixed A;                   // angle at the end of the step
    Fixed Alpha0;              // fraction of the step already covered, in [0, 1)

    void GetTransform(Transform& xf, Fixed beta) const {
        const Fixed oneMinus = Fixed(1) - beta;
        xf.Position = oneMinus * C0 + beta * C;
        const Fixed angle = oneMinus * A0 + beta * A;
        xf.Rotation.Set(angle);
        xf.Position = xf.Position - MathUtils::Mul(xf.Rotation, LocalCenter);
    }
    constexpr void Advance(Fixed alpha) {
        const Fixed beta = (alpha - Alpha0) / (Fixed(1) - Alpha0);
        C0 = C0 + beta * (C - C0);
        A0 = A0 + beta * (A - A0);
        Alpha0 = alpha;
    }
    // Keeps A0 in [0, 2 Pi) and moves A by the same amount.
    void Normalize() {
        const Fixed twoPi = Fixed(2) * Settings::Pi;
        const Fixed d = twoPi * Corvane::Platform::Floor(A0 / twoPi);
        A0 = A0 - d;
        A = A - d;
    }
};

}  // namespace Ostrel::Physics2D::Common
