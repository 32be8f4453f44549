#include "core/game_event.h"

namespace Corvane::Runtime {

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
