// Growable byte stream that sproto messages are encoded into. Poolable:
// Clear() rewinds it and keeps its storage.
//
//   auto s = MemoryPool::Acquire<Sproto::SprotoStream>();
//   s->Seek(0, Sproto::SeekOrigin::Begin);  int n = msg.encode(*s);  // s->Buffer()[0 .. n)
//
// Not thread-safe.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory_pool.h"
#include "platform/base/errors.h"

namespace Sproto {

enum class SeekOrigin { Begin, Current, End };

class SprotoStream : public Corvane::Runtime::IMemory {
public:
    SprotoStream() : m_buffer(128) {}

    std::uint8_t* Buffer() { return m_buffer.data(); }
    const std::uint8_t* Buffer() const { return m_buffer.data(); }
    int Position() const { return m_pos; }
    int Capacity() const { return static_cast<int>(m_buffer.size()); }

    int Seek(int offset, SeekOrigin origin) {
        int base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_pos : Capacity();
        long long next = static_cast<long long>(base) + offset;
        if (next < 0) throw Corvane::Platform::ArgumentOutOfRangeException("invalid seek position", "offset");
        Reserve(static_cast<std::size_t>(next));
        m_pos = static_cast<int>(next);
        return m_pos;
    }

    // Makes room for n more bytes at the position.
    void Expand(int n) { Reserve(static_cast<std::size_t>(m_pos) + static_cast<std::size_t>(n)); }

    void WriteByte(std::uint8_t b) {
        Expand(1);
        m_buffer[static_cast<std::size_t>(m_pos++)] = b;
    }
    void Write(const void* data, int n) {
        if (n <= 0) return;
        Expand(n);
        std::memcpy(m_buffer.data() + m_pos, data, static_cast<std::size_t>(n));
        m_pos += n;
    }

    void Clear() override { m_pos = 0; }

private:
    void Reserve(std::size_t n) {
        if (n > static_cast<std::size_t>(0x7fffffff)) throw Corvane::Platform::Exception("sproto stream too large");
        if (n <= m_buffer.size()) return;
        std::size_t cap = m_buffer.size();
        while (cap < n) cap *= 2;
        m_buffer.resize(cap);
    }

    std::vector<std::uint8_t> m_buffer;
    int m_pos = 0;
};

}  // namespace Sproto
