/*
 * Turns JSON scene descriptions into worlds and checks that the result is exact to the last bit of
 * the fixed-point numbers. Text goes through Scene::FromJson to a Scene, and Build makes a fresh
 * world from it on each call, so one scene can supply several equal worlds. Digests and body lines
 * then compare such worlds. Rejected input and the generators for larger scenes are tested as
 * well.
 */
#include <gtest/gtest.h>

#include "physics/dynamics/tests/test_world.h"
#include "physics/dynamics/tools/scene.h"
#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Dynamics::Tools {
namespace {

using namespace Testing;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

TEST_F(SceneTest, NumbersAreExactRawValues) {
    const Scene scene = Scene::FromJson(R"({"gravity": ["1/3", "raw:0x80000000"], "dt": "1/60", "steps": 7,
        "bodies": [{"type": "dynamic", "position": [2, "-5/2"], "autoMass": false}]})");
    // Fixed keeps 32 fraction bits, so raw 0x80000000 is 2^31 / 2^32 = 1/2. Fractions such as
    // "1/3" must equal the Fixed division, not a parsed decimal.
    EXPECT_EQ(scene.Gravity, V(Q(1, 3), Fixed::Half()));
    EXPECT_EQ(scene.Dt, Q(1, 60));
    EXPECT_EQ(scene.Steps, 7);
    auto world = scene.Build();
    ASSERT_EQ(world->BodyCount(), 1);
    EXPECT_EQ(world->BodyList.front()->GetPosition(), V(F(2), Q(-5, 2)));
    EXPECT_EQ(world->BodyList.front()->Mass(), F(1));
}

TEST_F(SceneTest, BadDescriptionsAreRefusedWithTheirReason) {
    const struct {
        const char* name;
        const char* text;
        const char* message;
    } cases[] = {
        {"not json", "{", nullptr},
        {"not an object", "[1, 2]", "Bad scene: an object expected"},
        {"bad body type", R"({"bodies": [{"type": "wobbly"}]})", "Bad scene: unknown body type wobbly"},
        {"bad number", R"({"dt": "fast"})", "Bad scene: number expected for dt"},
        {"bad vector", R"({"gravity": [1]})", "Bad scene: [x, y] expected for gravity"},
        {"bad shape", R"({"bodies": [{"type": "static", "fixtures": [{"shape": "blob"}]}]})", "Bad scene: unknown shape blob"},
        {"joint index out of range", R"({"bodies": [{"type": "static"}], "joints": [{"type": "weld", "bodyA": 0, "bodyB": 3}]})",
         "Bad scene: joint body index out of range"},
        {"negative steps", R"({"steps": -1})", "Bad scene: out of range: steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Scene::FromJson(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const Corvane::Platform::FormatException& e) {
            // A null message means that only the "Bad scene: " prefix is required; rfind with
            // start 0 finds it at the very front or not at all.
            if (c.message) EXPECT_STREQ(e.what(), c.message);
            else EXPECT_EQ(std::string(e.what()).rfind("Bad scene: ", 0), 0u);
        }
    }
}

TEST_F(SceneTest, DigestFollowsEveryRawBit) {
    const Scene scene = Scene::FromJson(R"({"bodies": [{"type": "dynamic", "position": [0, 5],
        "fixtures": [{"shape": "circle", "radius": "1/2"}]}]})");
    auto a = scene.Build();
    auto b = scene.Build();
    EXPECT_EQ(WorldDigest(*a), WorldDigest(*b));
    // Raw 1 is 2^-32, the smallest possible change, and the digest must still notice it.
    b->BodyList.front()->LinearVelocity.x = Fixed::FromRaw(1);
    EXPECT_NE(WorldDigest(*a), WorldDigest(*b));
    a->Step(scene.Dt, 8, 3);
    // Has to be undone before b steps, or the extra raw unit would be integrated and the worlds
    // would stay different.
    b->BodyList.front()->LinearVelocity.x = Fixed(0);
    b->Step(scene.Dt, 8, 3);
    EXPECT_EQ(WorldDigest(*a), WorldDigest(*b));
    EXPECT_EQ(BodyLines(*a), BodyLines(*b));
}

TEST_F(SceneTest, GeneratorsBuildTheBenchmarkScenes) {
    World world(V(F(0), F(-10)));
    AddPyramid(world, 10, Fixed::Half());
    // Ten rows hold 10 + 9 + ... + 1 = 55 boxes, on top of one further body.
    EXPECT_EQ(world.BodyCount(), 1 + 55);
    World pile(V(F(0), F(-10)));
    AddPile(pile, 250, Fixed::Half(), F(20));
    EXPECT_EQ(pile.BodyCount(), 3 + 250);
    World chain(V(F(0), F(-10)));
    AddChain(chain, 100);
    EXPECT_EQ(chain.JointCount(), 100);
}

}  // namespace
}  // namespace Ostrel::Physics2D::Dynamics::Tools
