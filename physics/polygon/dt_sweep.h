// Constrained Delaunay triangulation by an advancing-front sweep: points are
// taken in (y, x) order; each one is joined to the front below it, the front
// is smoothed (small holes and deep basins filled), and every constraint
// ending at the point is inserted by edge flips. All storage belongs to one
// DTSweepContext and is freed with it.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <vector>

#include "physics/polygon/triangulation_types.h"

namespace Ostrel::Physics2D::Common::Triangulation {

struct AdvancingFrontNode {
    explicit AdvancingFrontNode(TriangulationPoint* point) : Point(point), Value(point->X) {}
    TriangulationPoint* Point;
    // The triangle below the front edge from this node to Next.
    DelaunayTriangle* Triangle = nullptr;
    AdvancingFrontNode* Next = nullptr;
    AdvancingFrontNode* Prev = nullptr;
    Fixed Value;  // x of the point; strictly increasing along the front
};

// The upper boundary of the triangles made so far, left to right.
class AdvancingFront {
public:
    AdvancingFront(AdvancingFrontNode* head, AdvancingFrontNode* tail);
    AdvancingFrontNode* Head;
    AdvancingFrontNode* Tail;

    // The node whose edge spans x (node.Value <= x < node.Next.Value).
    AdvancingFrontNode* LocateNode(Fixed x) const;
    // The node of a point on the front; throws InvalidOperationException
    // ("Failed to find Node for given afront point") for any other point.
    AdvancingFrontNode* LocatePoint(const TriangulationPoint* point) const;
    void InsertAfter(AdvancingFrontNode* node, AdvancingFrontNode* added);
    void Remove(AdvancingFrontNode* node);

private:
    // Nodes by x, so that finding one takes log n steps on a long front.
    std::pmr::unsynchronized_pool_resource m_pool;
    std::pmr::map<int64_t, AdvancingFrontNode*> m_byX{&m_pool};
};

// Shared state of a triangulation: the points in sweep order and the triangles.
class TriangulationContext {
public:
    virtual ~TriangulationContext() = default;
    TriangulationMode Mode = TriangulationMode::Polygon;
    std::vector<TriangulationPoint*> Points;
    std::deque<DelaunayTriangle> Triangles;
};

class DTSweepContext : public TriangulationContext {
public:
    struct DTSweepBasin {
        AdvancingFrontNode* LeftNode = nullptr;
        AdvancingFrontNode* BottomNode = nullptr;
        AdvancingFrontNode* RightNode = nullptr;
        Fixed Width;
        bool LeftHighest = false;
    };
    struct DTSweepEdgeEvent {
        DTSweepConstraint* ConstrainedEdge = nullptr;
        bool Right = false;
    };

    // Collects the polygon's points (equal coordinates merged) and its
    // outline and hole edges. Throws ArgumentOutOfRangeException on
    // "points" for coordinates beyond +-2^28, where the sweep's tests would
    // no longer be exact.
    void PrepareTriangulation(Polygon& polygon);

    DelaunayTriangle* NewTriangle(TriangulationPoint* a, TriangulationPoint* b, TriangulationPoint* c);
    AdvancingFrontNode* NewNode(TriangulationPoint* point);
    bool IsArtificial(const TriangulationPoint* p) const { return p == &HeadPoint || p == &TailPoint; }

    DTSweepBasin Basin;
    DTSweepEdgeEvent EdgeEvent;
    AdvancingFront* Front = nullptr;
    Polygon* Target = nullptr;

    // Sweep storage, used by DTSweep.
    TriangulationPoint HeadPoint{Fixed(0), Fixed(0)};  // left of and below every point
    TriangulationPoint TailPoint{Fixed(0), Fixed(0)};  // right of and below every point
    std::deque<AdvancingFrontNode> Nodes;
    std::deque<DTSweepConstraint> Constraints;
    std::vector<std::vector<TriangulationPoint*>> Rings;  // outline first; merged points
    std::unique_ptr<AdvancingFront> FrontStorage;
    bool Degenerate = false;  // fewer than 3 distinct points, or all on one line
};

class DTSweep {
public:
    // Triangulates the prepared polygon: its Triangles() are the counter-
    // clockwise triangles inside the outline and outside the holes. Throws
    // InvalidOperationException("Intersecting Constraints") for crossing
    // edges and PointOnEdgeException for a point on an edge.
    static void Triangulate(DTSweepContext& tcx);
};

}  // namespace Ostrel::Physics2D::Common::Triangulation
