// Small builders shared by the polygon tool tests.
#pragma once

#include <cmath>
#include <initializer_list>
#include <utility>

#include "physics/polygon/vertices.h"

namespace PolygonTest {

using Ostrel::Physics2D::Common::Vertices;
using Corvane::Platform::Fixed;
using Corvane::Platform::FixedVector2;

inline FixedVector2 P(double x, double y) { return {Fixed::FromDouble(x), Fixed::FromDouble(y)}; }

inline Vertices Poly(std::initializer_list<std::pair<double, double>> points) {
    Vertices v;
    for (const auto& [x, y] : points) v.push_back(P(x, y));
    return v;
}

// Area of a piece in double, from its Fixed corners.
inline double Area(const Vertices& v) {
    double a = 0;
    for (int i = 0; i < v.Count(); ++i) {
        const FixedVector2& p = v[i];
        const FixedVector2& q = v.NextVertex(i);
        a += p.x.ToDouble() * q.y.ToDouble() - q.x.ToDouble() * p.y.ToDouble();
    }
    return a / 2;
}

// n points evenly on a circle, counter-clockwise.
inline Vertices Circle(int n, double r) {
    Vertices v;
    for (int i = 0; i < n; ++i) v.push_back(P(r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)));
    return v;
}

inline Vertices LShape() { return Poly({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}); }

}  // namespace PolygonTest
