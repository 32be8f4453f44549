// The generated sproto message types of the wire protocol: the frame header
// Package {type, session} and the heartbeat and version messages.
//
//   SprotoType::C2S_versionInfo::request req;  req.SetGameVersion("1.0.3");
//   SprotoType::S2C_versionInfo::response rsp(bytes);   // decodes at once
//
// Each field has a getter, a setter that also marks it present, and Has<Field>().
// Not thread-safe; poolable through MemoryPool.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "net/sproto_type_base.h"

namespace SprotoType {

// Both fields are integers, so small values sit inside the header: type 104 with session 1 encodes
// to 6 bytes, a count of 2 and the words 210 and 4.
class Package : public Sproto::SprotoTypeBase {
public:
    // encode() passes this to the writer, which reserves two header words per field plus the
    // count, 10 bytes here. Raise it when a field is added, or the reserved header may be too
    // small.
    static constexpr int max_field_count = 2;
    Package() : SprotoTypeBase(max_field_count) {}
    // Delegating first makes the base and the fields complete before init() clears and decodes.
    // The virtual decode() called from this body is the one of this class, even if another class
    // derives from it.
    explicit Package(std::span<const std::uint8_t> data) : Package() { init(data); }

    std::int64_t type() const { return _type; }
    // The number given to set_field() is a presence bit; it equals the field's tag in encode() and
    // decode(), and the getter below must test the same bit.
    void SetType(std::int64_t v) { _type = v; set_field(0); }
    // Tells an absent field from one set to 0, since type() returns 0 in both cases.
    bool HasType() const { return has_field(0); }
    std::int64_t session() const { return _session; }
    void SetSession(std::int64_t v) { _session = v; set_field(1); }
    bool HasSession() const { return has_field(1); }

    int encode(Sproto::SprotoStream& stream) override;

protected:
    void decode(Sproto::SprotoTypeDeserialize& reader) override;
    // Resets values only; the presence bits belong to the base, whose Clear() drops them before
    // calling this.
    void ClearFields() override { _type = 0; _session = 0; }

private:
    std::int64_t _type = 0;
    std::int64_t _session = 0;
};

// Serves only as a scope for the two message types, which share no state.
class C2S_heartBeat {
public:
    class request : public Sproto::SprotoTypeBase {
    public:
        // With no fields the reserved header is just the count, so the encoded message is 2 bytes,
        // both zero.
        static constexpr int max_field_count = 0;
        request() : SprotoTypeBase(max_field_count) {}
        explicit request(std::span<const std::uint8_t> data) : request() { init(data); }
        int encode(Sproto::SprotoStream& stream) override;

    protected:
        void decode(Sproto::SprotoTypeDeserialize& reader) override;
        // Nothing to reset, but the base declares it pure virtual, so it has to be defined.
        void ClearFields() override {}
    };

    // Carries the time as text, so it travels in a data block rather than inside a header word.
    class response : public Sproto::SprotoTypeBase {
    public:
        static constexpr int max_field_count = 1;
        response() : SprotoTypeBase(max_field_count) {}
        explicit response(std::span<const std::uint8_t> data) : response() { init(data); }

        const std::string& time() const { return _time; }
        // An empty string still counts as present and is sent as a block of length 0. The value is
        // taken by copy and moved in, so a caller can give up its own string with std::move.
        void SetTime(std::string v) { _time = std::move(v); set_field(0); }
        bool HasTime() const { return has_field(0); }

        int encode(Sproto::SprotoStream& stream) override;

    protected:
        void decode(Sproto::SprotoTypeDeserialize& reader) override;
        // Needed for reuse: without it time() would return the previous message's text while
        // HasTime() is false.
        void ClearFields() override { _time.clear(); }

    private:
        std::string _time;
    };
};

class C2S_versionInfo {
public:
    class request : public Sproto::SprotoTypeBase {
    public:
        // Three fields reserve 14 header bytes; with all three set, close() shrinks that to 8.
        static constexpr int max_field_count = 3;
        request() : SprotoTypeBase(max_field_count) {}
        explicit request(std::span<const std::uint8_t> data) : request() { init(data); }

        // The reference points into this object, so a later setter, Clear() or init() changes what
        // it shows; copy the string to keep it.
        const std::string& openId() const { return _openId; }
        void SetOpenId(std::string v) { _openId = std::move(v); set_field(0); }
        bool HasOpenId() const { return has_field(0); }
        const std::string& channelName() const { return _channelName; }
        void SetChannelName(std::string v) { _channelName = std::move(v); set_field(1); }
        bool HasChannelName() const { return has_field(1); }
        const std::string& gameVersion() const { return _gameVersion; }
        // Uses bit and tag 2 here, while the field of the same name in S2C_versionInfo::response
        // uses 0, so the numbers cannot be carried from one class to the other.
        void SetGameVersion(std::string v) { _gameVersion = std::move(v); set_field(2); }
        bool HasGameVersion() const { return has_field(2); }

        int encode(Sproto::SprotoStream& stream) override;

    protected:
        void decode(Sproto::SprotoTypeDeserialize& reader) override;
        // A field added to the class must be reset here too, or its old value outlives Clear().
        void ClearFields() override {
            _openId.clear();
            _channelName.clear();
            _gameVersion.clear();
        }

    private:
        std::string _openId;
        std::string _channelName;
        std::string _gameVersion;
    };
};

class S2C_versionInfo {
public:
    // Has no fields of its own; decoding still checks the structure of whatever arrives.
    class request : public Sproto::SprotoTypeBase {
    public:
        static constexpr int max_field_count = 0;
        request() : SprotoTypeBase(max_field_count) {}
        explicit request(std::span<const std::uint8_t> data) : request() { init(data); }
        int encode(Sproto::SprotoStream& stream) override;

    protected:
        void decode(Sproto::SprotoTypeDeserialize& reader) override;
        void ClearFields() override {}
    };

    // Mixes four strings with one integer. The strings' blocks follow one another in tag order in
    // the data part, and the integer adds a block only when it does not fit in its header word.
    class response : public Sproto::SprotoTypeBase {
    public:
        // Reserves 22 header bytes while encoding, the count and up to ten words.
        static constexpr int max_field_count = 5;
        response() : SprotoTypeBase(max_field_count) {}
        explicit response(std::span<const std::uint8_t> data) : response() { init(data); }

        const std::string& gameVersion() const { return _gameVersion; }
        void SetGameVersion(std::string v) { _gameVersion = std::move(v); set_field(0); }
        bool HasGameVersion() const { return has_field(0); }
        const std::string& resVersion() const { return _resVersion; }
        void SetResVersion(std::string v) { _resVersion = std::move(v); set_field(1); }
        bool HasResVersion() const { return has_field(1); }
        const std::string& updateUrl() const { return _updateUrl; }
        void SetUpdateUrl(std::string v) { _updateUrl = std::move(v); set_field(2); }
        bool HasUpdateUrl() const { return has_field(2); }
        std::int64_t versionNotice() const { return _versionNotice; }
        // Negative values are allowed and keep their sign, but take a 4-byte or 8-byte block.
        void SetVersionNotice(std::int64_t v) { _versionNotice = v; set_field(3); }
        bool HasVersionNotice() const { return has_field(3); }
        const std::string& appStoreUrl() const { return _appStoreUrl; }
        void SetAppStoreUrl(std::string v) { _appStoreUrl = std::move(v); set_field(4); }
        bool HasAppStoreUrl() const { return has_field(4); }

        int encode(Sproto::SprotoStream& stream) override;

    protected:
        void decode(Sproto::SprotoTypeDeserialize& reader) override;
        void ClearFields() override {
            _gameVersion.clear();
            _resVersion.clear();
            _updateUrl.clear();
            // The integer goes back to its initial 0, so a cleared object reads like a new one.
            _versionNotice = 0;
            _appStoreUrl.clear();
        }

    private:
        std::string _gameVersion;
        std::string _resVersion;
        std::string _updateUrl;
        std::int64_t _versionNotice = 0;
        std::string _appStoreUrl;
    };
};

}  // namespace SprotoType
