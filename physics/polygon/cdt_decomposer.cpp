/*
 * Hands the outline and its holes to one sweep and copies the corners of each resulting triangle
 * into its own Vertices; holes with fewer than three corners are left out.
 */
#include "physics/polygon/cdt_decomposer.h"

#include "physics/polygon/dt_sweep.h"

namespace Ostrel::Physics2D::Common {

std::vector<Vertices> CDTDecomposer::ConvexPartition(const Vertices& vertices) {
    std::vector<Vertices> result;
    if (vertices.Count() < 3) return result;
    Triangulation::Polygon polygon(vertices);
    for (const Vertices& hole : vertices.Holes) {
        if (hole.Count() >= 3) polygon.AddHole(Triangulation::Polygon(hole));
    }
    Triangulation::DTSweepContext tcx;
    tcx.PrepareTriangulation(polygon);
    Triangulation::DTSweep::Triangulate(tcx);
    result.reserve(polygon.Triangles().size());
    // The triangles live in tcx and their points in polygon, so positions are copied out before
    // both are destroyed.
    for (const Triangulation::DelaunayTriangle* t : polygon.Triangles()) {
        result.push_back(Vertices{t->Points[0]->Position(), t->Points[1]->Position(), t->Points[2]->Position()});
    }
    return result;
}

}  // namespace Ostrel::Physics2D::Common
