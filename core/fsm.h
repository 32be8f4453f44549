// Finite-state machines owned by an object of type T: one instance of each
// state class (keyed by its exact type), a current state with the time spent
// in it, and named data slots. Machines are pooled; FsmManager owns and ticks
// them.
//
//   auto fsm = FsmManager::Instance()->CreateFsm<Door>(door, {std::make_shared<Closed>(), std::make_shared<Open>()});
//   fsm->Start<Closed>();   // states call ChangeState<Open>(fsm) from their hooks
//
// Main thread only. Contract violations throw Platform::Exception with fixed
// texts. The machine keeps a weak link to its owner; after DestroyFsm the
// machine object goes back to the pool and holders must drop it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "core/memory_pool.h"
#include "core/type_name_pair.h"
#include "platform/base/errors.h"
#include "platform/base/object.h"
#include "platform/base/ordered_dict.h"
#include "platform/base/value.h"

namespace Corvane::Runtime {

class FsmManager;
template <class T>
class IFsm;
template <class T>
class Fsm;

// The part of a machine that does not depend on the owner type, which lets one manager handle
// machines of different T. Ticking and shutting down are protected and reached through the friend
// declaration. A machine must be owned by a shared_ptr, since Shutdown calls shared_from_this.
class FsmBase : public std::enable_shared_from_this<FsmBase> {
public:
    virtual ~FsmBase() = default;
    const std::string& Name() const { return m_Name; }
    // Text form of (owner type, name).
    std::string FullName() const { return Key().ToString(); }
    // Built anew from the current name at each call. Clear empties the name, so a key needed for a
    // lookup must be taken before the machine is shut down.
    TypeNamePair Key() const { return TypeNamePair(OwnerType(), OwnerTypeInfo(), m_Name); }

    virtual std::type_index OwnerType() const = 0;
    virtual std::int32_t FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    // Full type name of the current state; empty when not running.
    virtual std::string CurrentStateName() const = 0;
    virtual float CurrentStateTime() const = 0;

protected:
    friend class FsmManager;
    virtual const Platform::TypeInfo* OwnerTypeInfo() const = 0;
    virtual void Update(float elapseSeconds, float realElapseSeconds) = 0;
    virtual void Shutdown() = 0;
    void SetName(std::string name) { m_Name = std::move(name); }
    // Raised every time the machine goes back to the pool, so a tick that
    // captured the old machine can tell a re-acquired one apart.
    std::uint64_t m_Serial = 0;

private:
    std::string m_Name;
};

// Hooks run in a fixed frame: OnInit while the machine is created, then OnEnter, OnUpdate and
// OnLeave as it runs, and OnDestroy when it is cleared. OnDestroy also reaches states that were
// never entered.
template <class T>
class FsmState : public Platform::Object {
public:
    ~FsmState() override = default;
    virtual void OnInit(IFsm<T>* fsm) { (void)fsm; }
    virtual void OnEnter(IFsm<T>* fsm) { (void)fsm; }
    virtual void OnUpdate(IFsm<T>* fsm, float elapseSeconds, float realElapseSeconds) {
        (void)fsm, (void)elapseSeconds, (void)realElapseSeconds;
    }
    // isShutdown is false for a change to another state and true when the whole machine is being
    // cleared.
    virtual void OnLeave(IFsm<T>* fsm, bool isShutdown) { (void)fsm, (void)isShutdown; }
    virtual void OnDestroy(IFsm<T>* fsm) { (void)fsm; }

    template <class S>
    void ChangeState(IFsm<T>* fsm) {
        if (!fsm) throw Platform::Exception("FSM is invalid.");
        fsm->template ChangeState<S>();
    }
    // Defined at the end of the header, because its body needs the complete Fsm class.
    void ChangeState(IFsm<T>* fsm, const Platform::TypeInfo* stateType);

    // True when `type` is a state class of machines owned by T; the classes
    // between it and FsmState<T> need not be registered.
    static bool IsStateType(const Platform::TypeInfo* type) { return Platform::DerivesFrom<FsmState<T>>(type); }

protected:
    FsmState() = default;
};

namespace detail {
// A requested state type, as the generic (C++ type) or the by-record form gave it.
struct StateTypeRef {
    // Lookups use this member alone; the other two serve to write the type's name in error texts.
    // The generic form fills cpp and the by-record form fills info.
    std::type_index type;
    const Platform::TypeInfo* info = nullptr;
    const std::type_info* cpp = nullptr;
    template <class S>
    static StateTypeRef Of() {
        return {typeid(S), nullptr, &typeid(S)};
    }
    // Reads through info, so callers must have ruled out null first.
    static StateTypeRef Of(const Platform::TypeInfo* info) { return {info->CppType, info, nullptr}; }
    std::string FullName() const { return cpp ? FullTypeName(*cpp) : FullTypeName(type, info); }
};
// Types for which an absent data slot can be answered with D{} instead of an exception: pointers,
// shared and weak pointers, and strings.
template <class D>
struct IsNullable : std::bool_constant<std::is_pointer_v<D> || std::is_same_v<D, std::string>> {};
template <class U>
struct IsNullable<std::shared_ptr<U>> : std::true_type {};
template <class U>
struct IsNullable<std::weak_ptr<U>> : std::true_type {};
}  // namespace detail

template <class T>
class IFsm {
public:
    using StatePtr = std::shared_ptr<FsmState<T>>;
    virtual ~IFsm() = default;

    virtual const std::string& Name() const = 0;
    virtual std::string FullName() const = 0;
    // Null while pooled or when the owner is gone.
    virtual std::shared_ptr<T> Owner() const = 0;
    virtual std::int32_t FsmStateCount() const = 0;
    virtual bool IsRunning() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual StatePtr CurrentState() const = 0;
    virtual float CurrentStateTime() const = 0;

    // Needs no check that S is a state class: a type that was not registered is simply not found,
    // and StartState throws.
    template <class S>
    void Start() {
        StartState(detail::StateTypeRef::Of<S>());
    }
    virtual void Start(const Platform::TypeInfo* stateType) = 0;
    template <class S>
    bool HasState() const {
        return FindState(typeid(S)) != nullptr;
    }
    virtual bool HasState(const Platform::TypeInfo* stateType) const = 0;
    // The static cast is valid because states are stored under their exact dynamic type, so
    // whatever is found under typeid(S) is an S. Asking for a base class of a registered state
    // gives null.
    template <class S>
    std::shared_ptr<S> GetState() const {
        return std::static_pointer_cast<S>(FindState(typeid(S)));
    }
    // Null only for a state class that is not registered; a null record or a type that is no state
    // class of T throws.
    virtual StatePtr GetState(const Platform::TypeInfo* stateType) const = 0;
    virtual std::vector<StatePtr> GetAllStates() const = 0;
    // Empties results first; throws "Results is invalid." for null.
    virtual void GetAllStates(std::vector<StatePtr>* results) const = 0;

    virtual bool HasData(std::string_view name) const = 0;
    // Absent slot: null for pointer-like D (and an empty text), otherwise
    // NullReferenceException; a value of another type: InvalidCastException.
    template <class D>
    D GetData(std::string_view name) const {
        Platform::Value v = GetData(name);
        // Asking for Value itself skips the checks below, so an absent slot comes back as an empty
        // Value rather than an exception.
        if constexpr (std::is_same_v<D, Platform::Value>) {
            return v;
        } else {
            // A slot that was set to an empty Value is treated like an absent one. On an absent
            // slot, GetData<std::string> returns an empty text while GetData<int> throws.
            if (!v.HasValue()) {
                if constexpr (detail::IsNullable<D>::value) return D{};
                else throw Platform::NullReferenceException();
            }
            if (const D* p = v.As<D>()) return *p;
            throw Platform::InvalidCastException();
        }
    }
    virtual Platform::Value GetData(std::string_view name) const = 0;
    template <class D>
    void SetData(std::string_view name, D data) {
        // Text given as a character pointer is stored as a std::string, so the slot owns its
        // characters and GetData<std::string> finds it. SetData("mode", "open") therefore reads
        // back as a std::string, not as const char*.
        if constexpr (std::is_convertible_v<D, const char*>) SetData(name, Platform::Value(std::string(data)));
        else SetData(name, Platform::Value(std::move(data)));
    }
    virtual void SetData(std::string_view name, Platform::Value data) = 0;
    virtual bool RemoveData(std::string_view name) = 0;

    template <class S>
    void ChangeState() {
        ChangeStateTo(detail::StateTypeRef::Of<S>());
    }

protected:
    friend class FsmState<T>;
    virtual void StartState(const detail::StateTypeRef& stateType) = 0;
    virtual StatePtr FindState(std::type_index stateType) const = 0;
    virtual void ChangeStateTo(const detail::StateTypeRef& stateType) = 0;
};

// One object goes through many lives: Create fills it and Clear empties it for the next use.
// Running means that m_CurrentState is set; there is no separate flag. A machine that was created
// but not started is neither running nor destroyed.
template <class T>
class Fsm final : public FsmBase, public IMemory, public IFsm<T> {
public:
    using StatePtr = typename IFsm<T>::StatePtr;
    using IFsm<T>::Start;
    using IFsm<T>::HasState;
    using IFsm<T>::GetState;
    using IFsm<T>::GetData;
    using IFsm<T>::SetData;
    using IFsm<T>::ChangeState;

    Fsm() = default;

    static std::shared_ptr<Fsm<T>> Create(std::string name, const std::shared_ptr<T>& owner,
                                          const std::vector<StatePtr>& states) {
        // Owner and list are checked before Acquire, so a call refused here takes nothing from the
        // pool.
        if (!owner) throw Platform::Exception("FSM owner is invalid.");
        if (states.empty()) throw Platform::Exception("FSM states is invalid.");
        std::shared_ptr<Fsm<T>> fsm = MemoryPool::Acquire<Fsm<T>>();
        fsm->SetName(std::move(name));
        fsm->m_Owner = owner;
        fsm->m_IsDestroyed = false;
        for (const StatePtr& state : states) {
            if (!state) throw Platform::Exception("FSM states is invalid.");
            // The dynamic type is the key, so two objects of the same class count as a duplicate
            // even when they hold different data.
            std::type_index type = typeid(*state);
            if (fsm->m_States.ContainsKey(type))
                throw Platform::Exception("FSM '" + TypeNamePair::Of<T>(fsm->Name()).ToString() + "' state '" +
                                          FullTypeName(typeid(*state)) + "' is already exist.");
            fsm->m_States.Add(type, state);
            // Runs as soon as the state is added, so the hook can find the states before it in the
            // list but not those after it. No state is current yet, and ChangeState would throw.
            state->OnInit(fsm.get());
        }
        return fsm;
    }

    // The qualified call reaches the base's stored name; an unqualified one would call this
    // override again without end.
    const std::string& Name() const override { return FsmBase::Name(); }
    std::string FullName() const override { return FsmBase::FullName(); }
    std::shared_ptr<T> Owner() const override { return m_Owner.lock(); }
    std::type_index OwnerType() const override { return typeid(T); }
    std::int32_t FsmStateCount() const override { return static_cast<std::int32_t>(m_States.Count()); }
    bool IsRunning() const override { return m_CurrentState != nullptr; }
    bool IsDestroyed() const override { return m_IsDestroyed; }
    StatePtr CurrentState() const override { return m_CurrentState; }
    std::string CurrentStateName() const override {
        return m_CurrentState ? FullTypeName(typeid(*m_CurrentState)) : std::string();
    }
    float CurrentStateTime() const override { return m_CurrentStateTime; }

    void Start(const Platform::TypeInfo* stateType) override {
        // Tested here as well as in StartState so that a running machine is reported first, even
        // if the record is also invalid. The generic Start goes straight to StartState and meets
        // only the test there.
        if (IsRunning()) throw Platform::Exception("FSM is running, can not start again.");
        if (!stateType) throw Platform::Exception("State type is invalid.");
        if (!FsmState<T>::IsStateType(stateType))
            throw Platform::Exception("State type '" + stateType->FullName + "' is invalid.");
        StartState(detail::StateTypeRef::Of(stateType));
    }
    bool HasState(const Platform::TypeInfo* stateType) const override { return GetState(stateType) != nullptr; }
    StatePtr GetState(const Platform::TypeInfo* stateType) const override {
        CheckStateType(stateType);
        return FindState(stateType->CppType);
    }
    std::vector<StatePtr> GetAllStates() const override {
        std::vector<StatePtr> out;
        out.reserve(m_States.Count());
        for (auto& [type, state] : m_States) out.push_back(state);
        return out;
    }
    void GetAllStates(std::vector<StatePtr>* results) const override {
        if (!results) throw Platform::Exception("Results is invalid.");
        results->clear();
        for (auto& [type, state] : m_States) results->push_back(state);
    }

    bool HasData(std::string_view name) const override {
        CheckDataName(name);
        // The flag is only a shortcut. Clear empties the table but leaves the flag set, and a
        // reused machine then finds nothing in the map, with the same answer.
        return m_HasDatas && m_Datas.find(name) != m_Datas.end();
    }
    Platform::Value GetData(std::string_view name) const override {
        CheckDataName(name);
        if (!m_HasDatas) return {};
        auto it = m_Datas.find(name);
        return it == m_Datas.end() ? Platform::Value() : it->second;
    }
    void SetData(std::string_view name, Platform::Value data) override {
        CheckDataName(name);
        m_HasDatas = true;
        auto it = m_Datas.find(name);
        // An existing slot takes the new value whatever type it held before; the name is copied
        // into a string only for a new slot.
        if (it != m_Datas.end()) it->second = std::move(data);
        else m_Datas.emplace(std::string(name), std::move(data));
    }
    // True only when a slot was removed; an unknown name gives false, and an empty one throws.
    bool RemoveData(std::string_view name) override {
        CheckDataName(name);
        if (!m_HasDatas) return false;
        auto it = m_Datas.find(name);
        if (it == m_Datas.end()) return false;
        m_Datas.erase(it);
        return true;
    }

    // Internal to the framework: states use FsmState<T>::ChangeState.
    void ChangeState(const Platform::TypeInfo* stateType) {
        // Comes before the type check, so a stopped machine reports its missing state whatever
        // record was passed.
        if (!IsRunning()) throw Platform::Exception("Current state is invalid.");
        CheckStateType(stateType);
        ChangeStateTo(detail::StateTypeRef::Of(stateType));
    }

    void Init() {}
    void Destroy() {}

    // The hooks come first, while name, owner link, states and data are still in place for them to
    // use. Only then is everything wiped. During OnLeave the machine still counts as running and
    // not destroyed.
    void Clear() override {
        // OnLeave runs only if a state is current, so a machine that was never started goes
        // straight to the OnDestroy hooks.
        if (StatePtr current = m_CurrentState) current->OnLeave(this, true);
        for (auto& [type, state] : m_States) state->OnDestroy(this);
        SetName(std::string());
        m_Owner.reset();
        m_States.Clear();
        m_Datas.clear();
        m_CurrentState.reset();
        m_CurrentStateTime = 0;
        m_IsDestroyed = true;
        // Raised last, once the object holds nothing of its old life. A caller that noted the
        // earlier number can see that the same address now stands for another machine.
        ++m_Serial;
    }

protected:
    const Platform::TypeInfo* OwnerTypeInfo() const override { return Platform::TypeOf<T>(); }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        StatePtr current = m_CurrentState;  // kept alive if the hook destroys this machine
        if (!current) return;
        // Added before the hook, so OnUpdate sees a time that includes this tick: 0.016 on the
        // first tick of 0.016. Only elapseSeconds counts; the real time is just passed on. If the
        // hook changes state, the new one starts at 0 and gets its first OnUpdate in the next
        // tick.
        m_CurrentStateTime += elapseSeconds;
        current->OnUpdate(this, elapseSeconds, realElapseSeconds);
    }

    void Shutdown() override {
        // shared_from_this yields a pointer to the base, and the cast restores the concrete type
        // the pool acquired. It throws if no shared_ptr owns the machine.
        MemoryPool::Release(std::static_pointer_cast<Fsm<T>>(shared_from_this()));
    }

    void StartState(const detail::StateTypeRef& stateType) override {
        if (IsRunning()) throw Platform::Exception("FSM is running, can not start again.");
        // Looked up before anything is changed, so an unknown type leaves the machine stopped and
        // free to be started with another.
        StatePtr state = FindState(stateType.type);
        if (!state)
            throw Platform::Exception("FSM '" + TypeNamePair::Of<T>(Name()).ToString() + "' can not start state '" +
                                      stateType.FullName() + "' which is not exist.");
        m_CurrentStateTime = 0;
        // Set before OnEnter so that the hook finds the machine running and may itself change to
        // another state.
        m_CurrentState = state;
        state->OnEnter(this);
    }

    StatePtr FindState(std::type_index stateType) const override {
        if (const StatePtr* s = m_States.Find(stateType)) return *s;
        return nullptr;
    }

    void ChangeStateTo(const detail::StateTypeRef& stateType) override {
        StatePtr current = m_CurrentState;
        if (!current) throw Platform::Exception("Current state is invalid.");
        // Found before OnLeave runs, so a change to an unregistered state throws with the current
        // state untouched and still active.
        StatePtr next = FindState(stateType.type);
        if (!next)
            throw Platform::Exception("FSM '" + TypeNamePair::Of<T>(Name()).ToString() +
                                      "' can not change state to '" + stateType.FullName() +
                                      "' which is not exist.");
        // The old state is still current here and its time not yet reset. After 2.5 seconds in
        // Closed, its OnLeave reads 2.5, and the OnEnter of Open reads 0.
        current->OnLeave(this, false);
        m_CurrentStateTime = 0;
        m_CurrentState = next;
        // The last step on purpose: if OnEnter changes state again, that inner change completes
        // and nothing here overwrites it.
        next->OnEnter(this);
    }

private:
    static void CheckDataName(std::string_view name) {
        if (name.empty()) throw Platform::Exception("Data name is invalid.");
    }
    static void CheckStateType(const Platform::TypeInfo* stateType) {
        if (!stateType) throw Platform::Exception("State type is invalid.");
        if (!FsmState<T>::IsStateType(stateType))
            throw Platform::Exception("State type '" + stateType->FullName + "' is invalid.");
    }

    // Weak, so a machine does not keep its owner alive. Update does not look at it, so states go
    // on ticking after the owner is gone and must test Owner for null.
    std::weak_ptr<T> m_Owner;
    Platform::OrderedDict<std::type_index, StatePtr> m_States;
    // std::less<> allows lookups by string_view without building a string for each call.
    std::map<std::string, Platform::Value, std::less<>> m_Datas;
    bool m_HasDatas = false;  // the data table exists from the first SetData on
    StatePtr m_CurrentState;
    float m_CurrentStateTime = 0;
    // True from construction, so a pooled object that Create has not filled yet already reports
    // itself as destroyed.
    bool m_IsDestroyed = true;
};

template <class T>
void FsmState<T>::ChangeState(IFsm<T>* fsm, const Platform::TypeInfo* stateType) {
    if (!fsm) throw Platform::Exception("FSM is invalid.");
    if (!stateType) throw Platform::Exception("State type is invalid.");
    if (!IsStateType(stateType)) throw Platform::Exception("State type '" + stateType->FullName + "' is invalid.");
    // The by-record change is not part of IFsm, so the concrete machine is needed. Another
    // implementation of the interface is refused with the same text as null.
    auto* impl = dynamic_cast<Fsm<T>*>(fsm);
    if (!impl) throw Platform::Exception("FSM is invalid.");
    impl->ChangeState(stateType);
}

}  // namespace Corvane::Runtime
