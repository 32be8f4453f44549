/*
 * Checks conversions between world, screen, UI and node space, then rectangle geometry,
 * nearest-point search and nested UI transforms. The fixture supplies a camera whose mapping can
 * be worked out by hand, and tests that need another view change that camera or the screen before
 * they convert. World and screen y grow upwards while UI y grows downwards, so a step between
 * screen and UI flips y on the current screen height. Results are held against hand-computed
 * points, the inverse conversion or a plain second calculation.
 */
#include "helpers/engine/math_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "helpers/engine/tests/test_support.h"

using namespace Corvane::Platform;
using Corvane::MathUtil;

namespace {

class CoordinatesTest : public EngineHelpersTest::Clean {
protected:
    // A 1920 x 1080 screen and an orthographic camera at (0, 0, -10) of size
    // 5.4: 100 pixels per world unit, the origin at the screen's centre.
    void SetUp() override {
        Clean::SetUp();
        Screen::SetSize(1920, 1080);
        auto go = SceneObject::Create("camera");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(5.4f);
    }
    Ref<Camera> camera;
};

// Compares each axis without ending the test, so a bad point reports both x and y. A failure is
// reported at these lines, so a table loop needs SCOPED_TRACE to tell which row it came from.
void ExpectNear(Vector2 v, Vector2 expected, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, expected.x, tol);
    EXPECT_NEAR(v.y, expected.y, tol);
}

TEST_F(CoordinatesTest, UiAndWorldMeetAtTheScreenCentre) {
    // For the last row, x is (1060 - 960) / 100 = 1 and y is (540 - 440) / 100 = 1: a smaller UI y
    // is a higher world y.
    struct Row {
        Vector2 ui;
        Vector2 world;
    } rows[] = {{{960, 540}, {0, 0}}, {{0, 0}, {-9.6f, 5.4f}}, {{1920, 1080}, {9.6f, -5.4f}}, {{1060, 440}, {1, 1}}};
    for (auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ui.x << "," << row.ui.y);
        Vector3 w{0, 0, 77};
        MathUtil::GlobalUIPosToWorld(row.ui, *camera, w);
        ExpectNear({w.x, w.y}, row.world);
        EXPECT_EQ(w.z, 77) << "z is the caller's";
        // And back: world -> screen -> UI.
        Vector3 screen;
        MathUtil::WorldPosToScreen({row.world.x, row.world.y, 0}, *camera, screen);
        Vector2 ui;
        MathUtil::ScreenPosToGlobalUI(screen, ui);
        // Looser than the default tolerance: neighbouring floats near 1920 are about 1.2e-4 apart,
        // so 1e-4 would demand an exact round trip.
        ExpectNear(ui, row.ui, 1e-2f);
        EXPECT_NEAR(screen.z, 10, 1e-5) << "distance in front of the camera";
    }
}

TEST_F(CoordinatesTest, ScreenAndUiFlipOnTheScreenHeight) {
    Screen::SetSize(1080, 1920);
    Vector2 ui, screen;
    // The height is now 1920, so y becomes 1920 - 20 = 1900 and x stays. A conversion still using
    // the fixture's height of 1080 would give 1060.
    MathUtil::ScreenPosToGlobalUI(Vector2{100, 20}, ui);
    EXPECT_EQ(ui, (Vector2{100, 1900}));
    MathUtil::GlobalUIPosToScreen(ui, screen);
    EXPECT_EQ(screen, (Vector2{100, 20}));
    // The three-component overload fills x and y and must leave the caller's z of 5 alone.
    Vector3 s3{0, 0, 5};
    MathUtil::GlobalUIPosToScreen(ui, s3);
    EXPECT_EQ(s3, (Vector3{100, 20, 5}));
}

TEST_F(CoordinatesTest, NodeAndUiConversionsThroughAScaledNode) {
    auto node = SceneObject::Create("node")->GetTransform();
    node->SetLocalScale({2, 2, 2});
    Vector2 scale;
    // One node unit is 2 world units, or 200 pixels. The y factor is negative because UI y runs
    // against world y.
    MathUtil::NodeToUIScale({1, 1, 0}, *node, *camera, scale);
    ExpectNear(scale, {200, -200});

    node->SetPosition({1, 1, 0});
    auto panel = UIComponent::Create("panel");
    panel->SetXY(60, 40);
    panel->SetScale(2, 2);
    // Node (0.5, 0) -> world (2, 1) -> UI global (1160, 440) -> panel local (550, 200).
    Vector2 local;
    MathUtil::NodePosToUILocal({0.5f, 0, 0}, *panel, *node, *camera, local);
    ExpectNear(local, {550, 200}, 1e-2f);
    // The way back cannot recover a depth from a UI point, so z must keep the 9 it came in with.
    Vector3 back{0, 0, 9};
    MathUtil::LocalUIPosToNode(local, *panel, *node, *camera, back);
    EXPECT_NEAR(back.x, 0.5f, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    EXPECT_EQ(back.z, 9);
    Vector3 viaGlobal{};
    // Starts from the global point, leaving out the panel's offset and scale, and must reach the
    // same node x.
    MathUtil::GlobalUIPosToNode({1160, 440}, *node, *camera, viaGlobal);
    EXPECT_NEAR(viaGlobal.x, 0.5f, 1e-4);
    // The fixed-point overload takes the world point (2, 1) that the node point above maps to, so
    // the panel result must be the same.
    MathUtil::WorldPosToUILocal(FixedVector2{Fixed(2), Fixed(1)}, *panel, *camera, local);
    ExpectNear(local, {550, 200}, 1e-2f);
}

TEST_F(CoordinatesTest, PerspectiveCameraMatchesTheFieldOfView) {
    // At (0, 0, 0) looking along +z with a 90-degree vertical field: at distance
    // 5 the screen's top edge is 5 units up and its right edge 5 * 16/9 across.
    camera->GetTransform()->SetPosition({0, 0, 0});
    camera->SetOrthographic(false);
    camera->SetFieldOfView(90);
    // At distance 2 the half height is also 2 units, so a unit covers 540 / 2 = 270 pixels on both
    // axes. The last row therefore lies 270 pixels left of and below the centre.
    struct Row {
        Vector3 world, screen;
    } rows[] = {{{0, 0, 5}, {960, 540, 5}}, {{0, 5, 5}, {960, 1080, 5}}, {{5 * 16.0f / 9, 0, 5}, {1920, 540, 5}},
                {{-1, -1, 2}, {960 - 270, 270, 2}}};
    for (auto& row : rows) {
        Vector3 s = camera->WorldToScreenPoint(row.world);
        EXPECT_NEAR(s.x, row.screen.x, 1e-2);
        EXPECT_NEAR(s.y, row.screen.y, 1e-2);
        EXPECT_NEAR(s.z, row.screen.z, 1e-4);
        // The z of a screen point is its distance from the camera. It picks the one point on the
        // view ray that maps back to the row's world position.
        Vector3 w = camera->ScreenToWorldPoint(row.screen);
        EXPECT_NEAR(w.x, row.world.x, 1e-3);
        EXPECT_NEAR(w.y, row.world.y, 1e-3);
        EXPECT_NEAR(w.z, row.world.z, 1e-3);
    }
}

// World to screen of an unrotated orthographic camera goes through a map the
// camera keeps; each step changes one thing it depends on, with the map
// warm from the step before. World (1, 1, 0) starts at screen (1060, 640).
TEST_F(CoordinatesTest, CachedScreenMapFollowsEveryChangeOfTheCamera) {
    auto rig = SceneObject::Create("rig")->GetTransform();
    Ref<Transform> cam = camera->GetTransform();
    const float px = 720.0f / 5.4f;  // pixels per unit once the size is 2.7 on a 1280 x 720 screen
    // The changes add up: each row starts from the camera, rig and screen the rows before it left.
    // Reordering or removing a row changes the expected points after it. For example, 760 in the
    // size row is 960 - 1 * 200, which relies on the earlier move to x = 2.
    struct Row {
        const char* why;
        // Runs in the loop below, not while the table is built; the captured camera and transforms
        // are changed one row at a time.
        std::function<void()> change;
        Vector3 screen;
    } rows[] = {
        {"as set up", [] {}, {1060, 640, 10}},
        {"the camera moves", [&] { cam->SetPosition({2, 0, -10}); }, {860, 640, 10}},
        {"under a rig, world pose kept", [&] { cam->SetParent(rig, true); }, {860, 640, 10}},
        {"the rig moves", [&] { rig->SetLocalPosition({0, 1, 0}); }, {860, 540, 10}},
        {"the size halves", [&] { camera->SetOrthographicSize(2.7f); }, {760, 540, 10}},
        {"the screen shrinks", [] { Screen::SetSize(1280, 720); }, {640 - px, 360, 10}},
        // The camera ends at (0, 3, -10) turned by 90 degrees: world (1, 1) is
        // 2 units to its left and 1 below.
        {"the rig turns", [&] { rig->SetLocalRotation(QuaternionFromEuler({0, 0, 90})); },
         {640 - 2 * px, 360 - px, 10}},
        {"the rig turns back", [&] { rig->SetLocalRotation(Quaternion::Identity()); }, {640 - px, 360, 10}},
        // Field of view 90: x = (1 + (-1 / 10) / aspect) * 640.
        {"perspective", [&] {
             camera->SetOrthographic(false);
             camera->SetFieldOfView(90);
         },
         {604, 360, 10}},
        {"orthographic again", [&] { camera->SetOrthographic(true); }, {640 - px, 360, 10}},
    };
    // Sets the camera's own current projection as an explicit matrix, which gives a reference
    // result computed without the kept map. The reset must follow, or later rows would go on using
    // this row's projection after the size, screen or mode has changed.
    auto matrixPath = [&](Vector3 world) {
        camera->SetProjectionMatrix(camera->ProjectionMatrix());
        Vector3 s = camera->WorldToScreenPoint(world);
        camera->ResetProjectionMatrix();
        return s;
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.why);
        row.change();
        Vector3 s;
        // Comes before matrixPath, so the conversion under test is the first to meet the change,
        // with whatever the row before left in the map.
        MathUtil::WorldPosToScreen({1, 1, 0}, *camera, s);
        EXPECT_NEAR(s.x, row.screen.x, 1e-2);
        EXPECT_NEAR(s.y, row.screen.y, 1e-2);
        EXPECT_NEAR(s.z, row.screen.z, 1e-4);
        // The map gives the matrix path's floats exactly.
        Vector3 m = matrixPath({1, 1, 0});
        EXPECT_EQ(s.x, m.x);
        EXPECT_EQ(s.y, m.y);
        EXPECT_EQ(s.z, m.z);
        // And the UI conversion sees the same screen point.
        auto panel = UIComponent::Create("panel");
        panel->SetXY(60, 40);
        panel->SetScale(2, 2);
        Vector2 local;
        MathUtil::WorldPosToUILocal(Vector3{1, 1, 0}, *panel, *camera, local);
        // Flips y on the live screen height, takes off the panel's offset and divides by its
        // scale. In the first row (1060, 640) gives ((1060 - 60) / 2, (1080 - 640 - 40) / 2) =
        // (500, 200).
        ExpectNear(local, {(s.x - 60) / 2, (static_cast<float>(Screen::Height()) - s.y - 40) / 2}, 1e-3f);
    }
}

TEST_F(CoordinatesTest, RectangleRayCastTable) {
    const Rect r{0, 0, 10, 10};
    // A hit means crossing the border from outside to inside: a segment that starts within the
    // rectangle reports none, even though it touches the area. The diagonal row enters exactly at
    // the corner (0, 0).
    struct Row {
        const char* why;
        Vector2 p1, p2;
        bool hit;
        Vector2 point;
    } rows[] = {
        {"enters the left edge", {-5, 5}, {5, 5}, true, {0, 5}},
        {"starts inside", {2, 2}, {5, 5}, false, {}},
        {"parallel and outside", {-5, 20}, {5, 20}, false, {}},
        {"ends before the rectangle", {-5, 5}, {-1, 5}, false, {}},
        {"diagonal through a corner region", {-5, -5}, {5, 5}, true, {0, 0}},
        {"from above, downwards", {5, 15}, {5, 5}, true, {5, 10}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.why);
        Vector2 point{-99, -99};
        EXPECT_EQ(RectExtensions::RayCast(r, row.p1, row.p2, point), row.hit);
        if (row.hit) ExpectNear(point, row.point);
        else EXPECT_EQ(point, (Vector2{-99, -99})) << "written only on a hit";
    }
    // The first and third amounts move x and y back, and the second and fourth extend the far
    // sides: the width is 10 + 1 + 2 = 13 and the height 10 + 3 + 4 = 17.
    EXPECT_EQ(RectExtensions::Expand(r, 1, 2, 3, 4), (Rect{-1, -3, 13, 17}));
    EXPECT_EQ(RectExtensions::Expand(r, 1), (Rect{-1, -1, 12, 12}));
    // Two amounts serve the horizontal and vertical sides in pairs, so the height is 10 + 2 * 2 =
    // 14.
    EXPECT_EQ(RectExtensions::Expand(r, 1, 2), (Rect{-1, -2, 12, 14}));
}

TEST_F(CoordinatesTest, UiRayCastClampsToTheInnerBorder) {
    auto ui = UIObject::Create("marker_area");
    ui->SetSize(200, 100);  // local = UI global here: the object sits at (0, 0)
    // The start values of x and y do not matter: they are written even when the result is false,
    // and then hold the unclamped UI point.
    float x = 0, y = 0;
    // World (-9, 5) is UI (60, 40): inside the inner rectangle (10..190, 10..90).
    EXPECT_FALSE(UIObjectExtensions::RayCast(*ui, 10, Vector3{-9, 5, 0}, *camera, x, y));
    EXPECT_NEAR(x, 60, 1e-2);
    EXPECT_NEAR(y, 40, 1e-2);
    // World (0, 0) is UI (960, 540): on the line to the centre (100, 50) the
    // border y = 90 comes first (t = 450 / 490), at x = 960 - 860 t.
    EXPECT_TRUE(UIObjectExtensions::RayCast(*ui, 10, Vector3{0, 0, 0}, *camera, x, y));
    // This is about 170.2, between 10 and 190, so the clamped point does lie on the inner
    // rectangle's edge.
    EXPECT_NEAR(x, 960 - 860.0f * 450 / 490, 1e-2);
    EXPECT_NEAR(y, 90, 1e-3);
}

TEST_F(CoordinatesTest, NearestPointAgreesWithBruteForceAndRefusesNone) {
    // A fixed seed makes a failing round repeat with the same standard library. Set sizes run from
    // 1 to 9, so a single point is covered too.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-5, 5);
    for (int round = 0; round < 200; ++round) {
        std::vector<Vector2> pts(1 + round % 9);
        for (auto& p : pts) p = {static_cast<float>(coord(rng)), static_cast<float>(coord(rng))};
        Vector2 target{static_cast<float>(coord(rng)), static_cast<float>(coord(rng))};
        // Integer grid: many ties; the first of the smallest squared distances wins.
        std::size_t best = 0;
        for (std::size_t i = 1; i < pts.size(); ++i) {
            auto d2 = [&](Vector2 p) { return (p.x - target.x) * (p.x - target.x) + (p.y - target.y) * (p.y - target.y); };
            // The strict comparison keeps the earlier point on a tie. Coordinates are small whole
            // numbers, so the squared distances, at most 200, are exact and ties are real.
            if (d2(pts[i]) < d2(pts[best])) best = i;
        }
        ASSERT_EQ(MathUtil::GetNearestPoint(target, pts), pts[best]);
    }
    std::vector<Vector2> points{{3, 4}, {-4, 3}, {1, 1}};
    EXPECT_EQ(MathUtil::GetNearestPoint({0, 0}, points), (Vector2{1, 1}));
    points.pop_back();
    // Both remaining points are 5 away from the target, so the first one has to win.
    EXPECT_EQ(MathUtil::GetNearestPoint({0, 0}, points), (Vector2{3, 4}));
    try {
        MathUtil::GetNearestPoint({0, 0}, std::vector<Vector2>{});
        // Reached when nothing was thrown; without it an accepted empty array would pass
        // unnoticed.
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "The array must hold at least one point.");
        EXPECT_EQ(e.ParamName(), "points");
    }
}

TEST_F(CoordinatesTest, UiObjectsNameAndTextConveniences) {
    auto c = UIComponent::Create("old");
    UIComponentExtensions::SetDisplayName(*c, "shop");
    EXPECT_EQ(c->name, "shop");
    EXPECT_EQ(c->RootContainer()->name, "shop");
    EXPECT_EQ(c->RootContainer()->gameObject->Name(), "shop");
    auto t = UITextField::Create();
    UITextFieldExtensions::SetTextInt(*t, -42);
    EXPECT_EQ(t->text, "-42");
    // A child's local point through two levels of scale and offset.
    auto child = UIObject::Create();
    child->SetXY(10, 20);
    child->SetScale(0.5f, 0.5f);
    c->SetXY(100, 100);
    c->AddChild(child);
    Vector2 g;
    // The child gives (8 * 0.5 + 10, 4 * 0.5 + 20) = (14, 22), and the parent's offset of 100
    // makes it (114, 122). These values are exact in a float, hence the equality checks.
    UIObjectExtensions::LocalToGlobal(*child, {8, 4}, g);
    EXPECT_EQ(g, (Vector2{114, 122}));
    Vector2 back;
    UIObjectExtensions::GlobalToLocal(*child, g, back);
    EXPECT_EQ(back, (Vector2{8, 4}));
}

TEST_F(CoordinatesTest, GlobalToLocalThroughADeepChainIsTheInverseOfLocalToGlobal) {
    // Deeper than the conversion's stack buffer; offsets and power-of-two
    // scales keep the floats exact, so the round trip must be too.
    std::vector<std::shared_ptr<UIComponent>> chain{UIComponent::Create("0")};
    for (int i = 1; i < 40; ++i) {
        auto c = UIComponent::Create(std::to_string(i));
        c->SetXY(static_cast<float>(i), static_cast<float>(-2 * i));
        c->SetScale(i % 3 == 0 ? 2.0f : 1.0f, i % 5 == 0 ? 0.5f : 1.0f);
        // Nests each component in the one before it, so the index in the vector is also the number
        // of ancestors.
        chain.back()->AddChild(c);
        chain.push_back(c);
    }
    // Covers a short chain, two neighbouring depths and the deepest object. At depth 39 x has been
    // doubled 13 times and y halved 7 times, which still fits a float exactly.
    for (std::size_t depth : {std::size_t{3}, std::size_t{16}, std::size_t{17}, std::size_t{39}}) {
        SCOPED_TRACE(depth);
        const UIObject& o = *chain[depth];
        Vector2 g = o.LocalToGlobal({3, 7});
        EXPECT_EQ(o.GlobalToLocal(g), (Vector2{3, 7}));
    }
}

}  // namespace
