// The script pack cache: the five packs "Src/data_0.bytes" .. "Src/data_4.bytes"
// are read once, every script in them is indexed by name (a later entry and a
// later pack win), and a script's bytes are handed out as a view into its pack.
//
//   LuaCache::LoadSync();                          // host start: index on a worker
//   LuaCache::Load();                              // script loader: wait or index here
//   auto view = LuaCache::ReadAllBytes("main.lua", 0);
//
// Pack format: int32 header (skipped), then until the end: name length as a
// 7-bit varint (1..5 bytes), the UTF-8 name, int32 content length L, L bytes.
// Thread-safe: one lock covers indexing runs and reads; Load never holds it
// while it waits for the worker. The worker is owned and joined.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "loading/crypto.h"
#include "platform/base/errors.h"
#include "platform/base/probe_table.h"

namespace Corvane::Runtime {

class LuaCache {
public:
    struct LuaFileInfo {
        std::int32_t start = 0;
        std::int32_t length = 0;
        const Bytes* data = nullptr;  // the whole pack, shared by its entries and kept by the index
    };

    // Scripts by name over packs kept in memory. Names are views into their
    // packs, so indexing copies nothing but the table nodes.
    class PackIndex {
    public:
        PackIndex() { m_table.Reserve(kReserved); }
        // Indexes a pack; on a malformed field throws, keeping what was read before.
        void AddPack(std::shared_ptr<const Bytes> pack);
        const LuaFileInfo* Find(std::string_view name) const;
        // The pack that holds an entry (keeps a view alive).
        std::shared_ptr<const Bytes> Owner(const Bytes* data) const;
        std::size_t Size() const { return m_table.Count(); }
        void Clear();

    private:
        static constexpr std::size_t kReserved = 4096;  // entries before the first growth

        std::vector<std::shared_ptr<const Bytes>> m_packs;
        Platform::ProbeTable<std::string_view, LuaFileInfo> m_table;
    };

    // A read-only view that keeps its pack alive.
    struct ByteView {
        std::shared_ptr<const Bytes> owner;
        std::span<const std::uint8_t> bytes;
        std::size_t size() const { return bytes.size(); }
        bool empty() const { return bytes.empty(); }
    };

    static void LoadSync();
    static void Load();
    // The content of a script from `offset` to its end; empty for an unknown
    // name. Throws ArgumentOutOfRangeException for an offset outside [0, length]
    // or an entry whose content runs past the end of its pack.
    static ByteView ReadAllBytes(std::string_view filePath, std::int32_t offset);
    static bool Initialized();

    static constexpr int kPackCount = 5;

    // Indexes one pack into `index` (exposed for the fuzz target and the
    // benchmark). Throws on the first malformed field; entries read before it stay.
    template <class Sink>
    static void IndexPack(const std::shared_ptr<const Bytes>& pack, Sink&& add);

    // Entry count (takes the lock).
    static std::size_t Count();
    // Joins the worker, if any (host shut-down).
    static void JoinWorker();
    // Whether a worker is recorded and not yet cleared.
    static bool HasTask();

private:
    static void _InternalLoad();
};

namespace LuaPack {
[[noreturn]] inline void ThrowPastEnd() {
    throw Corvane::Platform::IOException("Unable to read beyond the end of the stream.");
}
// Reads the unsigned base-128 name length at pos; throws FormatException
// beyond 5 bytes and IOException past the end.
inline std::uint64_t ReadNameLength(std::span<const std::uint8_t> data, std::size_t& pos) {
    std::uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
        if (pos >= data.size()) ThrowPastEnd();
        std::uint8_t b = data[pos++];
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return value;
    }
    throw Corvane::Platform::FormatException("Too many bytes in what should have been a 7-bit encoded integer.");
}
}  // namespace LuaPack

template <class Sink>
void LuaCache::IndexPack(const std::shared_ptr<const Bytes>& pack, Sink&& add) {
    std::span<const std::uint8_t> data(*pack);
    if (data.size() < 4) LuaPack::ThrowPastEnd();
    std::size_t pos = 4;
    while (pos < data.size()) {
        std::uint64_t nameLength = LuaPack::ReadNameLength(data, pos);
        if (nameLength > data.size() - pos) LuaPack::ThrowPastEnd();
        std::string_view name(reinterpret_cast<const char*>(data.data() + pos), static_cast<std::size_t>(nameLength));
        pos += static_cast<std::size_t>(nameLength);
        if (data.size() - pos < 4) LuaPack::ThrowPastEnd();
        std::int32_t length = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[pos]) |
                                                        static_cast<std::uint32_t>(data[pos + 1]) << 8 |
                                                        static_cast<std::uint32_t>(data[pos + 2]) << 16 |
                                                        static_cast<std::uint32_t>(data[pos + 3]) << 24);
        pos += 4;
        if (length < 0) throw Corvane::Platform::ArgumentOutOfRangeException("Non-negative number required.", "count");
        // A pack larger than 2 GiB cannot be addressed by the 32-bit start.
        if (pos > 0x7FFFFFFFu) LuaPack::ThrowPastEnd();
        // The next entry's header is far away in a large pack: start fetching it
        // while this entry is stored.
        if (static_cast<std::uint64_t>(length) < data.size() - pos) __builtin_prefetch(data.data() + pos + length);
        add(name, LuaFileInfo{static_cast<std::int32_t>(pos), length, pack.get()});
        // Content reaching past the end is stored as read and ends the pack.
        if (static_cast<std::uint64_t>(length) >= data.size() - pos) break;
        pos += static_cast<std::size_t>(length);
    }
}

}  // namespace Corvane::Runtime
