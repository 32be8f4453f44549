// Orientation and segment tests on raw Fixed values in 128-bit integers, so
// the triangulators decide every turn the same way whatever the rounding of
// a Fixed product would have been. Internal to the polygon tools.
#pragma once

#include <cstdint>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common::Exact {

__extension__ typedef __int128 Int128;

// Sign of twice the signed area of abc: 1 counter-clockwise, -1 clockwise, 0 collinear.
inline int Orient(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) {
    Int128 d[4] = {Int128(b.x.RawValue()) - a.x.RawValue(), Int128(c.y.RawValue()) - a.y.RawValue(),
                   Int128(c.x.RawValue()) - a.x.RawValue(), Int128(b.y.RawValue()) - a.y.RawValue()};
    // Differences of extreme coordinates can reach 2^64; halve them all so the
    // products stay inside 128 bits (exact for every coordinate below 2^30).
    const Int128 limit = Int128(1) << 62;
    for (const Int128 v : d) {
        if (v >= limit || v <= -limit) {
            for (Int128& w : d) w /= 2;
            break;
        }
    }
    const Int128 l = d[0] * d[1];
    const Int128 r = d[2] * d[3];
    return l > r ? 1 : (l < r ? -1 : 0);
}

// Lexicographic order (x, then y): the symbolic shear that puts every point
// on its own vertical line.
inline bool Less(const FixedVector2& a, const FixedVector2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// p on the closed segment ab, given that abp is collinear.
inline bool Between(const FixedVector2& a, const FixedVector2& b, const FixedVector2& p) {
    const bool inX = a.x <= b.x ? (a.x <= p.x && p.x <= b.x) : (b.x <= p.x && p.x <= a.x);
    const bool inY = a.y <= b.y ? (a.y <= p.y && p.y <= b.y) : (b.y <= p.y && p.y <= a.y);
    return inX && inY;
}

// Closed segments ab and cd share at least one point.
inline bool SegmentsIntersect(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c,
                              const FixedVector2& d) {
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    if (o1 == 0 && Between(a, b, c)) return true;
    if (o2 == 0 && Between(a, b, d)) return true;
    if (o3 == 0 && Between(c, d, a)) return true;
    if (o4 == 0 && Between(c, d, b)) return true;
    return false;
}

// p strictly inside triangle abc (either winding).
inline bool StrictlyInside(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, const FixedVector2& p) {
    const int o1 = Orient(a, b, p), o2 = Orient(b, c, p), o3 = Orient(c, a, p);
    return (o1 > 0 && o2 > 0 && o3 > 0) || (o1 < 0 && o2 < 0 && o3 < 0);
}

// p inside or on triangle abc (counter-clockwise).
inline bool InsideOrOn(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, const FixedVector2& p) {
    return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

}  // namespace Ostrel::Physics2D::Common::Exact
