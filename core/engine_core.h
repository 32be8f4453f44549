// The second frame loop: logic systems with frame hooks, kept in a list by
// the component singleton EngineCore (on "EngineCore" under "EngineMgr"),
// which forwards its frame callbacks to each of them.
//
//   class AiSys : public BaseLogicSys<AiSys> { void OnUpdate() override; };
//   SceneSingleton<EngineCore>::Instance()->AddLogicSys(AiSys::Instance());
//
// Main thread only. Exceptions of a system's hook end that sweep for the frame
// (the frame loop writes them to the console).
#pragma once

#include <memory>
#include <vector>

#include "core/singleton_mgr.h"
#include "platform/base/statics.h"

namespace Corvane::Runtime {

class ILogicSys {
public:
    virtual ~ILogicSys() = default;
    // False refuses the addition to the core.
    virtual bool OnInit() = 0;
    virtual void OnDestroy() = 0;
    virtual void OnStart() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnLateUpdate() = 0;
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
    virtual void OnDrawDebug() = 0;
};

template <class T>
class BaseLogicSys : public ILogicSys {
public:
    static bool HasInstance() { return m_Instance != nullptr; }
    // Created with T's parameterless constructor at the first use.
    static const std::shared_ptr<T>& Instance() {
        if (!m_Instance) m_Instance = std::make_shared<T>();
        return m_Instance;
    }

    bool OnInit() override {
        if (!m_Instance) m_Instance = std::make_shared<T>();
        return true;
    }
    void OnStart() override {}
    void OnUpdate() override {}
    void OnLateUpdate() override {}
    void OnDestroy() override {}
    void OnPause() override {}
    void OnResume() override {}
    void OnDrawDebug() override {}

protected:
    BaseLogicSys() { (void)_resetHook; }

private:
    inline static std::shared_ptr<T> m_Instance;
    inline static const bool _resetHook = Platform::RegisterResetHook([] { m_Instance.reset(); });
};

class EngineCore : public SceneSingleton<EngineCore> {
public:
    static constexpr int DefaultDpi = 96;

    // False when already held or refused by its OnInit.
    bool AddLogicSys(const std::shared_ptr<ILogicSys>& logicSys);
    // OnDestroy, then removal; nothing when not held.
    void RemoveLogicSys(const std::shared_ptr<ILogicSys>& logicSys);
    bool ContainLogicSys(const std::shared_ptr<ILogicSys>& logicSys) const;
    void SetTargetFrameRate(int targetFrameRate);
    // Called by the game logic.
    void OnPause();
    void OnResume();
    // Called when debug overlays are drawn.
    void OnDrawDebug();

    const std::vector<std::shared_ptr<ILogicSys>>& LogicSystems() const { return m_LogicMgrList; }

    Platform::Routine Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

protected:
    void OnLoad() override;
    virtual void InitLibImp() {}
    virtual void RegisterAllSystem() {}

private:
    template <class F>
    void Sweep(F&& f);
    std::vector<std::shared_ptr<ILogicSys>> m_LogicMgrList;
};

}  // namespace Corvane::Runtime
