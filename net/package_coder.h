// The standard coder: frames of a 2-byte big-endian body length, the body a
// zero-packed sproto header Package {type, session} followed by the message.
// LuaPackageCoder leaves incoming bodies undecoded for the scripts.
//
//   auto coder = std::make_shared<PackageCoder>();
//   coder->Pack(PackMsg{.Session = 7, .Data = req}, sendBuffer);
//   PackMsg m = coder->Unpack(ring);   // m.Data is the tag's response type
//
// Errors go to the caller as Corvane::Platform::Exception: the buffer texts of
// BlockBuffer2, "packing error, return size=<n>", "unpacking error, return
// size=<n>", "invalid unpack stream.", "invalid sproto message.", the protocol
// table's KeyNotFoundException, and "frame too large for the receive buffer,
// length=<n>" for a header announcing more than the ring can ever hold.
#pragma once

#include <array>
#include <memory>
#include <typeinfo>
#include <cstdint>
#include <vector>

#include "net/i_package.h"
#include "net/protocol_base.h"
#include "net/receive_ring.h"
#include "net/sproto_pack.h"
#include "net/sproto_type.h"

namespace Corvane::Runtime {

class PackageCoder : public Wirefold::Tcp::IPackage {
public:
    static constexpr int PROTO_HEADER_SIZE = 2;
    static constexpr int MaxBodySize = 65536;

    PackageCoder();
    ~PackageCoder() override;
    PackageCoder(const PackageCoder&) = delete;
    PackageCoder& operator=(const PackageCoder&) = delete;

    void Pack(std::span<const std::uint8_t> message, int length,
              Wirefold::Tcp::BlockBuffer2<std::uint8_t>& sendBuffer) final;
    void Pack(const SprotoType::PackMsg& message, Wirefold::Tcp::BlockBuffer2<std::uint8_t>& sendBuffer) final;
    SprotoType::PackMsg Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) override;
    void ReleaseMsg(SprotoType::PackMsg msg) override;

    // A frame cut by Cut: its header's tag and session and the decoded
    // message (null when the tag has no response type), lent until Return.
    struct Received {
        std::int32_t Tag = 0;
        std::int64_t Session = 0;
        Sproto::SprotoTypeBase* Data = nullptr;
        std::shared_ptr<Sproto::SprotoTypeBase> owned;  // when not the coder's kept object
    };
    enum class CutResult { NoFrame, EmptyFrame, Message };
    // Unpack without a record, straight over a channel's ring: cuts the next
    // whole frame in place and decodes it into the coder's kept object of its
    // tag. Throws what Unpack throws; the frame is consumed once it is whole.
    // A message lent out (a listener updating the channel again) is not
    // reused until it is returned: the nested frame gets a pooled one.
    CutResult Cut(Wirefold::Tcp::ReceiveRing& ring, Received& out);
    void Return(Received& received);

    // Cuts the next complete frame: copies its body to message (grown when
    // shorter) and returns the body length; 0 when no frame is complete (a
    // zero-length frame is consumed and also gives 0).
    int Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer, std::vector<std::uint8_t>& message);

    static std::uint16_t ToUInt16_ByNetworkBytes(const std::uint8_t* networkBytes, int startIndex) {
        return static_cast<std::uint16_t>(networkBytes[startIndex] * 256 + networkBytes[startIndex + 1]);
    }
    // Stores value's two bytes as they lie in memory (low byte first here).
    static void GetBytes_Network(std::int16_t value, std::uint8_t* bytes);

protected:
    // Body length of the complete frame at the reader, or -1 when none is complete.
    int CompleteFrameLength(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer);

private:
    // The response of tag decoded from _unpackBytes, into the coder's kept
    // object of that type when it has one, else into one from the object pool.
    std::shared_ptr<Sproto::SprotoTypeBase> DecodeResponse(int tag, int offset, int size);
    // Zero-unpacks the whole frame of body length n at the reader into
    // _unpackBytes and consumes it; decodes its header. Returns the unpacked size.
    template <class Buffer>
    int UnpackFrame(Buffer& receiveBuffer, int n);
    template <class Buffer>
    int FrameLength(Buffer& receiveBuffer);
    // Header of the unpacked frame: its tag and session; returns where the message starts.
    int DecodeHeader(int size, std::int32_t& tag, std::int64_t& session);
    void KeepType(int tag, const Sproto::SprotoTypeBase& message);
    static constexpr int kReusableTags = 256;

private:
    std::array<std::uint8_t, 2> _sendMessageHeader{};
    std::array<std::uint8_t, 2> _receiveMessageHeader{};
    std::vector<std::uint8_t> _packBytes;
    std::vector<std::uint8_t> _unpackBytes;
    Sproto::SprotoPack _sprotoPack;
    Sproto::SprotoPack _sprotoUnPack;
    // Receive side, reused for every frame: the header, and per tag one
    // decoded message given back by ReleaseMsg (and its type).
    SprotoType::Package _receiveHeader;
    std::vector<std::shared_ptr<Sproto::SprotoTypeBase>> _reusable;
    std::vector<const std::type_info*> _reusableType;
    std::vector<std::uint8_t> _lent;  // per tag: the kept object is out with a Cut
    Sproto::ProtocolFunctionDictionary* _protocol;
};

class LuaPackageCoder : public PackageCoder {
public:
    // Tag and Session 2147483647, Length n, Bytes a rented array of at least n bytes.
    SprotoType::PackMsg Unpack(Wirefold::Tcp::IBlockBuffer<std::uint8_t>& receiveBuffer) override;
    void ReleaseMsg(SprotoType::PackMsg msg) override;
    using PackageCoder::Unpack;
};

}  // namespace Corvane::Runtime
