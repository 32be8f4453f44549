/*
 * Tests the way from colliders, uploaded vertices and shapes to outlines, and the clip queries
 * that run on them. Areas are compared where the number of convex pieces is not fixed. ClipQuery
 * gives each test its own world of static bodies. The hit point is often preset to a nonzero
 * value, so that an answer of (0, 0) shows it was written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "physics/bridge/clip_helper.h"
#include "physics/bridge/position_comparer.h"
#include "physics/bridge/shape_helper.h"
#include "physics/dynamics/tests/test_world.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D {
namespace {

using namespace Dynamics;
using namespace Dynamics::Testing;
using Corvane::Platform::IndexOutOfRangeException;
using Corvane::Platform::NullReferenceException;
using Corvane::Platform::Vector2;

// Shoelace sum over the edges, with the modulo joining the last vertex to the first. The absolute
// value makes the winding irrelevant: a box of 2 by 4 gives 8 either way.
double Area(const std::vector<FixedVector2>& v) {
    double a = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto& p = v[i];
        const auto& q = v[(i + 1) % v.size()];
        a += p.x.ToDouble() * q.y.ToDouble() - q.x.ToDouble() * p.y.ToDouble();
    }
    return std::fabs(a) / 2;
}

TEST(ShapeBuilders, CollidersGiveShapesWithTheirOffsets) {
    auto go = Corvane::Platform::SceneObject::Create("collider");
    auto box = go->AddComponent<Corvane::Platform::BoxCollider2D>();
    box->size = {2, 4};
    box->offset = {1, 0};
    auto boxShape = FSHelper::GetBoxShape(box.operator->());
    EXPECT_NEAR(Area(Collision::Shapes::PolygonShapeExtensions::GetVertices(*boxShape)), 8, 1e-6);
    EXPECT_EQ(boxShape->Centroid, V(F(1), F(0)));

    auto circle = go->AddComponent<Corvane::Platform::CircleCollider2D>();
    circle->radius = 0.5f;
    circle->offset = {0, -2};
    auto circleShape = FSHelper::GetCircleShape(circle.operator->(), true);
    EXPECT_EQ(circleShape->Radius(), Fixed::Half());
    EXPECT_EQ(circleShape->Position, V(F(0), F(-2)));

    auto poly = go->AddComponent<Corvane::Platform::PolygonCollider2D>();
    // The first path is an L of area 3 and needs at least two convex pieces; the second is a
    // triangle of 0.5. Hence the bound of three pieces and the total of 3.5.
    poly->paths = {{{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}, {{5, 5}, {6, 5}, {6, 6}}};
    const auto pieces = FSHelper::GetPolygonShape(poly.operator->());
    ASSERT_GE(pieces.size(), 3u);
    double total = 0;
    for (const auto& s : pieces) total += Area(Collision::Shapes::PolygonShapeExtensions::GetVertices(*s));
    EXPECT_NEAR(total, 3.5, 1e-4);

    EXPECT_THROW(FSHelper::GetBoxShape(nullptr), NullReferenceException);
    EXPECT_THROW(FSHelper::GetPolygonShape(nullptr), NullReferenceException);
}

TEST(ShapeBuilders, UploadedVerticesDecomposeIntoPooledShapes) {
    const int xs[] = {0, 20000, 20000, 10000, 10000, 0};
    const int ys[] = {0, 0, 20000, 20000, 10000, 10000};
    for (int i = 0; i < 6; ++i) FSHelper::SetVertices(i, xs[i], ys[i]);
    auto& pool = FSHelper::polygonShapePool();
    // Starting from an empty pool, the count at the end equals the number of shapes returned.
    pool.Clear();
    const auto shapes = FSHelper::GetPolygonShapesByVerts(FSHelper::vertices, 6);
    ASSERT_GE(shapes.size(), 2u);
    for (const auto& s : shapes) FSHelper::ReturnShape(s);
    EXPECT_EQ(pool.CountRetained(), static_cast<int>(shapes.size()));
    EXPECT_EQ(pool.Get()->Count, 0);
    EXPECT_THROW(FSHelper::GetPolygonShapesByVerts(std::span<const FixedVector2>(FSHelper::vertices.data(), 4), 5),
                 IndexOutOfRangeException);
}

TEST(ShapeBuilders, OutlinesOfCirclesPolygonsAndEdges) {
    Collision::Shapes::CircleShape circle;
    circle.SetRadius(F(2));
    circle.Position = V(F(1), F(0));
    // The circle's offset is not turned: the centre is (3, 4) + (1, 0) = (4, 4), where a turned
    // offset would give (3, 5). The first point lies at angle 0, so its x is 4 + 2.
    const auto ring = FSHelper::GetPoints(V(F(3), F(4)), FixedMath::HalfPi, circle);
    ASSERT_EQ(ring.size(), 12u);
    for (const Vector2& p : ring) EXPECT_NEAR(std::hypot(p.x - 4.0, p.y - 4.0), 2.0, 1e-4);
    EXPECT_NEAR(ring[0].x, 6.0, 1e-4);

    Collision::Shapes::PolygonShape box;
    box.SetAsBox(F(2), F(1));
    // A quarter turn swaps the half extents 2 and 1, so corners lie 1 off in x and 2 off in y.
    const auto turned = FSHelper::GetPoints(V(F(1), F(1)), FixedMath::HalfPi, box);
    ASSERT_EQ(turned.size(), 4u);
    for (const Vector2& p : turned) {
        EXPECT_NEAR(std::fabs(p.x - 1.0), 1.0, 1e-4);
        EXPECT_NEAR(std::fabs(p.y - 1.0), 2.0, 1e-4);
    }
    EXPECT_TRUE(FSHelper::GetPoints({}, F(0), EdgeShape()).empty());
}

TEST(PositionOrder, ComparerAndStableSort) {
    struct Case {
        Vector2 a, b;
        int expected;
    };
    // In the third and fourth cases x differs by 0.00005, too little to count, so y decides, in
    // the third against the order of x.
    const Case cases[] = {
        {{1, 0}, {2, 0}, -1},        {{2, 0}, {1, 0}, 1},          {{1, 5}, {1.00005f, 2}, 1},
        {{1, 2}, {1.00005f, 5}, -1}, {{1, 1}, {1.00005f, 1.00005f}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PositionComparer::Compare(c.a, c.b), c.expected) << c.a.x << "," << c.b.x;

    // Ties keep their order; a chain of near-equal x values sorts without fault.
    std::vector<Vector2> items{{3, 0}, {1, 7}, {1, 7}, {0.99995f, 7}, {2, 1}, {1, 7.00002f}};
    std::vector<int> order{0, 1, 2, 3, 4, 5};
    std::vector<std::pair<Vector2, int>> tagged;
    for (int i : order) tagged.push_back({items[static_cast<size_t>(i)], i});
    // Points 1, 2, 3 and 5 tie with one another, so they keep that order, although 3 has a
    // slightly smaller x and 5 a larger y.
    StableMergeSort(tagged, [](const auto& a, const auto& b) { return PositionComparer::Compare(a.first, b.first); });
    std::vector<int> sorted;
    for (const auto& t : tagged) sorted.push_back(t.second);
    EXPECT_THAT(sorted, ::testing::ElementsAre(1, 2, 3, 5, 4, 0));
}

class ClipQuery : public ::testing::Test {
protected:
    World world{V(F(0), F(0))};
    std::shared_ptr<Body> Box(FixedVector2 at, Fixed hx, Fixed hy, bool sensor = false) {
        auto body = MakeBody(world, BodyType::Static, at);
        AddBox(*body, hx, hy)->SetIsSensor(sensor);
        return body;
    }
};

// The query covers x -2 to 0 and the box starts at -1, so the overlap is -1 to 0 by -1 to 1, with
// centre (-0.5, 0).
TEST_F(ClipQuery, RectangleOverTheLeftHalfHitsItsCentre) {
    auto target = Box({}, F(1), F(1));
    FixedVector2 hit;
    FSHelper::Clip(-2, -2, 0, 2, target.get(), Vector2{-5, 0}, hit);
    EXPECT_NEAR(hit.x.ToDouble(), -0.5, 1e-4);
    EXPECT_NEAR(hit.y.ToDouble(), 0, 1e-4);
}

TEST_F(ClipQuery, NoOverlapSensorsAndEvenOddCancellationAnswerZero) {
    FixedVector2 hit(F(9), F(9));
    auto target = Box({}, F(1), F(1));
    FSHelper::Clip(5, 5, 6, 6, target.get(), Vector2{}, hit);
    EXPECT_EQ(hit, FixedVector2());

    hit = V(F(9), F(9));
    auto sensor = Box({}, F(1), F(1), true);
    FSHelper::Clip(-2, -2, 2, 2, sensor.get(), Vector2{-5, 0}, hit);
    EXPECT_EQ(hit, FixedVector2());

    hit = V(F(9), F(9));
    auto pair = MakeBody(world, BodyType::Static, {});
    auto a = std::make_shared<PolygonShape>();
    a->SetAsBox(F(1), F(1), V(F(-1), F(0)), F(0));
    auto b = std::make_shared<PolygonShape>();
    b->SetAsBox(F(1), F(1), V(F(1), F(0)), F(0));
    pair->CreateFixture(a, F(0), {});
    pair->CreateFixture(b, F(0), {});
    // The two squares cover x -2 to 0 and 0 to 2 and share just the line x = 0. The query
    // straddles it and is centred on (0, 0).
    FSHelper::Clip(-0.5f, -0.5f, 0.5f, 0.5f, pair.get(), Vector2{-5, 0}, hit);
    EXPECT_EQ(hit, FixedVector2());
}

TEST_F(ClipQuery, HitPointIsTheNearestCentreTowardsTheTargetOrTheMean) {
    // The piece centres are x 3 and 1. From 0 towards 10 the nearest ahead is 1; from 5 towards 10
    // none lies ahead, so the mean 2 is taken; from 5 towards 0 it is 3. Equal start and end count
    // as towards larger x, giving 3.
    const std::vector<FSHelper::PointList> pieces{{{2.5f, 0}, {3.5f, 0}, {3.5f, 1}, {2.5f, 1}},
                                                  {{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}}};
    struct Case {
        float start, end, x;
    };
    const Case cases[] = {{0, 10, 1}, {5, 10, 2}, {5, 0, 3}, {2, 2, 3}, {-1, -2, 2}};
    for (const Case& c : cases) {
        FixedVector2 hit;
        FSHelper::GetClipPosition(pieces, Vector2{c.start, 0}, Vector2{c.end, 0}, hit);
        EXPECT_NEAR(hit.x.ToDouble(), c.x, 1e-5) << c.start << " -> " << c.end;
        EXPECT_NEAR(hit.y.ToDouble(), 0.5, 1e-5);
    }
    FixedVector2 none(F(1), F(1));
    FSHelper::GetClipPosition({}, Vector2{}, Vector2{}, none);
    EXPECT_EQ(none, FixedVector2());
}

TEST_F(ClipQuery, BodyAndFixtureFormsPlaceEveryOutlineWithTheQueryingBody) {
    auto target = Box({}, F(1), F(1));
    auto probe = MakeBody(world, BodyType::Static, V(F(-2), F(0)));
    auto far = std::make_shared<PolygonShape>();
    far->SetAsBox(F(1), F(1), V(F(10), F(0)), F(0));
    auto near = std::make_shared<PolygonShape>();
    near->SetAsBox(F(1), F(1), V(F(1), F(0)), F(0));
    probe->CreateFixture(far, F(0), {});
    // The sensor still takes part, as sensors are left out on the target's side and not on the
    // querying side. It covers x -2 to 0 in the world and overlaps the target from -1 to 0; far
    // lies at 7 to 9 and misses.
    probe->CreateFixture(near, F(0), {})->SetIsSensor(true);

    FixedVector2 hit;
    FSHelper::Clip(probe.get(), target.get(), hit);
    EXPECT_NEAR(hit.x.ToDouble(), -0.5, 1e-4);
    hit = {};
    FSHelper::Clip(probe->Fixtures[1].get(), target.get(), hit);
    EXPECT_NEAR(hit.x.ToDouble(), -0.5, 1e-4);

    // A body without fixtures writes (0, 0), whereas an empty fixture list throws, as its first
    // entry has to supply the body.
    auto empty = MakeBody(world, BodyType::Static, {});
    hit = V(F(3), F(3));
    FSHelper::Clip(empty.get(), target.get(), hit);
    EXPECT_EQ(hit, FixedVector2());
    EXPECT_THROW(FSHelper::Clip(std::vector<std::shared_ptr<Fixture>>{}, target.get(), hit), IndexOutOfRangeException);
    EXPECT_THROW(FSHelper::Clip(-1, -1, 1, 1, nullptr, Vector2{}, hit), NullReferenceException);
}

// 0.00019 times 10000 is 1.9 and becomes 1, and the negative becomes -1; rounding would give 2 and
// -2, and a floor would give -2 for the second.
TEST(ClipHelperUnits, PointsTruncateTowardZeroAtTenThousandPerUnit) {
    const Paths paths = ClipHelper::createPolygons(ClipHelper::PointList{{0.00019f, -0.00019f}, {1.5f, -2.25f}});
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0][0], IntPoint(1, -1));
    EXPECT_EQ(paths[0][1], IntPoint(15000, -22500));
}

}  // namespace
}  // namespace Ostrel::Physics2D
