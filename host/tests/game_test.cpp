/*
 * Drives the host component and the singleton registry through the frame loop, with small probe
 * singletons that write their calls into one shared list. A test typically creates a host,
 * registers probes, clears the list, then steps, destroys or quits and compares the list with the
 * exact expected order. The registry and the list outlive a single test, so the fixture resets
 * both beforehand. Creating a host also registers the system singletons, which the counts and
 * orders below have to allow for.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fsm_manager.h"
#include "core/game_event.h"
#include "host/game.h"
#include "loading/procedure_manager.h"
#include "logging/t_logger.h"
#include "net/network_manager.h"
#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/base/type_registry.h"
#include "platform/loop/clock.h"
#include <algorithm>
#include "platform/console/console.h"
#include "platform/loop/frame_loop.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

using namespace Corvane::Platform;
using namespace Corvane::Runtime;
using Corvane::Testing::ThrowsExactly;

namespace Corvane::Runtime {
// Game befriends this name in its own namespace, so the struct has to be declared there, not in
// the unnamed namespace, to reach the private static.
struct GameTestAccess {
    static void DisableGlobalVolume() { Game::DisableGlobalVolume(); }
};
}  // namespace Corvane::Runtime

namespace {

std::vector<std::string> g_calls;

// Each N gives a separate type with its own instance, so several probes can be registered together
// although the registry takes one object per type.
template <int N>
class Probe : public TSingleton<Probe<N>>, public ISingletonUpdate {
public:
    int updates = 0;
    bool throws = false;
    void OnUpdate() override {
        ++updates;
        g_calls.push_back("update" + std::to_string(N));
        if (throws) throw InvalidOperationException("probe failed");
    }

protected:
    void Init() override { g_calls.push_back("init" + std::to_string(N)); }
    void OnRelease() override { g_calls.push_back("release" + std::to_string(N)); }
};

class AllHooks : public TSingleton<AllHooks>, public ISingletonUpdate, public ISingletonFixedUpdate,
                 public ISingletonLateUpdate {
public:
    void OnUpdate() override { g_calls.push_back("u"); }
    void OnFixedUpdate() override { g_calls.push_back("f"); }
    void OnLateUpdate() override { g_calls.push_back("l"); }
};

class NoHooks : public TSingleton<NoHooks> {};

class FailsToActivate : public TSingleton<FailsToActivate>, public ISingletonUpdate {
public:
    void Active() override { throw InvalidOperationException("cannot start"); }
    void OnUpdate() override { g_calls.push_back("never"); }
};

// Registers another singleton from inside its hook, once.
class Spawner : public TSingleton<Spawner>, public ISingletonUpdate {
public:
    void OnUpdate() override {
        g_calls.push_back("spawner");
        // Without this check the second frame would register the type again and get an exception.
        if (!Probe<9>::IsValid()) Game::AddSingleton<Probe<9>>();
    }
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        // The logger the host registers writes under the download folder.
        Application::SetPersistentDataPath(temp.Str());
        g_calls.clear();
        Console::AddThreadedListener([this](const std::string& m, const std::string&, LogType t) {
            lines.push_back(std::string(LogTypeName(t)) + ":" + m);
        });
    }
    void TearDown() override { ResetAllStatics(); }
    Ref<Game> MakeHost() { return SceneObject::Create("Game")->AddComponent<Game>(); }
    Corvane::Testing::TempFolder temp{"host"};
    std::vector<std::string> lines;
};

}  // namespace

// The stack keeps all three objects in registration order, while a rotation takes just those with
// its hook interface: NoHooks is in the first list and in no other.
TEST_F(GameTest, RegistrationActivatesAndQueuesByHook) {
    auto p1 = Game::AddSingleton<Probe<1>>();
    auto none = Game::AddSingleton<NoHooks>();
    auto all = Game::AddSingleton<AllHooks>();
    EXPECT_EQ(Probe<1>::Instance(), p1.get());
    EXPECT_TRUE(NoHooks::IsValid());
    EXPECT_EQ(Game::Singletons(), (std::vector<std::shared_ptr<ISingleton>>{p1, none, all}));
    EXPECT_EQ(Game::Updaters(), (std::vector<std::shared_ptr<ISingleton>>{p1, all}));
    EXPECT_EQ(Game::FixedUpdaters(), (std::vector<std::shared_ptr<ISingleton>>{all}));
    EXPECT_EQ(Game::LateUpdaters(), (std::vector<std::shared_ptr<ISingleton>>{all}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"init1"}));
}

TEST_F(GameTest, SecondObjectOfATypeIsRefusedAndNothingChanges) {
    Game::AddSingleton<Probe<1>>();
    EXPECT_THAT([] { Game::AddSingleton<Probe<1>>(); }, ThrowsExactly<Exception>("already exist singleton: Probe"));
    EXPECT_EQ(Game::SingletonCount(), 1u);
    EXPECT_EQ(Game::Updaters().size(), 1u);
}

// Activation runs after the object has entered the type table and the stack but before it is
// queued by hook. An exception in between therefore leaves a count of 1 and an empty rotation.
TEST_F(GameTest, FailedActivationStaysRegisteredButUnqueued) {
    EXPECT_THROW(Game::AddSingleton<FailsToActivate>(), InvalidOperationException);
    EXPECT_TRUE(Game::HasSingletonType(typeid(FailsToActivate)));
    EXPECT_EQ(Game::SingletonCount(), 1u);
    EXPECT_TRUE(Game::Updaters().empty());
}

TEST_F(GameTest, RotationSurvivesThrowingHookSkipsReleasedAndDefersNewcomers) {
    auto host = MakeHost();
    auto thrower = Game::AddSingleton<Probe<1>>();
    thrower->throws = true;
    auto released = Game::AddSingleton<Probe<2>>();
    Game::AddSingleton<Spawner>();
    auto after = Game::AddSingleton<Probe<3>>();
    g_calls.clear();

    // The host's two updaters come first and log nothing here. Probe 1 throws and the others still
    // run. Probe 9 is initialised inside the spawner's hook but gets no update until the next
    // frame, because a rotation covers the entries present when it began.
    FrameLoop::Step(0.016f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"update1", "update2", "spawner", "init9", "update3"}));
    EXPECT_EQ(lines.back(), "Exception:InvalidOperationException: probe failed");

    g_calls.clear();
    // The release goes to the object and not through Game, so the rotation must notice by itself
    // that the entry is disposed; update2 must not appear again.
    released->Release();  // by other code, between frames
    // The first step left the order host updaters, 1, 2, spawner, 9, 3. An entry goes to the back
    // before its hook runs, so what the hook registers lands behind it.
    FrameLoop::Step(0.016f);
    // The newcomer was queued behind the spawner while probe 3 was still to
    // come, so after one rotation it stands in front of probe 3.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release2", "update1", "spawner", "update9", "update3"}));
    EXPECT_EQ(thrower->updates, 2);
    // The released one was dropped; the host's own updaters are there too.
    EXPECT_EQ(Game::Updaters().size(), 4u + 2u);
}

TEST_F(GameTest, FixedAndEndOfFrameRotationsCallTheirHooks) {
    auto host = MakeHost();
    Game::AddSingleton<AllHooks>();
    Clock::SetFixedDeltaTime(0.02f);
    // 0.025 s holds one whole fixed step of 0.02 s, so the fixed hook runs once, ahead of the
    // update and late hooks.
    FrameLoop::Step(0.025f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"f", "u", "l"}));
}

TEST_F(GameTest, DestructionReleasesInReverseOrderOnce) {
    auto host = MakeHost();
    Game::AddSingleton<Probe<1>>();
    Game::AddSingleton<Probe<2>>();
    Game::AddSingleton<Probe<3>>();
    g_calls.clear();
    SceneObject::DestroyImmediate(host->GetSceneObject());
    // The probes were registered after the host's own singletons, so they lie on top of the stack
    // and go first; the ones below log nothing here.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release3", "release2", "release1"}));
    EXPECT_FALSE(Probe<1>::IsValid());
    EXPECT_EQ(Probe<2>::Instance(), nullptr);
    EXPECT_EQ(Game::RegisteredTypeCount(), 0u);

    // A second host's destruction finds an empty stack.
    auto second = MakeHost();
    // Only probes write to this list and none is registered with the second host, so an entry
    // would mean that one of the first three was released again.
    g_calls.clear();
    SceneObject::DestroyImmediate(second->GetSceneObject());
    EXPECT_TRUE(g_calls.empty());
    // A new object of a released type can be registered again.
    auto again = Game::AddSingleton<Probe<1>>();
    EXPECT_EQ(Probe<1>::Instance(), again.get());
}

TEST_F(GameTest, QuitEmptiesTypeTableAndDestructionStillReleases) {
    auto host = MakeHost();
    Game::AddSingleton<Probe<1>>();
    g_calls.clear();
    FrameLoop::Quit();  // OnApplicationQuit, then the host is destroyed
    // Emptying the type table at quit leaves the stack alone, so the destruction still finds the
    // probe and releases it a single time.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release1"}));
    EXPECT_EQ(Game::RegisteredTypeCount(), 0u);
    EXPECT_EQ(Game::SingletonCount(), 0u);
}

TEST_F(GameTest, CreationKeepsScreenAwakeAndStartPreparesMainCamera) {
    auto camObj = SceneObject::Create("Main Camera");
    camObj->SetTag("MainCamera");
    auto cam = camObj->AddComponent<Camera>();
    auto host = MakeHost();
    EXPECT_EQ(Screen::SleepTimeout(), Screen::NeverSleep);
    EXPECT_TRUE(host->exportFightData);
    FrameLoop::Step(0.016f);
    EXPECT_EQ(cam->BackgroundColor(), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(cam->Enabled());
    EXPECT_EQ(cam->CullingMask(), 0);
    EXPECT_FALSE(cam->RenderPostProcessing());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Log:Game.SetMainCamera"), 1);
    EXPECT_EQ(TextInputPlugin::InitCount(), 1);
}

TEST_F(GameTest, WithoutMainCameraTheStartGoesOnSilently) {
    auto host = MakeHost();
    FrameLoop::Step(0.016f);
    // The camera's log line is missing, yet the text input is initialised: the start skips the
    // camera step and continues.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Log:Game.SetMainCamera"), 0);
    EXPECT_EQ(TextInputPlugin::InitCount(), 1);
}

TEST_F(GameTest, DisableGlobalVolumeTurnsOffFirstVolumeEvenOnInactiveObject) {
    GameTestAccess::DisableGlobalVolume();  // none: nothing happens
    auto obj = SceneObject::Create("Volume");
    auto vol = obj->AddComponent<Volume>();
    obj->SetActive(false);
    GameTestAccess::DisableGlobalVolume();
    EXPECT_FALSE(vol->Enabled());
}

TEST_F(GameTest, HostTypeIsFoundByName) {
    const TypeInfo* t = FindType("Corvane.Runtime.Game");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<Game>(CreateInstance(t)));
}

TEST_F(GameTest, CreationRegistersSystemSingletonsInOrderAndDestructionReleasesThemAll) {
    auto host = MakeHost();
    auto regs = Game::Singletons();
    ASSERT_EQ(regs.size(), 5u);
    EXPECT_TRUE(dynamic_cast<TLogger*>(regs[0].get()));
    EXPECT_TRUE(dynamic_cast<GameEventMgr*>(regs[1].get()));
    EXPECT_TRUE(dynamic_cast<Wirefold::Tcp::NetworkManager*>(regs[2].get()));
    EXPECT_TRUE(dynamic_cast<FsmManager*>(regs[3].get()));
    EXPECT_TRUE(dynamic_cast<ProcedureManager*>(regs[4].get()));  // on top of the stack
    auto ups = Game::Updaters();
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_TRUE(dynamic_cast<Wirefold::Tcp::NetworkManager*>(ups[0].get()));
    EXPECT_TRUE(dynamic_cast<FsmManager*>(ups[1].get()));
    EXPECT_TRUE(TLogger::IsValid() && GameEventMgr::IsValid() && FsmManager::IsValid());

    EXPECT_THAT([] { Game::AddSingleton<GameEventMgr>(); }, ThrowsExactly<Exception>("already exist singleton: GameEventMgr"));

    SceneObject::DestroyImmediate(host->GetSceneObject());
    EXPECT_FALSE(TLogger::IsValid());
    EXPECT_FALSE(GameEventMgr::IsValid());
    EXPECT_FALSE(Wirefold::Tcp::NetworkManager::IsValid());
    EXPECT_FALSE(FsmManager::IsValid());
    EXPECT_FALSE(ProcedureManager::IsValid());
    // The copy in regs keeps the objects alive after the registry lets go of them, so their state
    // can still be read.
    for (auto& r : regs) EXPECT_TRUE(r->IsDisposed());
}
