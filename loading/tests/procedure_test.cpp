/*
 * Runs the start of the procedure system from module file to running state machine. A test places
 * a module image where the loader looks for it, starts the component's routine and then steps
 * frames; the routine resolves the procedure types, initialises the manager and starts the
 * entrance at the end of a frame. Results are read from captured console lines and from the two
 * managers that the fixture sets up. Modules stay loaded, so tests that need a particular one skip
 * if another came first, while ManagerContract uses local classes and needs no module.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "core/fsm_manager.h"
#include "loading/module_loader.h"
#include "loading/procedure_component.h"
#include "loading/procedure_manager.h"
#include "loading/splash_screen_script.h"
#include "loading/tests/test_support.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_object.h"
#include "testing/throws.h"

using namespace Corvane::Runtime;
using namespace LoadingTest;
using Corvane::Testing::ThrowsExactly;
namespace P = Corvane::Platform;

namespace {

// Ticks the machines in the frame's update, as the host's rotation does.
class FsmTicker : public P::Component {
public:
    void Update() override { FsmManager::Instance()->OnUpdate(); }
};

// Procedure modules cannot be unloaded: a test that needs one of them alone
// in the process skips when another was loaded earlier in the same run.
bool OtherProcedureModuleLoaded(const std::string& mine) {
    for (auto& a : ModuleLoader::GetAssemblies()) {
        const std::string& n = a->GetName();
        // rfind with position 0 tests for a prefix. It matches the full, partial and miscast
        // modules alike, and the caller's own module is exempt.
        if (n.rfind("Corvane.Procedure", 0) == 0 && n != mine) return true;
    }
    return false;
}

std::string Hex(const void* p) {
    char buf[32];
    // Uses %p like the probe line in the full module, so that equal pointers give equal text.
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

class LocalA : public ProcedureBase {};
class LocalB : public ProcedureBase {};

}  // namespace

// Gives each test fresh statics, its own content directories, a console capture and both managers.
// The ticker component carries frame updates to the FSM manager; without it a started procedure
// would never receive OnUpdate.
class ProcedureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that nothing set up below is wiped by it.
        P::ResetAllStatics();
        dirs.Apply();
        capture.emplace();
        fsmManager = std::make_shared<FsmManager>();
        fsmManager->Active();
        procedureManager = std::make_shared<ProcedureManager>();
        procedureManager->Active();
        P::SceneObject::Create("Ticker")->AddComponent<FsmTicker>();
    }
    void TearDown() override { P::ResetAllStatics(); }
    void UseProcedureModule(const std::string& module) {
        // The target name is fixed whichever module is passed in, because the start routine asks
        // for Corvane.Procedure. This must be called before the routine starts.
        WriteFile(dirs.builtIn / "Dll/Unsupported/Corvane.Procedure.bytes", ModuleBytes(module));
    }
    std::vector<std::string> ProcLines() {
        std::vector<std::string> out;
        for (auto& l : capture->Lines())
            if (l.text.rfind("proc ", 0) == 0) out.push_back(l.text);
        return out;
    }
    static void ExpectUninitialized() {
        EXPECT_THAT([&] { ProcedureManager::Instance()->CurrentProcedure(); },
                    ThrowsExactly<P::Exception>("You must initialize procedure first."));
    }

    ContentDirs dirs;
    std::optional<ConsoleCapture> capture;
    std::shared_ptr<FsmManager> fsmManager;
    std::shared_ptr<ProcedureManager> procedureManager;
};

TEST_F(ProcedureTest, EightProceduresInitInOrderAndTheEntranceStartsAtTheEndOfTheFrame) {
    if (OtherProcedureModuleLoaded("Corvane.Procedure")) GTEST_SKIP() << "needs a fresh process";
    UseProcedureModule("test_procedure_full");
    ProcedureComponent component;
    // Start runs the routine up to its first wait, so loading, creation and the eight OnInit calls
    // are already done when it returns.
    P::RoutineId id = P::Routines::Start(component.StartProcedure(ProcedureManager::Instance()));
    EXPECT_NE(id, 0u);  // waits for the end of the frame
    EXPECT_EQ(ProcLines(), (std::vector<std::string>{
                               "proc Launch OnInit", "proc Splash OnInit", "proc CheckVersion OnInit",
                               "proc ResourcesUpdate OnInit", "proc ResourcesInit OnInit",
                               "proc ResourcesVerify OnInit", "proc CodeInit OnInit", "proc StartGame OnInit"}));
    EXPECT_EQ(ProcedureManager::Instance()->CurrentProcedure(), nullptr);  // created, not started
    EXPECT_EQ(fsmManager->Count(), 1);
    EXPECT_TRUE(fsmManager->HasFsm<IProcedureManager>());
    EXPECT_EQ(fsmManager->GetFsm<IProcedureManager>()->FullName(), "Corvane.Runtime.IProcedureManager");

    // The module sees the runtime's own singleton and type records.
    EXPECT_EQ(capture->Count("probe manager=" + Hex(ProcedureManager::Instance()) +
                             " base=" + Hex(P::TypeOf<ProcedureBase>())),
              1);

    // The machine is ticked during the frame while no state is current, and the entrance starts at
    // the frame's end. That adds OnEnter but no OnUpdate: 8 + 1 = 9 lines.
    P::FrameLoop::Step(0.1f);
    EXPECT_EQ(ProcLines().size(), 9u);
    EXPECT_EQ(ProcLines().back(), "proc Launch OnEnter");
    EXPECT_FALSE(P::Routines::IsRunning(id));
    auto current = ProcedureManager::Instance()->CurrentProcedure();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetType()->FullName, "Corvane.Runtime.ProcedureLaunch");
    EXPECT_EQ(component.CurrentProcedure(), current);

    P::FrameLoop::Step(0.1f);
    EXPECT_EQ(ProcLines().back(), "proc Launch OnUpdate");
    P::FrameLoop::Step(0.1f);
    // Two frames of 0.1 have been ticked since OnEnter, which gives 0.2.
    EXPECT_FLOAT_EQ(ProcedureManager::Instance()->CurrentProcedureTime(), 0.2f);

    // A change restarts the time; it then grows with the scaled frame time.
    fsmManager->GetFsm<IProcedureManager>()->SetData("next", 1);
    // Launch sees the slot in its OnUpdate and changes state within this frame. Splash has had no
    // update of its own yet, so its time is still 0.
    P::FrameLoop::Step(0.1f);
    EXPECT_EQ(ProcedureManager::Instance()->CurrentProcedure()->GetType()->FullName, "Corvane.Runtime.ProcedureSplash");
    EXPECT_FLOAT_EQ(ProcedureManager::Instance()->CurrentProcedureTime(), 0.0f);
    P::Clock::SetTimeScale(0.5f);
    P::FrameLoop::Step(0.1f);
    // The time scale halves the step: 0.1 * 0.5 = 0.05.
    EXPECT_FLOAT_EQ(ProcedureManager::Instance()->CurrentProcedureTime(), 0.05f);

    // The module's classes are not visible to this test, so the type is looked up by its
    // registered name.
    const P::TypeInfo* splash = P::FindType("Corvane.Runtime.ProcedureSplash");
    EXPECT_TRUE(component.HasProcedure(splash));
    EXPECT_EQ(component.GetProcedure(splash), ProcedureManager::Instance()->CurrentProcedure());
    EXPECT_THAT([&] { ProcedureManager::Instance()->GetProcedure(P::TypeOf<SplashScreenScript>()); },
                ThrowsExactly<P::Exception>("State type 'SplashScreenScript' is invalid."));
}

// The types are resolved before the manager is initialised, so one missing name leaves no state
// machine behind and the manager still counts as uninitialised.
TEST_F(ProcedureTest, UnresolvableThirdNameEndsTheRoutineSilently) {
    if (OtherProcedureModuleLoaded("Corvane.ProcedurePartial")) GTEST_SKIP() << "needs a fresh process";
    UseProcedureModule("test_procedure_partial");
    ProcedureComponent component;
    EXPECT_EQ(P::Routines::Start(component.StartProcedure(ProcedureManager::Instance())), 0u);  // ended at once
    P::FrameLoop::Step(0.1f);
    EXPECT_TRUE(ProcLines().empty());  // the first two were created, not initialised
    ExpectUninitialized();
    EXPECT_EQ(fsmManager->Count(), 0);
    EXPECT_TRUE(capture->Lines().empty());  // nothing is logged
}

TEST_F(ProcedureTest, TypeThatIsNotAProcedureFailsWithInvalidCast) {
    if (OtherProcedureModuleLoaded("Corvane.ProcedureMiscast")) GTEST_SKIP() << "needs a fresh process";
    UseProcedureModule("test_procedure_miscast");
    ProcedureComponent component;
    // The second name does resolve, but its type fails the cast to a procedure. The exception ends
    // the routine and reaches the console instead of the caller of Start.
    P::Routines::Start(component.StartProcedure(ProcedureManager::Instance()));
    EXPECT_EQ(capture->Count("InvalidCastException: Specified cast is not valid."), 1);
    ExpectUninitialized();
}

TEST_F(ProcedureTest, MissingProcedureFileFailsTheRoutineWithTheUtilityError) {
    ProcedureComponent component;
    P::Routines::Start(component.StartProcedure(ProcedureManager::Instance()));
    // The second start fails in the same way and logs the same line again, so a failed attempt
    // neither blocks nor silences the next one.
    P::Routines::Start(component.StartProcedure(ProcedureManager::Instance()));
    const std::string line =
        "InvalidOperationException: The procedure assembly 'Corvane.Procedure' could not be loaded: file not found";
    EXPECT_EQ(capture->Count(line), 2);
    ExpectUninitialized();
}

TEST_F(ProcedureTest, ManagerContract) {
    auto& pm = *procedureManager;
    const std::string notYet = "You must initialize procedure first.";
    // Requires the exact exception type and the exact text, so rewording a message in the manager
    // breaks these checks.
    auto expectText = [](auto&& f, const std::string& text) {
        EXPECT_THAT([&] { f(); }, ThrowsExactly<P::Exception>(text));
    };
    expectText([&] { pm.CurrentProcedureTime(); }, notYet);
    expectText([&] { pm.StartProcedure<LocalA>(); }, notYet);
    expectText([&] { pm.HasProcedure<LocalA>(); }, notYet);
    expectText([&] { pm.GetProcedure<LocalA>(); }, notYet);
    // A null FSM manager is refused with a message of its own, and the manager can still be
    // initialised afterwards.
    expectText([&] { pm.Initialize(nullptr, {std::make_shared<LocalA>()}); }, "FSM manager is invalid.");

    auto a = std::make_shared<LocalA>();
    pm.Initialize(fsmManager.get(), {a, std::make_shared<LocalB>()});
    EXPECT_TRUE(pm.HasProcedure<LocalB>());
    EXPECT_EQ(pm.GetProcedure<LocalA>(), a);
    EXPECT_EQ(pm.CurrentProcedure(), nullptr);
    // The machine is registered under the interface's name, so one FSM manager can hold a single
    // procedure machine; a second Initialize collides with the first.
    expectText([&] { pm.Initialize(fsmManager.get(), {std::make_shared<LocalA>()}); },
               "Already exist FSM 'Corvane.Runtime.IProcedureManager'.");
    pm.StartProcedure<LocalA>();
    EXPECT_EQ(pm.CurrentProcedure(), a);
    // Naming a different procedure makes no difference: a running machine cannot be started again.
    expectText([&] { pm.StartProcedure<LocalB>(); }, "FSM is running, can not start again.");

    // Destroy takes the machine out of the FSM manager and returns this manager to its
    // uninitialised state, where queries throw again.
    pm.Destroy();
    EXPECT_EQ(fsmManager->Count(), 0);
    expectText([&] { pm.CurrentProcedure(); }, notYet);
}
