/*
 * Decodes a byte string into an outline, runs the polygon tools on it and aborts the process when
 * a triangulation is provably wrong. Read builds the points, and FuzzOutline sends them through
 * queries, hulls and simplification, then through either the hole tools or one selected
 * triangulation. A platform Exception is an accepted outcome there. Without the hole flag,
 * CheckSimpleOutlineTriangulates then runs two triangulators again under stricter rules, where an
 * Exception on a simple outline is a failure.
 */
#include "physics/polygon/fuzz/fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/convex_hull.h"
#include "physics/polygon/exact_predicates.h"
#include "physics/polygon/seidel_decomposer.h"
#include "physics/polygon/simplical_chain_clipper.h"
#include "physics/polygon/simplify_tools.h"
#include "physics/polygon/triangulate.h"
#include "platform/base/errors.h"

namespace PolygonFuzz {

using namespace Ostrel::Physics2D::Common;
using Corvane::Platform::Fixed;
using Corvane::Platform::FixedVector2;

namespace {

constexpr int kMaxVertices = 128;

Vertices Read(const std::uint8_t* data, std::size_t size, int form) {
    Vertices v;
    const std::size_t width = form == 0 ? 1 : (form == 1 ? 2 : 8);
    // A point takes 2, 4 or 16 bytes depending on the form. Trailing bytes that do not fill a
    // whole point are ignored, as is everything after the last allowed vertex.
    for (std::size_t at = 0; at + 2 * width <= size && v.Count() < kMaxVertices; at += 2 * width) {
        Fixed c[2];
        for (int k = 0; k < 2; ++k) {
            const std::uint8_t* p = data + at + k * width;
            if (form == 0) {
                c[k] = Fixed(static_cast<int8_t>(p[0]));
            } else if (form == 1) {
                // Low byte first: 0x80 0x01 reads as 384, which is 1.5 in units of 1/256.
                c[k] = Fixed::FromRaw(static_cast<int64_t>(static_cast<int16_t>(p[0] | (p[1] << 8))) << 24);
            } else {
                int64_t raw;
                // Copied bytewise because p need not be aligned for a 64-bit read.
                std::memcpy(&raw, p, 8);
                c[k] = Fixed::FromRaw(raw);
            }
        }
        v.emplace_back(c[0], c[1]);
    }
    return v;
}

// A simple outline within the triangulation's range always triangulates, into
// counter-clockwise triangles of exactly the outline's area: anything else is
// a finding, not a defined error.
template <class Triangulator>
void CheckSimpleOutlineTriangulates(const Vertices& outline, const char* name, Triangulator triangulate) {
    // Within this limit coordinate differences stay at or below 2^61, so Exact::Orient never has
    // to scale them down and its signs are exact.
    const int64_t limit = int64_t(1) << 60;
    for (const auto& p : outline) {
        if (p.x.RawValue() > limit || p.x.RawValue() < -limit || p.y.RawValue() > limit || p.y.RawValue() < -limit) return;
    }
    if (!outline.IsSimple()) return;
    std::vector<Vertices> triangles;
    try {
        triangles = triangulate(outline);
    } catch (const Corvane::Platform::Exception& e) {
        std::fprintf(stderr, "%s: simple outline not triangulated: %s\n", name, e.what());
        std::abort();
    }
    // Twice the areas, exactly, about one origin.
    const Exact::Int128 x0 = outline[0].x.RawValue(), y0 = outline[0].y.RawValue();
    // Sums ax * by - bx * ay over the edges, which is twice the signed area. To subtract a ring,
    // one factor of each product changes sign. Every ring must use the same origin for the sums to
    // be comparable.
    auto add = [&](Exact::Wide& sum, const Vertices& ring, bool negate) {
        for (int i = 0; i < ring.Count(); ++i) {
            const FixedVector2& a = ring[i];
            const FixedVector2& b = ring.NextVertex(i);
            const Exact::Int128 ax = a.x.RawValue() - x0, ay = a.y.RawValue() - y0;
            const Exact::Int128 bx = b.x.RawValue() - x0, by = b.y.RawValue() - y0;
            sum.AddProduct(negate ? -ax : ax, by);
            sum.AddProduct(negate ? bx : -bx, ay);
        }
    };
    Exact::Wide outlineArea;
    add(outlineArea, outline, false);
    Exact::Wide difference;
    // Starts from the outline's area as a positive amount, whatever its winding; the triangles are
    // then taken away. A doubled area of 8 less two triangles of 4 leaves 0.
    add(difference, outline, outlineArea.Sign() < 0);
    for (const Vertices& t : triangles) {
        // Checked one by one because a clockwise triangle could cancel an overlap in the total and
        // hide it.
        if (Exact::Orient(t[0], t[1], t[2]) <= 0) {
            std::fprintf(stderr, "%s: triangle not counter-clockwise\n", name);
            std::abort();
        }
        add(difference, t, true);
    }
    if (difference.Sign() != 0) {
        std::fprintf(stderr, "%s: triangles do not cover the outline\n", name);
        std::abort();
    }
}

}  // namespace

int FuzzOutline(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // A first byte of 0x0A selects algorithm 2 with the hole flag set.
    const int algorithm = data[0] & 7;
    const bool hole = (data[0] & 8) != 0;
    Vertices outline = Read(data + 2, size - 2, data[1] % 3);
    // The first Exception skips the remaining calls in this block, so later tools see only
    // outlines that the earlier ones accepted.
    try {
        (void)outline.CheckPolygon();
        (void)outline.PointInPolygon(Corvane::Platform::FixedVector2());
        (void)GiftWrap::GetConvexHull(outline);
        (void)ChainHull::GetConvexHull(outline);
        (void)Melkman::GetConvexHull(outline);
        (void)SimplifyTools::DouglasPeuckerSimplify(outline, Fixed(1));
        // Six points are the least that give both halves three; seven split into 3 and 4. With
        // fewer, the flagged input goes to the plain triangulation instead.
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
    // Stands outside the try block and runs even if a tool above threw.
    if (!hole) {
        CheckSimpleOutlineTriangulates(outline, "Delaunay", [](const Vertices& v) { return CDTDecomposer::ConvexPartition(v); });
        CheckSimpleOutlineTriangulates(outline, "Seidel", [](const Vertices& v) { return SeidelDecomposer::ConvexPartition(v, Fixed(0)); });
    }
    return 0;
}

}  // namespace PolygonFuzz
