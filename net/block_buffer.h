// Ring buffer with a reader and a writer index and a lock of its own. A channel
// receives socket data straight into Buffer() at WriterIndex() and its coder
// cuts frames out of it through IBlockBuffer.
//
//   BlockBuffer<std::uint8_t> ring(65536);
//   auto view = ring.ReadBytes(2);  ring.IncreaseReaderIndex(2);
//
// The ring counts the elements it holds, so a completely full ring is told
// apart from an empty one (equal indices alone would read as empty).
// Indices are atomics so that the lock-free reads are safe from any thread;
// in use one receive chain owns the ring at a time. Failures throw
// Corvane::Platform::Exception with the fixed texts below.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>

#include "platform/base/array_pool.h"
#include "net/block_buffer2.h"
#include "platform/base/errors.h"

namespace Wirefold::Tcp {

template <class T>
class IBlockBuffer {
public:
    virtual ~IBlockBuffer() = default;
    virtual T* Buffer() const = 0;
    virtual int TotalCapacity() const = 0;
    virtual int ReaderIndex() const = 0;
    virtual int WriterIndex() const = 0;
    virtual int ReadableBytes() const = 0;
    // A view of length held elements at the reader, valid until the next
    // operation that moves or overwrites the ring's data.
    virtual std::span<const T> ReadBytes(int length) = 0;
    virtual void WriteAtEnd(std::span<const T> data, int sourceIndex, int sourceLength) = 0;
    virtual void WriteAtEnd(std::span<const T> data) = 0;
    virtual int GetCurrentCapacity() const = 0;
    virtual void IncreaseWriterIndex(int length) = 0;
    virtual void IncreaseReaderIndex(int length) = 0;
    virtual void ResetIndex() = 0;
    virtual void Dispose() = 0;
};

template <class T>
class BlockBuffer : public IBlockBuffer<T> {
public:
    explicit BlockBuffer(int capacity) : _locker(std::make_unique<std::recursive_mutex>()) {
        if (capacity <= 0) throw Corvane::Platform::Exception("capacity<=0");
        m_TotalCapacity = capacity;
        m_Buffer = std::make_unique<T[]>(static_cast<std::size_t>(capacity));
    }

    T* Buffer() const override { return m_Buffer.get(); }
    int TotalCapacity() const override { return m_TotalCapacity; }
    int ReaderIndex() const override { return m_ReaderIndex.load(std::memory_order_acquire); }
    int WriterIndex() const override { return m_WriterIndex.load(std::memory_order_acquire); }
    int ReadableBytes() const override { return m_Count.load(std::memory_order_acquire); }

    std::span<const T> ReadBytes(int length) override {
        {
            std::lock_guard<std::recursive_mutex> lock(*_locker);
            int reader = ReaderIndex();
            if (length > 0 && static_cast<std::int64_t>(reader) + length > m_TotalCapacity) Straighten();
        }
        int reader = ReaderIndex();
        // Never hand out elements the ring does not hold.
        if (length < 0 || length > ReadableBytes() || static_cast<std::int64_t>(reader) + length > m_TotalCapacity)
            throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                                 "length");
        return std::span<const T>(m_Buffer.get() + reader, static_cast<std::size_t>(length));
    }

    void WriteAtEnd(std::span<const T> data, int sourceIndex, int sourceLength) override {
        BlockBuffer2<T>::CheckSource(data, sourceIndex, sourceLength);
        std::lock_guard<std::recursive_mutex> lock(*_locker);
        if (sourceLength > WriteableBytes()) throw Corvane::Platform::Exception("length is short");
        const T* src = data.data() + sourceIndex;
        int writer = WriterIndex();
        if (writer + sourceLength > m_TotalCapacity) {
            int first = m_TotalCapacity - writer;
            Copy(writer, src, first);
            Copy(0, src + first, sourceLength - first);
            m_WriterIndex.store(sourceLength - first, std::memory_order_release);
        } else {
            Copy(writer, src, sourceLength);
            m_WriterIndex.store(writer + sourceLength, std::memory_order_release);
        }
        m_Count.fetch_add(sourceLength, std::memory_order_acq_rel);
    }

    void WriteAtEnd(std::span<const T> data) override {
        if (data.empty()) throw Corvane::Platform::Exception("data null or empty");
        WriteAtEnd(data, 0, static_cast<int>(data.size()));
    }

    // Contiguous free space from the writer.
    int GetCurrentCapacity() const override {
        int reader = ReaderIndex();
        int writer = WriterIndex();
        int remain;
        if (ReadableBytes() >= m_TotalCapacity)
            remain = 0;
        else
            remain = (writer < reader ? reader : m_TotalCapacity) - writer;
        if (remain < 0) throw Corvane::Platform::Exception("remain<0");
        return remain;
    }

    // A positive length records that many written elements; a negative one
    // takes back the last written, except the wrap of a writer standing at the
    // end back to 0, which keeps what is held.
    void IncreaseWriterIndex(int length) override {
        int next;
        {
            std::lock_guard<std::recursive_mutex> lock(*_locker);
            int writer = WriterIndex();
            next = writer + length;
            if (next > m_TotalCapacity)
                throw Corvane::Platform::Exception("IncreaseWriterIndex buffer full, make a larger buffer");
            int count = ReadableBytes();
            bool wrap = writer == m_TotalCapacity && next == 0;
            int nextCount = wrap ? count : count + length;
            if (next < 0 || nextCount < 0 || nextCount > m_TotalCapacity)
                throw Corvane::Platform::Exception("IncreaseWriterIndex buffer full, make a larger buffer");
            m_WriterIndex.store(next, std::memory_order_release);
            m_Count.store(nextCount, std::memory_order_release);
        }
    }

    void IncreaseReaderIndex(int length) override {
        std::lock_guard<std::recursive_mutex> lock(*_locker);
        int reader = ReaderIndex();
        int next = reader + length;
        if (next > m_TotalCapacity)
            throw Corvane::Platform::Exception("IncreaseReaderIndex buffer full, make a larger buffer");
        int nextCount = ReadableBytes() - length;
        // Consuming more than is held would let stale bytes be read as data.
        if (next < 0 || nextCount < 0 || nextCount > m_TotalCapacity)
            throw Corvane::Platform::Exception("IncreaseReaderIndex buffer full, make a larger buffer");
        m_ReaderIndex.store(next, std::memory_order_release);
        m_Count.store(nextCount, std::memory_order_release);
    }

    void ResetIndex() override {
        std::lock_guard<std::recursive_mutex> lock(*_locker);
        m_ReaderIndex.store(0, std::memory_order_release);
        m_WriterIndex.store(0, std::memory_order_release);
        m_Count.store(0, std::memory_order_release);
    }

    // The storage stays.
    void Dispose() override {}

private:
    int WriteableBytes() const { return m_TotalCapacity - ReadableBytes(); }

    void Copy(int at, const T* src, int n) {
        if (n > 0) std::memcpy(m_Buffer.get() + at, src, sizeof(T) * static_cast<std::size_t>(n));
    }

    // Moves the held data so that it starts at 0 (caller holds the lock).
    void Straighten() {
        int reader = ReaderIndex();
        int count = ReadableBytes();
        int n = m_TotalCapacity - reader;
        if (count < n) n = count;  // the held run does not wrap
        int wrapped = count - n;   // elements at Buffer[0 .. wrapped)
        auto temp = Corvane::Platform::ArrayPool<T>::Shared().Rent(n);
        T* buf = m_Buffer.get();
        if (n > 0) std::memcpy(temp.data(), buf + reader, sizeof(T) * static_cast<std::size_t>(n));
        if (wrapped > 0) std::memmove(buf + n, buf, sizeof(T) * static_cast<std::size_t>(wrapped));
        if (n > 0) std::memcpy(buf, temp.data(), sizeof(T) * static_cast<std::size_t>(n));
        Corvane::Platform::ArrayPool<T>::Shared().Return(std::move(temp));
        m_ReaderIndex.store(0, std::memory_order_release);
        m_WriterIndex.store(count, std::memory_order_release);
    }

    std::unique_ptr<std::recursive_mutex> _locker;
    std::unique_ptr<T[]> m_Buffer;
    int m_TotalCapacity = 0;
    std::atomic<int> m_ReaderIndex{0};
    std::atomic<int> m_WriterIndex{0};
    std::atomic<int> m_Count{0};
};

}  // namespace Wirefold::Tcp
