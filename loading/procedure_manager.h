// The registry singleton that owns the launch procedure machine.
//
//   ProcedureManager::Instance()->Initialize(FsmManager::Instance(), procedures);
//   ProcedureManager::Instance()->StartProcedure(TypeOf<ProcedureLaunch>());
//
// Main thread only. Every operation but Initialize throws
// "You must initialize procedure first." while no machine exists.
#pragma once

#include "core/singleton.h"
#include "loading/procedure_base.h"

namespace Corvane::Runtime {

class ProcedureManager final : public TSingleton<ProcedureManager>, public IProcedureManager {
public:
    ProcedureManager() = default;

    std::shared_ptr<ProcedureBase> CurrentProcedure() const override;
    float CurrentProcedureTime() const override;
    void Initialize(IFsmManager* fsmManager, const std::vector<std::shared_ptr<ProcedureBase>>& procedures) override;
    using IProcedureManager::StartProcedure;
    using IProcedureManager::HasProcedure;
    using IProcedureManager::GetProcedure;
    void StartProcedure(const Platform::TypeInfo* procedureType) override;
    bool HasProcedure(const Platform::TypeInfo* procedureType) const override;
    std::shared_ptr<ProcedureBase> GetProcedure(const Platform::TypeInfo* procedureType) const override;

    // Destroys the procedure machine through the stored manager and forgets both.
    void Destroy();

protected:
    IFsm<IProcedureManager>* RequireFsm() const override;

private:
    IFsmManager* m_FsmManager = nullptr;
    std::shared_ptr<IFsm<IProcedureManager>> m_ProcedureFsm;
};

}  // namespace Corvane::Runtime
