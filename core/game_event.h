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
#include "platform/base/probe_table.h"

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
    using List = std::vector<Action>;

    EventInfo() : EventInfoBase(&s_Shape) {}

    // A callback added twice is held twice. A null callback counts but is never called.
    void AddAction(const Action& action) {
        if (action) {
            Mutable().push_back(action);
            Cache();
        }
        ++m_EventCount;
    }
    // Takes the last occurrence out.
    void RmvAction(const Action& action) {
        for (std::size_t i = _actions.size(); i-- > 0;) {
            if (_actions[i] == action) {
                List& list = Mutable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                Cache();
                --m_EventCount;
                return;
            }
        }
    }
    // Every listener in order of adding; null when there is none.
    const List* Actions() const { return _actions.empty() ? nullptr : &_actions; }

    // Calls the list as it stands now; a change made meanwhile moves the
    // walked buffer aside (kept until the send ends) and edits a copy.
    void Invoke(Args&... args) {
        const Action* list = m_Data;
        const std::size_t n = m_Count;
        if (n == 0) return;
        struct Busy {
            EventInfo& e;
            explicit Busy(EventInfo& x) : e(x) { ++e.m_Sending; }
            ~Busy() {
                if (--e.m_Sending == 0 && e.m_NeedSettle) e.Settle();
            }
        } busy(*this);
        for (std::size_t i = 0; i < n; ++i) list[i](args...);
    }

    void Clear() override {
        if (m_Sending) {
            m_Retired.push_back(std::move(_actions));
            m_NeedSettle = true;
        }
        _actions.clear();  // keeps its capacity for the next key
        Cache();
        m_EventCount = 0;
    }
    // A record freed while it sends goes back to its pool when the send ends.
    void Free() override {
        if (m_Sending) {
            m_FreeWhenIdle = shared_from_this();  // alive until the send ends
            m_NeedSettle = true;
        } else {
            EventInfoBase::Free();
        }
    }

    static const void* ShapeTag() { return &s_Shape; }

private:
    void Cache() {
        m_Data = _actions.data();
        m_Count = _actions.size();
    }
    List& Mutable() {
        if (m_Sending) {
            List copy = _actions;
            m_Retired.push_back(std::move(_actions));
            _actions = std::move(copy);
            m_NeedSettle = true;
        }
        return _actions;
    }
    void Settle() {
        m_NeedSettle = false;
        m_Retired.clear();
        if (std::shared_ptr<EventInfoBase> self = std::move(m_FreeWhenIdle)) MemoryPool::Release(std::move(self));
    }

    inline static const char s_Shape = 0;
    List _actions;
    const Action* m_Data = nullptr;  // _actions as the send loop reads it
    std::size_t m_Count = 0;
    std::vector<List> m_Retired;
    int m_Sending = 0;
    bool m_NeedSettle = false;  // retired lists or a pending free wait for the send's end
    std::shared_ptr<EventInfoBase> m_FreeWhenIdle;  // set when freed mid-send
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
    // Table of int keys: a send is one probe, no modulo.
    class IntTable {
    public:
        EventInfoBase* Find(std::int32_t key) const {
            // Sends tend to repeat a key: one remembered hit skips the probe.
            if (m_LastInfo && m_LastKey == key) return m_LastInfo;
            const std::shared_ptr<EventInfoBase>* found = m_Table.Find(key);
            if (!found || !*found) return nullptr;
            m_LastKey = key;
            m_LastInfo = found->get();
            return m_LastInfo;
        }
        std::shared_ptr<EventInfoBase>* Slot(std::int32_t key) { return m_Table.Find(key); }
        void Insert(std::int32_t key, std::shared_ptr<EventInfoBase> value) {
            m_LastInfo = nullptr;
            m_Table.Put(key, std::move(value));
        }
        void Erase(std::int32_t key) {
            m_LastInfo = nullptr;
            m_Table.Remove(key);
        }
        std::size_t Count() const { return m_Table.Count(); }
        template <class F>
        void ForEach(F&& f) {
            m_Table.ForEach([&](std::int32_t, std::shared_ptr<EventInfoBase>& value) { f(value); });
        }
        void Clear() {
            m_LastInfo = nullptr;
            m_Table.Clear();
        }

    private:
        struct KeyHash {
            std::size_t operator()(std::int32_t key) const { return static_cast<std::uint32_t>(key) * 2654435761u; }
        };
        Platform::ProbeTable<std::int32_t, std::shared_ptr<EventInfoBase>, KeyHash> m_Table;
        // Forgotten by every change of the table.
        mutable std::int32_t m_LastKey = 0;
        mutable EventInfoBase* m_LastInfo = nullptr;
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
        FreeRecord(std::move(taken));
    }

    template <class... Args>
    static void Call(EventInfoBase* info, Args&... args) {
        if (info->Shape() != EventInfo<Args...>::ShapeTag()) return;
        static_cast<EventInfo<Args...>*>(info)->Invoke(args...);
    }
    static void FreeRecord(std::shared_ptr<EventInfoBase> info) {
        if (info) info->Free();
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
