// First-in first-out queue shared between threads. An empty queue is seen
// without taking the lock, and records move in batches, so a consumer that
// polls every frame costs the producer nothing.
//
//   ConcurrentQueue<PackMsg> q;  q.Enqueue(m);  PackMsg out;  while (q.TryDequeue(out)) ...
//
// Any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

namespace Wirefold::Tcp {

template <class T>
class ConcurrentQueue {
public:
    void Enqueue(T item) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.push_back(std::move(item));
        m_count.store(m_items.size(), std::memory_order_release);
    }
    // Appends every item of batch, in order, and empties batch.
    void EnqueueAll(std::vector<T>& batch) {
        if (batch.empty()) return;
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& item : batch) m_items.push_back(std::move(item));
        m_count.store(m_items.size(), std::memory_order_release);
        batch.clear();
    }
    bool TryDequeue(T& out) {
        if (m_count.load(std::memory_order_acquire) == 0) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_items.empty()) return false;
        out = std::move(m_items.front());
        m_items.pop_front();
        m_count.store(m_items.size(), std::memory_order_release);
        return true;
    }
    // Moves up to max oldest items to the end of out; returns how many.
    std::size_t TryDequeueMany(std::vector<T>& out, std::size_t max) {
        if (m_count.load(std::memory_order_acquire) == 0) return 0;
        std::lock_guard<std::mutex> lock(m_lock);
        std::size_t n = std::min(max, m_items.size());
        for (std::size_t i = 0; i < n; ++i) {
            out.push_back(std::move(m_items.front()));
            m_items.pop_front();
        }
        m_count.store(m_items.size(), std::memory_order_release);
        return n;
    }
    // Puts items back in front of the queue, keeping their order.
    template <class It>
    void PushFront(It first, It last) {
        if (first == last) return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.insert(m_items.begin(), std::make_move_iterator(first), std::make_move_iterator(last));
        m_count.store(m_items.size(), std::memory_order_release);
    }
    std::size_t Count() const { return m_count.load(std::memory_order_acquire); }
    bool IsEmpty() const { return Count() == 0; }

private:
    mutable std::mutex m_lock;
    std::deque<T> m_items;
    std::atomic<std::size_t> m_count{0};
};

}  // namespace Wirefold::Tcp
