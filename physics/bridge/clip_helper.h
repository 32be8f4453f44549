// ClipHelper: float outlines to the clipping engine's integer paths (10000 units per
// world unit, truncated toward zero) and back, and their even-odd intersection.
//
//   auto pieces = ClipHelper::clip(subjectOutlines, clipOutlines);
#pragma once

#include <vector>

#include "physics/clip/clip_engine.h"
#include "platform/scene/math_types.h"

namespace Ostrel {

struct ClipHelper {
    using PointList = std::vector<Corvane::Platform::Vector2>;
    static constexpr float multiplier = 10000.0f;

    static Paths createPolygons(const std::vector<PointList>& source);
    static Paths createPolygons(const PointList& source);
    // Intersection of the subjects with the clips, each set even-odd; pieces in the clipping engine's order.
    static std::vector<PointList> clip(const std::vector<PointList>& subjects, const std::vector<PointList>& clips);
    static std::vector<PointList> clip(const PointList& boundary, const PointList& region);
};

}  // namespace Ostrel
