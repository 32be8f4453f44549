// A ring of fixed capacity, filled and emptied at both ends; when full, a
// push at one end overwrites the item at the other end.
//
//   CircularBuffer<int> last(3);  last.PushBack(1); ... last.Front(); last.ToArray();
//
// Not thread-safe. Errors are Platform exceptions with fixed texts; nothing
// changes when one is thrown.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/errors.h"

namespace Corvane::Runtime {

template <class T>
class IReadOnlyList {
public:
    virtual ~IReadOnlyList() = default;
    virtual std::int32_t Count() const = 0;
    virtual const T& operator[](std::int32_t index) const = 0;
};

// _start is the slot of the front item and _end the slot after the back item, both wrapping at the
// capacity. The two are equal when the ring is empty and also when it is full, so only _count
// tells these apart. T needs a default value, because unused slots hold real objects.
template <class T>
class CircularBuffer : public IReadOnlyList<T> {
public:
    explicit CircularBuffer(std::int32_t capacity) : CircularBuffer(capacity, std::vector<T>{}) {}
    CircularBuffer(std::int32_t capacity, const std::vector<T>& items) : CircularBuffer(capacity, &items) {}
    // items may be null (an argument-null error).
    CircularBuffer(std::int32_t capacity, const std::vector<T>* items) {
        if (capacity < 1)
            throw Platform::ArgumentException("Circular buffer cannot have negative or zero capacity.", "capacity");
        if (!items) throw Platform::ArgumentNullException("Value cannot be null.", "items");
        // Compared in 64 bits so that a very large size is not cut down to a small or negative
        // 32-bit number before the test.
        if (static_cast<std::int64_t>(items->size()) > capacity)
            throw Platform::ArgumentException("Too many items to fit circular buffer", "items");
        // Every slot exists from here on and the vector is never resized, which is why Capacity
        // can be read from its size.
        _buffer.assign(static_cast<std::size_t>(capacity), T{});
        for (std::size_t i = 0; i < items->size(); ++i) _buffer[i] = (*items)[i];
        _count = static_cast<std::int32_t>(items->size());
        _start = 0;
        // A full ring wraps at once: 3 items in capacity 3 give _end 0, while 2 items give _end 2.
        _end = _count == capacity ? 0 : _count;
    }

    std::int32_t Capacity() const { return static_cast<std::int32_t>(_buffer.size()); }
    std::int32_t Count() const override { return _count; }
    bool IsFull() const { return _count == Capacity(); }
    bool IsEmpty() const { return _count == 0; }

    const T& operator[](std::int32_t index) const override { return _buffer[Slot(index)]; }
    T& operator[](std::int32_t index) { return _buffer[Slot(index)]; }

    const T& Front() const {
        ThrowIfEmpty("Cannot access an empty buffer.");
        return _buffer[_start];
    }
    const T& Back() const {
        ThrowIfEmpty("Cannot access an empty buffer.");
        // _end 0 means the back item sits in the last slot, so the capacity stands in for 0 before
        // 1 is taken off.
        return _buffer[(_end != 0 ? _end : Capacity()) - 1];
    }

    void PushBack(T item) {
        // When full, _end is also the front's slot, so the write replaces the oldest item and both
        // positions move on. Capacity 3 with 1, 2, 3 and both at 0: pushing 4 fills slot 0, both
        // become 1, and the ring reads 2, 3, 4.
        if (IsFull()) {
            _buffer[_end] = std::move(item);
            Increment(_end);
            _start = _end;
        } else {
            _buffer[_end] = std::move(item);
            Increment(_end);
            ++_count;
        }
    }
    void PushFront(T item) {
        // When full, the slot before the front holds the back item, which is overwritten. With 1,
        // 2, 3 from slot 0, pushing 0 moves _start and _end to 2 and the ring reads 0, 1, 2.
        if (IsFull()) {
            Decrement(_start);
            _end = _start;
            _buffer[_start] = std::move(item);
        } else {
            Decrement(_start);
            _buffer[_start] = std::move(item);
            ++_count;
        }
    }
    void PopBack() {
        ThrowIfEmpty("Cannot take elements from an empty buffer.");
        Decrement(_end);
        // Assigning a default value lets go of whatever the item held now, rather than when the
        // slot is next written.
        _buffer[_end] = T{};
        --_count;
    }
    void PopFront() {
        ThrowIfEmpty("Cannot take elements from an empty buffer.");
        _buffer[_start] = T{};
        Increment(_start);
        --_count;
    }
    // Resets the positions only. The old items stay in their slots, out of reach, until pushes
    // overwrite them or the buffer is destroyed.
    void Clear() {
        _start = 0;
        _end = 0;
        _count = 0;
    }

    std::vector<T> ToArray() const {
        std::vector<T> out;
        out.reserve(static_cast<std::size_t>(_count));
        for (const T& v : *this) out.push_back(v);
        return out;
    }

    // Reads the two spans fixed when it was made; it cannot be restarted.
    class Enumerator {
    public:
        // Keeps a plain pointer, so the buffer must outlive the enumerator.
        explicit Enumerator(const CircularBuffer& b) : m_buffer(&b) {}
        bool MoveNext() {
            // The spans are taken at the first MoveNext, so pushes made between construction and
            // that call are still seen. Later pushes and pops do not move the spans, though
            // Current reads whatever the slot holds by then.
            if (!m_begun) {
                m_begun = true;
                m_spans = m_buffer->Spans();
                m_span = 0;
                m_pos = m_spans[0].first;
            } else {
                ++m_pos;
            }
            // A loop, because either span can be empty. With spans {1, 3} and {0, 0} the positions
            // are 1 and 2; at 3 the first span is used up, the second has nothing, and the result
            // is false.
            while (m_span < 2 && m_pos >= m_spans[m_span].second) {
                if (++m_span < 2) m_pos = m_spans[m_span].first;
            }
            return m_span < 2;
        }
        // Valid only after a MoveNext that returned true.
        const T& Current() const { return m_buffer->_buffer[static_cast<std::size_t>(m_pos)]; }
        void Reset() { throw Platform::NotSupportedException(); }

    private:
        const CircularBuffer* m_buffer;
        std::vector<std::pair<std::int32_t, std::int32_t>> m_spans;
        int m_span = 0;
        std::int32_t m_pos = 0;
        bool m_begun = false;
    };
    Enumerator GetEnumerator() const { return Enumerator(*this); }

    class iterator {
    public:
        iterator(const CircularBuffer* b, bool end) : m_e(*b), m_end(end) {
            if (!m_end) m_end = !m_e.MoveNext();
        }
        const T& operator*() const { return m_e.Current(); }
        iterator& operator++() {
            m_end = !m_e.MoveNext();
            return *this;
        }
        // Compares only whether each side has finished, which is enough for a range-for loop; two
        // unfinished iterators count as equal wherever they stand.
        bool operator!=(const iterator& o) const { return m_end != o.m_end; }

    private:
        Enumerator m_e;
        bool m_end;
    };
    iterator begin() const { return iterator(this, false); }
    iterator end() const { return iterator(this, true); }

private:
    std::size_t Slot(std::int32_t index) const {
        if (IsEmpty())
            throw Platform::IndexOutOfRangeException("Cannot access index " + std::to_string(index) + ". Buffer is empty");
        if (index < 0 || index >= _count)
            throw Platform::IndexOutOfRangeException("Cannot access index " + std::to_string(index) +
                                                     ". Buffer size is " + std::to_string(_count));
        // Both parts are below the capacity, so one subtraction is enough to wrap. Capacity 5,
        // _start 3 and index 4 give 7, which becomes slot 2.
        std::int32_t slot = _start + index;
        if (slot >= Capacity()) slot -= Capacity();
        return static_cast<std::size_t>(slot);
    }
    void ThrowIfEmpty(const char* message) const {
        if (IsEmpty()) throw Platform::InvalidOperationException(message);
    }
    void Increment(std::int32_t& i) const {
        if (++i == Capacity()) i = 0;
    }
    void Decrement(std::int32_t& i) const {
        if (i == 0) i = Capacity();
        --i;
    }
    // [first, second) slot ranges: the items front first.
    std::vector<std::pair<std::int32_t, std::int32_t>> Spans() const {
        if (IsEmpty()) return {{0, 0}, {0, 0}};
        // Equal positions in a ring that is not empty mean it is full, and that case falls through
        // to the wrapped form: capacity 3 with both at 0 gives {0, 3} and {0, 0}.
        if (_start < _end) return {{_start, _end}, {0, 0}};
        return {{_start, Capacity()}, {0, _end}};
    }

    std::vector<T> _buffer;
    std::int32_t _end = 0;
    std::int32_t _count = 0;
    std::int32_t _start = 0;
};

}  // namespace Corvane::Runtime
