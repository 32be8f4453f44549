/*
 * Keeps a list of logic systems and passes the component's frame callbacks on to them in the order
 * they were added. A system joins once its OnInit accepts it and leaves after its OnDestroy has
 * run. Start, Update and LateUpdate visit no more entries than the list had when the sweep began,
 * whereas pause, resume and debug drawing read the length again at each step and so also reach
 * systems added meanwhile.
 */
#include "core/engine_core.h"

#include <algorithm>

#include "platform/settings/frame_rate.h"

namespace Corvane::Runtime {

bool EngineCore::AddLogicSys(const std::shared_ptr<ILogicSys>& logicSys) {
    // Tested before OnInit so that a system already held is not initialised a second time. Null is
    // never in the list and is refused by the next line.
    if (ContainLogicSys(logicSys)) return false;
    if (!logicSys || !logicSys->OnInit()) return false;
    m_LogicMgrList.push_back(logicSys);
    return true;
}

void EngineCore::RemoveLogicSys(const std::shared_ptr<ILogicSys>& logicSys) {
    auto it = std::find(m_LogicMgrList.begin(), m_LogicMgrList.end(), logicSys);
    if (it == m_LogicMgrList.end()) return;
    // Keeps the system alive through its own OnDestroy and the erase, even if the list held the
    // last reference.
    std::shared_ptr<ILogicSys> held = *it;
    held->OnDestroy();
    // OnDestroy may have changed the list.
    it = std::find(m_LogicMgrList.begin(), m_LogicMgrList.end(), held);
    if (it != m_LogicMgrList.end()) m_LogicMgrList.erase(it);
}

bool EngineCore::ContainLogicSys(const std::shared_ptr<ILogicSys>& logicSys) const {
    return std::find(m_LogicMgrList.begin(), m_LogicMgrList.end(), logicSys) != m_LogicMgrList.end();
}

void EngineCore::SetTargetFrameRate(int targetFrameRate) { Platform::FrameRate::SetTarget(targetFrameRate); }

// The list's length at the start bounds the sweep; it stops early when the list shrank.
template <class F>
void EngineCore::Sweep(F&& f) {
    const std::size_t count = m_LogicMgrList.size();
    for (std::size_t i = 0; i < count && i < m_LogicMgrList.size(); ++i) {
        std::shared_ptr<ILogicSys> sys = m_LogicMgrList[i];  // alive through its own removal
        f(*sys);
    }
}

void EngineCore::OnPause() {
    for (std::size_t i = 0; i < m_LogicMgrList.size(); ++i) {
        std::shared_ptr<ILogicSys> sys = m_LogicMgrList[i];
        sys->OnPause();
    }
}

void EngineCore::OnResume() {
    for (std::size_t i = 0; i < m_LogicMgrList.size(); ++i) {
        std::shared_ptr<ILogicSys> sys = m_LogicMgrList[i];
        sys->OnResume();
    }
}

void EngineCore::OnDrawDebug() {
    for (std::size_t i = 0; i < m_LogicMgrList.size(); ++i) {
        std::shared_ptr<ILogicSys> sys = m_LogicMgrList[i];
        sys->OnDrawDebug();
    }
}

void EngineCore::OnLoad() {
    // Runs before RegisterAllSystem, so a derived core can rely on its library setup when it adds
    // systems.
    InitLibImp();
    RegisterAllSystem();
}

Platform::Routine EngineCore::Start() {
    Sweep([](ILogicSys& s) { s.OnStart(); });
    return {};
}

void EngineCore::Update() {
    Sweep([](ILogicSys& s) { s.OnUpdate(); });
}

void EngineCore::LateUpdate() {
    Sweep([](ILogicSys& s) { s.OnLateUpdate(); });
}

void EngineCore::OnDestroy() {
    // Works on a copy because a hook may add or remove systems, which would invalidate iterators
    // into the member list.
    std::vector<std::shared_ptr<ILogicSys>> systems = m_LogicMgrList;
    for (auto& sys : systems) sys->OnDestroy();
    SceneSingleton<EngineCore>::OnDestroy();
}

}  // namespace Corvane::Runtime
