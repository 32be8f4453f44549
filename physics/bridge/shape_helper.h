// FSHelper: shared shape pools, the 128-entry upload array through which
// integer vertices reach the engine, and shape builders.
//
//   for (int i = 0; i < n; ++i) FSHelper::SetVertices(i, xs[i], ys[i]);   // 1/10000 units
//   auto shapes = FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, n);
//   ...  for (auto& s : shapes) FSHelper::ReturnShape(s);
//
// The pools keep at most 1024 shapes each and may be used from any thread; the
// upload array is one shared buffer (simulation thread only).
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/common/object_pool.h"
#include "platform/scene/colliders2d.h"

namespace Ostrel::Physics2D::Dynamics {
class Body;
class Fixture;
}  // namespace Ostrel::Physics2D::Dynamics

namespace Ostrel {

using Physics2D::Fixed;
using Physics2D::FixedVector2;
namespace Shapes = Physics2D::Collision::Shapes;

class FSHelper {
public:
    template <class S>
    using Pool = Physics2D::Common::ObjectPool<std::shared_ptr<S>>;
    static constexpr int kMaximumRetained = 1024;
    static constexpr int kVertexCount = 128;

    static Pool<Shapes::PolygonShape>& polygonShapePool();
    static Pool<Shapes::CircleShape>& circleShapePool();
    static Pool<Shapes::EdgeShape>& edgeShapePool();
    static Pool<Shapes::ChainShape>& chainShapePool();

    static std::array<FixedVector2, kVertexCount> vertices;

    // vertices[i] = (x, y) * EN4; IndexOutOfRangeException outside 0 .. 127.
    static void SetVertices(int i, int x, int y);
    // Gives a circle, edge or polygon back to its pool; anything else is dropped.
    static void ReturnShape(const std::shared_ptr<Shapes::Shape>& shape);

    using Vector2 = Corvane::Platform::Vector2;
    using Vector3 = Corvane::Platform::Vector3;
    using PolygonShapes = std::vector<std::shared_ptr<Shapes::PolygonShape>>;

    // input turned by the object's local z rotation, then moved by its local position.
    static Vector3 LocalTranslatedVec3(Vector3 input, const Corvane::Platform::SceneObject* localObj);
    // The collider's own size and offset; its scene transform is not applied.
    static std::shared_ptr<Shapes::PolygonShape> GetBoxShape(const Corvane::Platform::BoxCollider2D* bc);
    static std::shared_ptr<Shapes::CircleShape> GetCircleShape(const Corvane::Platform::CircleCollider2D* sc,
                                                               bool usePool = false);
    // Convex pieces of every path, in path order then piece order.
    static PolygonShapes GetPolygonShape(const Corvane::Platform::PolygonCollider2D* pc, bool usePool = false);
    // Convex pieces of the first count vertices (0: all), in pooled shapes.
    // IndexOutOfRangeException for a count beyond the array.
    static PolygonShapes GetPolygonShapesByVerts(std::span<const FixedVector2> verts, int count = 0);
    // Outline of a circle (12 points) or polygon placed at pos turned by angle
    // (radians); empty for edges and chains.
    static std::vector<Vector2> GetPoints(FixedVector2 pos, Fixed angle, const Shapes::Shape& shape);
    // The same outline written into out (emptied first), reusing its storage.
    static void GetPoints(FixedVector2 pos, Fixed angle, const Shapes::Shape& shape, std::vector<Vector2>& out);

    // Clip queries: intersect an outline with the solid fixtures of bodyB
    // (even-odd inside each set) and answer the centre of the nearest overlap
    // piece beyond startPos.x towards bodyB, or the mean of all centres when
    // none lies beyond; (0, 0) without overlap. Their working storage is kept
    // per thread, so warm queries do not allocate.
    using Body = Physics2D::Dynamics::Body;
    using Fixture = Physics2D::Dynamics::Fixture;
    using PointList = std::vector<Vector2>;
    static void Clip(float minX, float minY, float maxX, float maxY, const Body* bodyB, Vector2 startPos,
                     FixedVector2& hitPoint);
    static void Clip(float x, float y, float radius, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint);
    static void Clip(FixedVector2 pos, Fixed degree, const Shapes::Shape* shape, const Body* bodyB, Vector2 startPos,
                     FixedVector2& hitPoint);
    static void Clip(const PointList& borderPoints, const Body* bodyB, Vector2 startPos, FixedVector2& hitPoint);
    static void Clip(const Fixture* fixture, const Body* bodyB, FixedVector2& hitPoint);
    // A body without fixtures answers (0, 0).
    static void Clip(const Body* bodyA, const Body* bodyB, FixedVector2& hitPoint);
    // All outlines placed with the first fixture's body; IndexOutOfRangeException when empty.
    static void Clip(const std::vector<std::shared_ptr<Fixture>>& fixtures, const Body* bodyB, FixedVector2& hitPoint);
    // The query outlines: the 12-point circle and the target's solid fixtures.
    static PointList CirclePoints(float x, float y, float radius);
    static std::vector<PointList> SolidOutlines(const Body& body);
    static void GetClipPosition(const std::vector<PointList>& result, Vector2 startPos, Vector2 endPos,
                                FixedVector2& hitPoint);
};

// Holds a pooled shape and gives it back when it goes out of scope.
template <class S>
class PooledShape {
public:
    explicit PooledShape(FSHelper::Pool<S>& pool) : m_pool(pool), m_shape(pool.Get()) {}
    ~PooledShape() { m_pool.Return(m_shape); }
    PooledShape(const PooledShape&) = delete;
    PooledShape& operator=(const PooledShape&) = delete;
    S* operator->() const { return m_shape.get(); }
    const std::shared_ptr<S>& Get() const { return m_shape; }

private:
    FSHelper::Pool<S>& m_pool;
    std::shared_ptr<S> m_shape;
};

}  // namespace Ostrel
