/*
 * Tests path queries, raycasts, agents, carving obstacles and the voxel bake against small meshes
 * whose answers can be worked out by hand. Most of them go through UseMesh, which wraps plain
 * polygons in a PolygonSource and installs the result as the global mesh; the bake test makes its
 * data from triangles instead. Agents and obstacles act when FrameLoop::Step runs, so those tests
 * step frames between changing the scene and checking it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_voxel_bake.h"
#include "platform/scene/scene_object.h"

using namespace Corvane::Platform;

namespace {

using Poly = std::vector<Vector2>;

// One tile of convex polygons given in world x-z, on a grid of 1/128; a
// carve drops the polygons whose centre it covers.
class PolygonSource : public NavMeshTileSource {
public:
    explicit PolygonSource(std::vector<Poly> polys) : m_polys(std::move(polys)) {}
    // Writes all polygons that are not carved, whichever tile is asked for, which fits the single
    // large tile that UseMesh lays out.
    std::vector<unsigned char> BuildTile(const NavMeshLayout& L, int tx, int tz,
                                         std::span<const NavMeshCarve> carves) override {
        NavMeshPolygonTile t;
        // Snaps a point to the grid and reuses the index of an equal vertex, so polygons that meet
        // name the same corners. With an origin of -16 and cells of 1/128, x = -10 becomes 6 * 128
        // = 768. Points must not lie below the origin, because the result is unsigned.
        auto vertex = [&](Vector2 p) {
            const auto x = static_cast<std::uint16_t>(std::lround((p.x - L.originX) / L.cellSize));
            const auto z = static_cast<std::uint16_t>(std::lround((p.y - L.originZ) / L.cellSize));
            for (std::size_t i = 0; i < t.verts.size(); i += 2)
                if (t.verts[i] == x && t.verts[i + 1] == z) return static_cast<std::uint16_t>(i / 2);
            t.verts.push_back(x);
            t.verts.push_back(z);
            return static_cast<std::uint16_t>(t.verts.size() / 2 - 1);
        };
        for (const Poly& p : m_polys) {
            if (Carved(p, carves)) continue;
            // Each polygon takes a fixed kMaxVerts slots, and the unused ones are filled with
            // kNone. A quadrilateral has four indices followed by padding.
            for (int i = 0; i < NavMeshPolygonTile::kMaxVerts; ++i)
                t.polys.push_back(i < static_cast<int>(p.size()) ? vertex(p[i]) : NavMeshPolygonTile::kNone);
            t.areas.push_back(0);
        }
        return WritePolygonTile(L, tx, tz, t);
    }

private:
    // Tests the mean of the polygon's corners against the axis-aligned box around the carve's
    // corners, so a rotated carve covers more than its own shape. The edges count as covered: a
    // box over x from -0.5 to 0.5 drops the corridor squares centred at -0.5 and at 0.5.
    static bool Carved(const Poly& p, std::span<const NavMeshCarve> carves) {
        Vector2 c{};
        for (Vector2 v : p) c = c + v * (1.0f / static_cast<float>(p.size()));
        for (const NavMeshCarve& k : carves) {
            float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
            for (Vector3 v : k.corners) {
                x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
            }
            if (c.x >= x0 && c.x <= x1 && c.y >= z0 && c.y <= z1) return true;
        }
        return false;
    }
    std::vector<Poly> m_polys;
};

// The tile is 32 * 128 cells of 1/128, which is 32 units wide and runs from -16 to 16. Test
// polygons have to stay within that.
void UseMesh(std::vector<Poly> polys) {
    NavMeshLayout L;
    L.originX = -16;
    L.originZ = -16;
    L.tileCells = 32 * 128;
    NavMesh::SetData(NavMeshData::Create(L, std::make_shared<PolygonSource>(std::move(polys))));
}

// [-10, 10]^2 around the hole [-5, 5]^2, as four convex quadrilaterals.
std::vector<Poly> Ring() {
    return {{{-10, -10}, {10, -10}, {5, -5}, {-5, -5}},
            {{10, -10}, {10, 10}, {5, 5}, {5, -5}},
            {{10, 10}, {-10, 10}, {-5, 5}, {5, 5}},
            {{-10, 10}, {-10, -10}, {-5, -5}, {-5, 5}}};
}

// The mesh is global, so statics are reset on both sides of a test to keep one test's mesh and
// scene out of the next.
class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllStatics(); }
    void TearDown() override { ResetAllStatics(); }
};

TEST_F(NavMeshTest, PathAroundHoleTurnsAtItsCorners) {
    UseMesh(Ring());
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-7, 0, 1}, {7, 0, 1}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
    // Starting at z = 1 makes the way past z = 5 the shorter one: 4.47 + 10 + 4.47 = 18.9, against
    // 22.6 past z = -5. At z = 0 both would tie and the expected corners would be arbitrary.
    const std::vector<Vector3> want = {{-7, 0, 1}, {-5, 0, 5}, {5, 0, 5}, {7, 0, 1}};
    EXPECT_EQ(path.Corners(), want);
}

TEST_F(NavMeshTest, RaycastStopsAtBoundaryWithInwardNormal) {
    UseMesh({{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}});
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::Raycast({0, 0, 0}, {20, 0, 0}, hit, NavMesh::AllAreas));
    EXPECT_EQ(hit.position, (Vector3{10, 0, 0}));
    EXPECT_FLOAT_EQ(hit.distance, 10);
    EXPECT_EQ(hit.normal, (Vector3{-1, 0, 0}));
    EXPECT_EQ(hit.mask, 1);
    EXPECT_TRUE(hit.hit);

    // Reaching the target, and starting off the mesh, both answer false with a cleared hit.
    for (Vector3 from : {Vector3{0, 0, 0}, Vector3{12, 0, 0}}) {
        // A leftover value, so that a call which returns false without clearing the hit is caught.
        // The first ray ends at x = 5 inside the square; the second starts at x = 12, beyond the
        // edge at 10.
        hit.distance = 7;
        EXPECT_FALSE(NavMesh::Raycast(from, {from.x == 0 ? 5.0f : 0.0f, 0, 0}, hit, NavMesh::AllAreas));
        EXPECT_EQ(hit.position, Vector3{});
        EXPECT_EQ(hit.distance, 0);
        EXPECT_FALSE(hit.hit);
    }
}

TEST_F(NavMeshTest, AreaMaskExcludesPolygons) {
    UseMesh({{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}});
    NavMeshHit hit;
    // The polygons carry area 0, which is bit 0 of the mask. 0b10 admits area 1 alone and finds
    // nothing.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 1, 0b10));
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 1, 0b01));
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, 0b10, path));
    EXPECT_TRUE(path.Corners().empty());
}

TEST_F(NavMeshTest, WriterRejectsBadTiles) {
    NavMeshLayout L;
    NavMeshPolygonTile t;
    // Two vertices as x, z pairs. The polygon first has just two corners, then a third corner
    // whose index 7 is past the vertices; both must throw. A tile without polygons is no error and
    // gives empty bytes.
    t.verts = {0, 0, 10, 0};
    t.polys = {0, 1, NavMeshPolygonTile::kNone, NavMeshPolygonTile::kNone, NavMeshPolygonTile::kNone,
               NavMeshPolygonTile::kNone};
    t.areas = {0};
    EXPECT_THROW(WritePolygonTile(L, 0, 0, t), ArgumentException);
    t.polys[2] = 7;
    EXPECT_THROW(WritePolygonTile(L, 0, 0, t), ArgumentException);
    EXPECT_TRUE(WritePolygonTile(L, 0, 0, NavMeshPolygonTile{}).empty());
}

TEST_F(NavMeshTest, AgentWalksToDestinationInNavigationStage) {
    UseMesh({{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}});
    auto go = SceneObject::Create("a");
    auto agent = go->AddComponent<NavMeshAgent>();
    // A frame of zero length puts the agent on the mesh before it is given a destination.
    FrameLoop::Step(0);
    ASSERT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({3, 0, 4}));
    // The target is 5 units away (3, 4, 5 triangle). The cap of 600 frames, 20 seconds of game
    // time, keeps a stuck agent from hanging the test.
    for (int i = 0; i < 600 && agent->RemainingDistance() > 0.05f; ++i) FrameLoop::Step(1.0f / 30);
    const Vector3 p = go->GetTransform()->Position();
    EXPECT_NEAR(p.x, 3, 0.1);
    EXPECT_NEAR(p.z, 4, 0.1);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavMeshTest, StoppingDistanceHaltsShortOfTarget) {
    UseMesh({{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}});
    auto go = SceneObject::Create("a");
    auto agent = go->AddComponent<NavMeshAgent>();
    // With the target at x = 8 the agent should begin to stop near x = 5, and the limits below
    // allow one unit either side.
    agent->SetStoppingDistance(3);
    FrameLoop::Step(0);
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    for (int i = 0; i < 300; ++i) FrameLoop::Step(1.0f / 30);
    const float x = go->GetTransform()->Position().x;
    // Braking from full speed at the agent's acceleration carries it a little past the mark.
    EXPECT_GT(x, 4.0f);
    EXPECT_LT(x, 6.0f);
}

TEST_F(NavMeshTest, CarvingObstacleBlocksTheWayUntilRemoved) {
    // A corridor of unit squares: a carved box across it cuts the path.
    std::vector<Poly> corridor;
    for (int x = -10; x < 10; ++x)
        corridor.push_back({{float(x), -1}, {float(x + 1), -1}, {float(x + 1), 1}, {float(x), 1}});
    UseMesh(corridor);
    auto box = SceneObject::Create("box");
    auto obstacle = box->AddComponent<NavMeshObstacle>();
    obstacle->SetCarving(true);
    // Four units deep against a corridor two units wide, so no strip is left beside the box. The
    // carve removes whole squares from the source.
    obstacle->SetSize({1, 1, 4});
    FrameLoop::Step(1.0f / 30);
    NavMeshPath path;
    // A blocked target still returns true with a partial path, so the status has to be read as
    // well.
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathPartial);
    SceneObject::Destroy(box);
    FrameLoop::Step(1.0f / 30);
    FrameLoop::Step(1.0f / 30);
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.Status(), NavMeshPathStatus::PathComplete);
}

// The square [-10, 10]^2 at y = 0 as two triangles; up says which way they face.
std::vector<int> SquareTris(bool up) {
    // For 0, 2, 1 the edges from vertex 0 are (20, 0, 20) and (20, 0, 0), whose cross product has
    // y = +400 and so faces up. Swapping the last two indices flips the sign.
    return up ? std::vector<int>{0, 2, 1, 0, 3, 2} : std::vector<int>{0, 1, 2, 0, 2, 3};
}
const std::vector<float> kSquareVerts = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10};

TEST_F(NavMeshTest, VoxelBakeWalksUpFacingTrianglesShrunkByRadius) {
    NavMeshBakeSettings s;
    s.agentRadius = 0.5f;
    auto data = NavMeshVoxelBake::Bake(kSquareVerts, SquareTris(true), s);
    ASSERT_GT(data->PolygonCount(), 0);
    NavMesh::SetData(data);
    NavMeshHit hit;
    // The query point is 5.5 from the shrunk edge, well within the search distance of 10.
    ASSERT_TRUE(NavMesh::SamplePosition({15, 0, 0}, hit, 10, NavMesh::AllAreas));
    // The edge moved in by the radius, to within a cell.
    EXPECT_NEAR(hit.position.x, 9.5, 0.11);
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, 0}, {3, 0, 4}, NavMesh::AllAreas, path));
    ASSERT_EQ(path.Corners().size(), 2u);

    // The same triangles wound the other way face down and give no mesh.
    EXPECT_EQ(NavMeshVoxelBake::Bake(kSquareVerts, SquareTris(false), s)->PolygonCount(), 0);
    // Index 9 is outside the four vertices, which the constructor refuses.
    EXPECT_THROW(NavMeshVoxelBake::Bake(kSquareVerts, {0, 1, 9}, s), ArgumentException);
}

}  // namespace
