// A delivered procedure module for the tests: eight procedures that write
// each hook call to the console ("proc <Name> <Hook>") and move on when told.
#include <cstdio>
#include <string>

#include "loading/module_api.h"
#include "loading/procedure_manager.h"
#include "platform/console/console.h"

namespace TestProcedures {
using namespace Corvane::Runtime;

// The name is a template argument, so each procedure gets its own class and its own log prefix
// without storing anything. Each hook calls ProcedureBase first and logs afterwards, so a line
// shows that the base hook has returned.
template <const char* Name>
class Recorded : public ProcedureBase {
protected:
    // For Launch and "OnInit" this writes "proc Launch OnInit", the exact text that the test
    // compares.
    static void Note(const char* hook) { Corvane::Platform::Console::Log(std::string("proc ") + Name + " " + hook); }
    void OnInit(ProcedureOwner* fsm) override {
        ProcedureBase::OnInit(fsm);
        Note("OnInit");
    }
    void OnEnter(ProcedureOwner* fsm) override {
        ProcedureBase::OnEnter(fsm);
        Note("OnEnter");
    }
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        ProcedureBase::OnUpdate(fsm, elapse, real);
        Note("OnUpdate");
    }
    void OnLeave(ProcedureOwner* fsm, bool isShutdown) override {
        ProcedureBase::OnLeave(fsm, isShutdown);
        Note("OnLeave");
    }
};

// A pointer template argument must refer to an object with static storage, which a string literal
// may not supply directly; hence these named arrays.
inline constexpr char kLaunch[] = "Launch", kSplash[] = "Splash", kCheck[] = "CheckVersion",
                      kUpdate[] = "ResourcesUpdate", kInit[] = "ResourcesInit", kVerify[] = "ResourcesVerify",
                      kCode[] = "CodeInit", kStart[] = "StartGame";

class ProcedureSplash : public Recorded<kSplash> {};
class ProcedureCheckVersion : public Recorded<kCheck> {};
class ProcedureResourcesUpdate : public Recorded<kUpdate> {};
class ProcedureResourcesInit : public Recorded<kInit> {};
class ProcedureResourcesVerify : public Recorded<kVerify> {};
class ProcedureCodeInit : public Recorded<kCode> {};
class ProcedureStartGame : public Recorded<kStart> {};

// Defined after ProcedureSplash because its OnUpdate names that class as the next state.
class ProcedureLaunch : public Recorded<kLaunch> {
protected:
    void OnInit(ProcedureOwner* fsm) override {
        Recorded::OnInit(fsm);
        // What the module sees of the runtime's process-wide state.
        char line[160];
        // The test formats its own two pointers with %p and expects the same text, which holds
        // when module and host share one manager and one type record. The line starts with
        // "probe", so the filter for "proc " lines passes over it.
        std::snprintf(line, sizeof line, "probe manager=%p base=%p", static_cast<void*>(ProcedureManager::Instance()),
                      static_cast<const void*>(Corvane::Platform::TypeOf<ProcedureBase>()));
        Corvane::Platform::Console::Log(line);
    }
    // Moves on when the test sets the data slot "next".
    void OnUpdate(ProcedureOwner* fsm, float elapse, float real) override {
        Recorded::OnUpdate(fsm, elapse, real);
        if (fsm->HasData("next")) {
            // Removed before the change, because the data belongs to the machine and not to this
            // state: a slot left behind would trigger another change if Launch were entered again.
            fsm->RemoveData("next");
            ChangeState<ProcedureSplash>(fsm);
        }
    }
};
}  // namespace TestProcedures

// The registered names are plain strings, independent of the TestProcedures namespace.
// ProcedureBase is given as the base type, unlike in the miscast module, whose second type is
// added without it.
CORVANE_MODULE(Code, "Corvane.Procedure", "1.0.0") {
    using namespace TestProcedures;
    using Corvane::Runtime::ProcedureBase;
    registrar.Add<ProcedureLaunch, ProcedureBase>("Corvane.Runtime.ProcedureLaunch");
    registrar.Add<ProcedureSplash, ProcedureBase>("Corvane.Runtime.ProcedureSplash");
    registrar.Add<ProcedureCheckVersion, ProcedureBase>("Corvane.Runtime.ProcedureCheckVersion");
    registrar.Add<ProcedureResourcesUpdate, ProcedureBase>("Corvane.Runtime.ProcedureResourcesUpdate");
    registrar.Add<ProcedureResourcesInit, ProcedureBase>("Corvane.Runtime.ProcedureResourcesInit");
    registrar.Add<ProcedureResourcesVerify, ProcedureBase>("Corvane.Runtime.ProcedureResourcesVerify");
    registrar.Add<ProcedureCodeInit, ProcedureBase>("Corvane.Runtime.ProcedureCodeInit");
    registrar.Add<ProcedureStartGame, ProcedureBase>("Corvane.Runtime.ProcedureStartGame");
}
