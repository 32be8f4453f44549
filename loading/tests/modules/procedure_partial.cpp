// Only the first two procedures: the third name cannot be resolved.
#include "loading/module_api.h"
#include "loading/procedure_manager.h"
#include "platform/console/console.h"

namespace PartialProcedures {
using namespace Corvane::Runtime;
// Logs in OnInit so that an initialisation would leave a trace; the test expects no such line,
// since the missing third name ends the start before any procedure is initialised.
class ProcedureLaunch : public ProcedureBase {
    void OnInit(ProcedureOwner*) override { Corvane::Platform::Console::Log("proc Launch OnInit"); }
};
class ProcedureSplash : public ProcedureBase {
    void OnInit(ProcedureOwner*) override { Corvane::Platform::Console::Log("proc Splash OnInit"); }
};
}  // namespace PartialProcedures

CORVANE_MODULE(Code, "Corvane.ProcedurePartial", "1.0.0") {
    using namespace PartialProcedures;
    // Registers two names and leaves the third one unresolvable.
    registrar.Add<ProcedureLaunch, Corvane::Runtime::ProcedureBase>("Corvane.Runtime.ProcedureLaunch");
    registrar.Add<ProcedureSplash, Corvane::Runtime::ProcedureBase>("Corvane.Runtime.ProcedureSplash");
}
