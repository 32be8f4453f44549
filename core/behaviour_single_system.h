// Behaviour singletons: lazily created plain objects with start, update and
// end-of-frame hooks, driven by the logic system BehaviourSingleSystem in
// EngineCore. The first Instance of any of them creates the loop.
//
//   class Waves : public BehaviourSingleton<Waves> { void Update() override; };
//   Waves::Instance()->...;     // Awake now; Start and Update from the next sweep
//
// Main thread only. When the core is destroyed (a game restart) while
// singletons are registered, the system joins a new core in the next frame
// (or at the next Instance access, whichever comes first).
#pragma once

#include <memory>
#include <vector>

#include "core/engine_core.h"

namespace Corvane::Runtime {

class BaseBehaviourSingleton {
public:
    virtual ~BaseBehaviourSingleton() = default;
    // Set just before Start runs.
    bool IsStart = false;

    virtual void Active() {}
    virtual void Awake() {}
    virtual bool IsHaveLateUpdate() { return false; }
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void Destroy() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnDrawDebug() {}
};

class BehaviourSingleSystem : public BaseLogicSys<BehaviourSingleSystem> {
public:
    using Singleton = std::shared_ptr<BaseBehaviourSingleton>;

    // Joins the core (created when needed) unless it already did; true.
    bool CheckInstance();
    void RegSingleton(const Singleton& inst);
    // Takes it out of every list, then calls its Destroy.
    void UnRegSingleton(const Singleton& inst);

    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnDestroy() override;
    void OnPause() override;
    void OnResume() override;
    void OnDrawDebug() override;

    const std::vector<Singleton>& Registered() const { return m_listInst; }
    bool HadInstance() const { return _hadInstance; }

private:
    std::vector<Singleton> m_listInst;
    std::vector<Singleton> m_listStart;
    std::vector<Singleton> m_listUpdate;
    std::vector<Singleton> m_listLateUpdate;
    bool _hadInstance = false;
    bool _rejoinPending = false;
    static Platform::Routine Rejoin();
};

template <class T>
class BehaviourSingleton : public BaseBehaviourSingleton {
public:
    static T* Instance() {
        // Also after a restart: the loop must run under the new core.
        BehaviourSingleSystem::Instance()->CheckInstance();
        if (sInstance) return sInstance.get();
        auto inst = std::make_shared<T>();
        sInstance = inst;
        inst->Awake();
        RegSingleton(inst);
        return sInstance.get();
    }
    static const std::shared_ptr<T>& SharedInstance() { return sInstance; }
    static void RegSingleton(const std::shared_ptr<T>& inst) { BehaviourSingleSystem::Instance()->RegSingleton(inst); }

protected:
    BehaviourSingleton() { (void)_resetHook; }

private:
    inline static std::shared_ptr<T> sInstance;
    inline static const bool _resetHook = Platform::RegisterResetHook([] { sInstance.reset(); });
};

}  // namespace Corvane::Runtime
