// A channel's receive ring: the I/O thread writes received bytes at the
// writer and publishes them once per read; the main thread cuts frames at the
// reader, in place, through IBlockBuffer. One producer, one consumer, no lock.
//
//   ReceiveRing ring(65536);
//   auto free = ring.FreeRegions();  n = recv(...);  ring.IncreaseWriterIndex(n);   // I/O thread
//   auto head = ring.ReadBytes(2);   ring.IncreaseReaderIndex(2);                     // main thread
//
// Positions count bytes since the start (64-bit), so a full ring is never
// mistaken for an empty one. Each side writes only its own position and reads
// the other's with acquire; bytes between the positions are never written
// while the reader may look at them. Producer calls: FreeRegions,
// GetCurrentCapacity, IncreaseWriterIndex, WriteAtEnd. Consumer calls:
// Held, ReadBytes, IncreaseReaderIndex, ResetIndex. ReadableBytes and the positions
// from any thread. Failures throw the same texts as BlockBuffer.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "net/block_buffer.h"
#include "platform/base/errors.h"

namespace Wirefold::Tcp {

class ReceiveRing final : public IBlockBuffer<std::uint8_t> {
public:
    explicit ReceiveRing(int capacity) {
        if (capacity <= 0) throw Corvane::Platform::Exception("capacity<=0");
        m_capacity = capacity;
        // A power-of-two capacity (the channels' 65,536) takes positions apart with a mask.
        m_mask = (capacity & (capacity - 1)) == 0 ? capacity - 1 : -1;
        m_buffer = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
        m_scratch = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    }

    std::uint8_t* Buffer() const override { return m_buffer.get(); }
    int TotalCapacity() const override { return m_capacity; }
    int ReaderIndex() const override { return Offset(ReadPosition()); }
    int WriterIndex() const override { return Offset(WritePosition()); }
    int ReadableBytes() const override { return static_cast<int>(WritePosition() - ReadPosition()); }

    // Bytes consumed and bytes published since the start.
    std::int64_t ReadPosition() const { return m_read.value.load(std::memory_order_acquire); }
    std::int64_t WritePosition() const { return m_write.value.load(std::memory_order_acquire); }
    int FreeBytes() const { return m_capacity - ReadableBytes(); }
    // Storage offset of a position.
    int Offset(std::int64_t position) const {
        return static_cast<int>(m_mask >= 0 ? position & m_mask : position % m_capacity);
    }

    // A view of length held bytes at the reader. A run that crosses the end of
    // the storage is copied into scratch space (the producer may be writing
    // beside it, so nothing is moved); the view lasts until the next ReadBytes.
    std::span<const std::uint8_t> ReadBytes(int length) override {
        if (length < 0 || length > HeldForReader(length)) ThrowOutOfRange();
        int at = ReaderIndex();
        if (length <= m_capacity - at) return {m_buffer.get() + at, static_cast<std::size_t>(length)};
        return Straddling(at, length);
    }

    // Consumer: the bytes held at the reader; the writer's position is read
    // again only when fewer than wanted were held when last seen.
    int Held(int wanted) { return HeldForReader(wanted); }

    // Producer: appends and publishes, wrapping at the end of the storage.
    void WriteAtEnd(std::span<const std::uint8_t> data, int sourceIndex, int sourceLength) override {
        BlockBuffer2<std::uint8_t>::CheckSource(data, sourceIndex, sourceLength);
        if (sourceLength > FreeBytes()) throw Corvane::Platform::Exception("length is short");
        auto regions = FreeRegions();
        const std::uint8_t* src = data.data() + sourceIndex;
        std::size_t first = std::min<std::size_t>(regions[0].size(), static_cast<std::size_t>(sourceLength));
        if (first > 0) std::memcpy(regions[0].data(), src, first);
        if (static_cast<std::size_t>(sourceLength) > first)
            std::memcpy(regions[1].data(), src + first, static_cast<std::size_t>(sourceLength) - first);
        Publish(sourceLength);
    }
    void WriteAtEnd(std::span<const std::uint8_t> data) override {
        if (data.empty()) throw Corvane::Platform::Exception("data null or empty");
        WriteAtEnd(data, 0, static_cast<int>(data.size()));
    }

    // Producer: contiguous free space from the writer.
    int GetCurrentCapacity() const override { return static_cast<int>(FreeRegions()[0].size()); }

    // Producer: the free space from the writer, up to the end of the storage
    // and then from its start; both empty when the ring is full.
    std::array<std::span<std::uint8_t>, 2> FreeRegions() const {
        int free = FreeBytes();
        int at = WriterIndex();
        int first = std::min(free, m_capacity - at);
        return {std::span<std::uint8_t>(m_buffer.get() + at, static_cast<std::size_t>(first)),
                std::span<std::uint8_t>(m_buffer.get(), static_cast<std::size_t>(free - first))};
    }

    // Producer: publishes length bytes written into the free regions.
    void IncreaseWriterIndex(int length) override {
        if (length < 0 || length > FreeBytes())
            throw Corvane::Platform::Exception("IncreaseWriterIndex buffer full, make a larger buffer");
        Publish(length);
    }

    // Consumer: gives length bytes back to the producer.
    void IncreaseReaderIndex(int length) override {
        if (length < 0 || length > HeldForReader(length)) ThrowReaderOverrun();
        m_read.value.store(m_read.value.load(std::memory_order_relaxed) + length, std::memory_order_release);
    }

    // Consumer: drops every held byte.
    void ResetIndex() override { m_read.value.store(WritePosition(), std::memory_order_release); }

    void Dispose() override {}

private:
    struct alignas(64) Position {
        std::atomic<std::int64_t> value{0};
    };

    // Bytes held as the reader last saw the writer, looking again only when
    // fewer than wanted: the writer's position lives on the other thread's line.
    int HeldForReader(int wanted) {
        std::int64_t read = m_read.value.load(std::memory_order_relaxed);
        if (m_seenWrite - read < wanted) m_seenWrite = WritePosition();
        return static_cast<int>(m_seenWrite - read);
    }
    [[noreturn, gnu::noinline]] static void ThrowOutOfRange() {
        throw Corvane::Platform::ArgumentOutOfRangeException("Specified argument was out of the range of valid values.",
                                                             "length");
    }
    [[noreturn, gnu::noinline]] static void ThrowReaderOverrun() {
        throw Corvane::Platform::Exception("IncreaseReaderIndex buffer full, make a larger buffer");
    }
    // A run crossing the end of the storage, copied into scratch space.
    [[gnu::noinline]] std::span<const std::uint8_t> Straddling(int at, int length) {
        int first = m_capacity - at;
        std::memcpy(m_scratch.get(), m_buffer.get() + at, static_cast<std::size_t>(first));
        std::memcpy(m_scratch.get() + first, m_buffer.get(), static_cast<std::size_t>(length - first));
        return {m_scratch.get(), static_cast<std::size_t>(length)};
    }
    void Publish(int length) {
        m_write.value.store(m_write.value.load(std::memory_order_relaxed) + length, std::memory_order_release);
    }

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::unique_ptr<std::uint8_t[]> m_scratch;  // consumer only
    std::int64_t m_seenWrite = 0;               // consumer only
    int m_capacity = 0;
    std::int64_t m_mask = -1;
    Position m_read;
    Position m_write;
};

}  // namespace Wirefold::Tcp
