// Owner of every state machine, keyed by (owner type, name), and ticked once
// per frame by the host's rotation with the scaled and unscaled frame time.
//
//   auto fsm = FsmManager::Instance()->CreateFsm<Door>("front", door, states);
//   FsmManager::Instance()->DestroyFsm<Door>("front");
//
// A registry singleton of the host. Main thread only. Contract violations
// throw Platform::Exception with fixed texts; lookups that find nothing give
// null or false. A state hook's exception leaves OnUpdate (the host catches it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/fsm.h"
#include "core/singleton.h"
#include "platform/base/ordered_dict.h"

namespace Corvane::Runtime {

class IFsmManager {
public:
    virtual ~IFsmManager() = default;
    virtual std::int32_t Count() const = 0;
    virtual bool HasFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) const = 0;
    virtual std::shared_ptr<FsmBase> GetFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) const = 0;
    virtual std::vector<std::shared_ptr<FsmBase>> GetAllFsms() const = 0;
    virtual void GetAllFsms(std::vector<std::shared_ptr<FsmBase>>* results) const = 0;
    virtual bool DestroyFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) = 0;
    virtual bool DestroyFsm(const std::shared_ptr<FsmBase>& fsm) = 0;
};

class FsmManager : public TSingleton<FsmManager>, public ISingletonUpdate, public IFsmManager {
public:
    template <class T>
    using StateList = std::vector<std::shared_ptr<FsmState<T>>>;

    FsmManager() = default;

    std::int32_t Count() const override { return static_cast<std::int32_t>(m_Fsms.Count()); }

    template <class T>
    bool HasFsm(const std::string& name = {}) const {
        return m_Fsms.ContainsKey(TypeNamePair::Of<T>(name));
    }
    bool HasFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) const override;

    template <class T>
    std::shared_ptr<IFsm<T>> GetFsm(const std::string& name = {}) const {
        const std::shared_ptr<FsmBase>* fsm = m_Fsms.Find(TypeNamePair::Of<T>(name));
        return fsm ? std::dynamic_pointer_cast<Fsm<T>>(*fsm) : nullptr;
    }
    std::shared_ptr<FsmBase> GetFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) const override;

    std::vector<std::shared_ptr<FsmBase>> GetAllFsms() const override;
    void GetAllFsms(std::vector<std::shared_ptr<FsmBase>>* results) const override;

    template <class T>
    std::shared_ptr<IFsm<T>> CreateFsm(const std::shared_ptr<T>& owner, const StateList<T>& states) {
        return CreateFsm<T>(std::string(), owner, states);
    }
    template <class T>
    std::shared_ptr<IFsm<T>> CreateFsm(const std::string& name, const std::shared_ptr<T>& owner,
                                       const StateList<T>& states) {
        TypeNamePair key = TypeNamePair::Of<T>(name);
        if (m_Fsms.ContainsKey(key)) throw Platform::Exception("Already exist FSM '" + key.ToString() + "'.");
        std::shared_ptr<Fsm<T>> fsm = Fsm<T>::Create(name, owner, states);
        m_Fsms.Add(key, fsm);
        return fsm;
    }

    template <class T>
    bool DestroyFsm(const std::string& name = {}) {
        return InternalDestroyFsm(TypeNamePair::Of<T>(name));
    }
    template <class T>
    bool DestroyFsm(const std::shared_ptr<IFsm<T>>& fsm) {
        if (!fsm) throw Platform::Exception("FSM is invalid.");
        return InternalDestroyFsm(TypeNamePair::Of<T>(fsm->Name()));
    }
    bool DestroyFsm(const Platform::TypeInfo* ownerType, const std::string& name = {}) override;
    bool DestroyFsm(const std::shared_ptr<FsmBase>& fsm) override;

    // Ticks every machine with the frame's scaled and unscaled time.
    void OnUpdate() override;
    // Ticks with the given times (OnUpdate reads them from the clock).
    void Tick(float elapseSeconds, float realElapseSeconds);

    // Shuts every machine down and empties the manager.
    void Destroy();

private:
    bool InternalDestroyFsm(const TypeNamePair& key);

    Platform::OrderedDict<TypeNamePair, std::shared_ptr<FsmBase>, TypeNamePair::Hash> m_Fsms;
    // Reused by every tick; the serial tells a machine re-acquired from the
    // pool during the tick from the one that was copied.
    std::vector<std::pair<std::shared_ptr<FsmBase>, std::uint64_t>> m_TempFsms;
};

}  // namespace Corvane::Runtime
