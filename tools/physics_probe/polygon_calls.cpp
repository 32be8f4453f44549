// The polygon tools' calls of the probe.
#include <memory>

#include "physics/polygon/bayazit_decomposer.h"
#include "physics/polygon/cdt_decomposer.h"
#include "physics/polygon/convex_hull.h"
#include "physics/polygon/earclip_decomposer.h"
#include "physics/polygon/flipcode_decomposer.h"
#include "physics/polygon/line_tools.h"
#include "physics/polygon/polygon_generator.h"
#include "physics/polygon/seidel_decomposer.h"
#include "physics/polygon/simplical_chain_clipper.h"
#include "physics/polygon/simplify_tools.h"
#include "physics/polygon/triangulate.h"
#include "platform/base/errors.h"
#include "tools/physics_probe/probe.h"

namespace Corvane::Tools {

using namespace Ostrel::Physics2D::Common;
using namespace ProbeValues;
using Platform::Fixed;
using Platform::FormatException;

namespace {

// Indexed directly with the number of the CheckPolygon result, so 4 reads "NotConvex". The order
// must follow the enumeration, and a new error needs a name at the same position.
const char* const kPolygonErrors[] = {"NoError",    "InvalidAmountOfVertices", "NotSimple",  "NotCounterClockWise",
                                      "NotConvex",  "AreaTooSmall",            "SideTooSmall"};
// A name's position is the number cast to TriangulationAlgorithm, so "Bayazit" selects 1.
// Reordering the list would silently run a different algorithm.
const char* const kAlgorithms[] = {"Earclip", "Bayazit", "Flipcode", "Seidel", "SeidelTrapezoids", "Delauny"};
// ClipAnswer looks names up here by the numeric value of PolyClipError, so this order too must
// follow its enumeration.
const char* const kClipErrors[] = {"None", "DegeneratedOutput", "NonSimpleInput", "BrokenResult"};
// Used in both directions: the position gives the PolyClipType and the text completes the name of
// a registered call.
const char* const kClipTypes[] = {"Intersect", "Union", "Difference"};

// An enumeration given by name or number.
template <size_t N>
int ToEnum(const Json& v, const char* const (&names)[N]) {
    // An integer passes through as it is; only text is looked up in names. The match is exact, so
    // "union" is not accepted for "Union".
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) {
        for (size_t i = 0; i < N; ++i) {
            if (v.get<std::string>() == names[i]) return static_cast<int>(i);
        }
    }
    throw FormatException("Unknown enumeration value " + v.dump() + ".");
}

Vertices::WindingOrder ToWinding(const Json& v) {
    const char* const names[] = {"Clockwise", "CounterClockwise"};
    // Clockwise must stay first, as its position 0 is cast straight to the enumeration.
    return static_cast<Vertices::WindingOrder>(ToEnum(v, names));
}
const char* WindingName(Vertices::WindingOrder w) {
    return w == Vertices::WindingOrder::Clockwise ? "Clockwise" : "CounterClockwise";
}

bool ToBool(const Json& v) {
    // Only a JSON boolean counts; 0, 1 and "true" are refused with the probe's own exception type.
    if (!v.is_boolean()) throw FormatException("Expected true or false.");
    return v.get<bool>();
}

// The polygon argument a call may change: a kept object is changed in place.
struct Target {
    std::shared_ptr<Vertices> kept;
    Vertices local;
    // The reference points either into the kept object or into this Target, so the Target has to
    // outlive its use.
    Vertices& Get() { return kept ? *kept : local; }
};
Target ToTarget(const Json& v, Probe& probe) {
    Target t;
    if (v.is_string()) {
        // The shared pointer itself is fetched, not a copy of the polygon, so that a change made
        // through Get is seen by later calls using the same id. An unknown id throws instead of
        // falling back to an empty local polygon.
        t.kept = probe.Find<Vertices>(v.get<std::string>());
        if (!t.kept) throw Platform::KeyNotFoundException("No object with id " + v.get<std::string>());
    } else {
        t.local = ToPolygon(v, probe);
    }
    return t;
}

Json Pieces(ProbeCall& c, const Vertices& outline, std::vector<Vertices> pieces) {
    // The answer is built before the pieces are moved into the drawing; in the other order it
    // would be made from a moved-from vector.
    Json out = FromPolygons(pieces);
    // This replaces the drawing held by the probe, labelled with the call's id or with "pieces"
    // when it has none. After a run with several decompositions, the picture shows the last one.
    c.probe.SetDrawing({outline, std::move(pieces), c.id.empty() ? "pieces" : c.id});
    return out;
}

// The fallback applies only when the argument is left off the end. An explicit null is still an
// argument and goes to ToFixed.
Fixed OptionalFixed(const Json& args, size_t i, Fixed fallback) { return i < args.size() ? ToFixed(args[i]) : fallback; }

void Seed(const Json& args, size_t i) {
    // Without the argument nothing is reseeded, so repeatable output needs a seed in the call or
    // the same calls in the same order before it.
    if (i < args.size()) PolygonRandom::Seed(args[i].get<uint64_t>());
}

Json ClipAnswer(const std::vector<Vertices>& pieces, PolyClipError error) {
    // The error is answered next to the pieces and does not raise an exception, so a failed clip
    // still shows whatever pieces it returned.
    return Json{{"pieces", FromPolygons(pieces)}, {"error", kClipErrors[static_cast<int>(error)]}};
}

}  // namespace

void RegisterPolygonCalls(Probe& probe) {
    // Returns the polygon by value, so the queries below work on their own copy and leave a kept
    // object unchanged. The handlers capture this lambda by copy because they run after the
    // registering function has returned.
    auto polygon = [](ProbeCall& c, size_t i = 0) { return ToPolygon(Arg(c.args, i), c.probe); };

    // Vertices: creation and queries.
    probe.Add("Vertices.Create", [polygon](ProbeCall& c) {
        // The id is the only way for later calls to reach the new object, so a call without one is
        // refused before anything is built.
        if (c.id.empty()) throw FormatException("Vertices.Create needs an \"id\".");
        auto v = std::make_shared<Vertices>(polygon(c));
        // The optional flag is set before the object is kept; left out, it keeps the default of
        // Vertices.
        if (c.args.size() > 1) v->AttachedToBody = ToBool(c.args[1]);
        c.probe.Keep(c.id, v);
        return FromPolygon(*v);
    });
    probe.Add("Vertices.Get", [polygon](ProbeCall& c) { return FromPolygon(polygon(c)); });
    probe.Add("Vertices.GetSignedArea", [polygon](ProbeCall& c) { return FromFixed(polygon(c).GetSignedArea()); });
    probe.Add("Vertices.GetArea", [polygon](ProbeCall& c) { return FromFixed(polygon(c).GetArea()); });
    probe.Add("Vertices.GetCentroid", [polygon](ProbeCall& c) { return FromPoint(polygon(c).GetCentroid()); });
    probe.Add("Vertices.GetAABB", [polygon](ProbeCall& c) {
        const auto box = polygon(c).GetAABB();
        return Json{{"lower", FromPoint(box.LowerBound)}, {"upper", FromPoint(box.UpperBound)}};
    });
    probe.Add("Vertices.NextIndex", [polygon](ProbeCall& c) { return polygon(c).NextIndex(ToInt(Arg(c.args, 1))); });
    probe.Add("Vertices.PreviousIndex", [polygon](ProbeCall& c) { return polygon(c).PreviousIndex(ToInt(Arg(c.args, 1))); });
    probe.Add("Vertices.IsConvex", [polygon](ProbeCall& c) { return polygon(c).IsConvex(); });
    probe.Add("Vertices.IsCounterClockWise", [polygon](ProbeCall& c) { return polygon(c).IsCounterClockWise(); });
    probe.Add("Vertices.IsSimple", [polygon](ProbeCall& c) { return polygon(c).IsSimple(); });
    // The result's number is the index into kPolygonErrors, so the answer is a name and not a
    // code.
    probe.Add("Vertices.CheckPolygon", [polygon](ProbeCall& c) { return kPolygonErrors[static_cast<int>(polygon(c).CheckPolygon())]; });
    probe.Add("Vertices.PointInPolygon", [polygon](ProbeCall& c) { return polygon(c).PointInPolygon(ToPoint(Arg(c.args, 1))); });
    probe.Add("Vertices.PointInPolygonAngle", [polygon](ProbeCall& c) { return polygon(c).PointInPolygonAngle(ToPoint(Arg(c.args, 1))); });
    // ProjectToAxis gives its range through two out parameters, answered as [min, max].
    probe.Add("Vertices.ProjectToAxis", [polygon](ProbeCall& c) {
        Fixed min, max;
        polygon(c).ProjectToAxis(ToPoint(Arg(c.args, 1)), min, max);
        return Json::array({FromFixed(min), FromFixed(max)});
    });
    probe.Add("Vertices.ToString", [polygon](ProbeCall& c) { return polygon(c).ToString(); });

    // Vertices: changes (in place on a kept object).
    auto change = [&probe](const char* name, std::function<void(Vertices&, ProbeCall&)> f) {
        // The probe reference is used only while registering. The handler itself captures just f,
        // by value, and takes the probe from the call, so it does not depend on this local lambda
        // still existing.
        probe.Add(name, [f](ProbeCall& c) {
            // Id text selects the kept object, which stays changed after the call. A polygon given
            // by value is changed in the Target's local copy and survives only in the answer.
            Target t = ToTarget(Arg(c.args, 0), c.probe);
            f(t.Get(), c);
            // Get is read again after f, so the answer shows the polygon as changed.
            return FromPolygon(t.Get());
        });
    };
    change("Vertices.Translate", [](Vertices& v, ProbeCall& c) { v.Translate(ToPoint(Arg(c.args, 1))); });
    change("Vertices.Scale", [](Vertices& v, ProbeCall& c) { v.Scale(ToPoint(Arg(c.args, 1))); });
    change("Vertices.Rotate", [](Vertices& v, ProbeCall& c) { v.Rotate(ToFixed(Arg(c.args, 1))); });
    change("Vertices.ForceCounterClockWise", [](Vertices& v, ProbeCall&) { v.ForceCounterClockWise(); });

    // Vertices: ear triangulation and windings.
    probe.Add("Vertices.Triangulate", [polygon](ProbeCall& c) {
        std::vector<Platform::FixedVector2> points;
        std::vector<int> indices;
        // The input is stored once because it is needed twice, for the triangulation and as the
        // outline of the drawing.
        const Vertices input = polygon(c);
        Vertices::Triangulate(input, ToWinding(Arg(c.args, 1)), points, indices);
        std::vector<Vertices> triangles;
        // Three consecutive indices form a triangle: six indices give i = 0 and i = 3, so two
        // triangles. Writing the test as i + 2 < size keeps an empty list from wrapping around in
        // an unsigned subtraction and skips an incomplete last group.
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            triangles.push_back(Vertices{points[indices[i]], points[indices[i + 1]], points[indices[i + 2]]});
        // The triangles are passed by copy into the drawing, while the answer below gives the
        // compact form, a shared point list with indices into it.
        c.probe.SetDrawing({input, triangles, c.id.empty() ? "Vertices.Triangulate" : c.id});
        return Json{{"vertices", FromPolygon(Vertices(points))}, {"indices", indices}};
    });
    // The first argument is the shape and the second the hole; both are read as copies, so kept
    // objects stay as they were.
    probe.Add("Vertices.CutHoleInShape", [polygon](ProbeCall& c) { return FromPolygon(Vertices::CutHoleInShape(polygon(c, 0), polygon(c, 1))); });
    probe.Add("Vertices.EnsureWindingOrder", [polygon](ProbeCall& c) {
        return FromPolygon(Vertices::EnsureWindingOrder(polygon(c), ToWinding(Arg(c.args, 1))));
    });
    probe.Add("Vertices.ReverseWindingOrder", [polygon](ProbeCall& c) { return FromPolygon(Vertices::ReverseWindingOrder(polygon(c))); });
    probe.Add("Vertices.DetermineWindingOrder", [polygon](ProbeCall& c) { return WindingName(Vertices::DetermineWindingOrder(polygon(c))); });

    // Decompositions.
    probe.Add("Triangulate.ConvexPartition", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        const int algorithm = ToEnum(Arg(c.args, 1), kAlgorithms);
        // The third and fourth arguments are optional and positional, so passing a tolerance also
        // requires passing the discard flag.
        const bool discard = c.args.size() > 2 ? ToBool(c.args[2]) : true;
        // The default of 0.001 is made by dividing two fixed-point integers, which keeps floating
        // point out of the result.
        const Fixed tolerance = OptionalFixed(c.args, 3, Fixed(1) / Fixed(1000));
        return Pieces(c, input, Triangulate::ConvexPartition(input, static_cast<TriangulationAlgorithm>(algorithm), discard, tolerance));
    });
    probe.Add("Triangulate.ValidatePolygon", [](ProbeCall& c) {
        // A Target is used here because ValidatePolygon gets the polygon itself and not a copy.
        // The answer therefore returns the polygon as it stands after validation, and a kept one
        // keeps any change.
        Target t = ToTarget(Arg(c.args, 0), c.probe);
        const bool valid = Triangulate::ValidatePolygon(t.Get());
        return Json{{"valid", valid}, {"polygon", FromPolygon(t.Get())}};
    });
    probe.Add("BayazitDecomposer.ConvexPartition", [](ProbeCall& c) {
        Target t = ToTarget(Arg(c.args, 0), c.probe);
        // The outline is copied before the partition, which receives the target itself and may
        // alter it. The drawing then shows the polygon as it was given.
        const Vertices before = t.Get();
        return Pieces(c, before, BayazitDecomposer::ConvexPartition(t.Get()));
    });
    probe.Add("EarclipDecomposer.ConvexPartition", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        // The tolerance defaults to 0 here, unlike the 0.001 of the Seidel calls, so comparing
        // algorithms on equal terms means passing it explicitly.
        return Pieces(c, input, EarclipDecomposer::ConvexPartition(input, OptionalFixed(c.args, 1, Fixed(0))));
    });
    probe.Add("FlipcodeDecomposer.ConvexPartition", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        return Pieces(c, input, FlipcodeDecomposer::ConvexPartition(input));
    });
    probe.Add("SeidelDecomposer.ConvexPartition", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        return Pieces(c, input, SeidelDecomposer::ConvexPartition(input, OptionalFixed(c.args, 1, Fixed(1) / Fixed(1000))));
    });
    probe.Add("SeidelDecomposer.ConvexPartitionTrapezoid", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        // Shares its default tolerance with the triangle form above, so the two can be compared
        // without further arguments.
        return Pieces(c, input, SeidelDecomposer::ConvexPartitionTrapezoid(input, OptionalFixed(c.args, 1, Fixed(1) / Fixed(1000))));
    });
    probe.Add("CDTDecomposer.ConvexPartition", [polygon](ProbeCall& c) {
        const Vertices input = polygon(c);
        return Pieces(c, input, CDTDecomposer::ConvexPartition(input));
    });

    // Hulls.
    probe.Add("GiftWrap.GetConvexHull", [polygon](ProbeCall& c) { return FromPolygon(GiftWrap::GetConvexHull(polygon(c))); });
    probe.Add("ChainHull.GetConvexHull", [polygon](ProbeCall& c) { return FromPolygon(ChainHull::GetConvexHull(polygon(c))); });
    probe.Add("Melkman.GetConvexHull", [polygon](ProbeCall& c) { return FromPolygon(Melkman::GetConvexHull(polygon(c))); });

    // Simplification.
    probe.Add("SimplifyTools.CollinearSimplify", [polygon](ProbeCall& c) {
        // Only this simplification has a default tolerance, 0; the ones below that take a
        // tolerance, distance or count require it.
        return FromPolygon(SimplifyTools::CollinearSimplify(polygon(c), OptionalFixed(c.args, 1, Fixed(0))));
    });
    probe.Add("SimplifyTools.DouglasPeuckerSimplify", [polygon](ProbeCall& c) {
        return FromPolygon(SimplifyTools::DouglasPeuckerSimplify(polygon(c), ToFixed(Arg(c.args, 1))));
    });
    probe.Add("SimplifyTools.MergeParallelEdges", [polygon](ProbeCall& c) {
        return FromPolygon(SimplifyTools::MergeParallelEdges(polygon(c), ToFixed(Arg(c.args, 1))));
    });
    probe.Add("SimplifyTools.MergeIdenticalPoints", [polygon](ProbeCall& c) { return FromPolygon(SimplifyTools::MergeIdenticalPoints(polygon(c))); });
    probe.Add("SimplifyTools.ReduceByDistance", [polygon](ProbeCall& c) {
        return FromPolygon(SimplifyTools::ReduceByDistance(polygon(c), ToFixed(Arg(c.args, 1))));
    });
    probe.Add("SimplifyTools.ReduceByNth", [polygon](ProbeCall& c) { return FromPolygon(SimplifyTools::ReduceByNth(polygon(c), ToInt(Arg(c.args, 1)))); });
    probe.Add("SimplifyTools.ReduceByArea", [polygon](ProbeCall& c) {
        return FromPolygon(SimplifyTools::ReduceByArea(polygon(c), ToFixed(Arg(c.args, 1))));
    });

    // Line tools.
    auto point = [](ProbeCall& c, size_t i) { return ToPoint(Arg(c.args, i)); };
    probe.Add("LineTools.DistanceBetweenPointAndLineSegment", [point](ProbeCall& c) {
        return FromFixed(LineTools::DistanceBetweenPointAndLineSegment(point(c, 0), point(c, 1), point(c, 2)));
    });
    probe.Add("LineTools.LineIntersect2", [point](ProbeCall& c) {
        Platform::FixedVector2 hit;
        // A miss is answered as JSON null, which keeps it apart from a real intersection at [0,
        // 0].
        return LineTools::LineIntersect2(point(c, 0), point(c, 1), point(c, 2), point(c, 3), hit) ? FromPoint(hit) : Json();
    });
    probe.Add("LineTools.LineIntersect", [point](ProbeCall& c) {
        // Exactly four arguments select the overload that returns a point directly, so this form
        // has no null answer for a miss. With more, the two flags at positions 4 and 5 are both
        // required and the out-parameter form runs.
        if (c.args.size() == 4) return FromPoint(LineTools::LineIntersect(point(c, 0), point(c, 1), point(c, 2), point(c, 3)));
        Platform::FixedVector2 hit;
        const bool first = ToBool(Arg(c.args, 4)), second = ToBool(Arg(c.args, 5));
        return LineTools::LineIntersect(point(c, 0), point(c, 1), point(c, 2), point(c, 3), first, second, hit) ? FromPoint(hit) : Json();
    });
    probe.Add("LineTools.LineSegmentVerticesIntersect", [point, polygon](ProbeCall& c) {
        // The crossing points are wrapped in Vertices only to reuse FromPolygon for the answer;
        // they are a list of points, not an outline.
        return FromPolygon(Vertices(LineTools::LineSegmentVerticesIntersect(point(c, 0), point(c, 1), polygon(c, 2))));
    });
    probe.Add("LineTools.LineSegmentAABBIntersect", [point](ProbeCall& c) {
        const Json& box = Arg(c.args, 2);
        // The pair is checked before box[0] and box[1] are read. The corners are passed on in the
        // given order, so the caller has to put the lower one first.
        if (!box.is_array() || box.size() != 2) throw FormatException("A box is [lower, upper].");
        return FromPolygon(Vertices(LineTools::LineSegmentAABBIntersect(point(c, 0), point(c, 1), {ToPoint(box[0]), ToPoint(box[1])})));
    });

    // Clipping.
    for (const int type : {0, 1, 2}) {
        // The loop value is captured by copy, giving a separate operation to each handler: type 1
        // registers "SimplicalChainClipper.Union" and casts 1 to PolyClipType.
        probe.Add(std::string("SimplicalChainClipper.") + kClipTypes[type], [polygon, type](ProbeCall& c) {
            PolyClipError error;
            // Execute reports its status through error, so it runs as a statement of its own
            // before the answer reads the variable.
            const auto pieces = SimplicalChainClipper::Execute(polygon(c, 0), polygon(c, 1), static_cast<PolyClipType>(type), error);
            return ClipAnswer(pieces, error);
        });
    }
    probe.Add("SimplicalChainClipper.Execute", [polygon](ProbeCall& c) {
        PolyClipError error;
        // Takes the operation as an argument instead of from the call's name; "Difference" and 2
        // mean the same.
        const auto type = static_cast<PolyClipType>(ToEnum(Arg(c.args, 2), kClipTypes));
        return ClipAnswer(SimplicalChainClipper::Execute(polygon(c, 0), polygon(c, 1), type, error), error);
    });

    // Generators (an optional last argument reseeds first).
    probe.Add("PolygonGenerator.RandomCircleSweep", [](ProbeCall& c) {
        // The seed is the third argument, after the two the generator needs, and has to be applied
        // before the generator draws its first number.
        Seed(c.args, 2);
        return FromPolygon(PolygonGenerator::RandomCircleSweep(ToFixed(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("PolygonGenerator.RandomCircleSweep2", [](ProbeCall& c) {
        Seed(c.args, 2);
        return FromPolygon(PolygonGenerator::RandomCircleSweep2(ToFixed(Arg(c.args, 0)), ToInt(Arg(c.args, 1))));
    });
    probe.Add("PointGenerator.UniformDistribution", [](ProbeCall& c) {
        // The argument order differs from the circle sweeps: here the integer comes first and the
        // fixed-point value second.
        Seed(c.args, 2);
        return FromPolygon(PointGenerator::UniformDistribution(ToInt(Arg(c.args, 0)), ToFixed(Arg(c.args, 1))));
    });
    probe.Add("PointGenerator.UniformGrid", [](ProbeCall& c) {
        // Reads two arguments and no seed; a third one would be ignored.
        return FromPolygon(PointGenerator::UniformGrid(ToInt(Arg(c.args, 0)), ToFixed(Arg(c.args, 1))));
    });
}

}  // namespace Corvane::Tools
