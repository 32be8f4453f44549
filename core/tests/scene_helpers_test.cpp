/*
 * Tests the scene helpers: MonoUtility's frame listeners and routines, the functions of SceneUtil,
 * and the RectTransform access of SceneObjectExt. They work on static platform state, so the
 * fixture resets that state on both sides of a test. Time moves when a test calls FrameLoop::Step;
 * listeners and routines then append to log, whose contents show which callbacks ran and in what
 * order. Null arguments are tried helper by helper, since some return an empty result and others
 * throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/mono_utility.h"
#include "core/scene_object_ext.h"
#include "core/scene_util.h"
#include "platform/base/statics.h"
#include "platform/clone/instantiate.h"
#include "platform/console/console.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "testing/throws.h"

namespace HelperTest {

struct Health : Corvane::Platform::Component {
    // The clone test sets 3, so a copy that kept this default of 10 would show.
    int hp = 10;
};
struct Marker : Corvane::Platform::Component {};

}  // namespace HelperTest

CORVANE_REGISTER_TYPE(HelperTest::Health, "Corvane.Tests.Health", Corvane::Platform::Component)
CORVANE_REGISTER_TYPE(HelperTest::Marker, "Corvane.Tests.Marker", Corvane::Platform::Component)

namespace Corvane::Runtime {
namespace {

using Corvane::Testing::ThrowsExactly;

using namespace HelperTest;
using Platform::Delegate;
using Platform::FrameLoop;
using Platform::Ref;
using Platform::SceneObject;
using Platform::TypeOf;
using Strings = std::vector<std::string>;

int LiveObjectsNamed(const std::string& name) {
    int n = 0;
    // The list may still hold destroyed objects, which would inflate the count after the hidden
    // object is remade.
    for (auto& o : Platform::World::Objects())
        if (!o->IsDestroyed() && o->Name() == name) ++n;
    return n;
}

// Runs a test between two resets. The one before gives it a clean start without a hidden object or
// listeners; the one after matters because listeners capture this, and the fixture is gone once
// the test ends.
class HelpersTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetAllStatics(); }
    void TearDown() override { Platform::ResetAllStatics(); }
    Strings log;
};

TEST_F(HelpersTest, FirstListenerMakesOneHiddenPersistentObject) {
    Delegate<void()> f([this] { log.push_back("f"); });
    // Stopping works with nothing running, and id 7 was never handed out. An empty name or an
    // empty routine starts nothing and gives id 0.
    MonoUtility::StopAllCoroutines();
    MonoUtility::StopCoroutine(Platform::RoutineId{7});
    EXPECT_EQ(MonoUtility::StartCoroutine(""), 0u);
    EXPECT_EQ(MonoUtility::StartCoroutine(Platform::Routine()), 0u);
    EXPECT_FALSE(MonoUtility::Entity());  // none of these made it

    MonoUtility::AddUpdateListener(f);
    // The same delegate sits in two lists, so one step logs it twice, and the second call must
    // reuse the object that the first one made.
    MonoUtility::AddLateUpdateListener(f);
    Ref<SceneObject> entity = MonoUtility::Entity();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->Name(), "__MonoUtility__");
    EXPECT_EQ(static_cast<unsigned>(entity->GetHideFlags()), 61u);
    EXPECT_EQ(entity->SceneHandle(), SceneObject::kPersistentScene);
    EXPECT_EQ(LiveObjectsNamed("__MonoUtility__"), 1);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log, (Strings{"f", "f"}));
}

TEST_F(HelpersTest, RemovalBeforeAnyUseMakesTheObject) {
    // This delegate was never added. Removing it still creates the hidden object, unlike the stop
    // calls and the refused starts in the test above.
    MonoUtility::RemoveUpdateListener(Delegate<void()>([] {}));
    EXPECT_TRUE(MonoUtility::Entity());
    EXPECT_EQ(MonoUtility::StartCoroutine("Named"), 0u);
    EXPECT_EQ(LiveObjectsNamed("__MonoUtility__"), 1);
}

// Checks that a list changed from inside a call keeps its old contents for that call. With self,
// twice, twice in the list, self removes itself first and both entries of twice still run.
TEST_F(HelpersTest, ListenersRunAsTheListStoodWhenTheCallBegan) {
    Delegate<void()> twice([this] { log.push_back("twice"); });
    Delegate<void()> self;
    // self is captured by reference because the delegate has to pass itself to the removal; the
    // variable is assigned before the first step runs it.
    self = Delegate<void()>([this, &self] {
        log.push_back("self");
        MonoUtility::RemoveUpdateListener(self);
    });
    Delegate<void()> fixed([this] { log.push_back("fixed"); });
    MonoUtility::AddUpdateListener(self);
    MonoUtility::AddUpdateListener(twice);
    MonoUtility::AddUpdateListener(twice);
    MonoUtility::AddFixedUpdateListener(fixed);
    // Fixed step and frame step are equal, so the frame holds one fixed update, which runs ahead
    // of the normal one.
    Platform::Clock::SetFixedDeltaTime(0.1f);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log, (Strings{"fixed", "self", "twice", "twice"}));
    log.clear();
    // The delegate was added twice and one removal takes out one entry, so the next frame logs it
    // once.
    MonoUtility::RemoveUpdateListener(twice);
    MonoUtility::RemoveFixedUpdateListener(fixed);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log, Strings{"twice"});
}

TEST_F(HelpersTest, ThrowingListenerStopsTheRestForThatCallOnly) {
    std::vector<std::string> console;
    // Collects console messages, where the listener's exception has to surface, as it must not
    // leave Step.
    Platform::Console::AddThreadedListener(
        [&](const std::string& m, const std::string&, Platform::LogType) { console.push_back(m); });
    MonoUtility::AddUpdateListener(Delegate<void()>([] { throw Platform::InvalidOperationException("bad"); }));
    MonoUtility::AddUpdateListener(Delegate<void()>([this] { log.push_back("after"); }));
    FrameLoop::Step(0.1f);
    FrameLoop::Step(0.1f);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(console.empty());
}

// Endless routine that logs before it first waits, so tick0 appears during StartCoroutine and
// later ticks come once a frame. It writes through a reference, so the log must outlive it.
Platform::Routine Ticker(Strings& log) {
    for (int i = 0;; ++i) {
        log.push_back("tick" + std::to_string(i));
        co_await Platform::NextFrame();
    }
}

TEST_F(HelpersTest, RoutinesRunOnTheHiddenObjectUntilStopped) {
    Platform::RoutineId id = MonoUtility::StartCoroutine(Ticker(log));
    EXPECT_NE(id, 0u);
    FrameLoop::Step(0.1f);
    MonoUtility::StopCoroutine(id);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log, (Strings{"tick0", "tick1"}));
    // A new routine counts from 0 again. Its tick0 is logged before StopAllCoroutines, so the last
    // entry changes from tick1 to tick0 and then stays.
    MonoUtility::StartCoroutine(Ticker(log));
    MonoUtility::StopAllCoroutines();
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log.back(), "tick0");
}

TEST_F(HelpersTest, DestroyedHiddenObjectIsMadeAfreshWithNoListeners) {
    MonoUtility::AddUpdateListener(Delegate<void()>([this] { log.push_back("old"); }));
    // Listeners go with the object they were added to. The next add finds it destroyed and makes
    // another, so old is not called again.
    SceneObject::DestroyImmediate(MonoUtility::Entity());
    MonoUtility::AddUpdateListener(Delegate<void()>([this] { log.push_back("new"); }));
    FrameLoop::Step(0.1f);
    EXPECT_EQ(log, Strings{"new"});
    EXPECT_EQ(LiveObjectsNamed("__MonoUtility__"), 1);
}

// Compares the hash with fixed numbers and, for text beyond ASCII, with a second implementation
// fed UTF-16 units directly, so the helper's reading of UTF-8 is tested too.
TEST(SceneUtilHash, MatchesTheDocumentedValuesAndAReference) {
    // h1/h2 over UTF-16 units, written from the definition.
    auto reference = [](std::u16string_view units) {
        std::uint32_t h[2] = {5381, 5381};
        // Units at even positions go into h[0] and those at odd positions into h[1]: for abc, a
        // and c into the first and b into the second. Unsigned arithmetic lets the products wrap.
        for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) h[i % 2] = (h[i % 2] * 33u) ^ units[i];
        // With no units mixed in, the result is 5381 + 5381 * 1566083941 modulo 2^32, which is
        // 371857150.
        return static_cast<std::int32_t>(h[0] + h[1] * 1566083941u);
    };
    struct Row {
        const char* name;
        std::string text;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"empty", "", 371857150},
        {"abc", "abc", 1099313834},
        // a code unit 0 ends the text early
        {"embedded nul", std::string("abc\0def", 7), 1099313834},
        {"two-byte UTF-8", "h\xC3\xA9llo", reference(u"h\u00E9llo")},
        // a supplementary character is two UTF-16 units
        {"surrogate pair", "\xF0\x9F\x98\x80!", reference(u"\U0001F600!")},
        {"Chinese", "\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81", reference(u"\u4E0D\u652F\u6301")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SceneUtil::GetHashCodeByString(r.text), r.expected);
    }
}

TEST(SceneUtilRegex, GroupsOfTheFirstMatch) {
    struct Row {
        const char* name;
        std::string pattern, input;
        Strings groups;
    };
    // The whole match comes first, then the groups by position, named ones included. The search
    // ends at the first match, so mp=7 and id:16 are ignored, and the look-behind text id: is not
    // part of the result.
    const Row rows[] = {
        {"plain groups", R"((\w+)=(\d+))", "a hp=42 mp=7", {"hp=42", "hp", "42"}},
        {"named group and look-behind", R"((?<=id:)(?<num>\d+))", "x id:15 id:16", {"15", "15"}},
        {"unset optional group is empty", R"((a)(b)?c)", "ac", {"ac", "a", ""}},
        {"no match: one empty text", R"(\d+)", "none", {""}},
        {"UTF-8 text", "(\xE4\xB8\x8D)(.)", "\xE4\xB8\x8D\xE6\x94\xAF", {"\xE4\xB8\x8D\xE6\x94\xAF", "\xE4\xB8\x8D", "\xE6\x94\xAF"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(SceneUtil::GetRegexMatchGroups(r.pattern, r.input), r.groups);
    }
    EXPECT_THAT([] { SceneUtil::GetRegexMatchGroups("(unclosed", "x"); },
                ThrowsExactly<Platform::ArgumentException>(::testing::StartsWith("Invalid pattern '(unclosed'")));
    // Catastrophic backtracking stops at the work limit instead of freezing the frame.
    EXPECT_THAT([] { SceneUtil::GetRegexMatchGroups("(a+)+$", std::string(40, 'a') + "!"); },
                ThrowsExactly<Platform::InvalidOperationException>("The regular expression match exceeded its work limit."));
}

TEST_F(HelpersTest, ChildSearchAndLayers) {
    Ref<SceneObject> root = SceneObject::Create("root");
    Ref<SceneObject> a = SceneObject::Create("a");
    Ref<SceneObject> deep = SceneObject::Create("target");
    // Two objects share the name target: one under a, one directly under root. Which of them a
    // search returns tells the search order.
    Ref<SceneObject> b = SceneObject::Create("target");
    a->GetTransform()->SetParent(root->GetTransform());
    deep->GetTransform()->SetParent(a->GetTransform());
    b->GetTransform()->SetParent(root->GetTransform());
    // Depth first: the first child's grandchild comes before the second child.
    EXPECT_EQ(SceneUtil::FindChildByName(root->GetTransform(), "target"), deep->GetTransform());
    EXPECT_EQ(SceneUtil::FindChildByName(root->GetTransform(), "root"), nullptr);  // itself not compared
    // An empty start gives null here, while FindChild with an empty start throws, as checked
    // below.
    EXPECT_EQ(SceneUtil::FindChildByName({}, "a"), nullptr);
    EXPECT_EQ(SceneUtil::FindChild(root->GetTransform(), "a/target"), deep->GetTransform());
    deep->AddComponent<Health>();
    EXPECT_TRUE(SceneUtil::FindChildComponent<Health>(root->GetTransform(), "a/target"));
    EXPECT_TRUE(SceneUtil::FindChildComponent(TypeOf<Health>(), root->GetTransform(), "a/target"));
    EXPECT_FALSE(SceneUtil::FindChildComponent<Health>(root->GetTransform(), "nope"));
    EXPECT_THAT([] { SceneUtil::FindChild({}, "a"); },
                ThrowsExactly<Platform::NullReferenceException>("Object reference not set to an instance of an object."));

    SceneUtil::SetLayer(root, 5);
    for (auto& o : {root, a, deep, b}) EXPECT_EQ(o->Layer(), 5);
    SceneUtil::SetLayer(Ref<SceneObject>(), 3);  // nothing

    b->AddComponent<Health>();
    b->SetActive(false);
    // root's own component counts as well: deep and root give 2, and b would have made it 3.
    root->AddComponent<Health>();
    EXPECT_EQ(SceneUtil::GetComponentsInChildren<Health>(root).size(), 2u);  // inactive b left out
    EXPECT_TRUE(SceneUtil::GetComponentsInChildren<Health>({}).empty());
    EXPECT_FALSE(SceneUtil::GetComponent<Health>({}));
}

TEST_F(HelpersTest, AddAndRemoveBehaviours) {
    Ref<SceneObject> go = SceneObject::Create("go");
    Ref<Health> h = SceneUtil::AddBehaviour<Health>(go);
    EXPECT_EQ(SceneUtil::AddBehaviour<Health>(go), h);  // existing one returned
    EXPECT_EQ(SceneUtil::AddBehaviour<Health>(Ref<Platform::Component>(h)), h);
    Ref<Platform::Component> m = SceneUtil::AddBehaviour(TypeOf<Marker>(), go);
    ASSERT_TRUE(m);
    EXPECT_EQ(SceneUtil::AddBehaviour(TypeOf<Marker>(), go), m);
    SceneUtil::RmvBehaviour(TypeOf<Marker>(), go);
    SceneUtil::RmvBehaviour<Health>(go);
    // References to the removed components are tested after a frame step, so the removal itself
    // may be put off until then.
    FrameLoop::Step(0.1f);
    EXPECT_FALSE(m);
    EXPECT_FALSE(h);
    EXPECT_THAT([] { SceneUtil::AddBehaviour<Health>(Ref<SceneObject>()); },
                ThrowsExactly<Platform::NullReferenceException>("Object reference not set to an instance of an object."));
}

TEST_F(HelpersTest, InstantiateCopiesTheTree) {
    Platform::ComponentCloning::Register<Health>([](const Health& from, Health& to) { to.hp = from.hp; });
    Ref<SceneObject> go = SceneObject::Create("Hero");
    go->SetLayer(4);
    go->AddComponent<Health>()->hp = 3;
    Ref<SceneObject> child = SceneObject::Create("Hat");
    child->GetTransform()->SetParent(go->GetTransform());
    child->GetTransform()->SetLocalPosition({1, 2, 3});
    Ref<SceneObject> copy = SceneUtil::Instantiate(go);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Hero(Clone)");
    EXPECT_EQ(copy->Layer(), 4);
    ASSERT_TRUE(copy->GetComponent<Health>());
    EXPECT_EQ(copy->GetComponent<Health>()->hp, 3);
    EXPECT_NE(copy->GetComponent<Health>(), go->GetComponent<Health>());
    Ref<Platform::Transform> hat = copy->GetTransform()->Find("Hat");
    ASSERT_TRUE(hat);
    EXPECT_EQ(hat->LocalPosition(), (Platform::Vector3{1, 2, 3}));
    EXPECT_FALSE(SceneUtil::Instantiate({}));
}

TEST_F(HelpersTest, SmallHelpers) {
    // Touches: none, then the first of the finger id.
    Platform::Touch t;
    // Filled in beforehand, so the miss has to clear the output as well as return false.
    t.fingerId = 9;
    EXPECT_FALSE(SceneUtil::GetTouchByFingerId(9, t));
    EXPECT_EQ(t, Platform::Touch{});
    Platform::Touch a, b, c;
    a.fingerId = 1;
    b.fingerId = 2;
    // Two touches share finger id 2, and tapCount tells them apart: a result of 1 means the first
    // was taken.
    b.tapCount = 1;
    c.fingerId = 2;
    c.tapCount = 2;
    Platform::Input::Internal::SetTouches({a, b, c});
    EXPECT_TRUE(SceneUtil::GetTouchByFingerId(2, t));
    EXPECT_EQ(t.tapCount, 1);

    // Ray casts miss without a provider.
    Platform::RaycastHit hit;
    hit.distance = 5;
    EXPECT_FALSE(SceneUtil::Raycast({}, hit, 10, -1));
    EXPECT_EQ(hit.distance, 0);
    // Reports half the maximum distance and hits for mask 1, so a distance of 5 from a maximum of
    // 10 shows that both arguments were passed on.
    Platform::Physics::SetRaycastProvider([](const Platform::Ray&, Platform::RaycastHit& h, float max, int mask) {
        h.distance = max / 2;
        return mask == 1;
    });
    EXPECT_TRUE(SceneUtil::Raycast({}, hit, 10, 1));
    EXPECT_EQ(hit.distance, 5);

    auto mat = std::make_shared<Platform::Material>();
    int id = Platform::Shader::PropertyToID("_Tint");
    SceneUtil::SetMaterialVector3(Ref<Platform::Material>(mat), id, {1, 2, 3});
    EXPECT_EQ(mat->GetVector(id), (Platform::Vector4{1, 2, 3, 0}));
    EXPECT_THAT([&] { SceneUtil::SetMaterialVector3({}, id, {}); },
                ThrowsExactly<Platform::NullReferenceException>("Object reference not set to an instance of an object."));

    float x = 0, y = 0, z = 0;
    SceneUtil::GetVectorData({4, 5, 6}, x, y, z);
    EXPECT_EQ((Platform::Vector3{x, y, z}), (Platform::Vector3{4, 5, 6}));
    SceneUtil::GetVector2Data({7, 8}, x, y);
    EXPECT_EQ((Platform::Vector2{x, y}), (Platform::Vector2{7, 8}));

    Ref<SceneObject> go = SceneObject::Create("go");
    EXPECT_FALSE(SceneUtil::SetAnimatorController(go, "anim"));
    SceneUtil::SetSceneObjectActive(go, false);
    EXPECT_FALSE(go->ActiveSelf());
    SceneUtil::SetSceneObjectActive({}, true);

    EXPECT_EQ(SceneUtil::CreateObjectArray(TypeOf<Health>(), 3).size(), 3u);
    EXPECT_EQ(SceneUtil::CreateObjectArray<int>(2), (std::vector<int>{0, 0}));
    // A negative length throws instead of being taken as a huge unsigned size.
    EXPECT_THAT([] { SceneUtil::CreateObjectArray<int>(-1); },
                ThrowsExactly<Platform::ArgumentOutOfRangeException>("Non-negative number required."));

    EXPECT_FALSE(SceneObjectExt::rectTransform(go));
    auto rt = go->AddComponent<Platform::RectTransform>();
    EXPECT_EQ(SceneObjectExt::rectTransform(go), rt);
    EXPECT_EQ(SceneObjectExt::rectTransform(Ref<Platform::Component>(go->GetTransform())), rt);
}

TEST_F(HelpersTest, SeededRandomNumbersRepeatAndStayInRange) {
    Platform::Random::InitState(1234);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        int v = SceneUtil::RandomRangeInt(-3, 4);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 4);
        first.push_back(v);
        float f = SceneUtil::RandomRangeFloat(2, 3);
        EXPECT_GE(f, 2.0f);
        EXPECT_LE(f, 3.0f);
        Platform::Vector2 p = SceneUtil::RandomInsideCircle(2);
        EXPECT_LE(std::sqrt(p.x * p.x + p.y * p.y), 2.0f + 1e-5f);
    }
    // The same seed must give the same integers. The loop repeats the float and circle calls
    // although it ignores their results, because leaving out a draw could shift the integers that
    // follow.
    Platform::Random::InitState(1234);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(SceneUtil::RandomRangeInt(-3, 4), first[static_cast<std::size_t>(i)]);
        (void)SceneUtil::RandomRangeFloat(2, 3);
        (void)SceneUtil::RandomInsideCircle(2);
    }
    // Equal bounds leave an empty half-open range; the bound itself is returned.
    EXPECT_EQ(SceneUtil::RandomRangeInt(5, 5), 5);
    for (int i = 0; i < 50; ++i) {
        int v = SceneUtil::RandomRangeInt(4, -3);  // reversed: (max, min]
        EXPECT_GT(v, -3);
        EXPECT_LE(v, 4);
    }
}

}  // namespace
}  // namespace Corvane::Runtime
