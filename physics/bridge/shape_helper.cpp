#include "physics/bridge/shape_helper.h"

#include "physics/common/settings.h"
#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Ostrel {


std::array<FixedVector2, FSHelper::kVertexCount> FSHelper::vertices{};

namespace {

template <class S, class Reset>
FSHelper::Pool<S>& MakePool(Reset reset) {
    static FSHelper::Pool<S> pool([] { return std::make_shared<S>(); },
                                  [reset](std::shared_ptr<S>& s) {
                                      reset(*s);
                                      return true;
                                  },
                                  FSHelper::kMaximumRetained);
    static const bool hook = Corvane::Platform::RegisterResetHook([] { pool.Clear(); });
    (void)hook;
    return pool;
}

}  // namespace

FSHelper::Pool<Shapes::PolygonShape>& FSHelper::polygonShapePool() {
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
    vertices[static_cast<size_t>(i)] = FixedVector2(Fixed(x) * Physics2D::FixedConstants::EN4, Fixed(y) * Physics2D::FixedConstants::EN4);
}

void FSHelper::ReturnShape(const std::shared_ptr<Shapes::Shape>& shape) {
    if (!shape) throw Corvane::Platform::NullReferenceException("shape");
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
