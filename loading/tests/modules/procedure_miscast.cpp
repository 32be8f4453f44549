// The second procedure name belongs to a type that is not a procedure.
#include "loading/module_api.h"
#include "loading/procedure_manager.h"

namespace MiscastProcedures {
class ProcedureLaunch : public Corvane::Runtime::ProcedureBase {};
class NotAProcedure : public Corvane::Platform::Object {};
}  // namespace MiscastProcedures

CORVANE_MODULE(Code, "Corvane.ProcedureMiscast", "1.0.0") {
    using namespace MiscastProcedures;
    registrar.Add<ProcedureLaunch, Corvane::Runtime::ProcedureBase>("Corvane.Runtime.ProcedureLaunch");
    registrar.Add<NotAProcedure>("Corvane.Runtime.ProcedureSplash");
}
