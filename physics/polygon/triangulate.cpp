/*
 * Hands an outline to the chosen convex decomposition, turned the way that decomposer needs, and
 * then filters the pieces. Control runs from ConvexPartition into one decomposer and, if asked,
 * through ValidatePolygon for each piece, which may reverse the piece in place before it is
 * returned. Nothing is kept between calls.
 */
#include "physics/polygon/triangulate.h"

#include <algorithm>

#include "physics/polygon/bayazit_decomposer.h"
#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/convex_hull.h"
#include "physics/polygon/earclip_decomposer.h"
#include "physics/polygon/flipcode_decomposer.h"
#include "physics/polygon/seidel_decomposer.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

std::vector<Vertices> Triangulate::ConvexPartition(const Vertices& vertices, TriangulationAlgorithm algorithm,
                                                   bool discardAndFixInvalid, Fixed tolerance) {
    // This return comes before the switch and the filter, so a triangle keeps its winding and is
    // not validated.
    if (vertices.Count() <= 3) return {vertices};
    std::vector<Vertices> results;
    switch (algorithm) {
        case TriangulationAlgorithm::Earclip:
            results = EarclipDecomposer::ConvexPartition(
                vertices.IsCounterClockWise() ? Vertices::ReverseWindingOrder(vertices) : vertices, tolerance);
            break;
        case TriangulationAlgorithm::Bayazit: {
            Vertices input = vertices.IsCounterClockWise() ? vertices : Vertices::ReverseWindingOrder(vertices);
            results = BayazitDecomposer::ConvexPartition(input);
            break;
        }
        case TriangulationAlgorithm::Flipcode:
            results = FlipcodeDecomposer::ConvexPartition(
                vertices.IsCounterClockWise() ? vertices : Vertices::ReverseWindingOrder(vertices));
            break;
        case TriangulationAlgorithm::Seidel:
            // Both Seidel variants and the Delauny case get the outline in the winding it came
            // with.
            results = SeidelDecomposer::ConvexPartition(vertices, tolerance);
            break;
        case TriangulationAlgorithm::SeidelTrapezoids:
            results = SeidelDecomposer::ConvexPartitionTrapezoid(vertices, tolerance);
            break;
        case TriangulationAlgorithm::Delauny:
            results = CDTDecomposer::ConvexPartition(vertices);
            break;
        default:
            throw Corvane::Platform::ArgumentOutOfRangeException(
                "Specified argument was out of the range of valid values.", "algorithm");
    }
    if (discardAndFixInvalid) {
        // Walking backwards means an erase shifts only pieces already judged; going forwards would
        // skip the piece after each erased one.
        for (int i = static_cast<int>(results.size()) - 1; i >= 0; --i) {
            if (!ValidatePolygon(results[i])) results.erase(results.begin() + i);
        }
    }
    return results;
}

// CheckPolygon reports one failure at a time, so NotConvex can hide a later one such as winding.
// That is why the hull is checked afresh and its own code decides.
bool Triangulate::ValidatePolygon(Vertices& polygon) {
    PolygonError code = polygon.CheckPolygon();
    Vertices hull;
    Vertices* current = &polygon;
    // The loop this replaces re-hulled while the hull stayed non-convex, which
    // never ends on collinear or rounded points: one hull, then give up.
    if (code == PolygonError::NotConvex) {
        hull = GiftWrap::GetConvexHull(polygon);
        current = &hull;
        code = hull.CheckPolygon();
        if (code == PolygonError::NotConvex) return false;
    }
    switch (code) {
        case PolygonError::InvalidAmountOfVertices:
        case PolygonError::NotSimple:
        case PolygonError::AreaTooSmall:
        case PolygonError::SideTooSmall:
            return false;
        case PolygonError::NotCounterClockWise:
            // After a NotConvex verdict current points at the local hull, so this reversal reaches
            // the caller's polygon only when the piece itself was reported as clockwise.
            std::reverse(current->begin(), current->end());
            return true;
        default:
            return true;
    }
}

}  // namespace Ostrel::Physics2D::Common
