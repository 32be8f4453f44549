// The building blocks of the Delaunay sweep: points, constraints, triangles
// with their neighbours and edge flags, and the polygon (outline, holes,
// Steiner points) a sweep triangulates. Internal to the polygon tools.
//
//   Triangulation::Polygon polygon(outline);       // throws below 3 points
//   polygon.AddHole(Triangulation::Polygon(hole));
//   Triangulation::DTSweepContext tcx;
//   tcx.PrepareTriangulation(polygon);
//   Triangulation::DTSweep::Triangulate(tcx);      // polygon.Triangles()
//
// Triangles belong to the context that made them; a polygon's triangle list
// is valid while that context lives.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "physics/common/fixed_types.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

// What a triangulation is asked to honour, and the turn of three points.
enum class TriangulationMode : int32_t { Unconstrained = 0, Constrained = 1, Polygon = 2 };
enum class Orientation : int32_t { CW = 0, CCW = 1, Collinear = 2 };

}  // namespace Ostrel::Physics2D::Common

namespace Ostrel::Physics2D::Common::Triangulation {

class DelaunayTriangle;
class DTSweepConstraint;

class TriangulationPoint {
public:
    TriangulationPoint(Fixed x, Fixed y) : X(x), Y(y) {}
    FixedVector2 Position() const { return {X, Y}; }

    Fixed X, Y;
    // Constraints whose upper end (later in sweep order) is this point.
    std::vector<DTSweepConstraint*> Edges;

    // Sweep bookkeeping: one triangle holding the point, and the point this
    // one was merged into when both have the same coordinates.
    DelaunayTriangle* Triangle = nullptr;
    TriangulationPoint* MergedInto = nullptr;
};

class PolygonPoint : public TriangulationPoint {
public:
    using TriangulationPoint::TriangulationPoint;
    PolygonPoint* Next = nullptr;
    PolygonPoint* Previous = nullptr;
};

// Three values indexed 0..2, with a search.
template <class T>
struct FixedArray3Enum {
    std::array<T, 3> Items{};
    T& operator[](int i) { return Items[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return Items[static_cast<size_t>(i)]; }
    int IndexOf(const T& value) const {
        for (int i = 0; i < 3; ++i) {
            if (Items[static_cast<size_t>(i)] == value) return i;
        }
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
};

struct FixedBitArray3 {
    std::array<bool, 3> Bits{};
    bool& operator[](int i) { return Bits[static_cast<size_t>(i)]; }
    bool operator[](int i) const { return Bits[static_cast<size_t>(i)]; }
    void Clear() { Bits = {false, false, false}; }
};

// A counter-clockwise triangle. Neighbors[i], EdgeIsConstrained[i] and
// EdgeIsDelaunay[i] belong to the edge opposite Points[i].
class DelaunayTriangle {
public:
    DelaunayTriangle(TriangulationPoint* a, TriangulationPoint* b, TriangulationPoint* c);

    FixedArray3Enum<TriangulationPoint*> Points;
    FixedArray3Enum<DelaunayTriangle*> Neighbors;
    FixedBitArray3 EdgeIsConstrained;
    FixedBitArray3 EdgeIsDelaunay;
    bool IsInterior = false;

    // Throws InvalidOperationException when p is not a corner.
    int IndexOf(const TriangulationPoint* p) const {
        if (Points[0] == p) return 0;
        if (Points[1] == p) return 1;
        if (Points[2] == p) return 2;
        NotACorner();
    }
    // The corner after / before p, counter-clockwise.
    TriangulationPoint* PointCCW(const TriangulationPoint* p) const { return Points[(IndexOf(p) + 1) % 3]; }
    TriangulationPoint* PointCW(const TriangulationPoint* p) const { return Points[(IndexOf(p) + 2) % 3]; }
    // Index of the corner opposite the edge p-q, -1 when pq is no edge.
    int EdgeIndex(const TriangulationPoint* p, const TriangulationPoint* q) const {
        const int a = Corner(p), b = Corner(q);
        return a < 0 || b < 0 || a == b ? -1 : 3 - a - b;
    }
    // Links this triangle and t across their shared edge (none: no change).
    void MarkNeighbor(DelaunayTriangle* t);
    void MarkConstrainedEdge(int index);

private:
    int Corner(const TriangulationPoint* p) const { return Points[0] == p ? 0 : (Points[1] == p ? 1 : (Points[2] == p ? 2 : -1)); }
    [[noreturn]] static void NotACorner();
};

class TriangulationConstraint {
public:
    TriangulationConstraint(TriangulationPoint* p, TriangulationPoint* q) : P(p), Q(q) {}
    TriangulationPoint* P;
    TriangulationPoint* Q;
};

// An edge the sweep must keep; Q is its end later in sweep order (greater y,
// then greater x) and lists the constraint in its Edges.
class DTSweepConstraint : public TriangulationConstraint {
public:
    DTSweepConstraint(TriangulationPoint* p1, TriangulationPoint* p2);
};

// A point lies exactly on a constrained edge; the sweep does not split edges.
class PointOnEdgeException : public Corvane::Platform::NotImplementedException {
public:
    explicit PointOnEdgeException(std::string message) : NotImplementedException(std::move(message)) {}
    const char* KindName() const noexcept override { return "PointOnEdgeException"; }
};

class TriangulationUtil {
public:
    static Orientation Orient2d(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c);
    // d strictly inside the circle through the counter-clockwise a, b, c.
    static bool InCircle(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c,
                         const TriangulationPoint& d);
};

// An outline with holes and Steiner points; the sweep keeps every outline
// and hole edge and returns the triangles inside the outline and outside
// the holes.
class Polygon {
public:
    // Throws ArgumentException("List has fewer than 3 points", "points").
    explicit Polygon(const std::vector<FixedVector2>& points);
    Polygon(Polygon&&) noexcept = default;
    Polygon& operator=(Polygon&&) noexcept = default;

    const std::vector<std::unique_ptr<PolygonPoint>>& Points() const { return m_points; }
    const std::vector<Polygon>& Holes() const { return m_holes; }
    const std::vector<std::unique_ptr<TriangulationPoint>>& SteinerPoints() const { return m_steiner; }
    const std::vector<DelaunayTriangle*>& Triangles() const { return m_triangles; }

    void AddHole(Polygon hole) { m_holes.push_back(std::move(hole)); }
    void AddSteinerPoint(const FixedVector2& at);
    // Puts a new point into the ring after point; throws ArgumentException
    // on "point" when point is not on this ring.
    PolygonPoint* InsertPointAfter(const PolygonPoint* point, const FixedVector2& at);

    void ClearTriangles() { m_triangles.clear(); }
    void AddTriangle(DelaunayTriangle* t) { m_triangles.push_back(t); }

private:
    void Relink();

    std::vector<std::unique_ptr<PolygonPoint>> m_points;
    std::vector<Polygon> m_holes;
    std::vector<std::unique_ptr<TriangulationPoint>> m_steiner;
    std::vector<DelaunayTriangle*> m_triangles;
};

}  // namespace Ostrel::Physics2D::Common::Triangulation
