/*
 * Builds and cuts length-prefixed frames around zero-packed sproto messages. Sending encodes
 * header and message into one stream, packs it into _packBytes and frames the result; receiving
 * waits for a whole frame, unpacks it into _unpackBytes, then decodes the header and after it the
 * message. Cut lends the tag's kept object until Return, while Unpack moves it out until
 * ReleaseMsg. Sends and receives use separate scratch members without a lock, so two sends, or two
 * receives, on one coder must not overlap.
 */
#include "net/package_coder.h"

#include <cstring>
#include <string>

#include "platform/base/array_pool.h"
#include "core/memory_pool.h"
#include "net/protocol.h"
#include "net/sproto_stream.h"
#include "net/sproto_type.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime {

using Platform::Exception;
using SprotoType::PackMsg;
using Corvane::Runtime::MemoryPool;

namespace {

// Gives a pooled object back however the scope is left.
template <class T>
struct PoolGuard {
    std::shared_ptr<T> item;
    ~PoolGuard() { MemoryPool::Release(std::move(item)); }
};

}  // namespace

PackageCoder::PackageCoder()
    : _packBytes(MaxBodySize), _unpackBytes(MaxBodySize), _protocol(&Sproto::ProtocolBase::Protocol()) {
    // The table behind _protocol stays empty until this registers the messages; without it a
    // lookup could throw KeyNotFoundException.
    Protocol::Instance();
}

PackageCoder::~PackageCoder() {
    // A lent object still sits in its slot and is pooled here too, so a Data pointer lent by Cut
    // must not be used after this.
    for (auto& m : _reusable)
        if (m) MemoryPool::Release(std::move(m));
}

void PackageCoder::KeepType(int tag, const Sproto::SprotoTypeBase& message) {
    // The three tables are sized together, so a non-empty _reusable also proves that _lent and
    // _reusableType can be indexed. Callers keep tag within 0 to 255.
    if (_reusable.empty()) {
        _reusable.resize(kReusableTags);
        _reusableType.resize(kReusableTags);
        _lent.resize(kReusableTags);
    }
    _reusableType[static_cast<std::size_t>(tag)] = &typeid(message);
}

std::shared_ptr<Sproto::SprotoTypeBase> PackageCoder::DecodeResponse(int tag, int offset, int size) {
    // Moving the object out empties the slot, so a second frame of this tag decoded before
    // ReleaseMsg gets a pooled object. One lent by Cut is passed over, since a listener may still
    // be reading it.
    if (tag >= 0 && tag < kReusableTags && !_reusable.empty() && _reusable[static_cast<std::size_t>(tag)] &&
        !_lent[static_cast<std::size_t>(tag)]) {
        auto message = std::move(_reusable[static_cast<std::size_t>(tag)]);
        try {
            message->init(_unpackBytes.data(), offset, size);
        } catch (...) {
            _reusable[static_cast<std::size_t>(tag)] = std::move(message);
            throw;
        }
        return message;
    }
    auto message = _protocol->GenResponse(tag, _unpackBytes.data(), offset, size);
    // Notes the type although the slot stays empty: ReleaseMsg keeps an object only if its type
    // matches.
    if (message && tag >= 0 && tag < kReusableTags) KeepType(tag, *message);
    return message;
}

void PackageCoder::GetBytes_Network(std::int16_t value, std::uint8_t* bytes) { std::memcpy(bytes, &value, 2); }

void PackageCoder::Pack(std::span<const std::uint8_t> message, int length,
                        Wirefold::Tcp::BlockBuffer2<std::uint8_t>& sendBuffer) {
    if (message.empty()) throw Exception("data null or empty");
    if (length < 0 || static_cast<std::size_t>(length) > message.size()) throw Exception("sourceLength error");
    // Room for header and body is checked before either is written, so a refused message leaves no
    // half frame behind. The sum is 64-bit, so a large length cannot overflow it.
    if (static_cast<std::int64_t>(sendBuffer.Index()) + PROTO_HEADER_SIZE + length > sendBuffer.TotalCapcity())
        throw Exception("buffer full, make a larger buffer");
    // The length field has 16 bits; a longer body would corrupt the stream
    // (only a send buffer larger than the standard one lets such a body through).
    if (length > 0xFFFF) throw Exception("frame body too large, length=" + std::to_string(length));
    // High byte first: a length of 300 (0x012C) is sent as 0x01, 0x2C.
    _sendMessageHeader[0] = static_cast<std::uint8_t>(length >> 8);
    _sendMessageHeader[1] = static_cast<std::uint8_t>(length & 0xFF);
    sendBuffer.WriteAtEnd(std::span<const std::uint8_t>(_sendMessageHeader), 0, PROTO_HEADER_SIZE);
    if (length > 0) sendBuffer.WriteAtEnd(message, 0, length);
}

void PackageCoder::Pack(const PackMsg& message, Wirefold::Tcp::BlockBuffer2<std::uint8_t>& sendBuffer) {
    if (!message.Data) throw Platform::NullReferenceException();
    int size = 0;
    try {
        int tag = Sproto::ProtocolBase::Protocol().GetTag(*message.Data);
        PoolGuard<SprotoType::Package> header{MemoryPool::Acquire<SprotoType::Package>()};
        header.item->SetType(tag);
        if (message.Session > 0) header.item->SetSession(message.Session);
        PoolGuard<Sproto::SprotoStream> stream{MemoryPool::Acquire<Sproto::SprotoStream>()};
        // A pooled stream may stand anywhere; encoding has to start at the beginning because pack
        // reads from Buffer().
        stream.item->Seek(0, Sproto::SeekOrigin::Begin);
        int headerSize = header.item->encode(*stream.item);
        int messageSize = message.Data->encode(*stream.item);
        int total = headerSize + messageSize;
        size = _sprotoPack.pack(std::span<const std::uint8_t>(stream.item->Buffer(), static_cast<std::size_t>(total)),
                                std::span<std::uint8_t>(_packBytes), total);
    } catch (const Platform::IOException&) {
        return;
    }
    Pack(std::span<const std::uint8_t>(_packBytes), size, sendBuffer);
}

namespace {
int Readable(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& buffer, int) { return buffer.ReadableBytes(); }
// Held may answer from the writer position last seen, so the result is good for comparing with
// wanted, not as an exact count.
int Readable(Wirefold::Tcp::ReceiveRing& ring, int wanted) { return ring.Held(wanted); }
}  // namespace

// Only peeks: the reader stays put, so a -1 can be retried once more bytes arrive. Header bytes
// 0x01, 0x02 give n = 258, and the frame counts as complete when 260 bytes are readable.
template <class Buffer>
int PackageCoder::FrameLength(Buffer& receiveBuffer) {
    if (Readable(receiveBuffer, PROTO_HEADER_SIZE) < PROTO_HEADER_SIZE) return -1;
    auto head = receiveBuffer.ReadBytes(PROTO_HEADER_SIZE);
    _receiveMessageHeader[0] = head[0];
    _receiveMessageHeader[1] = head[1];
    int n = ToUInt16_ByNetworkBytes(_receiveMessageHeader.data(), 0);
    // Such a frame could never be completed: waiting would hang the channel.
    if (n + PROTO_HEADER_SIZE > receiveBuffer.TotalCapacity())
        throw Exception("frame too large for the receive buffer, length=" + std::to_string(n));
    if (Readable(receiveBuffer, n + PROTO_HEADER_SIZE) < n + PROTO_HEADER_SIZE) return -1;
    return n;
}

int PackageCoder::CompleteFrameLength(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    return FrameLength(receiveBuffer);
}

template <class Buffer>
int PackageCoder::UnpackFrame(Buffer& receiveBuffer, int n) {
    int size;
    {
        // Unpacked straight from the ring; the frame is consumed however this ends.
        struct Consume {
            Buffer& ring;
            int n;
            // Must run after unpack has read the body, because the producer may overwrite these
            // bytes once the reader moves. The caller has already checked that the whole frame is
            // held.
            ~Consume() { ring.IncreaseReaderIndex(n); }
        } consume{receiveBuffer, PROTO_HEADER_SIZE + n};
        auto body = receiveBuffer.ReadBytes(PROTO_HEADER_SIZE + n).subspan(PROTO_HEADER_SIZE);
        size = _sprotoUnPack.unpack(body, std::span<std::uint8_t>(_unpackBytes), n);
    }
    return size;
}

int PackageCoder::DecodeHeader(int size, std::int32_t& tag, std::int64_t& session) {
    // init clears what an earlier frame left in the header.
    int offset = _receiveHeader.init(_unpackBytes.data(), 0, size);
    tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(_receiveHeader.HasType() ? _receiveHeader.type() : 0));
    session = _receiveHeader.HasSession() ? _receiveHeader.session() : 0;
    return offset;
}

PackageCoder::CutResult PackageCoder::Cut(Wirefold::Tcp::ReceiveRing& ring, Received& out) {
    int n = FrameLength(ring);
    if (n < 0) return CutResult::NoFrame;
    if (n == 0) {
        ring.IncreaseReaderIndex(PROTO_HEADER_SIZE);
        return CutResult::EmptyFrame;
    }
    int size = UnpackFrame(ring, n);
    int offset = DecodeHeader(size, out.Tag, out.Session);
    int tag = out.Tag;
    if (tag >= 0 && tag < kReusableTags && (_reusable.empty() || !_lent[static_cast<std::size_t>(tag)])) {
        auto i = static_cast<std::size_t>(tag);
        if (!_reusable.empty() && _reusable[i]) {
            _reusable[i]->init(_unpackBytes.data(), offset, size);
        } else {
            // The first of its tag: made here and kept.
            auto made = _protocol->GenResponse(tag, _unpackBytes.data(), offset, size);
            if (!made) return CutResult::Message;
            KeepType(tag, *made);
            _reusable[i] = std::move(made);
        }
        out.Data = _reusable[i].get();
        // Set only after the decode succeeded: if init throws, the object stays in its slot, free
        // for the next frame.
        _lent[i] = 1;
        return CutResult::Message;
    }
    // Reached for tags outside 0 to 255 and for a tag whose kept object is still lent; owned tells
    // Return to pool this one.
    out.owned = _protocol->GenResponse(tag, _unpackBytes.data(), offset, size);
    out.Data = out.owned.get();
    return CutResult::Message;
}

void PackageCoder::Return(Received& received) {
    if (received.owned)
        MemoryPool::Release(std::move(received.owned));
    else if (received.Data)
        _lent[static_cast<std::size_t>(received.Tag)] = 0;
    received.Data = nullptr;
}

int PackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer, std::vector<std::uint8_t>& message) {
    int n = CompleteFrameLength(receiveBuffer);
    if (n < 0) return 0;
    receiveBuffer.IncreaseReaderIndex(PROTO_HEADER_SIZE);
    if (n == 0) return 0;
    auto body = receiveBuffer.ReadBytes(n);
    // The vector never shrinks here, so its size may exceed the frame; only the first n bytes
    // belong to this one.
    if (message.size() < static_cast<std::size_t>(n)) message.resize(static_cast<std::size_t>(n));
    std::memcpy(message.data(), body.data(), static_cast<std::size_t>(n));
    receiveBuffer.IncreaseReaderIndex(n);
    return n;
}

PackMsg PackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    int n = CompleteFrameLength(receiveBuffer);
    if (n < 0) return PackMsg{};
    if (n == 0) {
        receiveBuffer.IncreaseReaderIndex(PROTO_HEADER_SIZE);
        return PackMsg{};
    }
    int size = UnpackFrame(receiveBuffer, n);
    PackMsg msg;
    std::int32_t tag;
    int offset = DecodeHeader(size, tag, msg.Session);
    msg.Data = DecodeResponse(tag, offset, size);
    msg.Tag = tag;
    return msg;
}

void PackageCoder::ReleaseMsg(PackMsg msg) {
    if (!msg.Data) return;
    // Kept for the next frame of its tag (whose decode clears it), else pooled.
    if (msg.Tag >= 0 && msg.Tag < static_cast<int>(_reusable.size())) {
        auto i = static_cast<std::size_t>(msg.Tag);
        // The type check keeps a record whose Tag does not fit its Data from planting an object of
        // the wrong type for the next decode. A full slot, as while Cut lends its object, sends
        // this one to the pool.
        if (!_reusable[i] && _reusableType[i] == &typeid(*msg.Data)) {
            _reusable[i] = std::move(msg.Data);
            return;
        }
    }
    MemoryPool::Release(std::move(msg.Data));
}

PackMsg LuaPackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    int n = CompleteFrameLength(receiveBuffer);
    if (n < 0) return PackMsg{};
    // Rented before the reader moves, so a failing Rent leaves the frame in the buffer.
    auto bytes = Platform::ArrayPool<std::uint8_t>::Shared().Rent(n);
    receiveBuffer.IncreaseReaderIndex(PROTO_HEADER_SIZE);
    if (n > 0) {
        auto body = receiveBuffer.ReadBytes(n);
        std::memcpy(bytes.data(), body.data(), static_cast<std::size_t>(n));
        receiveBuffer.IncreaseReaderIndex(n);
    }
    PackMsg msg;
    msg.Tag = 2147483647;
    msg.Session = 2147483647;
    msg.Length = n;
    msg.Bytes = std::move(bytes);
    return msg;
}

void LuaPackageCoder::ReleaseMsg(PackMsg msg) {
    if (!msg.Bytes.empty()) Platform::ArrayPool<std::uint8_t>::Shared().Return(std::move(msg.Bytes));
    PackageCoder::ReleaseMsg(std::move(msg));
}

}  // namespace Corvane::Runtime
