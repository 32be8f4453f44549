// One clipping job described in JSON, as the corvane_clip tool reads it:
//
//   {"operation": "intersection", "subject": [[[0,0],[10,0],[10,10]]], "clip": [...],
//    "fill": "non_zero", "tree": false}
//
// Operations: intersection, union, difference, xor (subject, clip, open
// subject lines in "open"; "fill" or "subject_fill"/"clip_fill"; "tree" for
// the nested result; "reverse_solution", "strictly_simple",
// "preserve_collinear"), offset ("delta", "join", "end", "miter_limit",
// "arc_tolerance"), simplify ("fill"), clean ("distance"), minkowski_sum
// ("pattern", "closed"), minkowski_diff (first subject path minus "pattern"
// as published: Minkowski difference of pattern and path) and
// point_in_polygon ("points" against the first subject path).
// The answer holds "paths", "tree" (nodes with "contour", "hole", "open",
// "children") or "results". Throws JobError for a malformed job and lets
// ClipException through.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "physics/clip/clip_offset.h"

namespace Corvane::Tools::Clip {

class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct JobResult {
    nlohmann::json answer;
    // What the picture shows: inputs and the result as path lists.
    Ostrel::Paths subject, clip, open, result, openResult;
    bool evenOdd = true;
};

JobResult RunJob(const nlohmann::json& job);
// An SVG picture of the subject (blue), clip (red) and result (green).
std::string RenderSvg(const JobResult& result);

}  // namespace Corvane::Tools::Clip
