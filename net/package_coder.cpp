#include "net/package_coder.h"

#include <cstring>
#include <string>

#include "net/array_pool.h"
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

PackageCoder::PackageCoder() : _packBytes(MaxBodySize), _unpackBytes(MaxBodySize) { Protocol::Instance(); }

std::uint16_t PackageCoder::ToUInt16_ByNetworkBytes(const std::uint8_t* networkBytes, int startIndex) {
    return static_cast<std::uint16_t>(networkBytes[startIndex] * 256 + networkBytes[startIndex + 1]);
}

void PackageCoder::GetBytes_Network(std::int16_t value, std::uint8_t* bytes) { std::memcpy(bytes, &value, 2); }

void PackageCoder::Pack(std::span<const std::uint8_t> message, int length,
                        Wirefold::Tcp::BlockBuffer2<std::uint8_t>& sendBuffer) {
    if (message.empty()) throw Exception("data null or empty");
    if (length < 0 || static_cast<std::size_t>(length) > message.size()) throw Exception("sourceLength error");
    // The length field has 16 bits; a longer body would corrupt the stream.
    if (length > 0xFFFF) throw Exception("frame body too large, length=" + std::to_string(length));
    if (static_cast<std::int64_t>(sendBuffer.Index()) + PROTO_HEADER_SIZE + length > sendBuffer.TotalCapcity())
        throw Exception("buffer full, make a larger buffer");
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

int PackageCoder::CompleteFrameLength(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    if (receiveBuffer.ReadableBytes() < PROTO_HEADER_SIZE) return -1;
    auto head = receiveBuffer.ReadBytes(PROTO_HEADER_SIZE);
    _receiveMessageHeader[0] = head[0];
    _receiveMessageHeader[1] = head[1];
    int n = ToUInt16_ByNetworkBytes(_receiveMessageHeader.data(), 0);
    // Such a frame could never be completed: waiting would hang the channel.
    if (n + PROTO_HEADER_SIZE > receiveBuffer.TotalCapacity())
        throw Exception("frame too large for the receive buffer, length=" + std::to_string(n));
    if (receiveBuffer.ReadableBytes() < n + PROTO_HEADER_SIZE) return -1;
    return n;
}

int PackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer, std::vector<std::uint8_t>& message) {
    int n = CompleteFrameLength(receiveBuffer);
    if (n < 0) return 0;
    receiveBuffer.IncreaseReaderIndex(PROTO_HEADER_SIZE);
    if (n == 0) return 0;
    auto body = receiveBuffer.ReadBytes(n);
    if (message.size() < static_cast<std::size_t>(n)) message.resize(static_cast<std::size_t>(n));
    std::memcpy(message.data(), body.data(), static_cast<std::size_t>(n));
    receiveBuffer.IncreaseReaderIndex(n);
    return n;
}

PackMsg PackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    int n = Unpack(receiveBuffer, _unpackBytes);
    if (n <= 0) return PackMsg{};
    int size = _sprotoUnPack.unpack(std::span<const std::uint8_t>(_unpackBytes), std::span<std::uint8_t>(_unpackBytes), n);
    PoolGuard<SprotoType::Package> header{MemoryPool::Acquire<SprotoType::Package>()};
    int offset = header.item->init(_unpackBytes.data(), 0, size);
    auto tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(header.item->HasType() ? header.item->type() : 0));
    std::int64_t session = header.item->HasSession() ? header.item->session() : 0;
    auto data = Sproto::ProtocolBase::Protocol().GenResponse(tag, _unpackBytes.data(), offset, size);
    PackMsg msg;
    msg.Tag = tag;
    msg.Session = session;
    msg.Data = std::move(data);
    return msg;
}

void PackageCoder::ReleaseMsg(PackMsg msg) {
    if (msg.Data) MemoryPool::Release(std::move(msg.Data));
}

PackMsg LuaPackageCoder::Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) {
    int n = CompleteFrameLength(receiveBuffer);
    if (n < 0) return PackMsg{};
    auto bytes = Wirefold::Tcp::ArrayPool<std::uint8_t>::Shared().Rent(n);
    receiveBuffer.IncreaseReaderIndex(PROTO_HEADER_SIZE);
    if (n > 0) {
        auto body = receiveBuffer.ReadBytes(n);
        std::memcpy(bytes->data(), body.data(), static_cast<std::size_t>(n));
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
    if (msg.Bytes) Wirefold::Tcp::ArrayPool<std::uint8_t>::Shared().Return(std::move(msg.Bytes));
    PackageCoder::ReleaseMsg(std::move(msg));
}

}  // namespace Corvane::Runtime
