/*
 * Feeds raw fuzzer bytes to the sproto unpacker, the message decoders and the frame coders, and
 * traps when a checked result breaks its rule. A std::exception caught around a parsing call
 * counts as ordinary rejection of malformed input. The entry points build their own buffers,
 * messages, rings and coders for each run, while the protocol lookup and the memory pool are
 * reached through static accessors.
 */
#include "net/fuzz/fuzz_entries.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <vector>

#include "net/block_buffer.h"
#include "net/package_coder.h"
#include "net/protocol.h"
#include "net/receive_ring.h"
#include "net/sproto_pack.h"
#include "net/sproto_type.h"

namespace NetFuzz {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The same unpacking into a separate target and in place must agree, and a
// repack of the result must unpack to it again.
void CheckUnpack(const Bytes& in, std::size_t room) {
    Sproto::SprotoPack p;
    Bytes out(room);
    int n;
    try {
        n = p.unpack(in, out, static_cast<int>(in.size()));
    } catch (const std::exception&) {
        // Rejected input ends the check here. The calls further down sit outside the try, so a
        // throw from them on input already accepted escapes to the fuzzer.
        return;
    }
    // An accepted result must fit in room and be whole 8-byte words: 16 passes, 12 traps.
    if (n < 0 || static_cast<std::size_t>(n) > room || n % 8 != 0) __builtin_trap();
    // Unpacking in place needs space for source and result alike, so 100 input bytes with a room
    // of 64 get 100 bytes.
    Bytes same(std::max(room, in.size()));
    if (!in.empty()) std::memcpy(same.data(), in.data(), in.size());
    int m = p.unpack(same, same, static_cast<int>(in.size()));
    if (m != n || std::memcmp(same.data(), out.data(), static_cast<std::size_t>(n)) != 0) __builtin_trap();
    // The fixed extra keeps both round-trip buffers non-empty when n is 0; for n = 64 they hold
    // 144 and 72 bytes.
    Bytes packed(static_cast<std::size_t>(n) * 2 + 16);
    int k = p.pack(out, packed, n);
    Bytes again(static_cast<std::size_t>(n) + 8);
    int r = p.unpack(packed, again, k);
    if (r != n || std::memcmp(again.data(), out.data(), static_cast<std::size_t>(n)) != 0) __builtin_trap();
}

}  // namespace

int FuzzUnpack(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, data + size);
    CheckUnpack(in, 65536);
    // The small target drives the same input into the case where its output does not fit.
    CheckUnpack(in, 64);
    return 0;
}

int FuzzDecode(const std::uint8_t* data, std::size_t size) {
    Protocol::Instance();
    int length = static_cast<int>(size);
    auto decode = [&](Sproto::SprotoTypeBase& m) {
        try {
            int used = m.init(data, 0, length);
            // The trap is no C++ exception, so the catch below cannot swallow it.
            if (used < 2 || used > length) __builtin_trap();
        } catch (const std::exception&) {
        }
    };
    SprotoType::Package h;
    SprotoType::C2S_heartBeat::request a;
    SprotoType::C2S_heartBeat::response b;
    SprotoType::C2S_versionInfo::request c;
    SprotoType::S2C_versionInfo::request d;
    SprotoType::S2C_versionInfo::response e;
    decode(h);
    decode(a);
    decode(b);
    decode(c);
    decode(d);
    decode(e);
    // Header then the tag's response, as the coder does with an unpacked body.
    try {
        int offset = h.init(data, 0, length);
        // A header without a type selects tag 0. Going through uint32 keeps the low 32 bits, so a
        // 64-bit 4294967298 becomes 2.
        auto tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(h.HasType() ? h.type() : 0));
        auto m = Sproto::ProtocolBase::Protocol().GenResponse(tag, data, offset, length);
        if (m) Corvane::Runtime::MemoryPool::Release(std::move(m));
    } catch (const std::exception&) {
    }
    return 0;
}

int FuzzFrames(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the receive sizes: the same bytes arrive in
    // different chunks, as a socket may deliver them.
    std::size_t chunk = 1 + data[0] % 61;
    // Skips the selector byte so that it is not also parsed as payload. Chunks range from 1 to 61
    // bytes: a selector of 200 gives 18.
    ++data;
    --size;
    for (int raw = 0; raw < 2; ++raw) {
        std::unique_ptr<Corvane::Runtime::PackageCoder> coder;
        if (raw)
            coder = std::make_unique<Corvane::Runtime::LuaPackageCoder>();
        else
            coder = std::make_unique<Corvane::Runtime::PackageCoder>();
        Wirefold::Tcp::BlockBuffer<std::uint8_t> ring(512);
        std::size_t at = 0;
        try {
            while (at < size) {
                int room = ring.GetCurrentCapacity();
                if (room <= 0) break;
                // The memcpy below does not wrap, so n is also capped by the contiguous space at
                // the writer.
                std::size_t n = std::min({chunk, size - at, static_cast<std::size_t>(room)});
                std::memcpy(ring.Buffer() + ring.WriterIndex(), data + at, n);
                ring.IncreaseWriterIndex(static_cast<int>(n));
                at += n;
                for (;;) {
                    int before = ring.ReadableBytes();
                    SprotoType::PackMsg m = coder->Unpack(ring);
                    bool empty = m.Tag == 0 && m.Session == 0;
                    if (!empty) coder->ReleaseMsg(std::move(m));
                    // An empty message alone does not end the loop, since the coder may have
                    // consumed bytes to produce it. Only an empty one that leaves the readable
                    // count undiminished means more input is needed.
                    if (empty && ring.ReadableBytes() >= before) break;
                }
                if (ring.ReadableBytes() == 0) ring.ResetIndex();
                // With the writer at 512 and the reader at 100 the contiguous space reads as 0,
                // which would stop the feed. Stepping back to 0 keeps the held count and opens 100
                // elements.
                if (ring.WriterIndex() == ring.TotalCapacity()) ring.IncreaseWriterIndex(-ring.WriterIndex());
            }
        } catch (const std::exception&) {
        }
    }
    // The standard coder cutting in place from a channel's ring, as Update does.
    Corvane::Runtime::PackageCoder coder;
    Wirefold::Tcp::ReceiveRing ring(512);
    std::size_t at = 0;
    try {
        while (at < size && ring.FreeBytes() > 0) {
            std::size_t n = std::min({chunk, size - at, static_cast<std::size_t>(ring.FreeBytes())});
            ring.WriteAtEnd(std::span<const std::uint8_t>(data + at, n), 0, static_cast<int>(n));
            at += n;
            for (;;) {
                Corvane::Runtime::PackageCoder::Received received;
                if (coder.Cut(ring, received) == Corvane::Runtime::PackageCoder::CutResult::NoFrame) break;
                // Each cut result is handed back before the next cut or write touches the ring.
                coder.Return(received);
            }
        }
    } catch (const std::exception&) {
    }
    return 0;
}

}  // namespace NetFuzz
