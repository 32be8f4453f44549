#include "physics/bridge/clip_helper.h"
#include "physics/bridge/not_null.h"
#include "physics/bridge/position_comparer.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/body.h"
#include "physics/dynamics/fixture.h"

#include <cmath>

namespace Ostrel {

using Corvane::Platform::Vector2;

namespace {

Path ToPath(const ClipHelper::PointList& points) {
    Path path;
    path.reserve(points.size());
    for (const Vector2& p : points) {
        path.emplace_back(static_cast<double>(p.x * ClipHelper::multiplier), static_cast<double>(p.y * ClipHelper::multiplier));
    }
    return path;
}

Vector2 ToVector(FixedVector2 v) { return {v.x.ToFloat(), v.y.ToFloat()}; }

}  // namespace

std::vector<FSHelper::PointList> FSHelper::SolidOutlines(const Body& body) {
    std::vector<PointList> outlines;
    for (const auto& fixture : body.Fixtures) {
        if (!fixture->IsSensor()) outlines.push_back(GetPoints(body.GetPosition(), body.GetAngle(), *fixture->Shape));
    }
    return outlines;
}

FSHelper::PointList FSHelper::CirclePoints(float x, float y, float radius) {
    PointList border;
    border.reserve(12);
    for (int i = 0; i < 12; ++i) {
        const float a = (static_cast<float>(i) * 0.0174532924f) * 30.0f;
        border.push_back({std::cos(a) * radius + x, std::sin(a) * radius + y});
    }
    return border;
}

Paths ClipHelper::createPolygons(const std::vector<PointList>& source) {
    Paths paths;
    paths.reserve(source.size());
    for (const auto& points : source) paths.push_back(ToPath(points));
    return paths;
}

Paths ClipHelper::createPolygons(const PointList& source) { return Paths{ToPath(source)}; }

std::vector<ClipHelper::PointList> ClipHelper::clip(const std::vector<PointList>& subjects,
                                                     const std::vector<PointList>& clips) {
    const Paths subj = createPolygons(subjects);
    const Paths clp = createPolygons(clips);
    ClipEngine engine;
    engine.AddPaths(clp, ptClip, true);
    engine.AddPaths(subj, ptSubject, true);
    Paths solution;
    engine.Execute(ctIntersection, solution, pftEvenOdd, pftEvenOdd);
    std::vector<PointList> result;
    result.reserve(solution.size());
    for (const Path& path : solution) {
        PointList points;
        points.reserve(path.size());
        for (const IntPoint& p : path) points.push_back({static_cast<float>(p.X) / multiplier, static_cast<float>(p.Y) / multiplier});
        result.push_back(std::move(points));
    }
    return result;
}

std::vector<ClipHelper::PointList> ClipHelper::clip(const PointList& boundary, const PointList& region) {
    return clip(std::vector<PointList>{boundary}, std::vector<PointList>{region});
}

void FSHelper::GetClipPosition(const std::vector<PointList>& result, Vector2 startPos, Vector2 endPos,
                               FixedVector2& hitPoint) {
    std::vector<Vector2> centres;
    centres.reserve(result.size());
    for (const PointList& polygon : result) {
        Vector2 sum{};
        for (const Vector2& p : polygon) sum = sum + p;
        centres.push_back(polygon.empty() ? Vector2{} : Vector2{sum.x / static_cast<float>(polygon.size()),
                                                                 sum.y / static_cast<float>(polygon.size())});
    }
    StableMergeSort(centres, [](Vector2 a, Vector2 b) { return PositionComparer::Compare(a, b); });
    const Vector2* chosen = nullptr;
    if (endPos.x < startPos.x) {
        for (size_t i = centres.size(); i-- > 0 && chosen == nullptr;) {
            if (centres[i].x < startPos.x) chosen = &centres[i];
        }
    } else {
        for (size_t i = 0; i < centres.size() && chosen == nullptr; ++i) {
            if (centres[i].x > startPos.x) chosen = &centres[i];
        }
    }
    Vector2 point{};
    if (chosen != nullptr) {
        point = *chosen;
    } else if (!centres.empty()) {
        for (const Vector2& c : centres) point = point + c;
        point = Vector2{point.x / static_cast<float>(centres.size()), point.y / static_cast<float>(centres.size())};
    }
    hitPoint = FixedVector2(Fixed::FromFloat(point.x), Fixed::FromFloat(point.y));
}

void FSHelper::Clip(const PointList& borderPoints, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint) {
    const Body& target = NotNull(bodyB, "bodyB");
    const auto result = ClipHelper::clip(SolidOutlines(target), std::vector<PointList>{borderPoints});
    GetClipPosition(result, startPos, ToVector(target.GetPosition()), hitPoint);
}

void FSHelper::Clip(float minX, float minY, float maxX, float maxY, const Body* bodyB, Vector2 startPos,
                    FixedVector2& hitPoint) {
    Clip(PointList{{minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY}}, bodyB, startPos, hitPoint);
}

void FSHelper::Clip(float x, float y, float radius, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint) {
    Clip(CirclePoints(x, y, radius), bodyB, startPos, hitPoint);
}

void FSHelper::Clip(FixedVector2 pos, Fixed degree, const Shapes::Shape* shape, const Body* bodyB, Vector2 startPos,
                    FixedVector2& hitPoint) {
    Clip(GetPoints(pos, degree * Physics2D::FixedMath::Deg2Rad, NotNull(shape, "shape")), bodyB, startPos, hitPoint);
}

void FSHelper::Clip(const Fixture* fixture, const Body* bodyB, FixedVector2& hitPoint) {
    const Fixture& f = NotNull(fixture, "fixture");
    const Body& body = NotNull(f.Body, "fixture.Body");
    Clip(GetPoints(body.GetPosition(), body.GetAngle(), *f.Shape), bodyB, ToVector(body.GetPosition()), hitPoint);
}

void FSHelper::Clip(const Body* bodyA, const Body* bodyB, FixedVector2& hitPoint) {
    const Body& body = NotNull(bodyA, "bodyA");
    if (body.Fixtures.empty()) {
        hitPoint = FixedVector2();
        return;
    }
    const std::vector<std::shared_ptr<Fixture>> copy = body.Fixtures;
    Clip(copy, bodyB, hitPoint);
}

void FSHelper::Clip(const std::vector<std::shared_ptr<Fixture>>& fixtures, const Body* bodyB, FixedVector2& hitPoint) {
    if (fixtures.empty()) throw Corvane::Platform::IndexOutOfRangeException();
    const Body& bodyA = NotNull(NotNull(fixtures[0].get(), "fixture").Body, "fixture.Body");
    const Body& target = NotNull(bodyB, "bodyB");
    std::vector<PointList> clips;
    for (const auto& fixture : fixtures) clips.push_back(GetPoints(bodyA.GetPosition(), bodyA.GetAngle(), *NotNull(fixture.get(), "fixture").Shape));
    const auto result = ClipHelper::clip(SolidOutlines(target), clips);
    GetClipPosition(result, ToVector(bodyA.GetPosition()), ToVector(target.GetPosition()), hitPoint);
}

}  // namespace Ostrel
