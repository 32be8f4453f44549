/*
 * Drives the scene runtime frame by frame and checks the order of component callbacks, object
 * lifetime, scene loading and cached hierarchy state. Recorder components append "tag.Callback"
 * strings to the shared g_log, and tests compare that log after FrameLoop::Step, usually clearing
 * it first to keep earlier calls out. The fixture resets the platform's static state around a test
 * and collects console output in lines. Two tests use other evidence: one compares the cached
 * active state with a plain recursive rule over random changes, the other watches a transform's
 * pose stamp.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

using namespace Corvane::Platform;

namespace {

// At file scope because AddComponent builds the recorders without arguments, so they have no link
// to the fixture.
std::vector<std::string> g_log;

// Awake and OnEnable run inside AddComponent, before a test can set tag, so on creation they are
// logged under "r" even for a component that is tagged afterwards.
class Recorder : public Component {
public:
    std::string tag = "r";
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    Routine Start() override {
        g_log.push_back(tag + ".Start");
        return {};
    }
    void Update() override { g_log.push_back(tag + ".Update"); }
    void FixedUpdate() override { g_log.push_back(tag + ".FixedUpdate"); }
    void LateUpdate() override { g_log.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
    void OnApplicationQuit() override { g_log.push_back(tag + ".OnApplicationQuit"); }
};

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        g_log.clear();
        // Joins type and message into one string, so a thrown "boom" reads "Exception:Exception:
        // boom". The lambda captures this and is usable only while the fixture lives.
        Console::AddThreadedListener([this](const std::string& m, const std::string&, LogType t) {
            lines.push_back(std::string(LogTypeName(t)) + ":" + m);
        });
    }
    void TearDown() override { ResetAllStatics(); }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(SceneTest, CallbacksRunInFrameOrder) {
    // The FixedUpdate counts below depend on this step length, so the test sets it itself.
    Clock::SetFixedDeltaTime(0.02f);
    auto go = SceneObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_log.clear();
    FrameLoop::Step(0.05f);  // two fixed steps fit in 0.05 s
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.FixedUpdate", "r.Update",
                                               "r.LateUpdate"}));
    g_log.clear();
    FrameLoop::Step(0.03f);  // 0.01 carried over + 0.03: two more
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.FixedUpdate", "r.FixedUpdate", "r.Update", "r.LateUpdate"}));
    // Frames count calls of Step, not the four fixed steps run inside them.
    EXPECT_EQ(Clock::FrameCount(), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(Clock::Time()), 0.08f);
}

TEST_F(SceneTest, DeferredDestructionHappensAtFrameEndAndHandlesDie) {
    auto parent = SceneObject::Create("P");
    auto child = SceneObject::Create("C");
    child->GetTransform()->SetParent(parent->GetTransform());
    auto rec = child->AddComponent<Recorder>();
    // Lets Start run now, so that the log below holds the destroy frame alone.
    FrameLoop::Step(0.016f);
    g_log.clear();

    // Only the parent is named; the child and its component must go with it through the hierarchy.
    SceneObject::Destroy(parent);
    EXPECT_TRUE(parent);  // still alive until the frame ends
    FrameLoop::Step(0.016f);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_FALSE(rec);
    // A dead handle tests false, and calling through it throws.
    EXPECT_THROW(rec->Name(), NullReferenceException);
    // The child's component was still updated in the frame of the destroy call.
    // (0.032 s accumulated: one fixed step)
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnDisable",
                                               "r.OnDestroy"}));
    EXPECT_EQ(World::ObjectCount(), 0u);
}

TEST_F(SceneTest, ImmediateDestructionAndDeactivation) {
    auto go = SceneObject::Create("A");
    auto rec = go->AddComponent<Recorder>();
    FrameLoop::Step(0.016f);
    g_log.clear();
    go->SetActive(false);
    // This frame must add nothing to the log, since an inactive object gets no frame callbacks.
    FrameLoop::Step(0.016f);
    go->SetActive(true);
    // Both entries come straight from SetActive. Awake is not repeated on reactivation.
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
    // Removes the component alone; the object that carried it stays alive.
    SceneObject::DestroyImmediate(Ref<Component>(rec));
    EXPECT_FALSE(rec);
    EXPECT_TRUE(go);
    EXPECT_FALSE(go->GetComponent<Recorder>());
}

TEST_F(SceneTest, FindByNameAndTypeHonourActiveState) {
    auto a = SceneObject::Create("Alpha");
    auto b = SceneObject::Create("Beta");
    b->AddComponent<Recorder>();
    b->SetActive(false);
    EXPECT_TRUE(SceneObject::Find("Alpha") == a);
    EXPECT_FALSE(SceneObject::Find("Beta"));
    EXPECT_FALSE(SceneObject::FindObjectOfType<Recorder>());
    // The true argument includes inactive objects, which the plain lookups above pass over.
    EXPECT_EQ(SceneObject::FindObjectsOfType<Recorder>(true).size(), 1u);
    auto c = SceneObject::Create("Gamma");
    c->GetTransform()->SetParent(a->GetTransform());
    EXPECT_TRUE(a->GetTransform()->Find("Gamma") == c->GetTransform());
    // Gamma already sits under Alpha, so this would close a loop in the hierarchy; it is refused
    // with an exception.
    EXPECT_THROW(a->GetTransform()->SetParent(c->GetTransform()), ArgumentException);
}

TEST_F(SceneTest, SceneLoadAtNextFrameKeepsPersistentObjects) {
    // A scene is a name plus a function that creates its objects. The position in the list is its
    // index, so LoadScene(1) below means "Two".
    SceneManager::SetBuildList({{"One", [] { SceneObject::Create("FromOne"); }},
                                {"Two", [] { SceneObject::Create("FromTwo"); }}});
    SceneManager::LoadScene("One");
    // LoadScene by name only queues the load; the next Step carries it out.
    EXPECT_FALSE(SceneObject::Find("FromOne"));
    FrameLoop::Step(0.016f);
    auto one = SceneObject::Find("FromOne");
    ASSERT_TRUE(one);
    auto kept = SceneObject::Create("Kept");
    // Kept is created while "One" is active and would otherwise go the way of FromOne when "Two"
    // replaces it.
    SceneObject::DontDestroyOnLoad(kept);
    SceneManager::LoadScene(1);
    FrameLoop::Step(0.016f);
    EXPECT_FALSE(one);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(SceneObject::Find("FromTwo"));
    EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");

    // An unknown name is reported during the call, with no frame needed.
    SceneManager::LoadScene("Missing");
    EXPECT_EQ(lines.back(), "Error:Scene 'Missing' couldn't be loaded because it is not in the build list.");
}

TEST_F(SceneTest, ExceptionInCallbackIsLoggedAndOthersStillRun) {
    // The thrower is created first, so its exception comes ahead of the recorder's Update in the
    // pass. Two frames show that the recorder still gets its call both times.
    SceneObject::Create("T")->AddComponent<Thrower>();
    SceneObject::Create("R")->AddComponent<Recorder>();
    FrameLoop::Step(0.016f);
    FrameLoop::Step(0.016f);
    int updates = 0;
    for (auto& l : g_log) updates += l == "r.Update";
    EXPECT_EQ(updates, 2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Exception:Exception: boom");
}

TEST_F(SceneTest, QuitCallsApplicationQuitThenDestroysEverything) {
    auto go = SceneObject::Create("A");
    // Persistence covers scene loads, not quitting: this object is destroyed as well.
    SceneObject::DontDestroyOnLoad(go);
    go->AddComponent<Recorder>();
    FrameLoop::Step(0.016f);
    g_log.clear();
    FrameLoop::Quit();
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.OnApplicationQuit", "r.OnDisable", "r.OnDestroy"}));
    EXPECT_FALSE(go);
    EXPECT_TRUE(FrameLoop::QuitRequested());
}

namespace {

// The rule itself, walked up the parents each time.
bool ExpectedActive(const SceneObject* o) {
    // One cleared flag on the path to the root decides the answer, so a child whose own flag is
    // set still counts as inactive under a switched-off parent.
    if (!o->ActiveSelf()) return false;
    auto p = o->GetTransform()->Parent();
    if (!p) return true;
    auto po = p->GetSceneObject();
    return po && ExpectedActive(po.Get());
}

}  // namespace

// The active-in-hierarchy state is cached; it must follow every change of an
// object's own flag, of its parent and of its ancestors', and components see it.
TEST_F(SceneTest, CachedActiveStateFollowsEveryHierarchyChange) {
    // A fixed seed makes a failing step number repeatable.
    std::mt19937 rng(7);
    std::vector<Ref<SceneObject>> objects;
    // Runs parallel to objects: comps[i] belongs to objects[i]. Dead entries stay in place,
    // because erasing one would shift the pairs.
    std::vector<Ref<Recorder>> comps;
    auto add = [&] {
        objects.push_back(SceneObject::Create("o" + std::to_string(objects.size())));
        comps.push_back(objects.back()->AddComponent<Recorder>());
    };
    for (int i = 0; i < 12; ++i) add();
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        auto& o = objects[rng() % objects.size()];
        if (!o) continue;
        switch (rng() % 6) {
            case 0:
            case 1: o->SetActive(!o->ActiveSelf()); break;
            case 2: {
                auto& p = objects[rng() % objects.size()];
                // Skips dead parents, the object itself and its own descendants, since SetParent
                // throws on a loop.
                if (p && p != o && !p->GetTransform()->IsChildOf(o->GetTransform()))
                    o->GetTransform()->SetParent(p->GetTransform());
                break;
            }
            case 3: o->GetTransform()->SetParent({}); break;
            case 4: {
                auto c = o->GetComponent<Recorder>();
                // Changes the component's flag alone, so IsActiveAndEnabled may change while
                // ActiveInHierarchy must not.
                if (c) c->SetEnabled(!c->Enabled());
                break;
            }
            default:
                // Destroys in about one of 48 steps (1/6 times 1/8), which leaves the hierarchy
                // time to grow deep between losses.
                if (rng() % 8 == 0) {
                    SceneObject::DestroyImmediate(o);
                    // The push_back in add may move the vector's storage, so the reference o must
                    // not be used after this call.
                    add();
                }
                break;
        }
        // Checks the whole set, because a change to one object can reach everything below it.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            const bool active = ExpectedActive(objects[i].Get());
            ASSERT_EQ(objects[i]->ActiveInHierarchy(), active) << objects[i]->Name();
            ASSERT_EQ(comps[i]->IsActiveAndEnabled(), active && comps[i]->Enabled()) << objects[i]->Name();
        }
    }
    g_log.clear();
}

// Destruction and creation during a pass keep their meaning: a component
// destroyed in the pass is not called (nor freed under it), one added is first
// called next frame, the rest keep their order, lookups see only live objects.
TEST_F(SceneTest, PassSkipsWhatIsDestroyedAndDefersWhatIsAddedDuringIt) {
    struct Actor : Component {
        std::function<void()> act;
        void Update() override {
            // Empties act before calling it, so the action runs in one frame and not again in the
            // next.
            if (act) std::exchange(act, nullptr)();
        }
    };
    std::vector<Ref<Recorder>> recs;
    Ref<Actor> actor;
    // Creation order is call order: when the actor runs, a has been updated and b, c and d have
    // not. Since the actor is kept apart, recs[0] is a and recs[3] is d.
    for (const char* tag : {"a", "actor", "b", "c", "d"}) {
        if (std::string(tag) == "actor") {
            actor = SceneObject::Create(tag)->AddComponent<Actor>();
            continue;
        }
        recs.push_back(SceneObject::Create(tag)->AddComponent<Recorder>());
        recs.back()->tag = tag;
    }
    // Runs the pending Start calls. A zero delta adds no time, so FixedUpdate stays out of the
    // logs.
    FrameLoop::Step(0.0f);
    std::size_t countInPass = 0;
    actor->act = [&] {
        SceneObject::DestroyImmediate(recs[3]->GetSceneObject());  // d, after the actor
        SceneObject::DestroyImmediate(recs[0]->GetSceneObject());  // a, before it
        // Read inside the pass: five objects less two leaves three, so destroyed objects must
        // leave the count at once.
        countInPass = World::ObjectCount();
        SceneObject::Create("e")->AddComponent<Recorder>();
    };
    g_log.clear();
    FrameLoop::Step(0.0f);
    EXPECT_EQ(countInPass, 3u);  // actor, b, c
    // a was updated before it died and d was not; neither reaches LateUpdate. The new component,
    // still tagged r, gets Awake and OnEnable here and waits a frame for the rest.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a.Update", "d.OnDisable", "d.OnDestroy", "a.OnDisable",
                                               "a.OnDestroy", "r.Awake", "r.OnEnable", "b.Update", "c.Update",
                                               "b.LateUpdate", "c.LateUpdate"}));
    g_log.clear();
    FrameLoop::Step(0.0f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"r.Start", "b.Update", "c.Update", "r.Update", "b.LateUpdate",
                                               "c.LateUpdate", "r.LateUpdate"}));
}

// Caches of world-pose values trust the pose stamp: every change of a local
// value or of the parent, on the transform or on an ancestor, must raise it,
// and reading must not.
TEST_F(SceneTest, PoseStampRisesWithEveryPoseChangeUpTheChain) {
    auto grand = SceneObject::Create("grand")->GetTransform();
    auto parent = SceneObject::Create("parent")->GetTransform();
    auto other = SceneObject::Create("other")->GetTransform();
    auto child = SceneObject::Create("child")->GetTransform();
    parent->SetParent(grand);
    child->SetParent(parent);
    // Rows run in order on one hierarchy and build on each other: "back under the old parent"
    // needs the reparenting before it. The last row changes no value of the child itself, yet its
    // stamp must rise because an ancestor's transform was swapped.
    struct Row {
        const char* why;
        std::function<void()> change;
    } rows[] = {
        {"local position", [&] { child->SetLocalPosition({1, 2, 3}); }},
        {"local rotation", [&] { child->SetLocalRotation(QuaternionFromEuler({0, 0, 30})); }},
        {"local scale", [&] { child->SetLocalScale({2, 2, 2}); }},
        {"world position", [&] { child->SetPosition({4, 5, 6}); }},
        {"world rotation", [&] { child->SetRotation(QuaternionFromEuler({0, 0, 60})); }},
        {"the parent moves", [&] { parent->SetLocalPosition({1, 0, 0}); }},
        {"the grandparent turns", [&] { grand->SetLocalRotation(QuaternionFromEuler({0, 0, 90})); }},
        {"the grandparent scales", [&] { grand->SetLocalScale({3, 3, 3}); }},
        {"a new parent, world pose kept", [&] { child->SetParent(other, true); }},
        {"back under the old parent", [&] { child->SetParent(parent); }},
        {"the parent's transform is replaced", [&] { parent->GetSceneObject()->AddComponent<RectTransform>(); }},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.why);
        // The reads that follow may fill caches, so the stamp is taken before them and compared
        // again before the change.
        std::uint64_t before = child->PoseStamp();
        (void)child->Position();
        (void)child->Rotation();
        EXPECT_EQ(child->PoseStamp(), before) << "reading changes nothing";
        row.change();
        EXPECT_GT(child->PoseStamp(), before);
    }
    // The child is back under parent by now, so other is no longer among its ancestors.
    std::uint64_t before = child->PoseStamp();
    other->SetLocalPosition({9, 9, 9});
    EXPECT_EQ(child->PoseStamp(), before) << "a transform outside the chain";
}
