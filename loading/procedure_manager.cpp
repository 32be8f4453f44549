/*
 * Wraps one state machine whose states are the procedures and whose owner is the manager itself.
 * Initialize builds the machine, StartProcedure enters a state, and the queries read from it until
 * Destroy gives it back to the FSM manager. Apart from those two, the methods reach the machine
 * through RequireFsm, which throws while there is none.
 */
#include "loading/procedure_manager.h"

#include "platform/base/type_registry.h"

CORVANE_REGISTER_TYPE(Corvane::Runtime::IProcedureManager, "Corvane.Runtime.IProcedureManager")
CORVANE_REGISTER_TYPE(Corvane::Runtime::ProcedureBase, "Corvane.Runtime.ProcedureBase",
                      Corvane::Runtime::FsmState<Corvane::Runtime::IProcedureManager>)

namespace Corvane::Runtime {

IFsm<IProcedureManager>* ProcedureManager::RequireFsm() const {
    if (!m_ProcedureFsm) throw Platform::Exception("You must initialize procedure first.");
    return m_ProcedureFsm.get();
}

std::shared_ptr<ProcedureBase> ProcedureManager::CurrentProcedure() const {
    // The unchecked downcast relies on Initialize, which fills the machine from ProcedureBase
    // pointers.
    return std::static_pointer_cast<ProcedureBase>(RequireFsm()->CurrentState());
}

float ProcedureManager::CurrentProcedureTime() const { return RequireFsm()->CurrentStateTime(); }

void ProcedureManager::Initialize(IFsmManager* fsmManager,
                                  const std::vector<std::shared_ptr<ProcedureBase>>& procedures) {
    // CreateFsm is a template and so cannot be virtual, hence the concrete manager type. A null
    // argument also fails this cast and throws before any member changes.
    auto* manager = dynamic_cast<FsmManager*>(fsmManager);
    if (!manager) throw Platform::Exception("FSM manager is invalid.");
    m_FsmManager = fsmManager;
    std::vector<std::shared_ptr<FsmState<IProcedureManager>>> states(procedures.begin(), procedures.end());
    std::shared_ptr<IProcedureManager> owner =
        std::static_pointer_cast<ProcedureManager>(this->shared_from_this());
    m_ProcedureFsm = manager->CreateFsm<IProcedureManager>(owner, states);
}

void ProcedureManager::StartProcedure(const Platform::TypeInfo* procedureType) { RequireFsm()->Start(procedureType); }

bool ProcedureManager::HasProcedure(const Platform::TypeInfo* procedureType) const {
    return RequireFsm()->HasState(procedureType);
}

std::shared_ptr<ProcedureBase> ProcedureManager::GetProcedure(const Platform::TypeInfo* procedureType) const {
    return std::static_pointer_cast<ProcedureBase>(RequireFsm()->GetState(procedureType));
}

void ProcedureManager::Destroy() {
    if (m_FsmManager) {
        if (m_ProcedureFsm) {
            // The cast yields a second reference, so the machine is still alive while the FSM
            // manager removes it.
            m_FsmManager->DestroyFsm(std::dynamic_pointer_cast<FsmBase>(m_ProcedureFsm));
            m_ProcedureFsm.reset();
        }
        m_FsmManager = nullptr;
    }
}

}  // namespace Corvane::Runtime
