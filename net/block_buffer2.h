// Linear fixed-capacity buffer: data is appended at the end and removed from
// the head by moving the rest down. A channel uses it as its send buffer.
//
//   BlockBuffer2<std::uint8_t> buf(65536);
//   buf.WriteAtEnd(bytes);  buf.ReadFromHead(sent, nullptr);
//
// Not locked: the owner serialises access. Failures throw
// Corvane::Platform::Exception with the fixed texts below; a refused write
// leaves the buffer as it was.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "platform/base/errors.h"

namespace Wirefold::Tcp {

template <class T>
class BlockBuffer2 {
    static_assert(std::is_trivially_copyable_v<T>, "BlockBuffer2 holds plain elements");

public:
    explicit BlockBuffer2(int capcity) {
        if (capcity <= 0) throw Corvane::Platform::Exception("capcity<=0");
        m_TotalCapcity = capcity;
        m_Buffer = std::make_unique<T[]>(static_cast<std::size_t>(capcity));
    }

    // Null once disposed.
    T* Buffer() const { return m_Buffer.get(); }
    int TotalCapcity() const { return m_TotalCapcity; }
    int Index() const { return m_Index; }

    void WriteAtEnd(std::span<const T> data, int sourceIndex, int sourceLength) {
        CheckSource(data, sourceIndex, sourceLength);
        if (static_cast<std::int64_t>(m_Index) + sourceLength > m_TotalCapcity)
            throw Corvane::Platform::Exception("buffer full, make a larger buffer");
        if (!m_Buffer) throw Corvane::Platform::NullReferenceException();
        if (sourceLength > 0)
            std::memcpy(m_Buffer.get() + m_Index, data.data() + sourceIndex, sizeof(T) * static_cast<std::size_t>(sourceLength));
        m_Index += sourceLength;
    }

    void WriteAtEnd(std::span<const T> data) {
        if (data.empty()) throw Corvane::Platform::Exception("data null or empty");
        WriteAtEnd(data, 0, static_cast<int>(data.size()));
    }

    // Copies the first count elements to data (when given) and moves the rest
    // down; Index stays.
    void TryReadFromHead(int count, T* data) {
        if (count <= 0) throw Corvane::Platform::Exception("count<=0");
        if (count > m_Index) throw Corvane::Platform::Exception("have no so many data");
        if (!m_Buffer) throw Corvane::Platform::NullReferenceException();
        if (data) std::memcpy(data, m_Buffer.get(), sizeof(T) * static_cast<std::size_t>(count));
        if (m_Index - count > 0)
            std::memmove(m_Buffer.get(), m_Buffer.get() + count, sizeof(T) * static_cast<std::size_t>(m_Index - count));
    }

    // Removes count elements from the head, copying them to data when given.
    void ReadFromHead(int count, T* data) {
        TryReadFromHead(count, data);
        DecreaseIndex(count);
    }

    int GetCurrentCapcity() const {
        int remain = m_TotalCapcity - m_Index;
        if (remain < 0) throw Corvane::Platform::Exception("remain<0");
        return remain;
    }

    void IncreaseIndex(int length) {
        if (static_cast<std::int64_t>(m_Index) + length > m_TotalCapcity)
            throw Corvane::Platform::Exception("buffer full, make a larger buffer");
        if (static_cast<std::int64_t>(m_Index) + length < 0) throw Corvane::Platform::Exception("Index < 0");
        m_Index += length;
    }

    void Dispose() { m_Buffer.reset(); }

    // Argument checks shared with the ring.
    static void CheckSource(std::span<const T> data, int sourceIndex, int sourceLength) {
        if (data.empty()) throw Corvane::Platform::Exception("data null or empty");
        if (sourceIndex < 0 || static_cast<std::size_t>(sourceIndex) >= data.size())
            throw Corvane::Platform::Exception("sourceIndex error");
        if (sourceLength < 0 || static_cast<std::size_t>(sourceLength) > data.size() - static_cast<std::size_t>(sourceIndex))
            throw Corvane::Platform::Exception("sourceLength error");
    }

private:
    void DecreaseIndex(int length) {
        if (m_Index - length < 0) throw Corvane::Platform::Exception("Index < 0");
        m_Index -= length;
    }

    std::unique_ptr<T[]> m_Buffer;
    int m_TotalCapcity = 0;
    int m_Index = 0;
};

}  // namespace Wirefold::Tcp
