/*
 * Builds contact manifolds for pairs of circles, polygons and edges, and turns them into
 * world-space points. Each Collide function sets PointCount to 0 first, so leaving on a failed
 * test reports no contact. Pairs without a circle go through one pipeline: find the axis of
 * largest separation, choose a reference face, clip the other shape's incident edge to it, and
 * keep the points within the radii. Results stay in the shapes' local frames until
 * WorldManifold::Initialize applies the transforms, while contact ids let GetPointStates match
 * points between two manifolds. The shape-level TestOverlap stands apart and relies on the
 * distance algorithm.
 */
#include "physics/collision/collision_utils.h"

#include <array>

#include "physics/collision/distance.h"

namespace Ostrel::Physics2D::Collision {

using namespace Collider;
using Common::FixedArray2;
using Common::MathUtils;
using Shapes::CircleShape;
using Shapes::EdgeShape;
using Shapes::PolygonShape;

// The edge-polygon hysteresis constants, as the engine computes them.
static_assert((Fixed(98) / Fixed(100)).RawValue() == 0xFAE147AE);
// With 32 fractional bits, 0.001 is 4294967.296, stored as 4294967 or 0x418937. A change in how
// Fixed computes either constant stops the build here instead of silently changing which axis is
// chosen below.
static_assert(FixedConstants::EN3.RawValue() == 0x418937);

namespace {

// Feature types as bytes for the ContactFeature initialisers below, whose order is IndexA, IndexB,
// TypeA, TypeB.
constexpr uint8_t kVertex = static_cast<uint8_t>(FeatureType::Vertex);
constexpr uint8_t kFace = static_cast<uint8_t>(FeatureType::Face);

// Largest separation of poly2 from the edge normals of poly1. It returns as
// soon as the separation exceeds stopAbove (the caller then ignores the edge),
// and an edge's vertex scan stops once that edge cannot beat the best so far.
Fixed FindMaxSeparation(int& edgeIndex, const PolygonShape& poly1, const Transform& xf1, const PolygonShape& poly2,
                        const Transform& xf2, Fixed stopAbove) {
    const int count1 = poly1.Count;
    const int count2 = poly2.Count;
    // Maps poly1's frame straight into poly2's, so each edge of poly1 costs two transforms and
    // poly2's vertices are used as stored.
    const Transform xf = MathUtils::MulT(xf2, xf1);
    int bestIndex = 0;
    Fixed maxSeparation = -Settings::MaxFloat;
    for (int i = 0; i < count1; ++i) {
        // poly1's normal and vertex in poly2's frame.
        const FixedVector2 n = MathUtils::Mul(xf.Rotation, poly1.Normals[i]);
        const FixedVector2 v1 = MathUtils::Mul(xf, poly1.Vertices[i]);
        // The edge's separation is that of poly2's deepest vertex, so si starts high and can only
        // fall during the scan.
        Fixed si = Settings::MaxFloat;
        for (int j = 0; j < count2; ++j) {
            const Fixed sij = FixedVector2::Dot(n, poly2.Vertices[j] - v1);
            if (sij < si) si = sij;
            // Breaking on equality loses nothing, because the test below is strict: on a tie the
            // lower edge index stays. With edge minima of -3, -1 and -1 the result is -1 at index
            // 1.
            if (si <= maxSeparation) break;
        }
        if (si > maxSeparation) {
            maxSeparation = si;
            bestIndex = i;
            // After this exit edgeIndex is just the first edge found beyond stopAbove, not
            // necessarily the best one, so it must not be used when the returned value exceeds
            // stopAbove.
            if (maxSeparation > stopAbove) break;
        }
    }
    edgeIndex = bestIndex;
    return maxSeparation;
}

// Picks the edge of poly2 whose normal is most anti-parallel to the reference normal and returns
// its end points in world space. The ids are in reference-then-incident order, not A-then-B, so
// CollidePolygons has to swap them when polygon B is the reference.
void FindIncidentEdge(FixedArray2<ClipVertex>& c, const PolygonShape& poly1, const Transform& xf1, int edge1,
                      const PolygonShape& poly2, const Transform& xf2) {
    const int count2 = poly2.Count;
    // The reference normal in poly2's frame.
    const FixedVector2 normal1 = MathUtils::MulT(xf2.Rotation, MathUtils::Mul(xf1.Rotation, poly1.Normals[edge1]));
    int index = 0;
    Fixed minDot = Settings::MaxFloat;
    for (int i = 0; i < count2; ++i) {
        const Fixed dot = FixedVector2::Dot(normal1, poly2.Normals[i]);
        if (dot < minDot) {
            minDot = dot;
            index = i;
        }
    }
    const int i1 = index;
    // An edge runs from its own index to the next vertex, wrapping at the end: with 4 vertices,
    // edge 3 joins vertices 3 and 0.
    const int i2 = i1 + 1 < count2 ? i1 + 1 : 0;
    c[0].Vector = MathUtils::Mul(xf2, poly2.Vertices[i1]);
    c[0].Id.ContactFeature = {static_cast<uint8_t>(edge1), static_cast<uint8_t>(i1), kFace, kVertex};
    c[1].Vector = MathUtils::Mul(xf2, poly2.Vertices[i2]);
    c[1].Id.ContactFeature = {static_cast<uint8_t>(edge1), static_cast<uint8_t>(i2), kFace, kVertex};
}

// Edge-polygon collider helpers.
enum class EPAxisType { Unknown = 0, EdgeA = 1, EdgeB = 2 };

// A candidate separating axis. For EdgeB, Index is the polygon face; for EdgeA it only tells which
// side of the edge was taken, 0 for normal1 and 1 for its opposite. Both kinds of Normal point
// from the edge towards the polygon.
struct EPAxis {
    FixedVector2 Normal;
    EPAxisType Type = EPAxisType::Unknown;
    int Index = -1;
    Fixed Separation;
};

// The polygon in the edge's frame. Sized for the largest polygon: an 8-entry
// buffer would overrun for polygons of 9 to 64 vertices.
struct TempPolygon {
    std::array<FixedVector2, Settings::MaxPolygonVertices> Vertices{};
    std::array<FixedVector2, Settings::MaxPolygonVertices> Normals{};
    int Count = 0;
};

// The face that the incident edge is clipped against, in the edge's frame. SideNormal1 points
// outwards past V1 and SideNormal2 past V2, so the part kept lies between the two side planes.
struct ReferenceFace {
    int I1 = 0, I2 = 0;
    FixedVector2 Normal;
    FixedVector2 SideNormal1;
    Fixed SideOffset1;
    FixedVector2 SideNormal2;
    Fixed SideOffset2;
    FixedVector2 V1, V2;
};

// Tries both sides of the edge line, takes the lowest projection of the polygon on each, and keeps
// the higher of the two. One end point is enough because v1 and v2 project equally on the normal.
// For an edge along +x with the polygon at y from 1 to 3, normal1 is (0, -1) and gives -3, while
// its opposite gives 1, so the result is index 1 with separation 1.
EPAxis ComputeEdgeSeparation(const TempPolygon& polygonB, FixedVector2 v1, FixedVector2 normal1) {
    EPAxis axis;
    axis.Type = EPAxisType::EdgeA;
    axis.Index = -1;
    axis.Separation = -Settings::MaxFloat;
    const FixedVector2 axes[2] = {normal1, -normal1};
    // The axis with the least overlap.
    for (int j = 0; j < 2; ++j) {
        Fixed sj = Settings::MaxFloat;
        for (int i = 0; i < polygonB.Count; ++i) {
            const Fixed si = FixedVector2::Dot(axes[j], polygonB.Vertices[static_cast<size_t>(i)] - v1);
            if (si < sj) sj = si;
        }
        // The strict comparison keeps normal1 when both sides are equally deep.
        if (sj > axis.Separation) {
            axis.Index = j;
            axis.Separation = sj;
            axis.Normal = axes[j];
        }
    }
    return axis;
}

// Finds the polygon face with the largest separation from the edge. Each face is scored by
// whichever end point lies deeper behind it, as both must be outside a face for it to separate the
// shapes.
EPAxis ComputePolygonSeparation(const TempPolygon& polygonB, FixedVector2 v1, FixedVector2 v2) {
    EPAxis axis;
    axis.Type = EPAxisType::Unknown;
    axis.Index = -1;
    axis.Separation = -Settings::MaxFloat;
    for (int i = 0; i < polygonB.Count; ++i) {
        // The outward normal is negated so that the axis points from edge to polygon, as edgeAxis
        // does; the two are compared and tested against the ghost normals in the same way.
        const FixedVector2 n = -polygonB.Normals[static_cast<size_t>(i)];
        const Fixed s1 = FixedVector2::Dot(n, polygonB.Vertices[static_cast<size_t>(i)] - v1);
        const Fixed s2 = FixedVector2::Dot(n, polygonB.Vertices[static_cast<size_t>(i)] - v2);
        const Fixed s = Min(s1, s2);
        if (s > axis.Separation) {
            axis.Type = EPAxisType::EdgeB;
            axis.Index = i;
            axis.Separation = s;
            axis.Normal = n;
        }
    }
    return axis;
}

}  // namespace

void CollisionUtils::CollideCircles(Manifold& manifold, const CircleShape& circleA, const Transform& xfA,
                                    const CircleShape& circleB, const Transform& xfB) {
    manifold.PointCount = 0;
    const FixedVector2 pA = MathUtils::MulPoint(xfA, circleA.Position);
    const FixedVector2 pB = MathUtils::MulPoint(xfB, circleB.Position);
    const FixedVector2 d = pB - pA;
    const Fixed distSqr = FixedVector2::Dot(d, d);
    const Fixed radius = circleA.Radius() + circleB.Radius();
    // Comparing squares avoids a square root. Exact touching counts as contact: radii 1 and 2 at
    // distance 3 give 9 > 9, which is false.
    if (distSqr > radius * radius) return;

    manifold.Type = ManifoldType::Circles;
    manifold.LocalPoint = circleA.Position;
    // No normal is stored for this type; WorldManifold::Initialize derives it from the two centres
    // under the transforms it is given.
    manifold.LocalNormal = FixedVector2();
    manifold.PointCount = 1;
    manifold.Points[0].LocalPoint = circleB.Position;
    // There can be just one point, so a constant key is enough for GetPointStates to see it as
    // persisting.
    manifold.Points[0].Id.SetKey(0);
}

// Finds the polygon face with the largest separation from the circle's centre, then decides
// whether the centre is nearest to that face or to one of its two vertices. The result is always
// of type FaceA, with the circle's own centre as the contact point.
void CollisionUtils::CollidePolygonAndCircle(Manifold& manifold, const PolygonShape& polygonA, const Transform& xfA,
                                             const CircleShape& circleB, const Transform& xfB) {
    manifold.PointCount = 0;
    // The circle centre in the polygon's frame.
    const FixedVector2 c = MathUtils::MulPoint(xfB, circleB.Position);
    const FixedVector2 cLocal = MathUtils::MulT(xfA, c);

    // The face of largest separation.
    int normalIndex = 0;
    Fixed separation = -Settings::MaxFloat;
    const Fixed radius = polygonA.Radius() + circleB.Radius();
    const int vertexCount = polygonA.Count;
    for (int i = 0; i < vertexCount; ++i) {
        const Fixed s = FixedVector2::Dot(polygonA.Normals[i], cLocal - polygonA.Vertices[i]);
        // One face further away than the combined radii already proves that the shapes are apart.
        if (s > radius) return;
        if (s > separation) {
            separation = s;
            normalIndex = i;
        }
    }

    const int vertIndex1 = normalIndex;
    const int vertIndex2 = vertIndex1 + 1 < vertexCount ? vertIndex1 + 1 : 0;
    const FixedVector2 v1 = polygonA.Vertices[vertIndex1];
    const FixedVector2 v2 = polygonA.Vertices[vertIndex2];

    // Centre inside the polygon.
    if (separation < Settings::Epsilon) {
        // The offset from a vertex to the centre may be close to zero or point inwards here, so
        // the face normal is used instead of a normalised offset.
        manifold.PointCount = 1;
        manifold.Type = ManifoldType::FaceA;
        manifold.LocalNormal = polygonA.Normals[normalIndex];
        manifold.LocalPoint = Fixed::Half() * (v1 + v2);
        manifold.Points[0].LocalPoint = circleB.Position;
        manifold.Points[0].Id.SetKey(0);
        return;
    }

    // Vertex or face region.
    const Fixed u1 = FixedVector2::Dot(cLocal - v1, v2 - v1);
    // The signs tell where the centre projects along the face. For v1 = (0, 0) and v2 = (4, 0), a
    // centre at (-1, 1) gives u1 = -4, the region of v1, while (2, 1) gives u1 = u2 = 8, the face
    // itself.
    const Fixed u2 = FixedVector2::Dot(cLocal - v2, v1 - v2);
    if (u1 <= Fixed(0)) {
        // A corner can be out of reach although its faces passed the loop above: with radius 1 and
        // a centre 0.9 outside both faces of a square corner, the squared distance is 1.62.
        if (FixedVector2::DistanceSquared(cLocal, v1) > radius * radius) return;
        manifold.PointCount = 1;
        manifold.Type = ManifoldType::FaceA;
        // The normal runs from the vertex to the centre and is fixed in the polygon's frame, so
        // the vertex is treated as a small face through v1.
        manifold.LocalNormal = FixedVector2::Normalize(cLocal - v1);
        manifold.LocalPoint = v1;
        manifold.Points[0].LocalPoint = circleB.Position;
        manifold.Points[0].Id.SetKey(0);
    } else if (u2 <= Fixed(0)) {
        if (FixedVector2::DistanceSquared(cLocal, v2) > radius * radius) return;
        manifold.PointCount = 1;
        manifold.Type = ManifoldType::FaceA;
        manifold.LocalNormal = FixedVector2::Normalize(cLocal - v2);
        manifold.LocalPoint = v2;
        manifold.Points[0].LocalPoint = circleB.Position;
        manifold.Points[0].Id.SetKey(0);
    } else {
        const FixedVector2 faceCenter = Fixed::Half() * (v1 + v2);
        const Fixed s = FixedVector2::Dot(cLocal - faceCenter, polygonA.Normals[vertIndex1]);
        if (s > radius) return;
        manifold.PointCount = 1;
        manifold.Type = ManifoldType::FaceA;
        manifold.LocalNormal = polygonA.Normals[vertIndex1];
        manifold.LocalPoint = faceCenter;
        manifold.Points[0].LocalPoint = circleB.Position;
        manifold.Points[0].Id.SetKey(0);
    }
}

// Sorts the circle's centre into the region before Vertex1, past Vertex2 or along the edge. On
// one-sided edges a vertex hit is left to the neighbouring edge when the centre projects onto that
// edge, so a chain does not report the same vertex twice.
void CollisionUtils::CollideEdgeAndCircle(Manifold& manifold, const EdgeShape& edgeA, const Transform& xfA,
                                          const CircleShape& circleB, const Transform& xfB) {
    manifold.PointCount = 0;
    // The circle in the edge's frame.
    const FixedVector2 Q = MathUtils::MulT(xfA, MathUtils::MulPoint(xfB, circleB.Position));
    const FixedVector2 A = edgeA.Vertex1;
    const FixedVector2 B = edgeA.Vertex2;
    const FixedVector2 e = B - A;

    // Normal points to the right for a counter-clockwise winding.
    FixedVector2 n(e.y, -e.x);
    // n is not yet unit length, so only the sign of offset means anything. An edge along +x has
    // its front below it: for e = (4, 0), n is (0, -4) and a centre at (2, -1) gives +4.
    const Fixed offset = FixedVector2::Dot(n, Q - A);
    if (edgeA.OneSided && offset < Fixed(0)) return;

    // Barycentric coordinates.
    const Fixed u = FixedVector2::Dot(e, B - Q);
    // u and v are unscaled weights of A and B that add up to the squared edge length. For A = (0,
    // 0), B = (4, 0) and Q = (1, 1), u is 12 and v is 4, so the closest point is (12A + 4B) / 16 =
    // (1, 0).
    const Fixed v = FixedVector2::Dot(e, Q - A);
    const Fixed radius = edgeA.Radius() + circleB.Radius();

    ContactFeature cf;
    cf.IndexB = 0;
    cf.TypeB = kVertex;

    // Region A.
    if (v <= Fixed(0)) {
        const FixedVector2 P = A;
        const FixedVector2 d = Q - P;
        if (FixedVector2::Dot(d, d) > radius * radius) return;
        // The previous edge owns the circle.
        if (edgeA.OneSided) {
            const FixedVector2 A1 = edgeA.Vertex0;
            const FixedVector2 B1 = A;
            const FixedVector2 e1 = B1 - A1;
            const Fixed u1 = FixedVector2::Dot(e1, B1 - Q);
            // A positive u1 means the centre projects short of the shared vertex on the previous
            // edge, so that edge's own test covers it.
            if (u1 > Fixed(0)) return;
        }
        cf.IndexA = 0;
        cf.TypeA = kVertex;
        manifold.PointCount = 1;
        // A vertex contact is treated as two circles, so its normal follows the centres when the
        // transforms change.
        manifold.Type = ManifoldType::Circles;
        manifold.LocalNormal = FixedVector2();
        manifold.LocalPoint = P;
        manifold.Points[0].Id.ContactFeature = cf;
        manifold.Points[0].LocalPoint = circleB.Position;
        return;
    }

    // Region B.
    if (u <= Fixed(0)) {
        const FixedVector2 P = B;
        const FixedVector2 d = Q - P;
        if (FixedVector2::Dot(d, d) > radius * radius) return;
        // The next edge owns the circle.
        if (edgeA.OneSided) {
            const FixedVector2 B2 = edgeA.Vertex3;
            const FixedVector2 A2 = B;
            const FixedVector2 e2 = B2 - A2;
            const Fixed v2 = FixedVector2::Dot(e2, Q - A2);
            // The mirror of the test in region A: a positive v2 puts the centre beyond the shared
            // vertex along the next edge.
            if (v2 > Fixed(0)) return;
        }
        cf.IndexA = 1;
        cf.TypeA = kVertex;
        manifold.PointCount = 1;
        manifold.Type = ManifoldType::Circles;
        manifold.LocalNormal = FixedVector2();
        manifold.LocalPoint = P;
        manifold.Points[0].Id.ContactFeature = cf;
        manifold.Points[0].LocalPoint = circleB.Position;
        return;
    }

    // Region AB.
    const Fixed den = FixedVector2::Dot(e, e);
    const FixedVector2 P = (Fixed(1) / den) * (u * A + v * B);
    const FixedVector2 d = Q - P;
    if (FixedVector2::Dot(d, d) > radius * radius) return;
    // Turns the normal towards the circle. This can only happen on two-sided edges, since
    // one-sided ones returned above on a negative offset.
    if (offset < Fixed(0)) n = FixedVector2(-n.x, -n.y);
    n = FixedVector2::Normalize(n);

    cf.IndexA = 0;
    cf.TypeA = kFace;
    manifold.PointCount = 1;
    manifold.Type = ManifoldType::FaceA;
    manifold.LocalNormal = n;
    // With a face normal any point on the edge line would define the same plane, so the end point
    // is used and not P.
    manifold.LocalPoint = A;
    manifold.Points[0].Id.ContactFeature = cf;
    manifold.Points[0].LocalPoint = circleB.Position;
}

// Works in the edge's frame throughout. The better of the edge and polygon axes is chosen, ghost
// vertices may reject or replace it on one-sided edges, and the incident edge is then clipped
// against the reference face.
void CollisionUtils::CollideEdgeAndPolygon(Manifold& manifold, const EdgeShape& edgeA, const Transform& xfA,
                                           const PolygonShape& polygonB, const Transform& xfB) {
    manifold.PointCount = 0;
    const Transform xf = MathUtils::MulT(xfA, xfB);
    const FixedVector2 centroidB = MathUtils::Mul(xf, polygonB.Centroid);
    const FixedVector2 v1 = edgeA.Vertex1;
    const FixedVector2 v2 = edgeA.Vertex2;
    const FixedVector2 edge1 = FixedVector2::Normalize(v2 - v1);

    // Normal points to the right for a counter-clockwise winding.
    const FixedVector2 normal1(edge1.y, -edge1.x);
    const Fixed offset1 = FixedVector2::Dot(normal1, centroidB - v1);
    const bool oneSided = edgeA.OneSided;
    // The side is judged by the polygon's centroid, so a polygon that straddles the edge still
    // collides while its centroid is in front.
    if (oneSided && offset1 < Fixed(0)) return;

    // The polygon in the edge's frame.
    TempPolygon tempPolygonB;
    tempPolygonB.Count = polygonB.Count;
    for (int i = 0; i < polygonB.Count; ++i) {
        tempPolygonB.Vertices[static_cast<size_t>(i)] = MathUtils::Mul(xf, polygonB.Vertices[i]);
        tempPolygonB.Normals[static_cast<size_t>(i)] = MathUtils::Mul(xf.Rotation, polygonB.Normals[i]);
    }

    const Fixed radius = polygonB.Radius() + edgeA.Radius();
    const EPAxis edgeAxis = ComputeEdgeSeparation(tempPolygonB, v1, normal1);
    if (edgeAxis.Separation > radius) return;
    const EPAxis polygonAxis = ComputePolygonSeparation(tempPolygonB, v1, v2);
    if (polygonAxis.Separation > radius) return;

    // Hysteresis against jitter between the two axes.
    const Fixed kRelativeTol = Fixed(98) / Fixed(100);
    // The edge axis wins unless the polygon axis is clearly better. With an edge value of -0.1
    // after subtracting the radius, the limit is -0.098 + 0.001 = -0.097, so a polygon value of
    // -0.0975 still keeps the edge.
    const Fixed kAbsoluteTol = FixedConstants::EN3;
    EPAxis primaryAxis;
    if (polygonAxis.Separation - radius > kRelativeTol * (edgeAxis.Separation - radius) + kAbsoluteTol) {
        primaryAxis = polygonAxis;
    } else {
        primaryAxis = edgeAxis;
    }

    if (oneSided) {
        // Smooth collision along chains: consult the ghost edges.
        const FixedVector2 edge0 = FixedVector2::Normalize(v1 - edgeA.Vertex0);
        const FixedVector2 normal0(edge0.y, -edge0.x);
        // A left turn or a straight joint counts as convex, in line with the front being on the
        // right of the edge.
        const bool convex1 = MathUtils::Cross(edge0, edge1) >= Fixed(0);

        const FixedVector2 edge2 = FixedVector2::Normalize(edgeA.Vertex3 - v2);
        const FixedVector2 normal2(edge2.y, -edge2.x);
        const bool convex2 = MathUtils::Cross(edge1, edge2) >= Fixed(0);

        const Fixed sinTol = FixedConstants::EN1;
        // Selects the neighbour to consult: an axis leaning back towards v1, or exactly square to
        // the edge, is checked against the previous edge, any other against the next one.
        const bool side1 = FixedVector2::Dot(primaryAxis.Normal, edge1) <= Fixed(0);
        if (side1) {
            if (convex1) {
                // The cross product of two unit vectors is the sine of the angle between them. A
                // value above sinTol means the axis has turned past normal0, out of the range
                // between the two edges' normals, so the contact is left to the previous edge.
                if (MathUtils::Cross(primaryAxis.Normal, normal0) > sinTol) return;  // skip region
            } else {
                // At a concave joint the edge's own axis replaces a polygon axis that could lean
                // into the neighbour. This also changes the type to EdgeA, so it has to happen
                // before the reference face is built.
                primaryAxis = edgeAxis;  // snap region
            }
        } else {
            if (convex2) {
                // The operands are reversed compared with the first side, because here the axis
                // must not turn past normal2 in the opposite direction.
                if (MathUtils::Cross(normal2, primaryAxis.Normal) > sinTol) return;
            } else {
                primaryAxis = edgeAxis;
            }
        }
    }

    FixedArray2<ClipVertex> clipPoints;
    ReferenceFace ref;
    if (primaryAxis.Type == EPAxisType::EdgeA) {
        manifold.Type = ManifoldType::FaceA;
        // The polygon normal most anti-parallel to the edge normal.
        int bestIndex = 0;
        Fixed bestValue = FixedVector2::Dot(primaryAxis.Normal, tempPolygonB.Normals[0]);
        for (int i = 1; i < tempPolygonB.Count; ++i) {
            const Fixed value = FixedVector2::Dot(primaryAxis.Normal, tempPolygonB.Normals[static_cast<size_t>(i)]);
            if (value < bestValue) {
                bestValue = value;
                bestIndex = i;
            }
        }
        const int i1 = bestIndex;
        const int i2 = i1 + 1 < tempPolygonB.Count ? i1 + 1 : 0;
        clipPoints[0].Vector = tempPolygonB.Vertices[static_cast<size_t>(i1)];
        clipPoints[0].Id.ContactFeature = {0, static_cast<uint8_t>(i1), kFace, kVertex};
        clipPoints[1].Vector = tempPolygonB.Vertices[static_cast<size_t>(i2)];
        clipPoints[1].Id.ContactFeature = {0, static_cast<uint8_t>(i2), kFace, kVertex};

        ref.I1 = 0;
        ref.I2 = 1;
        ref.V1 = v1;
        ref.V2 = v2;
        ref.Normal = primaryAxis.Normal;
        ref.SideNormal1 = -edge1;
        ref.SideNormal2 = edge1;
    } else {
        manifold.Type = ManifoldType::FaceB;
        // The edge is now the incident segment. Its ends are listed from v2 to v1, against the
        // direction of the reference face, just as a facing polygon edge would run.
        clipPoints[0].Vector = v2;
        clipPoints[0].Id.ContactFeature = {1, static_cast<uint8_t>(primaryAxis.Index), kVertex, kFace};
        clipPoints[1].Vector = v1;
        clipPoints[1].Id.ContactFeature = {0, static_cast<uint8_t>(primaryAxis.Index), kVertex, kFace};

        ref.I1 = primaryAxis.Index;
        ref.I2 = ref.I1 + 1 < tempPolygonB.Count ? ref.I1 + 1 : 0;
        ref.V1 = tempPolygonB.Vertices[static_cast<size_t>(ref.I1)];
        ref.V2 = tempPolygonB.Vertices[static_cast<size_t>(ref.I2)];
        ref.Normal = tempPolygonB.Normals[static_cast<size_t>(ref.I1)];
        // Counter-clockwise winding.
        ref.SideNormal1 = FixedVector2(ref.Normal.y, -ref.Normal.x);
        // For a face direction e the normal is (e.y, -e.x), which makes SideNormal1 equal -e and
        // SideNormal2 equal e. With e = (1, 0) the normal is (0, -1) and the side normals are (-1,
        // 0) and (1, 0).
        ref.SideNormal2 = -ref.SideNormal1;
    }
    ref.SideOffset1 = FixedVector2::Dot(ref.SideNormal1, ref.V1);
    ref.SideOffset2 = FixedVector2::Dot(ref.SideNormal2, ref.V2);

    // Clip the incident edge against the side planes of the reference face.
    FixedArray2<ClipVertex> clipPoints1;
    FixedArray2<ClipVertex> clipPoints2;
    int np = ClipSegmentToLine(clipPoints1, clipPoints, ref.SideNormal1, ref.SideOffset1, ref.I1);
    // The second clip reads both points, so it must not run on a partial result. The type is
    // already set at this point, but PointCount is still 0 and the manifold counts as empty.
    if (np < Settings::MaxManifoldPoints) return;
    np = ClipSegmentToLine(clipPoints2, clipPoints1, ref.SideNormal2, ref.SideOffset2, ref.I2);
    if (np < Settings::MaxManifoldPoints) return;

    if (primaryAxis.Type == EPAxisType::EdgeA) {
        manifold.LocalNormal = ref.Normal;
        manifold.LocalPoint = ref.V1;
    } else {
        // FaceB data must be in the polygon's own frame, so it comes from polygonB and not from
        // the copy in the edge's frame.
        manifold.LocalNormal = polygonB.Normals[ref.I1];
        manifold.LocalPoint = polygonB.Vertices[ref.I1];
    }

    int pointCount = 0;
    for (int i = 0; i < Settings::MaxManifoldPoints; ++i) {
        const Fixed separation = FixedVector2::Dot(ref.Normal, clipPoints2[i].Vector - ref.V1);
        // Clipping only trims sideways; a clipped point can still be too far in front of the face,
        // so a manifold may end with one point or none.
        if (separation <= radius) {
            ManifoldPoint& cp = manifold.Points[pointCount];
            if (primaryAxis.Type == EPAxisType::EdgeA) {
                // A contact point is stored in the frame of the shape that does not own the
                // reference face. For FaceA that is the polygon, so the transform is undone; for
                // FaceB the point is already in the edge's frame.
                cp.LocalPoint = MathUtils::MulT(xf, clipPoints2[i].Vector);
                cp.Id = clipPoints2[i].Id;
            } else {
                cp.LocalPoint = clipPoints2[i].Vector;
                const ContactFeature f = clipPoints2[i].Id.ContactFeature;
                cp.Id.ContactFeature = {f.IndexB, f.IndexA, f.TypeB, f.TypeA};
            }
            ++pointCount;
        }
    }
    manifold.PointCount = pointCount;
}

// Takes the largest separation over the faces of both polygons, makes that face the reference, and
// clips the facing edge of the other polygon against its sides. Clipping is done in world space
// and the results are stored in local frames.
void CollisionUtils::CollidePolygons(Manifold& manifold, const PolygonShape& polyA, const Transform& xfA,
                                     const PolygonShape& polyB, const Transform& xfB) {
    manifold.PointCount = 0;
    const Fixed totalRadius = polyA.Radius() + polyB.Radius();

    int edgeA = 0;
    const Fixed separationA = FindMaxSeparation(edgeA, polyA, xfA, polyB, xfB, totalRadius);
    // Besides rejecting separated shapes, this protects the use of edgeA below, which may not be
    // the best edge if the search stopped early.
    if (separationA > totalRadius) return;
    int edgeB = 0;
    const Fixed separationB = FindMaxSeparation(edgeB, polyB, xfB, polyA, xfA, totalRadius);
    if (separationB > totalRadius) return;

    const PolygonShape* poly1;  // reference polygon
    const PolygonShape* poly2;  // incident polygon
    Transform xf1, xf2;
    int edge1;
    bool flip;
    const Fixed kTol = FixedConstants::EN1 * Settings::LinearSlop;
    // B becomes the reference only when it is better by more than kTol. Equal or nearly equal
    // separations choose A, so rounding noise does not swap the reference face, and with it the
    // contact ids, between steps.
    if (separationB > separationA + kTol) {
        poly1 = &polyB;
        poly2 = &polyA;
        xf1 = xfB;
        xf2 = xfA;
        edge1 = edgeB;
        manifold.Type = ManifoldType::FaceB;
        flip = true;
    } else {
        poly1 = &polyA;
        poly2 = &polyB;
        xf1 = xfA;
        xf2 = xfB;
        edge1 = edgeA;
        manifold.Type = ManifoldType::FaceA;
        flip = false;
    }

    FixedArray2<ClipVertex> incidentEdge;
    FindIncidentEdge(incidentEdge, *poly1, xf1, edge1, *poly2, xf2);

    const int count1 = poly1->Count;
    const int iv1 = edge1;
    const int iv2 = edge1 + 1 < count1 ? edge1 + 1 : 0;
    FixedVector2 v11 = poly1->Vertices[iv1];
    FixedVector2 v12 = poly1->Vertices[iv2];

    const FixedVector2 localTangent = FixedVector2::Normalize(v12 - v11);
    // Crossing with 1 turns the tangent into the face normal. The local version goes into the
    // manifold, the rotated one below serves the clipping.
    const FixedVector2 localNormal = MathUtils::Cross(localTangent, Fixed(1));
    const FixedVector2 planePoint = Fixed::Half() * (v11 + v12);
    const FixedVector2 tangent = MathUtils::Mul(xf1.Rotation, localTangent);
    const FixedVector2 normal = MathUtils::Cross(tangent, Fixed(1));
    v11 = MathUtils::Mul(xf1, v11);
    v12 = MathUtils::Mul(xf1, v12);

    // Face offset and side offsets, extended by the polygon skins.
    const Fixed frontOffset = FixedVector2::Dot(normal, v11);
    // The side planes are moved outwards by the combined radii. For a face from x = 0 to 4 with a
    // total radius of 0.02, the two clips keep x from -0.02 to 4.02.
    const Fixed sideOffset1 = -FixedVector2::Dot(tangent, v11) + totalRadius;
    const Fixed sideOffset2 = FixedVector2::Dot(tangent, v12) + totalRadius;

    FixedArray2<ClipVertex> clipPoints1;
    FixedArray2<ClipVertex> clipPoints2;
    int np = ClipSegmentToLine(clipPoints1, incidentEdge, -tangent, sideOffset1, iv1);
    if (np < 2) return;
    np = ClipSegmentToLine(clipPoints2, clipPoints1, tangent, sideOffset2, iv2);
    if (np < 2) return;

    manifold.LocalNormal = localNormal;
    manifold.LocalPoint = planePoint;
    int pointCount = 0;
    for (int i = 0; i < Settings::MaxManifoldPoints; ++i) {
        const Fixed separation = FixedVector2::Dot(normal, clipPoints2[i].Vector) - frontOffset;
        if (separation <= totalRadius) {
            ManifoldPoint& cp = manifold.Points[pointCount];
            cp.LocalPoint = MathUtils::MulT(xf2, clipPoints2[i].Vector);
            cp.Id = clipPoints2[i].Id;
            // The ids were built with the reference polygon as A. When that polygon is really B,
            // index and type are swapped, so the id names the features in the caller's order.
            if (flip) {
                const ContactFeature cf = cp.Id.ContactFeature;
                cp.Id.ContactFeature = {cf.IndexB, cf.IndexA, cf.TypeB, cf.TypeA};
            }
            ++pointCount;
        }
    }
    manifold.PointCount = pointCount;
}

// Keeps the part of a segment with Dot(normal, p) <= offset and returns the number of points
// written, 0 to 2. Entries beyond that count are left untouched, so callers must check it before
// reading vOut. Points on the plane are kept.
int CollisionUtils::ClipSegmentToLine(FixedArray2<ClipVertex>& vOut, const FixedArray2<ClipVertex>& vIn,
                                      FixedVector2 normal, Fixed offset, int vertexIndexA) {
    int numOut = 0;
    const Fixed distance0 = FixedVector2::Dot(normal, vIn[0].Vector) - offset;
    const Fixed distance1 = FixedVector2::Dot(normal, vIn[1].Vector) - offset;

    // Points behind the plane.
    if (distance0 <= Fixed(0)) vOut[numOut++] = vIn[0];
    if (distance1 <= Fixed(0)) vOut[numOut++] = vIn[1];

    // The points are on different sides of the plane.
    if (distance0 * distance1 < Fixed(0)) {
        // Strictly opposite signs mean that exactly one end was kept, so this is the second
        // output. Distances of -1 and 3 give interp = -1 / -4 = 0.25, a quarter of the way from
        // the first point. An end lying on the plane gives a product of 0 and is not added twice.
        const Fixed interp = distance0 / (distance0 - distance1);
        vOut[numOut].Vector = vIn[0].Vector + interp * (vIn[1].Vector - vIn[0].Vector);
        // The vertex of A hits the face of B.
        vOut[numOut].Id.ContactFeature = {static_cast<uint8_t>(vertexIndexA), vIn[0].Id.ContactFeature.IndexB, kVertex,
                                          kFace};
        ++numOut;
    }
    return numOut;
}

// Compares two manifolds by contact key, not by position. Keys 5 and 7 followed by 7 and 9 give
// Remove, Persist in state1 and Persist, Add in state2.
void CollisionUtils::GetPointStates(FixedArray2<PointState>& state1, FixedArray2<PointState>& state2,
                                    const Manifold& manifold1, const Manifold& manifold2) {
    // Entries past a manifold's PointCount keep NullState, so both arrays can be read in full.
    for (int i = 0; i < Settings::MaxManifoldPoints; ++i) {
        state1[i] = PointState::NullState;
        state2[i] = PointState::NullState;
    }
    // Persisting and removed points of the first manifold.
    for (int i = 0; i < manifold1.PointCount; ++i) {
        const uint32_t key = manifold1.Points[i].Id.Key();
        state1[i] = PointState::RemoveState;
        for (int j = 0; j < manifold2.PointCount; ++j) {
            if (manifold2.Points[j].Id.Key() == key) {
                state1[i] = PointState::PersistState;
                break;
            }
        }
    }
    // Persisting and added points of the second.
    for (int i = 0; i < manifold2.PointCount; ++i) {
        const uint32_t key = manifold2.Points[i].Id.Key();
        state2[i] = PointState::AddState;
        for (int j = 0; j < manifold1.PointCount; ++j) {
            if (manifold1.Points[j].Id.Key() == key) {
                state2[i] = PointState::PersistState;
                break;
            }
        }
    }
}

bool CollisionUtils::TestOverlap(const Shapes::Shape& shapeA, int indexA, const Shapes::Shape& shapeB, int indexB,
                                 const Transform& xfA, const Transform& xfB, GJkProfile* profile) {
    Fixed distance;
    FixedVector2 pos;
    return TestOverlap(shapeA, indexA, shapeB, indexB, xfA, xfB, distance, pos, profile);
}

// Runs the distance algorithm on one child of each shape with their radii included. The distance
// and the closest point on B are written whether or not the shapes overlap.
bool CollisionUtils::TestOverlap(const Shapes::Shape& shapeA, int indexA, const Shapes::Shape& shapeB, int indexB,
                                 const Transform& xfA, const Transform& xfB, Fixed& distance, FixedVector2& pos,
                                 GJkProfile* profile) {
    DistanceInput input;
    input.ProxyA.Set(shapeA, indexA);
    input.ProxyB.Set(shapeB, indexB);
    input.TransformA = xfA;
    input.TransformB = xfB;
    input.UseRadii = true;
    // A new cache for each call, so no simplex is carried over from an earlier query.
    SimplexCache cache;
    DistanceOutput output;
    DistanceAlgorithm::Distance(output, cache, input, profile);
    distance = output.Distance;
    pos = output.PointB;
    // The small positive tolerance accepts shapes that touch but whose computed distance is not
    // exactly zero.
    return output.Distance < Fixed(10) * Settings::Epsilon;
}

void Collider::WorldManifold::Initialize(const Manifold& manifold, const Common::Transform& xfA, Fixed radiusA,
                               const Common::Transform& xfB, Fixed radiusB) {
    // An empty manifold leaves Normal, Points and Separations as they were, so callers have to
    // check PointCount themselves.
    if (manifold.PointCount == 0) return;
    switch (manifold.Type) {
        case ManifoldType::Circles: {
            // Fallback direction for centres that practically coincide, where there is no usable
            // vector to normalise.
            Normal = FixedVector2(Fixed(1), Fixed(0));
            const FixedVector2 pointA = MathUtils::MulPoint(xfA, manifold.LocalPoint);
            const FixedVector2 pointB = MathUtils::MulPoint(xfB, manifold.Points[0].LocalPoint);
            if (FixedVector2::DistanceSquared(pointA, pointB) > Settings::Epsilon * Settings::Epsilon) {
                Normal = FixedVector2::Normalize(pointB - pointA);
            }
            // The surface points of both circles along the normal; the contact lies midway and the
            // separation is negative on overlap. Centres at x = 0 and 3 with radii of 2 give cA =
            // 2 and cB = 1, so the point is at 1.5 and the separation is -1.
            const FixedVector2 cA = pointA + radiusA * Normal;
            const FixedVector2 cB = pointB - radiusB * Normal;
            Points[0] = Fixed::Half() * (cA + cB);
            Separations[0] = FixedVector2::Dot(cB - cA, Normal);
            break;
        }
        case ManifoldType::FaceA: {
            Normal = MathUtils::Mul(xfA.Rotation, manifold.LocalNormal);
            const FixedVector2 planePoint = MathUtils::Mul(xfA, manifold.LocalPoint);
            for (int i = 0; i < manifold.PointCount; ++i) {
                const FixedVector2 clipPoint = MathUtils::Mul(xfB, manifold.Points[i].LocalPoint);
                // Projects the clip point onto A's face and lifts it by radiusA. For a face at y =
                // 0 with normal (0, 1), radii of 0.01 and a clip point at y = -0.05, cA is at 0.01
                // and cB at -0.06, giving a separation of -0.07.
                const FixedVector2 cA =
                    clipPoint + (radiusA - FixedVector2::Dot(clipPoint - planePoint, Normal)) * Normal;
                const FixedVector2 cB = clipPoint - radiusB * Normal;
                Points[i] = Fixed::Half() * (cA + cB);
                Separations[i] = FixedVector2::Dot(cB - cA, Normal);
            }
            break;
        }
        case ManifoldType::FaceB: {
            Normal = MathUtils::Mul(xfB.Rotation, manifold.LocalNormal);
            const FixedVector2 planePoint = MathUtils::Mul(xfB, manifold.LocalPoint);
            for (int i = 0; i < manifold.PointCount; ++i) {
                // The roles are mirrored: the plane belongs to B, so the stored points are in A's
                // frame.
                const FixedVector2 clipPoint = MathUtils::Mul(xfA, manifold.Points[i].LocalPoint);
                const FixedVector2 cB =
                    clipPoint + (radiusB - FixedVector2::Dot(clipPoint - planePoint, Normal)) * Normal;
                const FixedVector2 cA = clipPoint - radiusA * Normal;
                Points[i] = Fixed::Half() * (cA + cB);
                // Normal still points out of B's face here, hence cA - cB. Flipping it before the
                // loop ends would reverse the sign of the separations and misplace the surface
                // points.
                Separations[i] = FixedVector2::Dot(cA - cB, Normal);
            }
            // The normal always points from A to B.
            Normal = -Normal;
            break;
        }
    }
}

}  // namespace Ostrel::Physics2D::Collision
