// SimplicalChainClipper: boolean operations on two simple polygons. Both
// outlines are cut at every point where they meet; each piece of edge is
// classed inside, outside or on the other polygon by the coverage of the
// other's simplicial chain (its fan of signed triangles), the pieces the operation
// keeps are chained into closed outlines (counter-clockwise; a difference can
// leave a clockwise hole outline).
//
//   PolyClipError error;
//   auto pieces = SimplicalChainClipper::Union(a, b, error);
//
// Stateless; errors are reported through error, never thrown.
#pragma once

#include <cstdint>
#include <vector>

#include "physics/polygon/vertices.h"

namespace Ostrel::Physics2D::Common {

enum class PolyClipType : int32_t { Intersect = 0, Union = 1, Difference = 2 };
enum class PolyClipError : int32_t { None = 0, DegeneratedOutput = 1, NonSimpleInput = 2, BrokenResult = 3 };

class SimplicalChainClipper {
public:
    static std::vector<Vertices> Union(const Vertices& polygon1, const Vertices& polygon2, PolyClipError& error);
    static std::vector<Vertices> Difference(const Vertices& polygon1, const Vertices& polygon2, PolyClipError& error);
    static std::vector<Vertices> Intersect(const Vertices& polygon1, const Vertices& polygon2, PolyClipError& error);
    // NonSimpleInput for an input that crosses itself (or has fewer than 3
    // vertices); BrokenResult when the kept edges do not close; DegeneratedOutput
    // when a closed outline has no area.
    static std::vector<Vertices> Execute(const Vertices& subject, const Vertices& clip, PolyClipType clipType,
                                         PolyClipError& error);
};

}  // namespace Ostrel::Physics2D::Common
