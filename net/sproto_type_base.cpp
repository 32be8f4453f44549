/*
 * Writes and reads the binary form of a message. The writer reserves the largest header the field
 * count can need, appends data blocks after it and, in close(), moves them down against the header
 * really used. The reader keeps two cursors, one on header words and one on data blocks;
 * read_tag() advances both, and read_integer() or read_string() then interpret the field it
 * stopped at. SprotoTypeBase::init() joins the reader to a message's own decode().
 */
#include "net/sproto_type_base.h"

#include <cstring>
#include <limits>

#include "platform/base/errors.h"

namespace Sproto {

namespace {

// Shifting out single bytes gives the same little-endian order on any host.
void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Each byte is widened to unsigned before the shift, so a high top byte cannot reach a sign bit.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

SprotoTypeSerialize::SprotoTypeSerialize(int maxFieldCount, SprotoStream& stream)
    : m_stream(stream), m_start(stream.Position()) {
    // Each field may need a skip word before its own word.
    m_headerRoom = 2 + 4 * maxFieldCount;
    m_stream.Expand(m_headerRoom);
    // Leaves the position behind the reserved header, 10 bytes for two fields, so blocks can be
    // appended before the number of header words is known.
    m_stream.Seek(m_start + m_headerRoom, SeekOrigin::Begin);
}

void SprotoTypeSerialize::WriteEntry(int tag, std::uint16_t word) {
    // Header words can only move the reader's tag forward, so a repeated or lower tag cannot be
    // expressed.
    if (tag <= m_lastTag) throw Corvane::Platform::Exception("sproto fields must be written in tag order");
    // Asks for two free words, the most one call writes, so that the header cannot run into the
    // data.
    if (2 + 2 * (m_entries + 2) > m_headerRoom) throw Corvane::Platform::Exception("sproto field count exceeded");
    // Fetched on each call, because a write to the stream may have moved its storage.
    std::uint8_t* header = m_stream.Buffer() + m_start + 2;
    if (tag > m_lastTag + 1) {
        int skip = tag - m_lastTag - 1;
        // Skipping 3 tags gives 5; the reader adds 1 and then 5 / 2 = 2, again 3.
        PutU16(header + 2 * m_entries++, static_cast<std::uint16_t>(skip * 2 - 1));
    }
    PutU16(header + 2 * m_entries++, word);
    m_lastTag = tag;
}

void SprotoTypeSerialize::write_integer(std::int64_t value, int tag) {
    std::int64_t high = value >> 31;
    // True when the value fits in a signed 32-bit integer: the bits from 31 up are then all equal.
    if (high == 0 || high == -1) {
        auto v = static_cast<std::uint32_t>(value);
        // 104 becomes the word 210, and the largest inline value, 0x7ffe, becomes 0xFFFE. A
        // negative value turns into a large unsigned one, fails this test and takes a block.
        if (v < 0x7fff) {
            WriteEntry(tag, static_cast<std::uint16_t>((v + 1) * 2));
            return;
        }
        WriteEntry(tag, 0);
        std::uint8_t block[8];
        PutU32(block, 4);
        PutU32(block + 4, v);
        m_stream.Write(block, 8);
        return;
    }
    WriteEntry(tag, 0);
    std::uint8_t block[12];
    PutU32(block, 8);
    auto u = static_cast<std::uint64_t>(value);
    PutU32(block + 4, static_cast<std::uint32_t>(u));
    PutU32(block + 8, static_cast<std::uint32_t>(u >> 32));
    m_stream.Write(block, 12);
}

void SprotoTypeSerialize::write_string(const std::string& value, int tag) {
    if (value.size() > 0x7fffffffu - 4) throw Corvane::Platform::Exception("sproto string too long");
    WriteEntry(tag, 0);
    std::uint8_t len[4];
    PutU32(len, static_cast<std::uint32_t>(value.size()));
    m_stream.Write(len, 4);
    m_stream.Write(value.data(), static_cast<int>(value.size()));
}

int SprotoTypeSerialize::close() {
    int header = 2 + 2 * m_entries;
    int dataStart = m_start + m_headerRoom;
    int dataSize = m_stream.Position() - dataStart;
    std::uint8_t* base = m_stream.Buffer() + m_start;
    PutU16(base, static_cast<std::uint16_t>(m_entries));
    // Closes the gap left by unused header words. With 3 words out of a reserved 22 bytes, the
    // data moves from offset 22 to 8; the ranges may overlap, hence memmove.
    if (header != m_headerRoom && dataSize > 0)
        std::memmove(base + header, base + m_headerRoom, static_cast<std::size_t>(dataSize));
    // Puts the position right after the message, so that another one can follow it directly.
    m_stream.Seek(m_start + header + dataSize, SeekOrigin::Begin);
    return header + dataSize;
}

void SprotoTypeDeserialize::Fail() { throw Corvane::Platform::Exception("invalid sproto message."); }

SprotoTypeDeserialize::SprotoTypeDeserialize(const std::uint8_t* data, int offset, int length)
    : m_data(data), m_start(offset), m_end(length) {
    // length is an end position in data, not a count from offset; the two count bytes must lie
    // before it.
    if (!data || offset < 0 || length < offset || length - offset < 2) Fail();
    m_count = data[offset] | data[offset + 1] << 8;
    m_headerPos = offset + 2;
    if ((m_end - m_headerPos) / 2 < m_count) Fail();
    m_dataPos = m_headerPos + 2 * m_count;
}

int SprotoTypeDeserialize::read_tag() {
    while (m_index < m_count) {
        const std::uint8_t* w = m_data + m_headerPos + 2 * m_index++;
        std::uint16_t word = static_cast<std::uint16_t>(w[0] | w[1] << 8);
        ++m_tag;
        if (word & 1) {
            // Together with the increment above, a word of 5 moves the tag on by 3.
            m_tag += word / 2;
            continue;
        }
        m_word = word;
        // Drops the previous field's block, so an inline integer is not read from it.
        m_block = nullptr;
        m_blockSize = 0;
        if (word == 0) {
            if (m_end - m_dataPos < 4) Fail();
            std::uint32_t size = GetU32(m_data + m_dataPos);
            // Compared as unsigned, so a size above the int range is refused before the cast
            // below.
            if (size > static_cast<std::uint32_t>(m_end - m_dataPos - 4)) Fail();
            m_block = m_data + m_dataPos + 4;
            m_blockSize = static_cast<int>(size);
            m_dataPos += 4 + static_cast<int>(size);
        }
        return m_tag > 0x7fffffff ? 0x7fffffff : static_cast<int>(m_tag);
    }
    return -1;
}

std::int64_t SprotoTypeDeserialize::read_integer() const {
    // A null block marks an inline value: the word 2 gives 0. An empty string has a non-null block
    // of size 0.
    if (!m_block) return m_word / 2 - 1;
    // The signed cast restores negative values, so 0xFFFFFFFF reads as -1.
    if (m_blockSize == 4) return static_cast<std::int32_t>(GetU32(m_block));
    if (m_blockSize == 8)
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(GetU32(m_block)) |
                                         static_cast<std::uint64_t>(GetU32(m_block + 4)) << 32);
    Fail();
}

std::string SprotoTypeDeserialize::read_string() const {
    if (!m_block) Fail();
    return std::string(reinterpret_cast<const char*>(m_block), static_cast<std::size_t>(m_blockSize));
}

int SprotoTypeBase::init(const std::uint8_t* data, int offset, int length) {
    // Comes before the reader is built, so even a message refused at once leaves the old fields
    // gone. If decode() throws midway, the fields read so far stay set.
    Clear();
    SprotoTypeDeserialize reader(data, offset, length);
    decode(reader);
    // Fields after the last known one still count towards the size.
    while (reader.read_tag() >= 0) {
    }
    return reader.size();
}

void SprotoTypeBase::Clear() {
    m_has = 0;
    ClearFields();
}

}  // namespace Sproto
