/*
 * Cuts an outline into triangles or trapezoids with the help of Detail::Triangulator. Both entry
 * points shear the outline into a counter-clockwise ring, build the map from it, and shear the
 * resulting corners back. To and From must use the same sheer value, so one Sheared object serves
 * the whole call.
 */
#include "physics/polygon/seidel_decomposer.h"

#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/trapezoidal_map.h"

namespace Ostrel::Physics2D::Common {

namespace {

// y passes through unchanged, which is what lets From recompute the very product that To added.
struct Sheared {
    Fixed sheer;
    FixedVector2 To(const FixedVector2& v) const { return {v.x + sheer * v.y, v.y}; }
    // Exact inverse: the same product is subtracted again.
    FixedVector2 From(const FixedVector2& v) const { return {v.x - sheer * v.y, v.y}; }
};

std::vector<std::vector<FixedVector2>> ShearedRing(const Vertices& vertices, const Sheared& shear) {
    std::vector<FixedVector2> ring;
    ring.reserve(vertices.size());
    // Exact: the Fixed area overflows for large outlines.
    const bool ccw = Exact::RingTurn(vertices, [](const FixedVector2& v) { return v; }) > 0;
    // A clockwise outline is read backwards: 4 vertices go in as 3, 2, 1, 0. The turn is measured
    // before the shear, which keeps areas and therefore winding.
    for (int i = 0; i < vertices.Count(); ++i) ring.push_back(shear.To(vertices[ccw ? i : vertices.Count() - 1 - i]));
    return {ring};
}

}  // namespace

std::vector<Vertices> SeidelDecomposer::ConvexPartition(const Vertices& vertices, Fixed sheer) {
    std::vector<Vertices> result;
    if (vertices.Count() < 3) return result;
    const Sheared shear{sheer};
    const Detail::Triangulator map(ShearedRing(vertices, shear));
    for (const auto& t : map.MonotoneMountains()) {
        result.push_back(Vertices{shear.From(map.Point(t[0])), shear.From(map.Point(t[1])), shear.From(map.Point(t[2]))});
    }
    return result;
}

std::vector<Vertices> SeidelDecomposer::ConvexPartitionTrapezoid(const Vertices& vertices, Fixed sheer) {
    std::vector<Vertices> result;
    if (vertices.Count() < 3) return result;
    const Sheared shear{sheer};
    const Detail::Triangulator map(ShearedRing(vertices, shear));
    for (const auto& t : map.Trapezoids()) {
        if (!map.IsInside(t)) continue;
        const Fixed xl = map.Point(t.LeftPoint).x, xr = map.Point(t.RightPoint).x;
        // Counter-clockwise from the lower left, in sheared space, where both side walls are
        // vertical.
        const FixedVector2 corners[4] = {{xl, map.YAt(t.Bottom, xl)},
                                         {xr, map.YAt(t.Bottom, xr)},
                                         {xr, map.YAt(t.Top, xr)},
                                         {xl, map.YAt(t.Top, xl)}};
        Vertices trapezoid;
        for (const FixedVector2& c : corners) {
            const FixedVector2 p = shear.From(c);
            // Where top and bottom meet at one end, two corners coincide and a triangle remains.
            // The back test catches a pair on the right wall, the front test a pair on the left,
            // whose corners come first and last.
            if (trapezoid.empty() || (trapezoid.back() != p && trapezoid.front() != p)) trapezoid.push_back(p);
        }
        result.push_back(std::move(trapezoid));
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
