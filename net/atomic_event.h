// An event whose callback list is replaced by compare-and-swap, so adding and
// removing callbacks never takes a lock; raising it calls the list as it
// stood when the call began. The raising thread keeps the list it last read
// and reads it again only after a change.
//
//   AtomicEvent<void(TcpConnection*)> Connected;
//   auto d = Connected += [](TcpConnection* c) { ... };   Connected -= d;   Connected.Invoke(conn);
//
// Add, Remove and Clear from any thread; Invoke from one thread at a time
// (the main thread). A callback's exception leaves Invoke; later callbacks do
// not run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/delegate.h"

namespace Wirefold::Tcp {

template <class Sig>
class AtomicEvent;

template <class... A>
class AtomicEvent<void(A...)> {
public:
    using DelegateType = Corvane::Platform::Delegate<void(A...)>;
    using List = std::vector<DelegateType>;

    // Returns the delegate so that a lambda added here can be removed later.
    DelegateType operator+=(const DelegateType& d) {
        Add(d);
        return d;
    }
    AtomicEvent& operator-=(const DelegateType& d) {
        Remove(d);
        return *this;
    }

    void Add(const DelegateType& d) {
        if (!d) return;
        auto cur = m_list.load();
        for (;;) {
            auto next = std::make_shared<List>(cur ? *cur : List{});
            next->push_back(d);
            if (m_list.compare_exchange_weak(cur, std::shared_ptr<const List>(std::move(next)))) {
                Changed();
                return;
            }
        }
    }
    // Removes the last equal callback.
    bool Remove(const DelegateType& d) {
        auto cur = m_list.load();
        for (;;) {
            if (!cur) return false;
            std::size_t i = cur->size();
            while (i > 0 && !((*cur)[i - 1] == d)) --i;
            if (i == 0) return false;
            auto next = std::make_shared<List>(*cur);
            next->erase(next->begin() + static_cast<std::ptrdiff_t>(i - 1));
            std::shared_ptr<const List> replacement;
            if (!next->empty()) replacement = std::move(next);
            if (m_list.compare_exchange_weak(cur, replacement)) {
                Changed();
                return true;
            }
        }
    }
    void Clear() {
        m_list.store(nullptr);
        Changed();
    }
    bool Empty() const { return m_list.load() == nullptr; }
    std::size_t Count() const {
        auto cur = m_list.load();
        return cur ? cur->size() : 0;
    }

    void Invoke(A... args) const {
        if (m_depth > 0) {
            // Raised from one of its own callbacks: the outer call keeps the cached list.
            auto snapshot = m_list.load();
            if (snapshot)
                for (auto& d : *snapshot) d(args...);
            return;
        }
        std::uint64_t version = m_version.load(std::memory_order_acquire);
        if (version != m_cachedVersion) {
            m_cached = m_list.load();
            m_cachedVersion = version;
        }
        if (!m_cached) return;
        struct Depth {
            int& depth;
            explicit Depth(int& d) : depth(d) { ++depth; }
            ~Depth() { --depth; }
        } depth(m_depth);
        for (auto& d : *m_cached) d(args...);
    }
    void operator()(A... args) const { Invoke(args...); }

private:
    void Changed() { m_version.fetch_add(1, std::memory_order_acq_rel); }

    std::atomic<std::shared_ptr<const List>> m_list;
    std::atomic<std::uint64_t> m_version{1};
    // The raising thread's copy of the list, as of m_cachedVersion.
    mutable std::shared_ptr<const List> m_cached;
    mutable std::uint64_t m_cachedVersion = 0;
    mutable int m_depth = 0;
};

}  // namespace Wirefold::Tcp
