/*
 * Checks how singletons, logic systems and the engine core behave over simulated frames, from
 * creation through release to restart. The helper types append hook calls to one global log or
 * bump a counter, and a test steps the frame loop and compares the outcome with the exact order it
 * expects. Behaviour singletons are driven by a single logic system that the core holds, so a
 * frame passes from core to system to singleton. The fixture resets platform statics, log and
 * hooks around the tests, because singletons would otherwise outlive the test that made them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/behaviour_single_system.h"
#include "core/engine_core.h"
#include "core/memory_pool_component.h"
#include "core/singleton_mgr.h"
#include "platform/app/application.h"
#include "platform/assets/asset_release.h"
#include "platform/base/statics.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"
#include "platform/settings/frame_rate.h"

namespace LoopTest {

// Shared by Beh and Sys, so one list shows how calls to different objects interleave. Tests clear
// it between frames to compare one stretch of calls at a time.
std::vector<std::string> g_log;

// A component singleton that counts its loads.
class Panel : public Corvane::Runtime::SceneSingleton<Panel> {
public:
    // Static, so the count outlasts the instance: a Panel that is released and then created again
    // brings it to 2.
    inline static int loads = 0;

protected:
    void OnLoad() override { ++loads; }
};

// A polymorphic base before the singleton base puts that base at another address.
struct Observer {
    virtual ~Observer() = default;
    virtual void Notice() {}
};
class Gauge : public Observer, public Corvane::Runtime::SceneSingleton<Gauge> {
public:
    inline static int loads = 0;

protected:
    void OnLoad() override { ++loads; }
};

// Behaviour singletons that log their hooks; hooks can run a test action.
template <int N>
class Beh : public Corvane::Runtime::BehaviourSingleton<Beh<N>> {
public:
    // Static so that a test can set them before the instance exists. Each N has its own pair, and
    // they outlive the object, so SetUp has to clear them.
    inline static std::function<void()> onStart, onUpdate;
    inline static bool late = false;
    void Log(const char* what) { g_log.push_back(std::string(what) + std::to_string(N)); }
    void Awake() override { Log("awake"); }
    // The frame test turns this on for Beh<3> alone, which is why it expects "late3" but no
    // "late1" or "late2".
    bool IsHaveLateUpdate() override { return late; }
    void Start() override {
        Log("start");
        if (onStart) onStart();
    }
    void Update() override {
        // Logged before the hook runs, so whatever the hook creates appears after this entry, as
        // in "update1", "awake2".
        Log("update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Log("late"); }
    void Destroy() override { Log("destroy"); }
    void OnPause() override { Log("pause"); }
};

class Sys : public Corvane::Runtime::ILogicSys {
public:
    std::string name;
    bool accept = true;
    std::function<void()> onUpdate;
    explicit Sys(std::string n) : name(std::move(n)) {}
    void Log(const char* what) { g_log.push_back(name + "." + what); }
    bool OnInit() override {
        // Logged even when the answer is false, so a test can see that a refused system was asked
        // once ("r.init") and then left alone.
        Log("init");
        return accept;
    }
    void OnDestroy() override { Log("destroy"); }
    void OnStart() override { Log("start"); }
    void OnUpdate() override {
        Log("update");
        if (onUpdate) onUpdate();
    }
    void OnLateUpdate() override { Log("late"); }
    void OnPause() override { Log("pause"); }
    void OnResume() override { Log("resume"); }
    void OnDrawDebug() override { Log("debug"); }
};

class Probe : public Corvane::Runtime::TSingleton<Probe> {
public:
    int released = 0;

protected:
    friend class Corvane::Runtime::TSingleton<Probe>;
    void OnRelease() override { ++released; }
};

}  // namespace LoopTest

namespace Corvane::Runtime {
namespace {

using namespace LoopTest;
using Platform::FrameLoop;
using Platform::Ref;
using Platform::SceneObject;
using Strings = std::vector<std::string>;

int LiveObjectsNamed(const std::string& name) {
    int n = 0;
    // The world's list may still hold objects that are already destroyed, so these are skipped
    // rather than counted.
    for (auto& o : Platform::World::Objects())
        if (!o->IsDestroyed() && o->Name() == name) ++n;
    return n;
}

class LogicLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the scene setup below, which is itself platform state and has to last into
        // the test.
        Platform::ResetAllStatics();
        g_log.clear();
        Panel::loads = 0;
        Beh<1>::onStart = Beh<1>::onUpdate = Beh<2>::onStart = Beh<2>::onUpdate = nullptr;
        Beh<3>::onStart = Beh<3>::onUpdate = nullptr;
        Beh<1>::late = Beh<2>::late = Beh<3>::late = false;
        // The one scene has index 0, and its builder creates "BootThing". Finding exactly one such
        // object after a restart shows that the scene was built anew and the old copy is gone.
        Platform::SceneManager::SetBuildList({{"Boot", [] { SceneObject::Create("BootThing"); }}});
        Platform::SceneManager::LoadSceneImmediate(0);
    }
    void TearDown() override { Platform::ResetAllStatics(); }
};

TEST_F(LogicLoopTest, FirstBehaviourSingletonBuildsTheLoopOnce) {
    Beh<1>::Instance();
    Ref<SceneObject> root = SceneObject::Find("EngineMgr");
    ASSERT_TRUE(root);
    Ref<SceneObject> core = SceneObject::Find("EngineCore");
    ASSERT_TRUE(core);
    EXPECT_TRUE(core->GetComponent<EngineCore>());
    EXPECT_EQ(core->GetTransform()->Parent().Get(), root->GetTransform().Get());
    EXPECT_EQ(root->SceneHandle(), SceneObject::kPersistentScene);
    EXPECT_TRUE(SingletonMgr::ContainsKey("EngineCore"));
    EXPECT_TRUE(SceneSingleton<EngineCore>::Instance()->ContainLogicSys(BehaviourSingleSystem::Instance()));
    // Taken after the first singleton has built the root and the core. The two calls below must
    // leave it unchanged, as behaviour singletons add no scene object of their own and share one
    // logic system, which keeps the system list at size 1.
    const std::size_t objects = Platform::World::ObjectCount();
    Beh<1>::Instance();
    Beh<2>::Instance();
    EXPECT_EQ(Platform::World::ObjectCount(), objects);
    EXPECT_EQ(SceneSingleton<EngineCore>::Instance()->LogicSystems().size(), 1u);
}

TEST_F(LogicLoopTest, SceneSingletonAdoptsAnExistingComponent) {
    Ref<SceneObject> go = SceneObject::Create("whatever");
    Ref<Panel> placed = go->AddComponent<Panel>();  // its own creation hook adopts it
    EXPECT_EQ(Panel::Instance(), placed);
    // Adoption renames the object from "whatever" to the type's key and moves it under the
    // singleton root, so no second object is created for the component.
    EXPECT_EQ(go->Name(), "Panel");
    EXPECT_EQ(SingletonMgr::GetSceneObject("Panel"), go);
    EXPECT_EQ(Panel::loads, 1);
    EXPECT_EQ(LiveObjectsNamed("Panel"), 1);
    EXPECT_EQ(go->GetTransform()->Parent().Get(), SingletonMgr::Root()->GetTransform().Get());

    // A second one destroys its own object and does not load.
    Ref<SceneObject> dup = SceneObject::Create("dup");
    dup->AddComponent<Panel>();
    // Destruction takes effect during the frame, so the duplicate is checked after a step. A Ref
    // to a destroyed object then tests false.
    FrameLoop::Step(0.1f);
    EXPECT_FALSE(dup);
    EXPECT_EQ(Panel::loads, 1);
    EXPECT_EQ(Panel::Instance(), placed);
}

// The instance check compared a T* with its base's address, so such a singleton
// destroyed itself on creation and never loaded.
TEST_F(LogicLoopTest, SceneSingletonWithAnotherPolymorphicBaseFirstLoads) {
    // SetUp resets the counter of Panel but not this one, so the test does it here.
    Gauge::loads = 0;
    Ref<Gauge> g = Gauge::Instance();
    // Gives a pending self-destruction the chance to happen; without the step, the check on g
    // could pass for an object about to vanish.
    FrameLoop::Step(0.1f);
    ASSERT_TRUE(g);
    EXPECT_EQ(Gauge::loads, 1);
    EXPECT_EQ(Gauge::Instance(), g);
    EXPECT_EQ(LiveObjectsNamed("Gauge"), 1);
}

TEST_F(LogicLoopTest, SceneSingletonDestructionForgetsOnlyTheStoredInstance) {
    Ref<Panel> p = Panel::Instance();
    ASSERT_TRUE(p);
    EXPECT_EQ(LiveObjectsNamed("Panel"), 1);
    Panel::Release();
    FrameLoop::Step(0.1f);
    EXPECT_FALSE(p);
    EXPECT_FALSE(Panel::IsValid());
    EXPECT_FALSE(SingletonMgr::ContainsKey("Panel"));
    Ref<Panel> again = Panel::Instance();  // a fresh one
    EXPECT_TRUE(again);
    // One load for the released instance and one for its replacement.
    EXPECT_EQ(Panel::loads, 2);
}

TEST_F(LogicLoopTest, BehaviourSingletonsStartAndUpdateInTheDocumentedFrames) {
    // Runs in each frame, so it tests the static first. The static survives UnRegSingleton, which
    // keeps the third frame from creating Beh<2> again.
    Beh<1>::onUpdate = [] {
        if (!Beh<2>::SharedInstance()) Beh<2>::Instance();  // created during an Update
    };
    Beh<2>::onStart = [] { Beh<3>::Instance(); };  // created during a Start
    Beh<3>::late = true;
    Beh<1>::Instance();
    FrameLoop::Step(0.1f);
    // Beh<2> is created in the middle of the update sweep: it awakes at once, but its start and
    // first update wait for the next frame.
    EXPECT_EQ(g_log, (Strings{"awake1", "start1", "update1", "awake2"}));
    g_log.clear();
    FrameLoop::Step(0.1f);
    // Beh<3> is created during the start sweep, which still reaches it, so it awakes, starts and
    // updates within one frame. Updates follow the order of creation.
    EXPECT_EQ(g_log, (Strings{"start2", "awake3", "start3", "update1", "update2", "update3", "late3"}));
    g_log.clear();
    // Unregistering brings on the destroy hook ahead of the next updates and ends the calls to
    // Beh<2>, while the order of the others stays the same.
    BehaviourSingleSystem::Instance()->UnRegSingleton(Beh<2>::SharedInstance());
    FrameLoop::Step(0.1f);
    EXPECT_EQ(g_log, (Strings{"destroy2", "update1", "update3", "late3"}));
    EXPECT_NE(Beh<2>::SharedInstance(), nullptr);  // the static stays
}

TEST_F(LogicLoopTest, EngineCoreSystemListRules) {
    Ref<EngineCore> core = SceneSingleton<EngineCore>::Instance();
    auto a = std::make_shared<Sys>("a");
    auto refused = std::make_shared<Sys>("r");
    refused->accept = false;
    auto later = std::make_shared<Sys>("late");
    EXPECT_TRUE(core->AddLogicSys(a));
    EXPECT_FALSE(core->AddLogicSys(a));        // already held: OnInit not called again
    EXPECT_FALSE(core->AddLogicSys(refused));  // OnInit said no
    // Captures the test's locals by reference, which holds because the frames that call it run
    // inside this body and "a" is removed before the end. The check keeps later updates from
    // adding the system again.
    a->onUpdate = [&] {
        if (!core->ContainLogicSys(later)) core->AddLogicSys(later);
    };
    FrameLoop::Step(0.1f);
    // "late" joined during the update sweep: first called by the next sweep, never started.
    EXPECT_EQ(g_log, (Strings{"a.init", "r.init", "a.start", "a.update", "late.init", "a.late", "late.late"}));
    g_log.clear();
    // Removing a system that the core does not hold does nothing: no "stranger.destroy" is logged.
    core->RemoveLogicSys(std::make_shared<Sys>("stranger"));
    core->OnPause();
    // "a" gets its destroy call and drops out of the next sweep, while "late" now receives its
    // first update, one frame after it joined.
    core->RemoveLogicSys(a);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(g_log, (Strings{"a.pause", "late.pause", "a.destroy", "late.update", "late.late"}));
    core->SetTargetFrameRate(30);
    EXPECT_EQ(Platform::FrameRate::Target(), 30);
}

TEST_F(LogicLoopTest, SingletonMgrRegistry) {
    EXPECT_EQ(SingletonMgr::GetSingleton("LoopTest.Probe"), nullptr);
    auto probe = std::make_shared<Probe>();
    probe->Active();
    SingletonMgr::Retain(probe);
    EXPECT_EQ(SingletonMgr::GetSingleton("LoopTest.Probe"), probe);
    // The key is the qualified name with dots; the bare class name finds nothing.
    EXPECT_EQ(SingletonMgr::GetSingleton("Probe"), nullptr);

    Ref<SceneObject> first = SceneObject::Create("Same");
    Ref<SceneObject> second = SceneObject::Create("Same");
    SingletonMgr::Retain(first);
    SingletonMgr::Retain(second);
    // The first object retained under a name keeps the entry, and a later one of the same name
    // does not replace it.
    EXPECT_EQ(SingletonMgr::GetSceneObject("Same"), first);

    // Fault fixed: releasing `second` removed the entry of `first`.
    SingletonMgr::Release(second);
    // The step would carry out a queued destruction, so the next check proves that `second` was
    // left alive and not just that its end was still to come.
    FrameLoop::Step(0.1f);
    EXPECT_TRUE(second);
    EXPECT_EQ(SingletonMgr::GetSceneObject("Same"), first);

    // Without an argument the whole registry is released: scene objects are destroyed, each plain
    // singleton gets its release hook, and an asset release is requested.
    SingletonMgr::Release();
    FrameLoop::Step(0.1f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(SingletonMgr::ContainsKey("Same"));
    EXPECT_EQ(probe->released, 1);
    EXPECT_TRUE(probe->IsDisposed());
    EXPECT_EQ(SingletonMgr::GetSingleton("LoopTest.Probe"), nullptr);
    EXPECT_EQ(Platform::AssetRelease::RequestCount(), 1);
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().name, "Boot");
}

TEST_F(LogicLoopTest, RestartWithNothingRegisteredReleasesAssetsAndLoadsSceneZero) {
    SceneObject::Create("Transient");
    SingletonMgr::ReStart();
    // Checked before any step, so the request is made inside the ReStart call itself, even with an
    // empty registry.
    EXPECT_EQ(Platform::AssetRelease::RequestCount(), 1);
    FrameLoop::Step(0.1f);
    EXPECT_EQ(LiveObjectsNamed("Transient"), 0);
    EXPECT_EQ(LiveObjectsNamed("BootThing"), 1);
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().buildIndex, 0);
}

// Fault fixed: after a restart the behaviour singletons (and every frame
// timer) were never updated again, since the system never joined the new core.
TEST_F(LogicLoopTest, BehaviourSingletonsRunAgainUnderTheNewCoreAfterRestart) {
    Beh<1>::Instance();
    FrameLoop::Step(0.1f);
    Ref<EngineCore> oldCore = SceneSingleton<EngineCore>::Instance();
    g_log.clear();
    SingletonMgr::ReStart();
    FrameLoop::Step(0.1f);  // old core destroyed at the end of this frame
    FrameLoop::Step(0.1f);  // the system joins a new core
    FrameLoop::Step(0.1f);  // which drives it
    FrameLoop::Step(0.1f);
    EXPECT_FALSE(oldCore);
    Ref<EngineCore> newCore = SceneSingleton<EngineCore>::Instance();
    ASSERT_TRUE(newCore);
    EXPECT_TRUE(newCore->ContainLogicSys(BehaviourSingleSystem::Instance()));
    EXPECT_EQ(LiveObjectsNamed("EngineCore"), 1);
    // The first "update1" comes from the old core in its last frame, and "destroy1" from its end.
    // The joining frame logs nothing, then the new core gives one update in each of the last two
    // frames. No second "awake1" appears, because the same instance carries on.
    EXPECT_EQ(g_log, (Strings{"update1", "destroy1", "update1", "update1"}));
    EXPECT_EQ(Platform::SceneManager::GetActiveScene().name, "Boot");
}

TEST_F(LogicLoopTest, MemoryPoolComponentSetsStrictModeFromItsSetting) {
    struct Row {
        const char* name;
        MemoryStrictCheckType setting;
        bool development;
        bool expected;
    };
    const Row rows[] = {
        {"always", MemoryStrictCheckType::AlwaysEnable, false, true},
        {"development build", MemoryStrictCheckType::OnlyEnableWhenDevelopment, true, true},
        {"release build", MemoryStrictCheckType::OnlyEnableWhenDevelopment, false, false},
        {"editor only, on a device", MemoryStrictCheckType::OnlyEnableInEditor, true, false},
        {"never", MemoryStrictCheckType::AlwaysDisable, true, false},
        {"unknown value", static_cast<MemoryStrictCheckType>(9), true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this, Instance() would hand back the component of the previous row, with its
        // setting already applied.
        Platform::ResetAllStatics();
        // Starts from the opposite of the expected value, so a row passes only if the component
        // really writes the mode.
        MemoryPool::SetEnableStrictCheck(!r.expected);
        Platform::Application::SetDevelopmentBuild(r.development);
        Ref<MemoryPoolComponent> c = MemoryPoolComponent::Instance();
        // Set after creation but before the first frame. The component must therefore read its
        // setting during the step, not when it is constructed.
        c->m_EnableStrictCheck = r.setting;
        FrameLoop::Step(0.1f);
        EXPECT_EQ(MemoryPool::EnableStrictCheck(), r.expected);
        EXPECT_EQ(c->EnableStrictCheck(), r.expected);
    }
}

}  // namespace
}  // namespace Corvane::Runtime
