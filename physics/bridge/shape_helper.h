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

#include "physics/collision/shapes/chain_shape.h"
#include "physics/collision/shapes/circle_shape.h"
#include "physics/collision/shapes/edge_shape.h"
#include "physics/collision/shapes/polygon_shape.h"
#include "physics/common/object_pool.h"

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
