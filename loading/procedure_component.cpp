/*
 * Turns a fixed list of type names into procedure objects and starts the one chosen as entrance.
 * StartProcedure looks up each name, builds the object through the type's factory and collects
 * them all before the procedure manager sees any, so a failed lookup or creation leaves the
 * manager without a new machine. The query methods then forward to the manager pointer stored by
 * that routine, so they need it to have begun first.
 */
#include "loading/procedure_component.h"

#include "core/log.h"
#include "loading/utility_asset.h"
#include "loading/utility_assembly.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime {

// The entrance name must equal one entry of the list exactly; otherwise no instance is picked as
// entrance and StartProcedure logs an error and ends.
ProcedureComponent::ProcedureComponent()
    : m_AvailableProcedureTypeNames{
          "Corvane.Runtime.ProcedureLaunch",          "Corvane.Runtime.ProcedureSplash",
          "Corvane.Runtime.ProcedureCheckVersion",    "Corvane.Runtime.ProcedureResourcesUpdate",
          "Corvane.Runtime.ProcedureResourcesInit",   "Corvane.Runtime.ProcedureResourcesVerify",
          "Corvane.Runtime.ProcedureCodeInit",        "Corvane.Runtime.ProcedureStartGame",
      },
      m_EntranceProcedureTypeName("Corvane.Runtime.ProcedureLaunch") {}

Platform::Routine ProcedureComponent::StartProcedure(IProcedureManager* procedureManager) {
    m_ProcedureManager = procedureManager;
    std::vector<std::shared_ptr<ProcedureBase>> procedures(m_AvailableProcedureTypeNames.size());
    for (std::size_t i = 0; i < m_AvailableProcedureTypeNames.size(); ++i) {
        const std::string& name = m_AvailableProcedureTypeNames[i];
        const Platform::TypeInfo* type = Utility::Assembly::GetType(name);
        if (!type) {
            Log::Error(Utility::Text::Format("Can not find procedure type '{0}'.", {name}));
            co_return;
        }
        // A type registered without a factory takes the same error path as a factory that returns
        // null.
        std::shared_ptr<Platform::Object> instance = type->Factory ? type->Factory() : nullptr;
        if (!instance) {
            Log::Error(Utility::Text::Format("Can not create procedure instance '{0}'.", {name}));
            co_return;
        }
        auto procedure = std::dynamic_pointer_cast<ProcedureBase>(instance);
        if (!procedure) throw Platform::InvalidCastException();
        procedures[i] = procedure;
        if (name == m_EntranceProcedureTypeName) m_EntranceProcedure = procedure;
    }
    if (!m_EntranceProcedure) {
        Log::Error("Entrance procedure is invalid.");
        co_return;
    }
    // The machine is built before the wait, so HasProcedure and GetProcedure can already answer
    // during the rest of this frame.
    m_ProcedureManager->Initialize(FsmManager::Instance(), procedures);
    co_await Platform::EndOfFrame();
    m_ProcedureManager->StartProcedure(m_EntranceProcedure->GetType());
}

// Throws until StartProcedure has stored a manager, which spares the forwarding methods below a
// null check of their own.
IProcedureManager* ProcedureComponent::Manager() const {
    if (!m_ProcedureManager) throw Platform::NullReferenceException();
    return m_ProcedureManager;
}

std::shared_ptr<ProcedureBase> ProcedureComponent::CurrentProcedure() const { return Manager()->CurrentProcedure(); }
float ProcedureComponent::CurrentProcedureTime() const { return Manager()->CurrentProcedureTime(); }
bool ProcedureComponent::HasProcedure(const Platform::TypeInfo* procedureType) const {
    return Manager()->HasProcedure(procedureType);
}
std::shared_ptr<ProcedureBase> ProcedureComponent::GetProcedure(const Platform::TypeInfo* procedureType) const {
    return Manager()->GetProcedure(procedureType);
}

}  // namespace Corvane::Runtime
