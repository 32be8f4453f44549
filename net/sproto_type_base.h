// Base of the sproto message types, and the field writer and reader they use.
//
// A message is a header (a 16-bit field count, then one 16-bit word per entry)
// followed by a data part, all little-endian. A header word w: odd, skip
// (w + 1) / 2 tags; even and non-zero, an integer field of value w / 2 - 1;
// zero, the field's data is the next data-part block, a 32-bit length and that
// many bytes (an integer of 4 or 8 bytes, or a string).
//
//   SprotoType::Package h;  h.SetType(104);  int n = h.encode(stream);
//   int used = h.init(bytes, 0, length);   // throws on malformed input
//
// Poolable (Clear() forgets every field). Not thread-safe.
// Malformed input throws Corvane::Platform::Exception("invalid sproto message.").
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/memory_pool.h"
#include "net/sproto_stream.h"

namespace Sproto {

// Appends one message to a stream; fields go in increasing tag order.
class SprotoTypeSerialize {
public:
    SprotoTypeSerialize(int maxFieldCount, SprotoStream& stream);
    void write_integer(std::int64_t value, int tag);
    void write_string(const std::string& value, int tag);
    // Finishes the message; returns its size in bytes.
    int close();

private:
    void WriteEntry(int tag, std::uint16_t word);
    SprotoStream& m_stream;
    int m_start;
    int m_headerRoom;  // header bytes reserved in front of the data part
    int m_entries = 0;
    int m_lastTag = -1;
};

// Reads one message from data[offset .. length): never past length.
class SprotoTypeDeserialize {
public:
    SprotoTypeDeserialize(const std::uint8_t* data, int offset, int length);
    // The next present field's tag, or -1 after the last.
    int read_tag();
    std::int64_t read_integer() const;
    std::string read_string() const;
    // Bytes the message took.
    int size() const { return m_dataPos - m_start; }

private:
    [[noreturn]] static void Fail();
    const std::uint8_t* m_data;
    int m_start;
    int m_end;
    int m_count = 0;
    int m_index = 0;
    int m_headerPos = 0;
    int m_dataPos = 0;
    std::int64_t m_tag = -1;
    std::uint16_t m_word = 0;
    const std::uint8_t* m_block = nullptr;
    int m_blockSize = 0;
};

class SprotoTypeBase : public Corvane::Runtime::IMemory {
public:
    explicit SprotoTypeBase(int maxFieldCount) : m_maxFieldCount(maxFieldCount) {}
    ~SprotoTypeBase() override = default;

    // Appends the present fields at the stream's position; returns the bytes written.
    virtual int encode(SprotoStream& stream) = 0;
    // Forgets every field, then decodes data[offset .. length); returns the bytes consumed.
    int init(const std::uint8_t* data, int offset, int length);
    int init(std::span<const std::uint8_t> data) { return init(data.data(), 0, static_cast<int>(data.size())); }

    void Clear() override;

protected:
    virtual void decode(SprotoTypeDeserialize& reader) = 0;
    virtual void ClearFields() = 0;
    bool has_field(int index) const { return (m_has >> index) & 1u; }
    void set_field(int index) { m_has |= std::uint64_t{1} << index; }
    int max_fields() const { return m_maxFieldCount; }

private:
    std::uint64_t m_has = 0;
    int m_maxFieldCount;
};

}  // namespace Sproto
