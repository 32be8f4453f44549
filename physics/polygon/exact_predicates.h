// Orientation and segment tests on raw Fixed values in 128-bit integers, so
// the triangulators decide every turn the same way whatever the rounding of
// a Fixed product would have been. Internal to the polygon tools.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common::Exact {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// Coordinate differences as 64-bit values. Differences of extreme
// coordinates can reach 2^64; then all are divided by the same power of two
// so that they stay within +-2^62 (exact for every coordinate below 2^30).
template <size_t N>
inline void Narrow(const Int128 (&wide)[N], int64_t (&out)[N], int shift) {
    const Int128 limit = Int128(1) << 62;
    bool big = false;
    for (const Int128 v : wide) big = big || v >= limit || v <= -limit;
    for (size_t i = 0; i < N; ++i) out[i] = static_cast<int64_t>(big ? wide[i] / (Int128(1) << shift) : wide[i]);
}

// Sign of twice the signed area of abc: 1 counter-clockwise, -1 clockwise, 0 collinear.
inline int Orient(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) {
    int64_t d[4];
    Narrow({Int128(b.x.RawValue()) - a.x.RawValue(), Int128(c.y.RawValue()) - a.y.RawValue(),
            Int128(c.x.RawValue()) - a.x.RawValue(), Int128(b.y.RawValue()) - a.y.RawValue()},
           d, 1);
    const Int128 l = Int128(d[0]) * d[1];
    const Int128 r = Int128(d[2]) * d[3];
    return l > r ? 1 : (l < r ? -1 : 0);
}

// Sign of (b - a) . (c - a): 1 when the angle at a is acute, 0 when right, -1 when obtuse.
inline int Dot(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c) {
    int64_t d[4];
    Narrow({Int128(b.x.RawValue()) - a.x.RawValue(), Int128(c.x.RawValue()) - a.x.RawValue(),
            Int128(b.y.RawValue()) - a.y.RawValue(), Int128(c.y.RawValue()) - a.y.RawValue()},
           d, 1);
    const Int128 s = Int128(d[0]) * d[1] + Int128(d[2]) * d[3];
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

// Signed 256-bit sums of 128-bit products, enough for the circle test.
class Wide {
public:
    // Adds x * y (|x|, |y| below 2^126).
    void AddProduct(Int128 x, Int128 y) {
        const bool negative = (x < 0) != (y < 0);
        const UInt128 ux = x < 0 ? -static_cast<UInt128>(x) : static_cast<UInt128>(x);
        const UInt128 uy = y < 0 ? -static_cast<UInt128>(y) : static_cast<UInt128>(y);
        const uint64_t a[2] = {static_cast<uint64_t>(ux), static_cast<uint64_t>(ux >> 64)};
        const uint64_t b[2] = {static_cast<uint64_t>(uy), static_cast<uint64_t>(uy >> 64)};
        uint64_t p[4] = {0, 0, 0, 0};
        for (int i = 0; i < 2; ++i) {
            uint64_t carry = 0;
            for (int j = 0; j < 2; ++j) {
                const UInt128 t = static_cast<UInt128>(a[i]) * b[j] + p[i + j] + carry;
                p[i + j] = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
            p[i + 2] = carry;
        }
        if (negative) {
            // Two's complement: invert and add one.
            uint64_t carry = 1;
            for (uint64_t& limb : p) {
                const UInt128 t = static_cast<UInt128>(~limb) + carry;
                limb = static_cast<uint64_t>(t);
                carry = static_cast<uint64_t>(t >> 64);
            }
        }
        uint64_t carry = 0;
        for (int i = 0; i < 4; ++i) {
            const UInt128 t = static_cast<UInt128>(m_limbs[i]) + p[i] + carry;
            m_limbs[i] = static_cast<uint64_t>(t);
            carry = static_cast<uint64_t>(t >> 64);
        }
    }
    int Sign() const {
        if (m_limbs[3] >> 63) return -1;
        return (m_limbs[0] | m_limbs[1] | m_limbs[2] | m_limbs[3]) != 0 ? 1 : 0;
    }

private:
    uint64_t m_limbs[4] = {0, 0, 0, 0};
};

// Sign of a closed ring's signed area, exactly: 1 counter-clockwise, -1
// clockwise, 0 none. position(item) gives an item's point.
template <class Ring, class Position>
int RingTurn(const Ring& ring, Position position) {
    Wide sum;
    const size_t n = ring.size();
    if (n < 3) return 0;
    const FixedVector2 o = position(ring[0]);
    for (size_t k = 0; k < n; ++k) {
        const FixedVector2 a = position(ring[k]);
        const FixedVector2 b = position(ring[(k + 1) % n]);
        sum.AddProduct(Int128(a.x.RawValue()) - o.x.RawValue(), Int128(b.y.RawValue()) - o.y.RawValue());
        sum.AddProduct(Int128(o.x.RawValue()) - b.x.RawValue(), Int128(a.y.RawValue()) - o.y.RawValue());
    }
    return sum.Sign();
}

// d strictly inside the circle through the counter-clockwise a, b, c. Exact
// while coordinate differences stay below 2^30 (quartered beyond). A double
// estimate answers when it is far from zero; its error bound covers every
// rounding, so the answer is the exact one either way.
inline bool InCircle(const FixedVector2& a, const FixedVector2& b, const FixedVector2& c, const FixedVector2& d) {
    int64_t r[6];
    Narrow({Int128(a.x.RawValue()) - d.x.RawValue(), Int128(a.y.RawValue()) - d.y.RawValue(),
            Int128(b.x.RawValue()) - d.x.RawValue(), Int128(b.y.RawValue()) - d.y.RawValue(),
            Int128(c.x.RawValue()) - d.x.RawValue(), Int128(c.y.RawValue()) - d.y.RawValue()},
           r, 2);
    const double fx[6] = {static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2]),
                          static_cast<double>(r[3]), static_cast<double>(r[4]), static_cast<double>(r[5])};
    const double alift = fx[0] * fx[0] + fx[1] * fx[1];
    const double blift = fx[2] * fx[2] + fx[3] * fx[3];
    const double clift = fx[4] * fx[4] + fx[5] * fx[5];
    const double bc = fx[2] * fx[5] - fx[4] * fx[3], ca = fx[4] * fx[1] - fx[0] * fx[5], ab = fx[0] * fx[3] - fx[2] * fx[1];
    const double estimate = alift * bc + blift * ca + clift * ab;
    const double permanent = alift * (std::fabs(fx[2] * fx[5]) + std::fabs(fx[4] * fx[3])) +
                             blift * (std::fabs(fx[4] * fx[1]) + std::fabs(fx[0] * fx[5])) +
                             clift * (std::fabs(fx[0] * fx[3]) + std::fabs(fx[2] * fx[1]));
    const double bound = 1e-12 * permanent;
    if (estimate > bound) return true;
    if (estimate < -bound) return false;
    Wide det;
    det.AddProduct(Int128(r[0]) * r[0] + Int128(r[1]) * r[1], Int128(r[2]) * r[5] - Int128(r[4]) * r[3]);
    det.AddProduct(Int128(r[2]) * r[2] + Int128(r[3]) * r[3], Int128(r[4]) * r[1] - Int128(r[0]) * r[5]);
    det.AddProduct(Int128(r[4]) * r[4] + Int128(r[5]) * r[5], Int128(r[0]) * r[3] - Int128(r[2]) * r[1]);
    return det.Sign() > 0;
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
