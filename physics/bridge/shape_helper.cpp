/*
 * Builds engine shapes from colliders or vertex lists and turns shapes back into float outlines,
 * with pools to reuse them. A polygon outline is split into convex pieces by Pieces, and
 * AppendShapes makes a shape of each piece it can. Callers hand pooled shapes back through
 * ReturnShape, after which they must not touch them. The pools and the upload array are
 * process-wide, so state left by one user is there for the next.
 */
#include "physics/bridge/shape_helper.h"

#include "physics/common/settings.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Ostrel {


// Entries keep what the last upload wrote, so a reader has to pass the number it filled; a count
// of 0 would take in all 128.
std::array<FixedVector2, FSHelper::kVertexCount> FSHelper::vertices{};

namespace {

// Each accessor passes its own lambda, whose type is unique, so each gets its own instance of this
// template and with it its own static pool, built on first use.
template <class S, class Reset>
FSHelper::Pool<S>& MakePool(Reset reset) {
    static FSHelper::Pool<S> pool([] { return std::make_shared<S>(); },
                                  [reset](std::shared_ptr<S>& s) {
                                      reset(*s);
                                      return true;
                                  },
                                  FSHelper::kMaximumRetained);
    // The static makes the hook register once, on the first call; the lambda can name pool without
    // a capture because pool has static storage.
    static const bool hook = Corvane::Platform::RegisterResetHook([] { pool.Clear(); });
    (void)hook;
    return pool;
}

}  // namespace

FSHelper::Pool<Shapes::PolygonShape>& FSHelper::polygonShapePool() {
    // The reset touches Count alone. GetPoints stops at Count, so vertices left in the shape are
    // not read there.
    return MakePool<Shapes::PolygonShape>([](Shapes::PolygonShape& s) { s.Count = 0; });
}
FSHelper::Pool<Shapes::CircleShape>& FSHelper::circleShapePool() {
    return MakePool<Shapes::CircleShape>([](Shapes::CircleShape& s) {
        s.Position = FixedVector2();
        s.SetRadius(Fixed::One());
    });
}
FSHelper::Pool<Shapes::EdgeShape>& FSHelper::edgeShapePool() {
    return MakePool<Shapes::EdgeShape>([](Shapes::EdgeShape& s) { s.SetTwoSided(FixedVector2(), FixedVector2()); });
}
FSHelper::Pool<Shapes::ChainShape>& FSHelper::chainShapePool() {
    return MakePool<Shapes::ChainShape>([](Shapes::ChainShape& s) { s.Clear(); });
}

void FSHelper::SetVertices(int i, int x, int y) {
    if (i < 0 || i >= kVertexCount) throw Corvane::Platform::IndexOutOfRangeException();
    // Multiplying by EN4 instead of dividing by 10000 leaves a small error: 10000 gives a little
    // more than one.
    vertices[static_cast<size_t>(i)] = FixedVector2(Fixed(x) * Physics2D::FixedConstants::EN4, Fixed(y) * Physics2D::FixedConstants::EN4);
}

void FSHelper::ReturnShape(const std::shared_ptr<Shapes::Shape>& shape) {
    if (!shape) throw Corvane::Platform::NullReferenceException("shape");
    // The type tag picks the pool, and the casts rely on it without a check. The caller's pointer
    // stays valid, but a later Get may hand the same object to someone else.
    switch (shape->ShapeType()) {
        case Shapes::ShapeType::Circle:
            circleShapePool().Return(std::static_pointer_cast<Shapes::CircleShape>(shape));
            break;
        case Shapes::ShapeType::Edge:
            edgeShapePool().Return(std::static_pointer_cast<Shapes::EdgeShape>(shape));
            break;
        case Shapes::ShapeType::Polygon:
            polygonShapePool().Return(std::static_pointer_cast<Shapes::PolygonShape>(shape));
            break;
        default:
            break;
    }
}

}  // namespace Ostrel

#include <cmath>

#include "logging/log_util.h"
#include "physics/bridge/not_null.h"
#include "physics/common/transform.h"
#include "physics/polygon/polygon_log.h"
#include "physics/polygon/triangulate.h"

namespace Ostrel {

using Corvane::Platform::NullReferenceException;
using Physics2D::FixedMath;

namespace {

Fixed F(float v) { return Fixed::FromFloat(v); }

// The polygon tools' progress lines go to the logger at debug level.
void ConnectPolygonLog() {
    static const bool connected = [] {
        Physics2D::Common::PolygonLog::SetDebugSink([](const std::string& line) {
            if (Corvane::LogUtil::IsDebug()) Corvane::LogUtil::Info(line);
        });
        return true;
    }();
    (void)connected;
}

std::vector<Physics2D::Common::Vertices> Pieces(const Physics2D::Common::Vertices& outline) {
    ConnectPolygonLog();
    return Physics2D::Common::Triangulate::ConvexPartition(outline, Physics2D::Common::TriangulationAlgorithm::Bayazit,
                                                           true, Physics2D::FixedConstants::EN3);
}

// One shape per piece; a piece the shape refuses is dropped and a pooled shape goes back.
void AppendShapes(const std::vector<Physics2D::Common::Vertices>& pieces, bool usePool, FSHelper::PolygonShapes& out) {
    for (const auto& piece : pieces) {
        auto shape = usePool ? FSHelper::polygonShapePool().Get() : std::make_shared<Shapes::PolygonShape>();
        try {
            shape->Set(std::span<const FixedVector2>(piece.data(), piece.size()), -1);
        } catch (...) {
            // Without this the shape taken for a refused piece would be lost to the pool. The loop
            // goes on, so the result can be shorter than pieces.
            if (usePool) FSHelper::polygonShapePool().Return(shape);
            continue;
        }
        out.push_back(std::move(shape));
    }
}

}  // namespace

// Works in polar form: the object's z rotation is added to the input's angle, then x and y are
// rebuilt from angle and length. With the object at (10, 0, 0) turned 90 degrees, (1, 0, 0)
// becomes (10, 1, 0).
FSHelper::Vector3 FSHelper::LocalTranslatedVec3(Vector3 input, const Corvane::Platform::SceneObject* localObj) {
    const auto& transform = *NotNull(localObj, "localObj").GetTransform();
    float ang = std::atan2(input.y, input.x);
    const Vector3 e = Corvane::Platform::EulerFromQuaternion(transform.LocalRotation());
    ang = ang + e.z * 0.0174532924f;
    const float len = std::sqrt(input.z * input.z + (input.x * input.x + input.y * input.y));
    return Vector3{len * std::cos(ang), len * std::sin(ang), 0} + transform.LocalPosition();
}

std::shared_ptr<Shapes::PolygonShape> FSHelper::GetBoxShape(const Corvane::Platform::BoxCollider2D* bc) {
    const auto& box = NotNull(bc, "bc");
    auto shape = std::make_shared<Shapes::PolygonShape>();
    // SetAsBox wants half extents: a size of (2, 4) passes 1 and 2.
    shape->SetAsBox(F(box.size.x) * Fixed::Half(), F(box.size.y) * Fixed::Half(),
                    FixedVector2(F(box.offset.x), F(box.offset.y)), Fixed(0));
    return shape;
}

std::shared_ptr<Shapes::CircleShape> FSHelper::GetCircleShape(const Corvane::Platform::CircleCollider2D* sc, bool usePool) {
    const auto& circle = NotNull(sc, "sc");
    // Radius and position are both written below, so nothing of a pooled circle's earlier values
    // remains in them.
    auto shape = usePool ? circleShapePool().Get() : std::make_shared<Shapes::CircleShape>();
    shape->SetRadius(F(circle.radius));
    shape->Position = FixedVector2(F(circle.offset.x), F(circle.offset.y));
    return shape;
}

FSHelper::PolygonShapes FSHelper::GetPolygonShape(const Corvane::Platform::PolygonCollider2D* pc, bool usePool) {
    const auto& collider = NotNull(pc, "pc");
    PolygonShapes shapes;
    // Paths are split one by one, so a path inside another adds shapes of its own and cuts no
    // hole.
    for (int p = 0; p < collider.pathCount(); ++p) {
        Physics2D::Common::Vertices outline;
        for (const Vector2& v : collider.GetPath(p)) outline.push_back(FixedVector2(F(v.x), F(v.y)));
        AppendShapes(Pieces(outline), usePool, shapes);
    }
    return shapes;
}

FSHelper::PolygonShapes FSHelper::GetPolygonShapesByVerts(std::span<const FixedVector2> verts, int count) {
    if (count == 0) count = static_cast<int>(verts.size());
    if (count < 0 || static_cast<size_t>(count) > verts.size()) throw Corvane::Platform::IndexOutOfRangeException();
    Physics2D::Common::Vertices outline;
    outline.assign(verts.begin(), verts.begin() + count);
    PolygonShapes shapes;
    AppendShapes(Pieces(outline), true, shapes);
    return shapes;
}

std::vector<FSHelper::Vector2> FSHelper::GetPoints(FixedVector2 pos, Fixed angle, const Shapes::Shape& shape) {
    std::vector<Vector2> points;
    GetPoints(pos, angle, shape, points);
    return points;
}

void FSHelper::GetPoints(FixedVector2 pos, Fixed angle, const Shapes::Shape& shape, std::vector<Vector2>& points) {
    points.clear();
    auto add = [&points](Fixed x, Fixed y) { points.push_back({x.ToFloat(), y.ToFloat()}); };
    if (shape.ShapeType() == Shapes::ShapeType::Circle) {
        const auto& circle = static_cast<const Shapes::CircleShape&>(shape);
        // The circle's own offset is added without turning it by angle: pos (3, 4) and Position
        // (1, 0) give centre (4, 4) at any angle.
        const FixedVector2 centre = pos + circle.Position;
        const Fixed r = circle.Radius();
        for (int i = 0; i < 12; ++i) {
            const Fixed a = Fixed(30 * i) * FixedMath::Deg2Rad;
            add(centre.x + r * FixedMath::Cos(a), centre.y + r * FixedMath::Sin(a));
        }
    } else if (shape.ShapeType() == Shapes::ShapeType::Polygon) {
        Physics2D::Common::Transform xf;
        xf.Set(pos, angle);
        const Fixed s = xf.Rotation.Sin, c = xf.Rotation.Cos;
        const auto& polygon = static_cast<const Shapes::PolygonShape&>(shape);
        for (int i = 0; i < polygon.Count; ++i) {
            const FixedVector2 v = polygon.Vertices[i];
            // Turn first, then move: at pos (1, 1) and a quarter turn, s is 1 and c is 0, so
            // corner (2, 1) becomes (-1 + 1, 2 + 1) = (0, 3).
            add(c * v.x - s * v.y + pos.x, s * v.x + c * v.y + pos.y);
        }
    }
}

}  // namespace Ostrel
