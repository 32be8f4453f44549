// First-in first-out queue shared between threads. An empty queue is seen
// without taking the lock, and records move in batches, so a consumer that
// polls every frame costs the producer nothing. The items live in a ring that
// doubles when full and keeps its storage, so a steady stream of records
// allocates nothing (and frees nothing on the other thread).
//
//   ConcurrentQueue<PackMsg> q;  q.Enqueue(m);  PackMsg out;  while (q.TryDequeue(out)) ...
//
// Any thread. Unbounded. A slot given up is reset to T{}, so the queue keeps
// no references to items it has handed out.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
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
        Reserve(m_size + 1);
        m_ring[Slot(m_size)] = std::move(item);
        ++m_size;
        m_count.store(m_size, std::memory_order_release);
    }
    // Appends every item of batch, in order, and empties batch.
    void EnqueueAll(std::vector<T>& batch) {
        if (batch.empty()) return;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            Reserve(m_size + batch.size());
            for (auto& item : batch) {
                m_ring[Slot(m_size)] = std::move(item);
                ++m_size;
            }
            m_count.store(m_size, std::memory_order_release);
        }
        batch.clear();
    }
    bool TryDequeue(T& out) {
        if (m_count.load(std::memory_order_acquire) == 0) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_size == 0) return false;
        out = TakeFront();
        m_count.store(m_size, std::memory_order_release);
        return true;
    }
    // Moves up to max oldest items to the end of out; returns how many.
    std::size_t TryDequeueMany(std::vector<T>& out, std::size_t max) {
        if (m_count.load(std::memory_order_acquire) == 0) return 0;
        std::lock_guard<std::mutex> lock(m_lock);
        std::size_t n = std::min(max, m_size);
        for (std::size_t i = 0; i < n; ++i) out.push_back(TakeFront());
        m_count.store(m_size, std::memory_order_release);
        return n;
    }
    // Puts items back in front of the queue, keeping their order.
    template <class It>
    void PushFront(It first, It last) {
        if (first == last) return;
        std::lock_guard<std::mutex> lock(m_lock);
        auto k = static_cast<std::size_t>(std::distance(first, last));
        Reserve(m_size + k);
        m_head = (m_head + m_ring.size() - k) & (m_ring.size() - 1);
        for (std::size_t i = 0; i < k; ++i, ++first) m_ring[Slot(i)] = std::move(*first);
        m_size += k;
        m_count.store(m_size, std::memory_order_release);
    }
    std::size_t Count() const { return m_count.load(std::memory_order_acquire); }
    bool IsEmpty() const { return Count() == 0; }

private:
    // Position of the i-th oldest item (the capacity is a power of two).
    std::size_t Slot(std::size_t i) const { return (m_head + i) & (m_ring.size() - 1); }

    T TakeFront() {
        T item = std::move(m_ring[m_head]);
        m_ring[m_head] = T{};
        m_head = (m_head + 1) & (m_ring.size() - 1);
        --m_size;
        return item;
    }

    // Grows the ring to hold n items, keeping their order (caller holds the lock).
    void Reserve(std::size_t n) {
        if (n <= m_ring.size()) return;
        std::size_t cap = m_ring.empty() ? 64 : m_ring.size();
        while (cap < n) cap *= 2;
        std::vector<T> next(cap);
        for (std::size_t i = 0; i < m_size; ++i) next[i] = std::move(m_ring[Slot(i)]);
        m_ring = std::move(next);
        m_head = 0;
    }

    mutable std::mutex m_lock;
    std::vector<T> m_ring;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    std::atomic<std::size_t> m_count{0};
};

}  // namespace Wirefold::Tcp
