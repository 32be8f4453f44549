#include "core/game_event.h"

namespace Corvane::Runtime {

std::shared_ptr<EventInfoBase>* GameEvent::IntTable::Slot(std::int32_t key) {
    if (m_Entries.empty()) return nullptr;
    for (std::size_t i = Index(key);; i = (i + 1) & m_Mask) {
        Entry& e = m_Entries[i];
        if (!e.used) return nullptr;
        if (e.key == key) return &e.value;
    }
}

void GameEvent::IntTable::Grow() {
    m_LastInfo = nullptr;
    std::vector<Entry> old = std::move(m_Entries);
    m_Entries.assign(old.empty() ? 16 : old.size() * 2, Entry{});
    m_Mask = m_Entries.size() - 1;
    m_Count = 0;
    for (Entry& e : old)
        if (e.used) Insert(e.key, std::move(e.value));
}

void GameEvent::IntTable::Insert(std::int32_t key, std::shared_ptr<EventInfoBase> value) {
    m_LastInfo = nullptr;
    // Kept at most half full so probes stay short.
    if ((m_Count + 1) * 2 > m_Entries.size()) Grow();
    std::size_t i = Index(key);
    while (m_Entries[i].used) i = (i + 1) & (m_Entries.size() - 1);
    m_Entries[i].key = key;
    m_Entries[i].used = true;
    m_Entries[i].value = std::move(value);
    ++m_Count;
}

void GameEvent::IntTable::Erase(std::int32_t key) {
    m_LastInfo = nullptr;
    if (m_Entries.empty()) return;
    const std::size_t mask = m_Mask;
    std::size_t i = Index(key);
    while (true) {
        if (!m_Entries[i].used) return;
        if (m_Entries[i].key == key) break;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion: later entries of the probe run move up, no tombstones.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; m_Entries[j].used; j = (j + 1) & mask) {
        std::size_t home = Index(m_Entries[j].key);
        bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
        if (movable) {
            m_Entries[hole] = std::move(m_Entries[j]);
            m_Entries[j] = Entry{};
            hole = j;
        }
    }
    m_Entries[hole] = Entry{};
    --m_Count;
}

void GameEvent::IntTable::Clear() {
    m_LastInfo = nullptr;
    for (Entry& e : m_Entries) e = Entry{};
    m_Count = 0;
}

void GameEvent::Clear() {
    _eventDic.ForEach([](std::shared_ptr<EventInfoBase>& info) { FreeRecord(std::move(info)); });
    m_eventStrDic.ForEach([](std::shared_ptr<EventInfoBase>& info) { FreeRecord(std::move(info)); });
    _eventDic.Clear();
    m_eventStrDic.Clear();
}

void GameEventMgr::Init() {
    TSingleton<GameEventMgr>::Init();
    _gameEvent = MemoryPool::Acquire<GameEvent>();
}

void GameEventMgr::OnRelease() {
    // The pool clears the bus and may hand it to someone else: forget it.
    if (_gameEvent) MemoryPool::Release(std::move(_gameEvent));
    _gameEvent.reset();
}

}  // namespace Corvane::Runtime
