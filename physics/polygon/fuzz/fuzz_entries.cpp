#include "physics/polygon/fuzz/fuzz_entries.h"

#include <cstring>

#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/convex_hull.h"
#include "physics/polygon/simplical_chain_clipper.h"
#include "physics/polygon/simplify_tools.h"
#include "physics/polygon/triangulate.h"
#include "platform/base/errors.h"

namespace PolygonFuzz {

using namespace Ostrel::Physics2D::Common;
using Corvane::Platform::Fixed;

namespace {

constexpr int kMaxVertices = 128;

Vertices Read(const std::uint8_t* data, std::size_t size, int form) {
    Vertices v;
    const std::size_t width = form == 0 ? 1 : (form == 1 ? 2 : 8);
    for (std::size_t at = 0; at + 2 * width <= size && v.Count() < kMaxVertices; at += 2 * width) {
        Fixed c[2];
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t* p = data + at + k * width;
            if (form == 0) {
                c[k] = Fixed(static_cast<int8_t>(p[0]));
            } else if (form == 1) {
                c[k] = Fixed::FromRaw(static_cast<int64_t>(static_cast<int16_t>(p[0] | (p[1] << 8))) << 24);
            } else {
                int64_t raw;
                std::memcpy(&raw, p, 8);
                c[k] = Fixed::FromRaw(raw);
            }
        }
        v.emplace_back(c[0], c[1]);
    }
    return v;
}

}  // namespace

int FuzzOutline(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int algorithm = data[0] & 7;
    const bool hole = (data[0] & 8) != 0;
    Vertices outline = Read(data + 2, size - 2, data[1] % 3);
    try {
        (void)outline.CheckPolygon();
        (void)outline.PointInPolygon(Corvane::Platform::FixedVector2());
        (void)GiftWrap::GetConvexHull(outline);
        (void)ChainHull::GetConvexHull(outline);
        (void)Melkman::GetConvexHull(outline);
        (void)SimplifyTools::DouglasPeuckerSimplify(outline, Fixed(1));
        if (hole && outline.Count() >= 6) {
            // Second half as a hole of the first.
            const int half = outline.Count() / 2;
            Vertices shape(outline.begin(), outline.begin() + half);
            shape.Holes.emplace_back(outline.begin() + half, outline.end());
            (void)CDTDecomposer::ConvexPartition(shape);
            PolyClipError error;
            (void)SimplicalChainClipper::Execute(shape, shape.Holes[0], static_cast<PolyClipType>(algorithm % 3), error);
            std::vector<Corvane::Platform::FixedVector2> points;
            std::vector<int> indices;
            Vertices::Triangulate(shape, Vertices::WindingOrder::CounterClockwise, points, indices);
        } else {
            (void)Triangulate::ConvexPartition(outline, static_cast<TriangulationAlgorithm>(algorithm));
        }
    } catch (const Corvane::Platform::Exception&) {
        // A defined error for an outline the tool cannot handle.
    }
    return 0;
}

}  // namespace PolygonFuzz
