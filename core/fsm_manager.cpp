/*
 * Looks up, ticks and shuts down the state machines held in one table keyed by owner type and
 * name. Both ways of destroying a single machine end in InternalDestroyFsm, which shuts it down
 * before its entry goes. A tick walks a copy of the table, so state code may create or destroy
 * machines while it runs.
 */
#include "core/fsm_manager.h"

#include "platform/loop/clock.h"

namespace Corvane::Runtime {
namespace {

void CheckOwnerType(const Platform::TypeInfo* ownerType) {
    if (!ownerType) throw Platform::Exception("Owner type is invalid.");
}

}  // namespace

bool FsmManager::HasFsm(const Platform::TypeInfo* ownerType, const std::string& name) const {
    CheckOwnerType(ownerType);
    return m_Fsms.ContainsKey(TypeNamePair(ownerType, name));
}

std::shared_ptr<FsmBase> FsmManager::GetFsm(const Platform::TypeInfo* ownerType, const std::string& name) const {
    CheckOwnerType(ownerType);
    const std::shared_ptr<FsmBase>* fsm = m_Fsms.Find(TypeNamePair(ownerType, name));
    return fsm ? *fsm : nullptr;
}

std::vector<std::shared_ptr<FsmBase>> FsmManager::GetAllFsms() const {
    std::vector<std::shared_ptr<FsmBase>> out;
    out.reserve(m_Fsms.Count());
    for (auto& [key, fsm] : m_Fsms) out.push_back(fsm);
    return out;
}

void FsmManager::GetAllFsms(std::vector<std::shared_ptr<FsmBase>>* results) const {
    if (!results) throw Platform::Exception("Results is invalid.");
    results->clear();
    for (auto& [key, fsm] : m_Fsms) results->push_back(fsm);
}

bool FsmManager::DestroyFsm(const Platform::TypeInfo* ownerType, const std::string& name) {
    CheckOwnerType(ownerType);
    return InternalDestroyFsm(TypeNamePair(ownerType, name));
}

bool FsmManager::DestroyFsm(const std::shared_ptr<FsmBase>& fsm) {
    if (!fsm) throw Platform::Exception("FSM is invalid.");
    return InternalDestroyFsm(fsm->Key());
}

bool FsmManager::InternalDestroyFsm(const TypeNamePair& key) {
    std::shared_ptr<FsmBase>* found = m_Fsms.Find(key);
    if (!found) return false;
    // Held by value because code run by Shutdown may change the table and leave found dangling.
    // The entry stays until Shutdown returns, so its key is still taken meanwhile, and an
    // exception from Shutdown leaves it in place.
    std::shared_ptr<FsmBase> fsm = *found;
    fsm->Shutdown();
    return m_Fsms.Remove(key);
}

void FsmManager::OnUpdate() { Tick(Platform::Clock::DeltaTime(), Platform::Clock::UnscaledDeltaTime()); }

void FsmManager::Tick(float elapseSeconds, float realElapseSeconds) {
    m_TempFsms.clear();
    if (m_Fsms.Count() == 0) return;
    // A machine created during the updates below is not in this copy and gets its first update on
    // the next tick. If serial 7 is copied here and the machine carries 8 when its turn comes, it
    // is skipped.
    for (auto& [key, fsm] : m_Fsms) m_TempFsms.emplace_back(fsm, fsm->m_Serial);
    for (auto& [fsm, serial] : m_TempFsms) {
        // Destroyed during this tick, or destroyed and handed out again.
        if (fsm->IsDestroyed() || fsm->m_Serial != serial) continue;
        fsm->Update(elapseSeconds, realElapseSeconds);
    }
    m_TempFsms.clear();  // keeps no machine alive between ticks
}

void FsmManager::Destroy() {
    for (auto& [key, fsm] : m_Fsms) fsm->Shutdown();
    m_Fsms.Clear();
    m_TempFsms.clear();
}

}  // namespace Corvane::Runtime
