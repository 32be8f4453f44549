/*
 * Holds the linked structures of the constrained triangulation: triangles that know the neighbour
 * and the kept flag of each side, constraints ordered by height, and the polygon ring. Side i of a
 * triangle lies opposite Points[i] and joins the other two corners. Triangles and constraints
 * refer to points by plain pointer, while a Polygon owns its points.
 */
#include "physics/polygon/triangulation_types.h"

#include <algorithm>

#include "physics/polygon/exact_predicates.h"

namespace Ostrel::Physics2D::Common::Triangulation {

DelaunayTriangle::DelaunayTriangle(TriangulationPoint* a, TriangulationPoint* b, TriangulationPoint* c) {
    Points[0] = a;
    Points[1] = b;
    Points[2] = c;
}

void DelaunayTriangle::NotACorner() {
    throw Corvane::Platform::InvalidOperationException("Calling index with a point that doesn't exist in triangle");
}

// Tries each side in turn, for i = 0 the one from Points[1] to Points[2], and asks t for its index
// of the same side. The first match links both triangles and ends the search; without a shared
// side nothing changes.
void DelaunayTriangle::MarkNeighbor(DelaunayTriangle* t) {
    if (t == nullptr) return;
    for (int i = 0; i < 3; ++i) {
        const int j = t->EdgeIndex(Points[(i + 1) % 3], Points[(i + 2) % 3]);
        if (j < 0) continue;
        Neighbors[i] = t;
        t->Neighbors[j] = this;
        // A kept edge that was open stays kept on its new side.
        const bool kept = EdgeIsConstrained[i] || t->EdgeIsConstrained[j];
        EdgeIsConstrained[i] = kept;
        t->EdgeIsConstrained[j] = kept;
        return;
    }
}

// The flag is set on this triangle first, so a side with no neighbour yet still keeps it, and
// MarkNeighbor passes it on later.
void DelaunayTriangle::MarkConstrainedEdge(int index) {
    EdgeIsConstrained[index] = true;
    DelaunayTriangle* n = Neighbors[index];
    if (n == nullptr) return;
    const int j = n->EdgeIndex(Points[(index + 1) % 3], Points[(index + 2) % 3]);
    if (j >= 0) n->EdgeIsConstrained[j] = true;
}

// Q becomes the higher end, or the one further right at equal height. For (3, 1) and (0, 1) the Y
// values tie and 3 > 0, so Q is p1.
DTSweepConstraint::DTSweepConstraint(TriangulationPoint* p1, TriangulationPoint* p2) : TriangulationConstraint(p1, p2) {
    if (p1->Y > p2->Y || (p1->Y == p2->Y && p1->X > p2->X)) {
        Q = p1;
        P = p2;
    } else {
        P = p1;
        Q = p2;
    }
    // The upper point stores this object's address, so the constraint must stay in place for as
    // long as that list is used.
    Q->Edges.push_back(this);
}

// There is no tolerance: just a result of 0 counts as collinear.
Orientation TriangulationUtil::Orient2d(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c) {
    const int o = Exact::Orient(a.Position(), b.Position(), c.Position());
    return o > 0 ? Orientation::CCW : (o < 0 ? Orientation::CW : Orientation::Collinear);
}

bool TriangulationUtil::InCircle(const TriangulationPoint& a, const TriangulationPoint& b, const TriangulationPoint& c,
                                 const TriangulationPoint& d) {
    return Exact::InCircle(a.Position(), b.Position(), c.Position(), d.Position());
}

Polygon::Polygon(const std::vector<FixedVector2>& points) {
    if (points.size() < 3) throw Corvane::Platform::ArgumentException("List has fewer than 3 points", "points");
    m_points.reserve(points.size());
    for (const FixedVector2& p : points) m_points.push_back(std::make_unique<PolygonPoint>(p.x, p.y));
    Relink();
}

void Polygon::Relink() {
    const size_t n = m_points.size();
    // Adding n before subtracting 1 keeps the unsigned index from wrapping: with n = 4 and i = 0,
    // Previous is point 3.
    for (size_t i = 0; i < n; ++i) {
        m_points[i]->Next = m_points[(i + 1) % n].get();
        m_points[i]->Previous = m_points[(i + n - 1) % n].get();
    }
}

void Polygon::AddSteinerPoint(const FixedVector2& at) { m_steiner.push_back(std::make_unique<TriangulationPoint>(at.x, at.y)); }

PolygonPoint* Polygon::InsertPointAfter(const PolygonPoint* point, const FixedVector2& at) {
    // The search compares addresses, so another point with the same coordinates does not match.
    const auto it = std::find_if(m_points.begin(), m_points.end(), [&](const auto& p) { return p.get() == point; });
    if (it == m_points.end()) {
        throw Corvane::Platform::ArgumentException("Tried to insert a point into a Polygon after a point not belonging to the Polygon",
                                                   "point");
    }
    const auto inserted = m_points.insert(it + 1, std::make_unique<PolygonPoint>(at.x, at.y));
    // Relinking changes only the links, not the vector, so the iterator stays valid for the
    // return. After an insertion behind the last point it also closes the ring through the new
    // one.
    Relink();
    return inserted->get();
}

}  // namespace Ostrel::Physics2D::Common::Triangulation
