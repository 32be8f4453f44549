// The launch procedures: the states of one machine owned by ProcedureManager.
// The concrete procedures live in the delivered procedure module and derive
// from ProcedureBase.
//
//   class ProcedureLaunch : public ProcedureBase {
//       void OnEnter(ProcedureOwner* fsm) override { ChangeState<ProcedureSplash>(fsm); }
//   };
//
// Main thread only.
#pragma once

#include <memory>

#include "core/fsm.h"
#include "core/fsm_manager.h"

namespace Corvane::Runtime {

class ProcedureBase;

class IProcedureManager {
public:
    virtual ~IProcedureManager() = default;

    // The current procedure, or null before the start.
    virtual std::shared_ptr<ProcedureBase> CurrentProcedure() const = 0;
    virtual float CurrentProcedureTime() const = 0;
    // Throws "FSM manager is invalid." for no manager.
    virtual void Initialize(IFsmManager* fsmManager, const std::vector<std::shared_ptr<ProcedureBase>>& procedures) = 0;

    template <class T>
    void StartProcedure() {
        RequireFsm()->template Start<T>();
    }
    virtual void StartProcedure(const Platform::TypeInfo* procedureType) = 0;
    template <class T>
    bool HasProcedure() const {
        return RequireFsm()->template HasState<T>();
    }
    virtual bool HasProcedure(const Platform::TypeInfo* procedureType) const = 0;
    template <class T>
    std::shared_ptr<T> GetProcedure() const {
        return RequireFsm()->template GetState<T>();
    }
    virtual std::shared_ptr<ProcedureBase> GetProcedure(const Platform::TypeInfo* procedureType) const = 0;

protected:
    // The procedure machine; throws "You must initialize procedure first." while there is none.
    virtual IFsm<IProcedureManager>* RequireFsm() const = 0;
};

using ProcedureOwner = IFsm<IProcedureManager>;

class ProcedureBase : public FsmState<IProcedureManager> {
public:
    ~ProcedureBase() override = 0;

protected:
    ProcedureBase() = default;
    void OnInit(ProcedureOwner* procedureOwner) override { FsmState::OnInit(procedureOwner); }
    void OnEnter(ProcedureOwner* procedureOwner) override { FsmState::OnEnter(procedureOwner); }
    void OnUpdate(ProcedureOwner* procedureOwner, float elapseSeconds, float realElapseSeconds) override {
        FsmState::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    }
    void OnLeave(ProcedureOwner* procedureOwner, bool isShutdown) override {
        FsmState::OnLeave(procedureOwner, isShutdown);
    }
    void OnDestroy(ProcedureOwner* procedureOwner) override { FsmState::OnDestroy(procedureOwner); }
};

inline ProcedureBase::~ProcedureBase() = default;

}  // namespace Corvane::Runtime
