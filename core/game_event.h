// The event bus: listeners keyed by an int id (0 to 5 arguments) or by a
// string (0 to 3 arguments); a send calls every listener of its key, in
// order of adding, on the caller's thread. One key keeps one argument shape
// while it has listeners.
//
//   auto d = Delegate<void(int)>([](int hp) { ... });
//   GameEventMgr::Instance()->AddEventListener<int>(kHpChanged, d);
//   GameEventMgr::Instance()->Send<int>(kHpChanged, 42);
//
// Main thread only. Add or remove with another shape than the bound one
// throws Platform::Exception; a send of another shape is ignored. A
// listener's exception reaches the sender.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/memory_pool.h"
#include "core/singleton.h"
#include "platform/base/delegate.h"

namespace Corvane::Runtime {

class IEventInfo {
public:
    virtual ~IEventInfo() = default;
    // Gives the record back to its pool.
    virtual void Free() = 0;
};

// Common part of the listener records of every shape.
class EventInfoBase : public IEventInfo, public IMemory, public std::enable_shared_from_this<EventInfoBase> {
public:
    std::int32_t EventCount() const { return m_EventCount; }
    void SetEventCount(std::int32_t count) { m_EventCount = count; }
    void Free() override { MemoryPool::Release(shared_from_this()); }
    // Identity of the record class (arity and argument types).
    const void* Shape() const { return m_Shape; }

protected:
    explicit EventInfoBase(const void* shape) : m_Shape(shape) {}
    std::int32_t m_EventCount = 0;

private:
    const void* m_Shape;
};

// Listener record of one key for listeners taking Args.
template <class... Args>
class EventInfo final : public EventInfoBase {
public:
    using Action = Platform::Delegate<void(Args...)>;
    using Actions_t = Platform::MulticastDelegate<void(Args...)>;

    EventInfo() : EventInfoBase(&s_Shape) {}

    // A callback added twice is held twice. A null callback counts but is never called.
    void AddAction(const Action& action) {
        _actions.Add(action);
        ++m_EventCount;
    }
    void RmvAction(const Action& action) {
        if (_actions.Remove(action)) --m_EventCount;
    }
    const Actions_t& Actions() const { return _actions; }
    void Clear() override {
        _actions.Clear();
        m_EventCount = 0;
    }

    static const void* ShapeTag() { return &s_Shape; }

private:
    inline static const char s_Shape = 0;
    Actions_t _actions;
};

class GameEvent : public IMemory {
public:
    template <class... Args>
    using Action = Platform::Delegate<void(Args...)>;

    template <class... Args>
    void AddEventListener(std::int32_t eventType, std::type_identity_t<Action<Args...>> handler) {
        static_assert(sizeof...(Args) <= 5, "int keys take 0 to 5 arguments");
        Add<Args...>(_eventDic, eventType, handler);
    }
    template <class... Args>
    void AddEventListener(std::string_view eventType, std::type_identity_t<Action<Args...>> handler) {
        static_assert(sizeof...(Args) <= 3, "string keys take 0 to 3 arguments");
        Add<Args...>(m_eventStrDic, eventType, handler);
    }
    template <class... Args>
    void RemoveEventListener(std::int32_t eventType, std::type_identity_t<Action<Args...>> handler) {
        static_assert(sizeof...(Args) <= 5, "int keys take 0 to 5 arguments");
        Remove<Args...>(_eventDic, eventType, handler);
    }
    template <class... Args>
    void RemoveEventListener(std::string_view eventType, std::type_identity_t<Action<Args...>> handler) {
        static_assert(sizeof...(Args) <= 3, "string keys take 0 to 3 arguments");
        Remove<Args...>(m_eventStrDic, eventType, handler);
    }
    // Argument types are deduced unless given: Send<std::string>(id, "text").
    template <class... Args>
    void Send(std::int32_t eventType, Args... args) {
        static_assert(sizeof...(Args) <= 5, "int keys take 0 to 5 arguments");
        if (EventInfoBase* info = _eventDic.Find(eventType)) Call<Args...>(info, args...);
    }
    template <class... Args>
    void Send(std::string_view eventType, Args... args) {
        static_assert(sizeof...(Args) <= 3, "string keys take 0 to 3 arguments");
        if (EventInfoBase* info = m_eventStrDic.Find(eventType)) Call<Args...>(info, args...);
    }

    // Frees every record and empties both tables.
    void Clear() override;
    void Destroy() { Clear(); }

    std::size_t IntKeyCount() const { return _eventDic.Count(); }
    std::size_t StringKeyCount() const { return m_eventStrDic.Count(); }

private:
    // Open-addressing table of int keys: a send is one probe, no modulo.
    class IntTable {
    public:
        EventInfoBase* Find(std::int32_t key) const;
        std::shared_ptr<EventInfoBase>* Slot(std::int32_t key);
        void Insert(std::int32_t key, std::shared_ptr<EventInfoBase> value);
        void Erase(std::int32_t key);
        std::size_t Count() const { return m_Count; }
        template <class F>
        void ForEach(F&& f) {
            for (auto& e : m_Entries)
                if (e.used) f(e.value);
        }
        void Clear();

    private:
        struct Entry {
            std::int32_t key = 0;
            bool used = false;
            std::shared_ptr<EventInfoBase> value;
        };
        std::size_t Index(std::int32_t key) const {
            return (static_cast<std::uint32_t>(key) * 2654435761u) & (m_Entries.size() - 1);
        }
        void Grow();
        std::vector<Entry> m_Entries;
        std::size_t m_Count = 0;
    };

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    class StringTable {
    public:
        EventInfoBase* Find(std::string_view key) const {
            auto it = m_Map.find(key);
            return it == m_Map.end() ? nullptr : it->second.get();
        }
        std::shared_ptr<EventInfoBase>* Slot(std::string_view key) {
            auto it = m_Map.find(key);
            return it == m_Map.end() ? nullptr : &it->second;
        }
        void Insert(std::string_view key, std::shared_ptr<EventInfoBase> value) {
            m_Map.emplace(std::string(key), std::move(value));
        }
        void Erase(std::string_view key) {
            auto it = m_Map.find(key);
            if (it != m_Map.end()) m_Map.erase(it);
        }
        std::size_t Count() const { return m_Map.size(); }
        template <class F>
        void ForEach(F&& f) {
            for (auto& [k, v] : m_Map) f(v);
        }
        void Clear() { m_Map.clear(); }

    private:
        std::unordered_map<std::string, std::shared_ptr<EventInfoBase>, StringHash, std::equal_to<>> m_Map;
    };

    template <class... Args, class Table, class Key>
    static void Add(Table& table, const Key& key, const Action<Args...>& handler) {
        if (std::shared_ptr<EventInfoBase>* found = table.Slot(key)) {
            if ((*found)->Shape() != EventInfo<Args...>::ShapeTag())
                throw Platform::Exception("The Same GameEventId AddEventListener Need Same Args");
            static_cast<EventInfo<Args...>*>(found->get())->AddAction(handler);
            return;
        }
        std::shared_ptr<EventInfo<Args...>> info = MemoryPool::Acquire<EventInfo<Args...>>();
        info->AddAction(handler);
        table.Insert(key, std::move(info));
    }

    template <class... Args, class Table, class Key>
    static void Remove(Table& table, const Key& key, const Action<Args...>& handler) {
        if (!handler) return;
        std::shared_ptr<EventInfoBase>* found = table.Slot(key);
        if (!found) return;
        if ((*found)->Shape() != EventInfo<Args...>::ShapeTag())
            throw Platform::Exception("The Same GameEventId RemoveEventListener Need Same Args");
        auto* info = static_cast<EventInfo<Args...>*>(found->get());
        info->RmvAction(handler);
        if (info->EventCount() > 0) return;
        std::shared_ptr<EventInfoBase> taken = std::move(*found);
        table.Erase(key);
        MemoryPool::Release(std::move(taken));
    }

    template <class... Args>
    static void Call(EventInfoBase* info, Args&... args) {
        if (info->Shape() != EventInfo<Args...>::ShapeTag()) return;
        static_cast<EventInfo<Args...>*>(info)->Actions().Invoke(args...);
    }

    IntTable _eventDic;
    StringTable m_eventStrDic;
};

// The process-wide bus, a registry singleton of the host. After its release
// every call does nothing: its bus went back to the pool.
class GameEventMgr : public TSingleton<GameEventMgr> {
public:
    template <class... Args>
    using Action = Platform::Delegate<void(Args...)>;

    GameEventMgr() = default;

    template <class... Args>
    void AddEventListener(std::int32_t eventType, std::type_identity_t<Action<Args...>> handler) {
        if (_gameEvent) _gameEvent->AddEventListener<Args...>(eventType, handler);
    }
    template <class... Args>
    void AddEventListener(std::string_view eventType, std::type_identity_t<Action<Args...>> handler) {
        if (_gameEvent) _gameEvent->AddEventListener<Args...>(eventType, handler);
    }
    template <class... Args>
    void RemoveEventListener(std::int32_t eventType, std::type_identity_t<Action<Args...>> handler) {
        if (_gameEvent) _gameEvent->RemoveEventListener<Args...>(eventType, handler);
    }
    template <class... Args>
    void RemoveEventListener(std::string_view eventType, std::type_identity_t<Action<Args...>> handler) {
        if (_gameEvent) _gameEvent->RemoveEventListener<Args...>(eventType, handler);
    }
    template <class... Args>
    void Send(std::int32_t eventType, Args... args) {
        if (_gameEvent) _gameEvent->Send<Args...>(eventType, std::move(args)...);
    }
    template <class... Args>
    void Send(std::string_view eventType, Args... args) {
        if (_gameEvent) _gameEvent->Send<Args...>(eventType, std::move(args)...);
    }
    void Clear() {
        if (_gameEvent) _gameEvent->Clear();
    }

    void Active() override { TSingleton<GameEventMgr>::Active(); }

    // The bus in use; null before Init and after release.
    const std::shared_ptr<GameEvent>& Bus() const { return _gameEvent; }

protected:
    void Init() override;
    void OnRelease() override;

private:
    friend class TSingleton<GameEventMgr>;
    std::shared_ptr<GameEvent> _gameEvent;
};

}  // namespace Corvane::Runtime
