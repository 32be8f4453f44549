// First-in first-out queue shared between threads.
//
//   ConcurrentQueue<PackMsg> q;  q.Enqueue(m);  PackMsg out;  while (q.TryDequeue(out)) ...
//
// Any thread.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace Wirefold::Tcp {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(std::move(item));
    }
    bool TryDequeue(T& out) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_items.empty()) return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        return true;
    }
    std::size_t Count() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }
    bool IsEmpty() const { return Count() == 0; }

private:
    mutable std::mutex m_lock;
    std::deque<T> m_items;
};

}  // namespace Wirefold::Tcp
