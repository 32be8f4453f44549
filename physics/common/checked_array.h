// CheckedArray and CheckedList: shape vertex storage whose indexer raises
// IndexOutOfRangeException instead of reading past the end.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

// Fixed-size and run-time-sized arrays whose indexers take a signed int and throw when it is out
// of range. Elements live inside the object, so copying one copies its elements. The pointers from
// data() bypass the check, so their users must keep to the length themselves.
template <class T, size_t N>
class CheckedArray {
public:
    T& operator[](int i) {
        // A negative index becomes a huge size_t, so one comparison covers both ends: -1 fails as
        // well as N.
        if (static_cast<size_t>(i) >= N) throw Corvane::Platform::IndexOutOfRangeException();
        return m_items[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const {
        if (static_cast<size_t>(i) >= N) throw Corvane::Platform::IndexOutOfRangeException();
        return m_items[static_cast<size_t>(i)];
    }
    static constexpr int Length() { return static_cast<int>(N); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }

private:
    std::array<T, N> m_items{};
};

// The length is set by the constructor or assign; a default-constructed list is empty and refuses
// every index.
template <class T>
class CheckedList {
public:
    CheckedList() = default;
    explicit CheckedList(size_t n) : m_items(n) {}

    T& operator[](int i) {
        if (i < 0 || static_cast<size_t>(i) >= m_items.size()) throw Corvane::Platform::IndexOutOfRangeException();
        return m_items[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const {
        if (i < 0 || static_cast<size_t>(i) >= m_items.size()) throw Corvane::Platform::IndexOutOfRangeException();
        return m_items[static_cast<size_t>(i)];
    }
    int Length() const { return static_cast<int>(m_items.size()); }
    bool empty() const { return m_items.empty(); }
    // clear alone would keep the capacity; shrink_to_fit asks for the memory back.
    void clear() { m_items.clear(); m_items.shrink_to_fit(); }
    void assign(size_t n, const T& v) { m_items.assign(n, v); }
    T* data() { return m_items.data(); }
    const T* data() const { return m_items.data(); }

private:
    std::vector<T> m_items;
};

}  // namespace Ostrel::Physics2D::Common
