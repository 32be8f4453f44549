// SimplifyTools: vertex reduction of outlines. Every tool returns a new
// Vertices and leaves an input of at most 3 points as it is (except
// MergeIdenticalPoints, which always removes repeats).
//
//   Vertices lean = SimplifyTools::DouglasPeuckerSimplify(outline, Fixed(1) / Fixed(100));
//
// Stateless. ReduceByArea throws ArgumentOutOfRangeException for a negative tolerance.
#pragma once

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

class SimplifyTools {
public:
    // Drops every vertex collinear with its neighbours within the tolerance (on twice the triangle area).
    static Vertices CollinearSimplify(const Vertices& vertices, Fixed collinearityTolerance = Fixed(0));
    // Ramer-Douglas-Peucker on the outline read as a polyline from the first to the last vertex.
    static Vertices DouglasPeuckerSimplify(const Vertices& vertices, Fixed distanceTolerance);
    // Drops a vertex whose two edges point the same way within the tolerance (cross of unit edges).
    static Vertices MergeParallelEdges(const Vertices& vertices, Fixed tolerance);
    // Keeps the first copy of every point.
    static Vertices MergeIdenticalPoints(const Vertices& vertices);
    // Drops a vertex closer than distance to the next one.
    static Vertices ReduceByDistance(const Vertices& vertices, Fixed distance);
    // Drops every nth vertex, starting with the first.
    static Vertices ReduceByNth(const Vertices& vertices, int nth);
    // Drops a vertex whose triangle with the last kept and the next vertex has an area within the tolerance.
    static Vertices ReduceByArea(const Vertices& vertices, Fixed areaTolerance);
};

}  // namespace Ostrel::Physics2D::Common
