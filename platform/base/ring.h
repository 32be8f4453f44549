// A first-in first-out ring that doubles when full and keeps its storage, so
// a steady stream of items allocates nothing. Items are taken and put at
// both ends; a slot given up is reset to T{}, so the ring keeps no
// references to items it has handed out.
//
//   Ring<int> r;  r.PushBack(1);  r.PushFront(0);  int first = r.PopFront();
//
// Not thread-safe. T must be default-constructible and movable.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Corvane::Platform {

template <class T>
class Ring {
public:
    static constexpr std::size_t kMinCapacity = 8;

    Ring() = default;

    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    std::size_t Capacity() const { return m_slots.size(); }

    // The i-th oldest item.
    T& operator[](std::size_t i) { return m_slots[Slot(i)]; }
    const T& operator[](std::size_t i) const { return m_slots[Slot(i)]; }
    T& Front() { return m_slots[m_head]; }
    const T& Front() const { return m_slots[m_head]; }
    T& Back() { return m_slots[Slot(m_size - 1)]; }
    const T& Back() const { return m_slots[Slot(m_size - 1)]; }

    void PushBack(const T& item) { PushBackAny(item); }
    void PushBack(T&& item) { PushBackAny(std::move(item)); }
    void PushFront(const T& item) { PushFrontAny(item); }
    void PushFront(T&& item) { PushFrontAny(std::move(item)); }
    // The ring must not be empty.
    T PopFront() {
        T item = std::move(m_slots[m_head]);
        m_slots[m_head] = T{};
        m_head = (m_head + 1) & Mask();
        --m_size;
        return item;
    }
    T PopBack() {
        --m_size;
        T item = std::move(m_slots[Slot(m_size)]);
        m_slots[Slot(m_size)] = T{};
        return item;
    }

    // Room for n items without growing; the capacity stays a power of two.
    void Reserve(std::size_t n) {
        if (n <= m_slots.size()) return;
        std::size_t cap = m_slots.empty() ? kMinCapacity : m_slots.size();
        while (cap < n) cap *= 2;
        std::vector<T> next(cap);
        for (std::size_t i = 0; i < m_size; ++i) next[i] = std::move(m_slots[Slot(i)]);
        m_slots = std::move(next);
        m_head = 0;
    }
    // Drops every item, keeping the storage.
    void Clear() {
        for (std::size_t i = 0; i < m_size; ++i) m_slots[Slot(i)] = T{};
        m_head = m_size = 0;
    }

private:
    template <class U>
    void PushBackAny(U&& item) {
        Reserve(m_size + 1);
        m_slots[Slot(m_size)] = std::forward<U>(item);
        ++m_size;
    }
    template <class U>
    void PushFrontAny(U&& item) {
        Reserve(m_size + 1);
        m_head = (m_head + m_slots.size() - 1) & Mask();
        m_slots[m_head] = std::forward<U>(item);
        ++m_size;
    }

    std::size_t Mask() const { return m_slots.size() - 1; }
    std::size_t Slot(std::size_t i) const { return (m_head + i) & Mask(); }

    std::vector<T> m_slots;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
};

}  // namespace Corvane::Platform
