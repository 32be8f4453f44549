// Creates the eight launch procedures from their type names in the delivered
// procedure module, hands them to the procedure manager and, at the end of
// that frame, starts the entrance procedure. The host's start routine runs
// StartProcedure as a nested routine.
//
//   ProcedureComponent component;
//   co_await component.StartProcedure(ProcedureManager::Instance());
//
// Main thread only. The component must outlive its routine. A missing type,
// a failed creation or a missing entrance ends the routine silently; a type
// that is not a procedure throws InvalidCastException out of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "loading/procedure_base.h"
#include "platform/loop/routine.h"

namespace Corvane::Runtime {

class ProcedureComponent final {
public:
    ProcedureComponent();

    Platform::Routine StartProcedure(IProcedureManager* procedureManager);

    std::shared_ptr<ProcedureBase> CurrentProcedure() const;
    float CurrentProcedureTime() const;
    template <class T>
    bool HasProcedure() const {
        return Manager()->template HasProcedure<T>();
    }
    bool HasProcedure(const Platform::TypeInfo* procedureType) const;
    template <class T>
    std::shared_ptr<T> GetProcedure() const {
        return Manager()->template GetProcedure<T>();
    }
    std::shared_ptr<ProcedureBase> GetProcedure(const Platform::TypeInfo* procedureType) const;

    const std::vector<std::string>& AvailableProcedureTypeNames() const { return m_AvailableProcedureTypeNames; }
    const std::string& EntranceProcedureTypeName() const { return m_EntranceProcedureTypeName; }

private:
    IProcedureManager* Manager() const;

    IProcedureManager* m_ProcedureManager = nullptr;
    std::shared_ptr<ProcedureBase> m_EntranceProcedure;
    std::vector<std::string> m_AvailableProcedureTypeNames;
    std::string m_EntranceProcedureTypeName;
};

}  // namespace Corvane::Runtime
