/*
 * Stores a polyline as one vertex array and hands it out by segment: child i joins Vertices[i] and
 * Vertices[i + 1]. The create methods also record the neighbour points beyond both ends, which
 * GetChildEdge needs for the first and last segments. Ray casts go through a temporary EdgeShape,
 * while boxes are computed here from the two end points.
 */
#include "physics/collision/shapes/chain_shape.h"

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Collision::Shapes {

using Common::MathUtils;

void ChainShape::CreateLoop(std::span<const FixedVector2> vertices, int count) {
    if (count == -1) count = static_cast<int>(vertices.size());
    // This also returns on negative counts, before the cast below could turn them into huge sizes.
    if (count < 3) return;
    if (static_cast<size_t>(count) > vertices.size()) {
        throw Corvane::Platform::ArgumentOutOfRangeException("count exceeds the number of vertices", "count");
    }
    // The first vertex is stored again at the end, so the closing segment is an ordinary child.
    // For A, B, C the array becomes A, B, C, A with Count 4 and three children; PrevVertex is C
    // and NextVertex is B, the neighbours across the seam.
    Count = count + 1;
    Vertices.assign(static_cast<size_t>(Count), FixedVector2());
    for (int i = 0; i < count; ++i) Vertices[i] = vertices[static_cast<size_t>(i)];
    Vertices[count] = Vertices[0];
    PrevVertex = Vertices[Count - 2];
    NextVertex = Vertices[1];
}

void ChainShape::CreateChain(std::span<const FixedVector2> vertices, int count, FixedVector2 prevVertex,
                             FixedVector2 nextVertex) {
    if (count < 0 || static_cast<size_t>(count) > vertices.size()) {
        throw Corvane::Platform::ArgumentOutOfRangeException("count exceeds the number of vertices", "count");
    }
    Count = count;
    Vertices.assign(static_cast<size_t>(count), FixedVector2());
    for (int i = 0; i < count; ++i) Vertices[i] = vertices[static_cast<size_t>(i)];
    PrevVertex = prevVertex;
    NextVertex = nextVertex;
}

void ChainShape::Clear() {
    Vertices.clear();
    // No vertices, so no segments: a stale count would promise children that are gone.
    Count = 0;
}

void ChainShape::GetChildEdge(EdgeShape& edge, int index) const {
    edge.SetRadius(m_radius);
    edge.Vertex1 = Vertices[index];
    edge.Vertex2 = Vertices[index + 1];
    edge.OneSided = true;
    // Only the end segments fall back to the stored neighbours. In the loop A, B, C, A, index 2
    // gives the edge C to A with B as both ghost vertices.
    edge.Vertex0 = index > 0 ? Vertices[index - 1] : PrevVertex;
    edge.Vertex3 = index < Count - 2 ? Vertices[index + 2] : NextVertex;
}

std::shared_ptr<Shape> ChainShape::Clone() const {
    auto clone = std::make_shared<ChainShape>();
    clone->m_radius = m_radius;
    clone->Vertices = Vertices;
    clone->Count = Count;
    clone->PrevVertex = PrevVertex;
    clone->NextVertex = NextVertex;
    return clone;
}

bool ChainShape::RayCast(RayCastOutput& output, const RayCastInput& input, const Transform& transform,
                         int childIndex) const {
    const int i1 = childIndex;
    int i2 = childIndex + 1;
    if (i2 == Count) i2 = 0;
    EdgeShape edge;
    // The ghost vertices stay unset because the edge's ray test does not read them.
    edge.Vertex1 = Vertices[i1];
    edge.Vertex2 = Vertices[i2];
    return edge.RayCast(output, input, transform, 0);
}

void ChainShape::ComputeAABB(AABB& aabb, const Transform& transform, int childIndex) const {
    const int i1 = childIndex;
    int i2 = childIndex + 1;
    if (i2 == Count) i2 = 0;
    const FixedVector2 v1 = MathUtils::Mul(transform, Vertices[i1]);
    const FixedVector2 v2 = MathUtils::Mul(transform, Vertices[i2]);
    const FixedVector2 r(m_radius, m_radius);
    aabb.LowerBound = FixedVector2::Min(v1, v2) - r;
    aabb.UpperBound = FixedVector2::Max(v1, v2) + r;
}

void ChainShape::ComputeMass(MassData& massData, Fixed) const { massData = MassData(); }

}  // namespace Ostrel::Physics2D::Collision::Shapes
