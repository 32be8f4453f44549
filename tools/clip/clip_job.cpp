/*
 * Turns a JSON job into integer paths, runs the named operation on them and keeps both the JSON
 * answer and the flat path lists for a picture. The readers at the top map single fields to typed
 * values and throw JobError on a wrong shape. RunJob reads the paths and fill rules first, then
 * picks the operation by name and stores its output through one of two small lambdas, or directly
 * for point tests. RenderSvg needs nothing but the JobResult, so it can run at any time after
 * RunJob has returned.
 */
#include "tools/clip/clip_job.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>

namespace Corvane::Tools::Clip {

using namespace Ostrel;
using nlohmann::json;

namespace {

// The JSON parser stores non-negative integers as unsigned and negative ones as signed, hence the
// two branches. An unsigned value above the cInt maximum is refused, since the cast would not
// preserve it. Anything written with a fraction, even 1.0, is a float and is refused too. The
// engine may still reject a value that passes here.
cInt ReadCoordinate(const json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<cInt>();
    if (v.is_number_unsigned() && v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<cInt>::max()))
        return static_cast<cInt>(v.get<uint64_t>());
    throw JobError("coordinates must be integers in the 64-bit range");
}

IntPoint ReadPoint(const json& v) {
    if (!v.is_array() || v.size() != 2) throw JobError("a point is an array [x, y]");
    return IntPoint(ReadCoordinate(v[0]), ReadCoordinate(v[1]));
}

Path ReadPath(const json& v) {
    if (!v.is_array()) throw JobError("a path is an array of points");
    Path p;
    p.reserve(v.size());
    for (const json& pt : v) p.push_back(ReadPoint(pt));
    return p;
}

// A missing key means no paths, but a key that is present must hold an array; null is refused.
Paths ReadPaths(const json& job, const char* key) {
    Paths ps;
    if (!job.contains(key)) return ps;
    const json& v = job.at(key);
    if (!v.is_array()) throw JobError(std::string("\"") + key + "\" must be an array of paths");
    for (const json& p : v) ps.push_back(ReadPath(p));
    return ps;
}

// The fallback applies only when the key is absent. A value that is not a string skips the search
// and gets the same error as an unknown name, with the accepted names joined in table order.
template <class E, size_t N>
E ReadName(const json& job, const char* key, const std::pair<const char*, E> (&names)[N], E fallback) {
    if (!job.contains(key)) return fallback;
    const json& v = job.at(key);
    if (v.is_string())
        for (const auto& [name, value] : names)
            if (v.get<std::string>() == name) return value;
    std::string known;
    for (const auto& n : names) known += std::string(known.empty() ? "" : ", ") + n.first;
    throw JobError(std::string("\"") + key + "\" must be one of " + known);
}

double ReadNumber(const json& job, const char* key, double fallback) {
    if (!job.contains(key)) return fallback;
    if (!job.at(key).is_number()) throw JobError(std::string("\"") + key + "\" must be a number");
    return job.at(key).get<double>();
}

// Absence reads as false; an option that defaults to true has to test for the key itself, as
// "closed" does in RunJob.
bool ReadBool(const json& job, const char* key) {
    if (!job.contains(key)) return false;
    if (!job.at(key).is_boolean()) throw JobError(std::string("\"") + key + "\" must be true or false");
    return job.at(key).get<bool>();
}

// The order of these entries is also their order in the error text for a bad fill, which the
// tool's test compares.
constexpr std::pair<const char*, PolyFillType> kFills[] = {
    {"even_odd", pftEvenOdd}, {"non_zero", pftNonZero}, {"positive", pftPositive}, {"negative", pftNegative}};
constexpr std::pair<const char*, JoinType> kJoins[] = {{"square", jtSquare}, {"round", jtRound}, {"miter", jtMiter}};
constexpr std::pair<const char*, EndType> kEnds[] = {{"closed_polygon", etClosedPolygon},
                                                     {"closed_line", etClosedLine},
                                                     {"open_butt", etOpenButt},
                                                     {"open_square", etOpenSquare},
                                                     {"open_round", etOpenRound}};
constexpr std::pair<const char*, ClipType> kClips[] = {
    {"intersection", ctIntersection}, {"union", ctUnion}, {"difference", ctDifference}, {"xor", ctXor}};

json PathJson(const Path& p) {
    json a = json::array();
    // Two numbers in braces make a JSON array [x, y]; only a list of pairs that each begin with a
    // string becomes an object.
    for (const IntPoint& pt : p) a.push_back({pt.X, pt.Y});
    return a;
}

json PathsJson(const Paths& ps) {
    json a = json::array();
    for (const Path& p : ps) a.push_back(PathJson(p));
    return a;
}

// Returns the children of the given node, not the node itself, so the root of a PolyTree leaves no
// entry. The stack changes only the order in which slots are filled; siblings stay in the order of
// Childs().
json NodesJson(const PolyNode& parent) {
    // Depth first without recursion: each frame is a node and its JSON slot.
    json root = json::array();
    std::vector<std::pair<const PolyNode*, json*>> stack{{&parent, &root}};
    while (!stack.empty()) {
        auto [node, out] = stack.back();
        stack.pop_back();
        for (const PolyNode* child : node->Childs()) {
            out->push_back({{"contour", PathJson(child->Contour())},
                            {"hole", child->IsHole()},
                            {"open", child->IsOpen()},
                            {"children", json::array()}});
            // This points at the value inside the child's object, which lives in its own map node.
            // Later push_backs may reallocate the array and move the child objects, but the node
            // stays where it is. A pointer to the array element itself would dangle.
            stack.emplace_back(child, &out->back()["children"]);
        }
    }
    return root;
}

}  // namespace

JobResult RunJob(const json& job) {
    if (!job.is_object()) throw JobError("the job must be a JSON object");
    if (!job.contains("operation") || !job.at("operation").is_string()) throw JobError("\"operation\" is missing");
    const std::string op = job.at("operation").get<std::string>();

    // These fields are read whatever the operation is, so a malformed one is reported even where
    // it is not used, and before an unknown operation name.
    JobResult r;
    r.subject = ReadPaths(job, "subject");
    r.clip = ReadPaths(job, "clip");
    r.open = ReadPaths(job, "open");
    const PolyFillType fill = ReadName(job, "fill", kFills, pftEvenOdd);
    // The specific keys fall back to "fill", and that to even-odd. With "fill" non_zero and
    // "clip_fill" positive, the subject uses non_zero and the clip positive.
    const PolyFillType subjFill = ReadName(job, "subject_fill", kFills, fill);
    const PolyFillType clipFill = ReadName(job, "clip_fill", kFills, fill);
    r.evenOdd = subjFill == pftEvenOdd;
    const bool tree = ReadBool(job, "tree");

    // Only the nested form goes into the answer; the flat closed and open lists are extracted for
    // RenderSvg.
    auto answerTree = [&](const PolyTree& t) {
        r.answer["tree"] = NodesJson(t);
        r.result = ClipEngine::ClosedPathsFromPolyTree(t);
        r.openResult = ClipEngine::OpenPathsFromPolyTree(t);
    };
    auto answerPaths = [&](Paths ps) {
        // The JSON has to be built before the paths are moved away.
        r.answer["paths"] = PathsJson(ps);
        r.result = std::move(ps);
    };

    // A match returns from inside the loop, so the code after it sees only names outside this
    // table.
    for (const auto& [name, type] : kClips) {
        if (op != name) continue;
        int options = 0;
        if (ReadBool(job, "reverse_solution")) options |= ClipEngine::ioReverseSolution;
        if (ReadBool(job, "strictly_simple")) options |= ClipEngine::ioStrictlySimple;
        if (ReadBool(job, "preserve_collinear")) options |= ClipEngine::ioPreserveCollinear;
        ClipEngine c(options);
        c.AddPaths(r.subject, ptSubject, true);
        c.AddPaths(r.clip, ptClip, true);
        // The last argument marks the paths as closed or not; open lines take part as subjects.
        c.AddPaths(r.open, ptSubject, false);
        // A flat list cannot tell open paths from closed ones, so any open line selects the tree,
        // and the answer then holds "tree" even if the job did not ask for it.
        if (tree || !r.open.empty()) {
            PolyTree t;
            c.Execute(type, t, subjFill, clipFill);
            answerTree(t);
        } else {
            Paths out;
            c.Execute(type, out, subjFill, clipFill);
            answerPaths(std::move(out));
        }
        return r;
    }

    if (op == "offset") {
        ClipOffset o(ReadNumber(job, "miter_limit", 2.0), ReadNumber(job, "arc_tolerance", ClipOffset::def_arc_tolerance));
        const JoinType jt = ReadName(job, "join", kJoins, jtSquare);
        // "end" is read twice because the defaults differ: closed polygon for subject paths, butt
        // for open ones. When the key is given, it applies to both.
        o.AddPaths(r.subject, jt, ReadName(job, "end", kEnds, etClosedPolygon));
        o.AddPaths(r.open, jt, ReadName(job, "end", kEnds, etOpenButt));
        // Tested separately because ReadNumber would quietly turn a missing delta into 0.
        if (!job.contains("delta")) throw JobError("\"delta\" is missing");
        const double delta = ReadNumber(job, "delta", 0);
        if (tree) {
            PolyTree t;
            o.Execute(t, delta);
            answerTree(t);
        } else {
            Paths out;
            o.Execute(out, delta);
            answerPaths(std::move(out));
        }
    } else if (op == "simplify") {
        answerPaths(ClipEngine::SimplifyPolygons(r.subject, fill));
    } else if (op == "clean") {
        answerPaths(ClipEngine::CleanPolygons(r.subject, ReadNumber(job, "distance", 1.415)));
    } else if (op == "minkowski_sum" || op == "minkowski_diff") {
        if (!job.contains("pattern")) throw JobError("\"pattern\" is missing");
        const Path pattern = ReadPath(job.at("pattern"));
        // The pattern takes the place of any "clip" paths, so the picture shows it in the clip
        // colour.
        r.clip = {pattern};
        if (op == "minkowski_sum") {
            // A missing "closed" counts as true, the opposite of ReadBool's own default.
            answerPaths(ClipEngine::MinkowskiSum(pattern, r.subject, !job.contains("closed") || ReadBool(job, "closed")));
        } else {
            if (r.subject.size() != 1) throw JobError("minkowski_diff takes exactly one subject path");
            answerPaths(ClipEngine::MinkowskiDiff(pattern, r.subject[0]));
        }
    } else if (op == "point_in_polygon") {
        // The single polygon is indexed directly below, so an empty subject must be stopped here.
        if (r.subject.size() != 1) throw JobError("point_in_polygon takes exactly one subject path");
        if (!job.contains("points") || !job.at("points").is_array()) throw JobError("\"points\" is missing");
        json results = json::array();
        for (const json& p : job.at("points")) results.push_back(ClipEngine::PointInPolygon(ReadPoint(p), r.subject[0]));
        r.answer["results"] = results;
    } else {
        throw JobError("unknown operation \"" + op + "\"");
    }
    return r;
}

std::string RenderSvg(const JobResult& r) {
    Paths all = r.subject;
    for (const Paths* ps : {&r.clip, &r.open, &r.result, &r.openResult}) all.insert(all.end(), ps->begin(), ps->end());
    IntRect b = ClipEngine::GetBounds(all);
    // A lone point or a vertical line has width 0, and the picture height divides by w; the
    // minimum of 1 prevents that. Converting before subtracting avoids integer overflow for
    // far-apart coordinates.
    const double w = std::max<double>(1.0, static_cast<double>(b.right) - static_cast<double>(b.left));
    const double h = std::max<double>(1.0, static_cast<double>(b.bottom) - static_cast<double>(b.top));
    // The group flips y, so data from top to bottom appears from -bottom to -top and the viewBox
    // starts at -bottom - margin. For x and y from 0 to 10 the margin is 0.5 and the viewBox is
    // -0.5 -10.5 11 11.
    const double margin = 0.05 * std::max(w, h);

    std::ostringstream svg;
    // The default of 6 digits would round large viewBox values and shift the frame against the
    // integer coordinates.
    svg.precision(17);
    // y grows upwards in the picture, as in the data.
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"" << static_cast<int>(800 * h / w)
        << "\" viewBox=\"" << static_cast<double>(b.left) - margin << ' ' << -static_cast<double>(b.bottom) - margin << ' '
        << w + 2 * margin << ' ' << h + 2 * margin << "\">\n<g transform=\"scale(1,-1)\">\n";
    // All paths of a list share one element, so the fill rule acts across them and an inner
    // contour can cut a hole. An empty list writes nothing.
    auto draw = [&](const Paths& ps, const char* fill, const char* stroke, bool closed, const char* rule) {
        if (ps.empty()) return;
        svg << "<path fill=\"" << (closed ? fill : "none") << "\" fill-opacity=\"0.3\" fill-rule=\"" << rule
            << "\" stroke=\"" << stroke << "\" stroke-width=\"1.5\" vector-effect=\"non-scaling-stroke\" d=\"";
        for (const Path& p : ps) {
            for (size_t i = 0; i < p.size(); ++i) svg << (i == 0 ? 'M' : 'L') << p[i].X << ' ' << p[i].Y << ' ';
            if (closed) svg << "Z ";
        }
        svg << "\"/>\n";
    };
    // SVG knows just these two rules, so positive and negative are drawn as nonzero.
    const char* rule = r.evenOdd ? "evenodd" : "nonzero";
    // Later elements cover earlier ones, so the results are drawn last.
    draw(r.subject, "#3060ff", "#3060ff", true, rule);
    draw(r.open, "none", "#3060ff", false, rule);
    draw(r.clip, "#ff4040", "#ff4040", true, rule);
    draw(r.result, "#20c040", "#108020", true, "nonzero");
    draw(r.openResult, "none", "#108020", false, "nonzero");
    svg << "</g>\n</svg>\n";
    return svg.str();
}

}  // namespace Corvane::Tools::Clip
