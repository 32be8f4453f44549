/*
 * Intersects a ray with a box by narrowing the interval tmin..tmax, measured in fractions of P1 to
 * P2, one axis at a time until it is empty or both axes are done.
 */
#include "physics/collision/aabb.h"

namespace Ostrel::Physics2D::Collision {

bool AABB::RayCast(RayCastOutput& output, const RayCastInput& input) const {
    output = RayCastOutput();
    Fixed tmin = -Settings::MaxFloat;
    Fixed tmax = Settings::MaxFloat;
    const FixedVector2 p = input.P1;
    const FixedVector2 d = input.P2 - input.P1;
    FixedVector2 normal;
    const Fixed lower[2] = {LowerBound.x, LowerBound.y};
    const Fixed upper[2] = {UpperBound.x, UpperBound.y};
    const Fixed pv[2] = {p.x, p.y};
    const Fixed dv[2] = {d.x, d.y};
    for (int i = 0; i < 2; ++i) {
        if (Abs(dv[i]) < Settings::Epsilon) {
            // Parallel to this slab.
            if (pv[i] < lower[i] || upper[i] < pv[i]) return false;
        } else {
            const Fixed inv = Fixed(1) / dv[i];
            Fixed t1 = (lower[i] - pv[i]) * inv;
            Fixed t2 = (upper[i] - pv[i]) * inv;
            Fixed s = -Fixed(1);
            // Orders the crossings so that t1 is the entry. For x bounds 2 to 4 and a ray from x 0
            // to 10, t1 is about 0.2, t2 about 0.4 and the normal is -1.
            if (t1 > t2) {
                const Fixed t = t1;
                t1 = t2;
                t2 = t;
                s = Fixed(1);
            }
            // The strict comparison keeps the x normal when both slabs are entered at the same
            // fraction.
            if (t1 > tmin) {
                normal = FixedVector2();
                if (i == 0) normal.x = s; else normal.y = s;
                tmin = t1;
            }
            tmax = Min(tmax, t2);
            if (tmin > tmax) return false;
        }
    }
    // A negative tmin means the ray starts inside the box or beyond it, which counts as a miss and
    // leaves output at its defaults.
    if (tmin < Fixed(0) || input.MaxFraction < tmin) return false;
    output.Fraction = tmin;
    output.Normal = normal;
    return true;
}

}  // namespace Ostrel::Physics2D::Collision
