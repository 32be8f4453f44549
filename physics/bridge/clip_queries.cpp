/*
 * Finds where a query outline overlaps a body's solid fixtures and reduces the overlap to a single
 * hit point. Each FSHelper::Clip overload puts its outlines in the clips buffer, directly or
 * through another overload, and ClipAgainst then collects the target's outlines, intersects the
 * two sets and picks the point. The working buffers belong to the thread and are reused by the
 * next query, so functions that return outlines or pieces copy them out first.
 */
#include "physics/bridge/clip_helper.h"
#include "physics/bridge/not_null.h"
#include "physics/bridge/position_comparer.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/fixture.h"

#include <cmath>
#include <span>

namespace Ostrel {

using Corvane::Platform::Vector2;
using PointList = ClipHelper::PointList;

namespace {

// A list whose elements keep their storage when it is emptied, so that a
// warm query refills buffers instead of allocating them.
template <class T>
class Slots {
public:
    // Drops the count but keeps the elements, so their buffers remain for the next round.
    void Reset() { m_used = 0; }
    // Hands out an emptied element that keeps its capacity. The reference holds only until the
    // next call, because growing m_items can move the elements, and the same goes for a span from
    // View.
    T& Next() {
        if (m_used == m_items.size()) m_items.emplace_back();
        T& item = m_items[m_used++];
        item.clear();
        return item;
    }
    std::span<const T> View() const { return {m_items.data(), m_used}; }

private:
    std::vector<T> m_items;
    size_t m_used = 0;
};

// Working storage of the clip queries, one per thread.
struct QueryScratch {
    // subjects holds the target body's outlines, clips the query's outlines, and pieces the
    // overlap converted back to floats.
    Slots<PointList> subjects, clips, pieces;
    Slots<Path> subjectPaths, clipPaths;
    Paths solution;
    ClipEngine engine;
    std::vector<Vector2> centres, sortScratch;
};

QueryScratch& Scratch() {
    thread_local QueryScratch scratch;
    return scratch;
}

void ToPath(const PointList& points, Path& path) {
    // Appends to the path, so the caller must pass an empty one. A coordinate of 1.25 becomes
    // 12500.
    path.reserve(points.size());
    for (const Vector2& p : points) {
        path.emplace_back(static_cast<double>(p.x * ClipHelper::multiplier), static_cast<double>(p.y * ClipHelper::multiplier));
    }
}

// The even-odd intersection of subjects with clips into s.pieces, in the engine's order.
void Intersect(std::span<const PointList> subjects, std::span<const PointList> clips, QueryScratch& s) {
    // The inputs may be s.subjects and s.clips themselves, since only the path buffers, the
    // solution and s.pieces are written here. Under the even-odd rule, an area covered by two
    // outlines of the same set counts as outside that set.
    s.subjectPaths.Reset();
    s.clipPaths.Reset();
    for (const PointList& points : subjects) ToPath(points, s.subjectPaths.Next());
    for (const PointList& points : clips) ToPath(points, s.clipPaths.Next());
    // The engine is reused between queries, so the paths of the previous one have to go before new
    // ones are added.
    s.engine.Clear();
    for (const Path& path : s.clipPaths.View()) s.engine.AddPath(path, ptClip, true);
    for (const Path& path : s.subjectPaths.View()) s.engine.AddPath(path, ptSubject, true);
    s.engine.Execute(ctIntersection, s.solution, pftEvenOdd, pftEvenOdd);
    s.pieces.Reset();
    for (const Path& path : s.solution) {
        PointList& points = s.pieces.Next();
        points.reserve(path.size());
        for (const IntPoint& p : path) {
            points.push_back({static_cast<float>(p.X) / ClipHelper::multiplier, static_cast<float>(p.Y) / ClipHelper::multiplier});
        }
    }
}

void SolidOutlines(const FSHelper::Body& body, Slots<PointList>& out) {
    out.Reset();
    for (const auto& fixture : body.Fixtures) {
        // Sensor fixtures are left out, so they can never produce a hit. The others are placed
        // with the body's current position and angle.
        if (!fixture->IsSensor()) FSHelper::GetPoints(body.GetPosition(), body.GetAngle(), *fixture->Shape, out.Next());
    }
}

void ClipPosition(std::span<const PointList> result, Vector2 startPos, Vector2 endPos, FixedVector2& hitPoint,
                  std::vector<Vector2>& centres, std::vector<Vector2>& sortScratch) {
    // Each piece is represented by the mean of its corners, not its centre of area: (0,0), (3,0),
    // (0,3) gives (1,1). An empty piece counts as the origin, which avoids dividing by zero.
    centres.clear();
    for (const PointList& polygon : result) {
        Vector2 sum{};
        for (const Vector2& p : polygon) sum = sum + p;
        centres.push_back(polygon.empty() ? Vector2{} : Vector2{sum.x / static_cast<float>(polygon.size()),
                                                                 sum.y / static_cast<float>(polygon.size())});
    }
    StableMergeSort(centres, [](Vector2 a, Vector2 b) { return PositionComparer::Compare(a, b); }, sortScratch);
    const Vector2* chosen = nullptr;
    // The direction from start to end picks the side to search. If the end lies to the left, the
    // sorted centres are scanned from the back for one left of the start; otherwise, equal x
    // included, from the front for one to the right. With centres at x = 1 and 4, start 0 and end
    // 5, the centre at 1 is taken.
    if (endPos.x < startPos.x) {
        for (size_t i = centres.size(); i-- > 0 && chosen == nullptr;) {
            if (centres[i].x < startPos.x) chosen = &centres[i];
        }
    } else {
        for (size_t i = 0; i < centres.size() && chosen == nullptr; ++i) {
            if (centres[i].x > startPos.x) chosen = &centres[i];
        }
    }
    // With no centre on the wanted side, the mean of all centres is used: (1,0) and (3,2) give
    // (2,1). With no pieces at all the result is (0,0), which a caller cannot tell from a hit at
    // the origin.
    Vector2 point{};
    if (chosen != nullptr) {
        point = *chosen;
    } else if (!centres.empty()) {
        for (const Vector2& c : centres) point = point + c;
        point = Vector2{point.x / static_cast<float>(centres.size()), point.y / static_cast<float>(centres.size())};
    }
    hitPoint = FixedVector2(Fixed::FromFloat(point.x), Fixed::FromFloat(point.y));
}

Vector2 ToVector(FixedVector2 v) { return {v.x.ToFloat(), v.y.ToFloat()}; }

// The core query on the clip outlines already in s.clips.
void ClipAgainst(const FSHelper::Body& target, Vector2 startPos, FixedVector2& hitPoint, QueryScratch& s) {
    SolidOutlines(target, s.subjects);
    Intersect(s.subjects.View(), s.clips.View(), s);
    // The target's position serves as the end point, so it decides which side of startPos is
    // searched.
    ClipPosition(s.pieces.View(), startPos, ToVector(target.GetPosition()), hitPoint, s.centres, s.sortScratch);
}

}  // namespace

std::vector<FSHelper::PointList> FSHelper::SolidOutlines(const Body& body) {
    Slots<PointList> outlines;
    // The qualifier is needed because the plain name would find this member function instead of
    // the helper above. The outlines are local, so the result is a copy.
    Ostrel::SolidOutlines(body, outlines);
    const auto view = outlines.View();
    return {view.begin(), view.end()};
}

FSHelper::PointList FSHelper::CirclePoints(float x, float y, float radius) {
    PointList border;
    border.reserve(12);
    for (int i = 0; i < 12; ++i) {
        // Steps of 30 degrees, converted to radians: i = 3 is 90 degrees and lies straight above
        // the centre. The corners sit on the circle, so the sides cut inside it, to about 0.966 of
        // the radius at their midpoints.
        const float a = (static_cast<float>(i) * 0.0174532924f) * 30.0f;
        border.push_back({std::cos(a) * radius + x, std::sin(a) * radius + y});
    }
    return border;
}

Paths ClipHelper::createPolygons(const std::vector<PointList>& source) {
    // Sized up front so that paths[i] belongs to source[i], even when an outline is empty.
    Paths paths(source.size());
    for (size_t i = 0; i < source.size(); ++i) ToPath(source[i], paths[i]);
    return paths;
}

Paths ClipHelper::createPolygons(const PointList& source) { return createPolygons(std::vector<PointList>{source}); }

std::vector<ClipHelper::PointList> ClipHelper::clip(const std::vector<PointList>& subjects,
                                                     const std::vector<PointList>& clips) {
    QueryScratch& s = Scratch();
    Intersect(subjects, clips, s);
    const auto pieces = s.pieces.View();
    return {pieces.begin(), pieces.end()};
}

std::vector<ClipHelper::PointList> ClipHelper::clip(const PointList& boundary, const PointList& region) {
    return clip(std::vector<PointList>{boundary}, std::vector<PointList>{region});
}

void FSHelper::GetClipPosition(const std::vector<PointList>& result, Vector2 startPos, Vector2 endPos,
                               FixedVector2& hitPoint) {
    QueryScratch& s = Scratch();
    ClipPosition(result, startPos, endPos, hitPoint, s.centres, s.sortScratch);
}

void FSHelper::Clip(const PointList& borderPoints, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint) {
    // The argument is checked before the scratch buffers are touched. The other overloads that
    // fill them keep this order.
    const Body& target = NotNull(bodyB, "bodyB");
    QueryScratch& s = Scratch();
    s.clips.Reset();
    s.clips.Next().assign(borderPoints.begin(), borderPoints.end());
    ClipAgainst(target, startPos, hitPoint, s);
}

void FSHelper::Clip(float minX, float minY, float maxX, float maxY, const Body* bodyB, Vector2 startPos,
                    FixedVector2& hitPoint) {
    const Body& target = NotNull(bodyB, "bodyB");
    QueryScratch& s = Scratch();
    s.clips.Reset();
    PointList& border = s.clips.Next();
    border.push_back({minX, minY});
    border.push_back({maxX, minY});
    border.push_back({maxX, maxY});
    border.push_back({minX, maxY});
    ClipAgainst(target, startPos, hitPoint, s);
}

void FSHelper::Clip(float x, float y, float radius, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint) {
    Clip(CirclePoints(x, y, radius), bodyB, startPos, hitPoint);
}

void FSHelper::Clip(FixedVector2 pos, Fixed degree, const Shapes::Shape* shape, const Body* bodyB, Vector2 startPos,
                    FixedVector2& hitPoint) {
    const Shapes::Shape& outline = NotNull(shape, "shape");
    const Body& target = NotNull(bodyB, "bodyB");
    QueryScratch& s = Scratch();
    s.clips.Reset();
    // The angle arrives in degrees, while GetPoints works with the same unit as a body's GetAngle,
    // hence the conversion.
    GetPoints(pos, degree * Physics2D::FixedMath::Deg2Rad, outline, s.clips.Next());
    ClipAgainst(target, startPos, hitPoint, s);
}

void FSHelper::Clip(const Fixture* fixture, const Body* bodyB, FixedVector2& hitPoint) {
    const Fixture& f = NotNull(fixture, "fixture");
    const Body& body = NotNull(f.Body, "fixture.Body");
    const Body& target = NotNull(bodyB, "bodyB");
    QueryScratch& s = Scratch();
    s.clips.Reset();
    GetPoints(body.GetPosition(), body.GetAngle(), *f.Shape, s.clips.Next());
    // The search starts from the position of the fixture's own body, so this overload needs no
    // start point.
    ClipAgainst(target, ToVector(body.GetPosition()), hitPoint, s);
}

void FSHelper::Clip(const Body* bodyA, const Body* bodyB, FixedVector2& hitPoint) {
    const Body& body = NotNull(bodyA, "bodyA");
    // A body without fixtures gives (0,0) here, before bodyB is looked at. The list overload
    // throws on an empty list instead.
    if (body.Fixtures.empty()) {
        hitPoint = FixedVector2();
        return;
    }
    // Copying the shared pointers keeps the fixtures alive and the list unchanged for the length
    // of the query.
    const std::vector<std::shared_ptr<Fixture>> copy = body.Fixtures;
    Clip(copy, bodyB, hitPoint);
}

void FSHelper::Clip(const std::vector<std::shared_ptr<Fixture>>& fixtures, const Body* bodyB, FixedVector2& hitPoint) {
    if (fixtures.empty()) throw Corvane::Platform::IndexOutOfRangeException();
    // The first fixture's body supplies the position and angle for the whole list, so the fixtures
    // are expected to belong to one body. Sensors are not filtered on this side.
    const Body& bodyA = NotNull(NotNull(fixtures[0].get(), "fixture").Body, "fixture.Body");
    const Body& target = NotNull(bodyB, "bodyB");
    QueryScratch& s = Scratch();
    s.clips.Reset();
    for (const auto& fixture : fixtures) {
        GetPoints(bodyA.GetPosition(), bodyA.GetAngle(), *NotNull(fixture.get(), "fixture").Shape, s.clips.Next());
    }
    ClipAgainst(target, ToVector(bodyA.GetPosition()), hitPoint, s);
}

}  // namespace Ostrel
