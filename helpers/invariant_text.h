// Text rules of the invariant culture, which the splash screen sets for the
// whole game: number and boolean parsing, white space, case mapping of single
// code points, and the Unicode encodings with byte-order-mark detection.
//
//   auto n = InvariantText::ParseInt64(" -12 ", NumberStyles::Integer, INT32_MIN, INT32_MAX);  // -12
//   std::string s = InvariantText::DecodeBytes(fileBytes);   // BOM picks the encoding, else UTF-8
//
// Text is UTF-8; invalid bytes decode to U+FFFD. Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvane {

// Which parts a number text may have (the flags of the platform's number styles).
enum class NumberStyles : unsigned {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    Integer = 7,
    Float = 167,
};
constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(NumberStyles v, NumberStyles f) {
    return (static_cast<unsigned>(v) & static_cast<unsigned>(f)) == static_cast<unsigned>(f);
}

// A calendar date and time of day without a time zone.
struct DateTime {
    int Year = 1, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    int Ticks = 0;  // sub-second part in units of 100 ns
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// One of the supported text encodings; passed by pointer so that "none" exists.
class Encoding {
public:
    enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Ascii };
    static const Encoding* UTF8();
    static const Encoding* Unicode();           // UTF-16 little-endian
    static const Encoding* BigEndianUnicode();  // UTF-16 big-endian
    static const Encoding* UTF32();             // little-endian
    static const Encoding* ASCII();
    // By name: "utf-8", "utf-16", "utf-16BE", "utf-32", "us-ascii" (any case); null when unknown.
    static const Encoding* ByName(std::string_view name);

    Kind GetKind() const { return m_kind; }
    const char* WebName() const;
    // Bytes of a UTF-8 text (invalid input bytes become U+FFFD first; ASCII writes "?" above 0x7F). No BOM.
    std::vector<std::uint8_t> GetBytes(std::string_view text) const;
    // Text of the bytes; invalid sequences become U+FFFD (ASCII: above 0x7F).
    std::string GetString(std::span<const std::uint8_t> bytes) const;

private:
    explicit constexpr Encoding(Kind k) : m_kind(k) {}
    static const Encoding* Of(Kind k);
    Kind m_kind;
};

namespace InvariantText {

// The platform's white space: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsWhiteSpace(char32_t c);
// Trimmed of white space at both ends (code points, not bytes).
std::string_view Trim(std::string_view s);
bool IsNullOrWhiteSpace(std::string_view s);

// Next code point of a UTF-8 text at i (i advances); U+FFFD for each maximal invalid subpart.
char32_t NextCodePoint(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t c);
// Whether every byte sequence of s is valid UTF-8.
bool IsValidUtf8(std::string_view s);
// Replaces invalid UTF-8 sequences with U+FFFD.
std::string SanitizeUtf8(std::string_view s);
// Number of UTF-16 code units of a text.
std::size_t Utf16Length(std::string_view s);

// Simple (one to one) case mapping of one code point.
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);
bool IsUpper(char32_t c);
// The first code point mapped, the rest unchanged. Empty stays empty.
std::string UpperFirst(std::string_view s);
std::string LowerFirst(std::string_view s);
// Ordinal comparison ignoring case (simple case mapping per code point).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix);

// Integers: digits 0-9 with the parts `styles` allows (white space is only
// U+0009-U+000D and U+0020 here; thousands are ","). Empty when malformed or
// outside [min, max].
std::optional<std::int64_t> ParseInt64(std::string_view s, NumberStyles styles, std::int64_t min,
                                       std::int64_t max);
std::optional<std::uint64_t> ParseUInt64(std::string_view s, NumberStyles styles, std::uint64_t max);
// Floating point with "." as decimal point, "," thousands in the integer part,
// exponents, and "Infinity", "-Infinity", "NaN" (any case). Overflow fails;
// underflow gives zero. Rounded once to the target type.
std::optional<double> ParseDouble(std::string_view s, NumberStyles styles = NumberStyles::Float |
                                                                            NumberStyles::AllowThousands);
std::optional<float> ParseSingle(std::string_view s, NumberStyles styles = NumberStyles::Float |
                                                                           NumberStyles::AllowThousands);
// "True" / "False" in any case, with white space (and NUL) around.
std::optional<bool> ParseBool(std::string_view s);
// Dates "yyyy-MM-dd", "yyyy/MM/dd" or "MM/dd/yyyy", optionally followed by
// " " or "T" and "HH:mm", "HH:mm:ss" or "HH:mm:ss.fffffff"; white space around.
std::optional<DateTime> ParseDateTime(std::string_view s);

// Rounds to nearest with halves to even; empty when NaN or outside [min, max].
std::optional<std::int64_t> RoundToInteger(double v, std::int64_t min, std::int64_t max);
std::optional<std::uint64_t> RoundToUnsigned(double v, std::uint64_t max);

// Bytes to text: a UTF-8, UTF-16 LE/BE or UTF-32 LE/BE byte-order mark picks the
// encoding (and is dropped), otherwise UTF-8.
std::string DecodeBytes(std::span<const std::uint8_t> bytes);

}  // namespace InvariantText
}  // namespace Corvane
