#include "core/behaviour_single_system.h"

#include <algorithm>

#include "platform/loop/routine.h"

namespace Corvane::Runtime {
namespace {

// Walks the entries present when the phase began; stops when the list shrank.
template <class F>
void SweepBounded(const std::vector<BehaviourSingleSystem::Singleton>& list, F&& f) {
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        BehaviourSingleSystem::Singleton s = list[i];
        f(*s);
    }
}

template <class F>
void SweepAll(const std::vector<BehaviourSingleSystem::Singleton>& list, F&& f) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        BehaviourSingleSystem::Singleton s = list[i];
        f(*s);
    }
}

}  // namespace

bool BehaviourSingleSystem::CheckInstance() {
    if (!_hadInstance) {
        Platform::Ref<EngineCore> core = SceneSingleton<EngineCore>::Instance();
        std::shared_ptr<BehaviourSingleSystem> self = Instance();
        if (!core->ContainLogicSys(self)) core->AddLogicSys(self);
        _hadInstance = true;
    }
    return true;
}

void BehaviourSingleSystem::RegSingleton(const Singleton& inst) {
    m_listInst.push_back(inst);
    m_listStart.push_back(inst);
}

void BehaviourSingleSystem::UnRegSingleton(const Singleton& inst) {
    if (!inst) return;
    for (auto* list : {&m_listInst, &m_listStart, &m_listUpdate, &m_listLateUpdate}) {
        auto it = std::find(list->begin(), list->end(), inst);
        if (it != list->end()) list->erase(it);
    }
    inst->Destroy();
}

void BehaviourSingleSystem::OnUpdate() {
    if (!m_listStart.empty()) {
        // Singletons registered during a Start are started in this same phase.
        for (std::size_t i = 0; i < m_listStart.size(); ++i) {
            Singleton s = m_listStart[i];
            s->IsStart = true;
            s->Start();
            m_listUpdate.push_back(s);
            if (s->IsHaveLateUpdate()) m_listLateUpdate.push_back(s);
        }
        m_listStart.clear();
    }
    SweepBounded(m_listUpdate, [](BaseBehaviourSingleton& s) { s.Update(); });
}

void BehaviourSingleSystem::OnLateUpdate() {
    SweepBounded(m_listLateUpdate, [](BaseBehaviourSingleton& s) { s.LateUpdate(); });
}

void BehaviourSingleSystem::OnDestroy() {
    SweepAll(m_listInst, [](BaseBehaviourSingleton& s) { s.Destroy(); });
    // The core that drove this system is going away (a restart, say). Without
    // this the singletons, and every frame timer, would never run again.
    _hadInstance = false;
    if (m_listInst.empty() || _rejoinPending) return;
    _rejoinPending = true;
    Platform::Routines::Start(Rejoin());
}

// Runs in the frame after the old core is gone (it is destroyed at the end of
// a frame), when a new core can be made.
Platform::Routine BehaviourSingleSystem::Rejoin() {
    co_await Platform::NextFrame();
    if (!HasInstance()) co_return;
    BehaviourSingleSystem& sys = *Instance();
    sys._rejoinPending = false;
    sys.CheckInstance();
}

void BehaviourSingleSystem::OnPause() {
    SweepAll(m_listInst, [](BaseBehaviourSingleton& s) { s.OnPause(); });
}

void BehaviourSingleSystem::OnResume() {
    SweepAll(m_listInst, [](BaseBehaviourSingleton& s) { s.OnResume(); });
}

void BehaviourSingleSystem::OnDrawDebug() {
    SweepAll(m_listInst, [](BaseBehaviourSingleton& s) { s.OnDrawDebug(); });
}

}  // namespace Corvane::Runtime
