// The trapezoidal map of a set of non-crossing segments with its search
// structure (Seidel's randomized incremental construction), and the monotone
// mountains its inside trapezoids cut a polygon into. Internal to the
// Seidel tools; all storage belongs to one Triangulator.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "physics/common/fixed_types.h"

namespace Ostrel::Physics2D::Common::Detail {

class Triangulator {
public:
    // rings: closed outlines in map coordinates (sheared), the first
    // counter-clockwise, the rest (holes) clockwise; the inside is left of
    // every edge. Throws InvalidOperationException when the edges cross in a
    // way the map cannot hold.
    explicit Triangulator(const std::vector<std::vector<FixedVector2>>& rings);

    struct Trapezoid {
        int LeftPoint = -1, RightPoint = -2;  // -1 is minus infinity, -2 plus infinity
        int Top = -1, Bottom = -1;            // segment indices, -1 none
        int Sink = -1;
        bool Alive = true;
    };

    // Point i of the map: ring point in input order over all rings.
    const FixedVector2& Point(int i) const { return m_points[i]; }
    int PointCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<Trapezoid>& Trapezoids() const { return m_traps; }
    bool IsInside(const Trapezoid& t) const;
    // y of segment s at x (its left end's y for a vertical segment).
    Fixed YAt(int segment, Fixed x) const;
    // Counter-clockwise triangles as point index triples.
    std::vector<std::array<int, 3>> MonotoneMountains() const;

private:
    struct Segment {
        int P, Q;  // P before Q in x-then-y order
        bool InsideAbove;
    };
    struct Node {
        enum Kind : uint8_t { X, Y, Sink } Type = Sink;
        int Item = -1;              // point, segment or trapezoid
        int Left = -1, Right = -1;  // X: left/right, Y: above/below
    };

    bool Less(int a, int b) const;
    int Locate(int r, int s) const;
    int Start(int s) const;
    void Relocate();
    void Insert(int s);
    int NewTrapezoid(int left, int right, int top, int bottom);

    std::vector<FixedVector2> m_points;
    std::vector<Segment> m_segments;
    std::vector<Trapezoid> m_traps;
    std::vector<Node> m_nodes;
    std::vector<int> m_xnode;   // per point, its X node (-1 until it is in the map)
    std::vector<int> m_cursor;  // per point not in the map, the search node it was last walked to
    // Per point in the map, the highest and the lowest trapezoid right of its
    // wall (the same one when no segment leaves the point to the right).
    std::vector<int> m_highRight, m_lowRight;
    std::vector<int> m_crossed, m_above, m_below;  // reused by every Insert
};

// A fixed-seed shuffle order, the same on every build.
std::vector<int> ShuffledOrder(int n, uint64_t seed);

}  // namespace Ostrel::Physics2D::Common::Detail
