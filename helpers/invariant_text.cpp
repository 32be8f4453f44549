/*
 * Turns bytes into UTF-8 text and back, and reads numbers, booleans and dates from it by fixed
 * rules. Nearly all text walks go through NextCodePoint, which consumes at least one byte per call
 * and reports bad input as U+FFFD, so callers need no error path of their own. AppendUtf8 is its
 * counterpart for output. Integer and floating parsing share SplitNumber, which checks the grammar
 * and collects digits; the conversion and range checks come afterwards. Failure to parse is an
 * empty optional, not an exception. The shared state is set up once on first use: the case-mapping
 * locale and the table of encodings.
 */
#include "helpers/invariant_text.h"

#include <locale.h>
#include <wctype.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace Corvane {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsNumberWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Case tables of the C.UTF-8 locale (simple Unicode case mapping).
locale_t Utf8Locale() {
    // Created on the first call and kept for the life of the process. newlocale returns null when
    // the system lacks this locale, so callers test the result; without it, case mapping still
    // works for ASCII and leaves other code points alone.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

// The caller must pass a code point that is no surrogate and at most U+10FFFF, which is what
// NextCodePoint yields; nothing is checked here.
void AppendUtf16(std::vector<std::uint8_t>& out, char32_t c, bool bigEndian) {
    auto unit = [&](std::uint16_t u) {
        if (bigEndian) {
            out.push_back(static_cast<std::uint8_t>(u >> 8));
            out.push_back(static_cast<std::uint8_t>(u));
        } else {
            out.push_back(static_cast<std::uint8_t>(u));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        }
    };
    if (c >= 0x10000) {
        // Subtracting 0x10000 leaves 20 bits, split into two halves of ten. U+1F600 becomes
        // 0xF600, whose upper half 0x3D gives 0xD83D and whose lower half 0x200 gives 0xDE00.
        c -= 0x10000;
        unit(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
        unit(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        unit(static_cast<std::uint16_t>(c));
    }
}

std::string DecodeUtf16(std::span<const std::uint8_t> b, bool bigEndian) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    auto unit = [&](std::size_t at) -> std::uint16_t {
        return bigEndian ? static_cast<std::uint16_t>(b[at] << 8 | b[at + 1])
                         : static_cast<std::uint16_t>(b[at + 1] << 8 | b[at]);
    };
    // Written as i + 1 < size because size - 1 would wrap around for an empty span. Each pass can
    // therefore read a full two-byte unit.
    while (i + 1 < b.size()) {
        std::uint16_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // The second unit is only peeked at. If it is no low surrogate, i stays before it, so
            // the lone high surrogate costs one U+FFFD and the unit after it is still decoded by
            // itself on the next pass.
            if (i + 1 < b.size()) {
                std::uint16_t low = unit(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    InvariantText::AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            InvariantText::AppendUtf8(out, kReplacement);
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            InvariantText::AppendUtf8(out, kReplacement);
        } else {
            InvariantText::AppendUtf8(out, u);
        }
    }
    if (i < b.size()) InvariantText::AppendUtf8(out, kReplacement);  // odd trailing byte
    return out;
}

std::string DecodeUtf32(std::span<const std::uint8_t> b, bool bigEndian) {
    std::string out;
    out.reserve(b.size());
    std::size_t i = 0;
    // Stops while fewer than four bytes remain; the one to three bytes left over give a single
    // U+FFFD after the loop.
    for (; i + 3 < b.size(); i += 4) {
        char32_t c = bigEndian ? (char32_t(b[i]) << 24 | char32_t(b[i + 1]) << 16 | char32_t(b[i + 2]) << 8 | b[i + 3])
                               : (char32_t(b[i + 3]) << 24 | char32_t(b[i + 2]) << 16 | char32_t(b[i + 1]) << 8 | b[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        InvariantText::AppendUtf8(out, c);
    }
    if (i < b.size()) InvariantText::AppendUtf8(out, kReplacement);
    return out;
}

// Digits with optional "," groups; returns the digits only, or false when malformed.
struct NumberParts {
    bool negative = false;
    // Empty intDigits with filled fracDigits is a valid result, as for ".5". The strings hold
    // digits only, without separators, point or sign.
    std::string intDigits, fracDigits;
    bool hasExponent = false;
    bool expNegative = false;
    std::string expDigits;
};

// The platform's number grammar: [ws][sign]digits[,digits...][.digits][e[sign]digits][ws].
bool SplitNumber(std::string_view s, NumberStyles st, NumberParts& p) {
    // i and n close in on the text from both ends. p has to be freshly constructed, because digits
    // are appended to it, and it may be partly filled when the result is false.
    std::size_t i = 0, n = s.size();
    if (Has(st, NumberStyles::AllowLeadingWhite))
        while (i < n && IsNumberWhite(s[i])) ++i;
    if (Has(st, NumberStyles::AllowTrailingWhite))
        while (n > i && IsNumberWhite(s[n - 1])) --n;
    if (i < n && Has(st, NumberStyles::AllowLeadingSign) && (s[i] == '-' || s[i] == '+')) {
        p.negative = s[i] == '-';
        ++i;
    }
    // Becomes true with the first digit on either side of the point, so "5." and ".5" pass while
    // "." and an empty text fail.
    bool any = false;
    while (i < n) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            p.intDigits += c;
            // A comma is skipped only after a digit, and the size of the groups is not checked:
            // "1,234" and "12,34" both give 1234, while ",5" is malformed.
            any = true;
        } else if (c == ',' && Has(st, NumberStyles::AllowThousands) && any) {
        } else {
            break;
        }
        ++i;
    }
    if (i < n && s[i] == '.' && Has(st, NumberStyles::AllowDecimalPoint)) {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            p.fracDigits += s[i++];
            any = true;
        }
    }
    if (!any) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E') && Has(st, NumberStyles::AllowExponent)) {
        // The exponent is read through a separate index and stored once it has a digit. "1e" and
        // "1e+" reject the whole text.
        std::size_t j = i + 1;
        bool neg = false;
        if (j < n && (s[j] == '-' || s[j] == '+')) neg = s[j++] == '-';
        std::string digits;
        while (j < n && s[j] >= '0' && s[j] <= '9') digits += s[j++];
        if (digits.empty()) return false;
        p.hasExponent = true;
        p.expNegative = neg;
        p.expDigits = digits;
        i = j;
    }
    // Anything left unread, such as a letter, a second point or a sign that the styles don't
    // allow, makes the text malformed.
    return i == n;
}

// Decimal digits as an unsigned 64-bit magnitude; empty on overflow.
std::optional<std::uint64_t> Magnitude(const std::string& digits) {
    std::uint64_t mag = 0;
    for (char c : digits) {
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With mag at
        // 1844674407370955161, a next digit 5 still fits and gives 18446744073709551615, but for 6
        // the bound drops to 1844674407370955160 and the result is empty.
        if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        mag = mag * 10 + d;
    }
    return mag;
}

// An integer text's sign and magnitude; empty when malformed or beyond 64 bits.
std::optional<std::uint64_t> SignedMagnitude(std::string_view s, NumberStyles st, bool& negative) {
    NumberParts p;
    // Styles that admit a point or an exponent fail for every text, even plain digits, because the
    // code below reads nothing but intDigits.
    if (Has(st, NumberStyles::AllowDecimalPoint) || Has(st, NumberStyles::AllowExponent)) return std::nullopt;
    if (!SplitNumber(s, st, p)) return std::nullopt;
    // Set only once the text is well formed. Callers leave their variable uninitialized and must
    // look at the result before reading it.
    negative = p.negative;
    return Magnitude(p.intDigits);
}

// Rebuilds the text in a plain form for from_chars and puts the sign on at the end. With all the
// styles allowed, " -1,234.5e+2 " becomes "1234.5e2", is read as 123450 and returned as -123450.
template <class F>
std::optional<F> ParseFloating(std::string_view s, NumberStyles st) {
    // Named values first (trimmed, any case).
    std::string_view t = s;
    // This trimming serves the named values alone; SplitNumber starts again from s and applies the
    // same style flags itself.
    if (Has(st, NumberStyles::AllowLeadingWhite))
        while (!t.empty() && IsNumberWhite(t.front())) t.remove_prefix(1);
    if (Has(st, NumberStyles::AllowTrailingWhite))
        while (!t.empty() && IsNumberWhite(t.back())) t.remove_suffix(1);
    bool neg = false;
    std::string_view word = t;
    if (!word.empty() && Has(st, NumberStyles::AllowLeadingSign) && (word[0] == '-' || word[0] == '+')) {
        neg = word[0] == '-';
        word.remove_prefix(1);
    }
    // The second spelling is the UTF-8 form of the infinity sign U+221E. A leading "+" is accepted
    // as well as "-".
    if (InvariantText::EqualsIgnoreCase(word, "Infinity") || word == "\xE2\x88\x9E")
        return neg ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    // A sign before the word is accepted but has no effect.
    if (InvariantText::EqualsIgnoreCase(word, "NaN")) return std::numeric_limits<F>::quiet_NaN();

    NumberParts p;
    if (!SplitNumber(s, st, p)) return std::nullopt;
    // Gives ".5" a leading zero, so that the text starts with a digit whichever parts were
    // present.
    std::string text = p.intDigits.empty() ? "0" : p.intDigits;
    if (!p.fracDigits.empty()) text += "." + p.fracDigits;
    if (p.hasExponent) text += std::string("e") + (p.expNegative ? "-" : "") + p.expDigits;
    F v{};
    // Reads straight into F. Going through double for a float would round twice and could end on a
    // neighbouring value.
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars gives no value out of range: tell underflow (zero) from overflow (failure).
        double probe = std::strtod(text.c_str(), nullptr);
        // For float the limit is its own maximum, not that of double: "1e39" is finite as a double
        // but fails as a float, while "1e-60" falls through and becomes zero.
        if (std::isinf(probe) || std::fabs(probe) > static_cast<double>(std::numeric_limits<F>::max()))
            return std::nullopt;
        v = 0;
    } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    // Negating last keeps the sign of zero, so "-0" gives negative zero.
    return p.negative ? -v : v;
}

// Reads exactly count digits, so a one-digit minute fails. Both i and out stay untouched on
// failure.
bool ParseFixedDigits(std::string_view s, std::size_t& i, int count, int& out) {
    if (i + static_cast<std::size_t>(count) > s.size()) return false;
    int v = 0;
    for (int k = 0; k < count; ++k) {
        char c = s[i + static_cast<std::size_t>(k)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    i += static_cast<std::size_t>(count);
    out = v;
    return true;
}

// One or two digits.
bool ParseShortDigits(std::string_view s, std::size_t& i, int& out) {
    if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
    // Takes a second digit when there is one and leaves a third unread, so in "123/" the caller's
    // check for the separator fails on the 3.
    out = s[i++] - '0';
    if (i < s.size() && s[i] >= '0' && s[i] <= '9') out = out * 10 + (s[i++] - '0');
    return true;
}

// m must lie in 1 to 12, since it indexes the table directly. Century years are leap only when
// divisible by 400: 2000 has a 29 February, 1900 has none.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

// ---- Encoding ----

const Encoding* Encoding::Of(Kind k) {
    // The entries must stand in the order of the Kind enumerators, because Of uses the
    // enumerator's value as the index. The objects are static, so the pointers handed out stay
    // valid and are not to be deleted.
    static const Encoding all[] = {Encoding(Kind::Utf8), Encoding(Kind::Utf16LE), Encoding(Kind::Utf16BE),
                                   Encoding(Kind::Utf32LE), Encoding(Kind::Ascii)};
    return &all[static_cast<int>(k)];
}
const Encoding* Encoding::UTF8() { return Of(Kind::Utf8); }
const Encoding* Encoding::Unicode() { return Of(Kind::Utf16LE); }
const Encoding* Encoding::BigEndianUnicode() { return Of(Kind::Utf16BE); }
const Encoding* Encoding::UTF32() { return Of(Kind::Utf32LE); }
const Encoding* Encoding::ASCII() { return Of(Kind::Ascii); }

const Encoding* Encoding::ByName(std::string_view name) {
    // Names are compared whole, so "utf-16" does not match the big-endian entry "utf-16BE".
    for (const Encoding* e : {UTF8(), Unicode(), BigEndianUnicode(), UTF32(), ASCII()})
        if (InvariantText::EqualsIgnoreCase(name, e->WebName())) return e;
    return nullptr;
}

const char* Encoding::WebName() const {
    switch (m_kind) {
        case Kind::Utf8: return "utf-8";
        case Kind::Utf16LE: return "utf-16";
        case Kind::Utf16BE: return "utf-16BE";
        case Kind::Utf32LE: return "utf-32";
        case Kind::Ascii: return "us-ascii";
    }
    return "";
}

std::vector<std::uint8_t> Encoding::GetBytes(std::string_view text) const {
    std::vector<std::uint8_t> out;
    // An upper bound for UTF-16 and UTF-32, where a source byte yields at most one unit. For UTF-8
    // it is an estimate: a single invalid byte grows to the three bytes of U+FFFD.
    out.reserve(text.size() * (m_kind == Kind::Utf32LE ? 4 : m_kind == Kind::Utf8 || m_kind == Kind::Ascii ? 1 : 2));
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = InvariantText::NextCodePoint(text, i);
        switch (m_kind) {
            case Kind::Utf8: {
                std::string tmp;
                InvariantText::AppendUtf8(tmp, c);
                out.insert(out.end(), tmp.begin(), tmp.end());
                break;
            }
            case Kind::Utf16LE: AppendUtf16(out, c, false); break;
            case Kind::Utf16BE: AppendUtf16(out, c, true); break;
            case Kind::Utf32LE:
                // Lowest byte first: U+1F600 is written as 00 F6 01 00.
                for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(c >> (8 * k)));
                break;
            // One "?" stands for a whole code point, so a two-byte "é" gives one mark, not two.
            case Kind::Ascii: out.push_back(c < 0x80 ? static_cast<std::uint8_t>(c) : '?'); break;
        }
    }
    return out;
}

std::string Encoding::GetString(std::span<const std::uint8_t> bytes) const {
    switch (m_kind) {
        case Kind::Utf8: return InvariantText::SanitizeUtf8(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        case Kind::Utf16LE: return DecodeUtf16(bytes, false);
        case Kind::Utf16BE: return DecodeUtf16(bytes, true);
        case Kind::Utf32LE: return DecodeUtf32(bytes, false);
        case Kind::Ascii: {
            std::string out;
            for (std::uint8_t b : bytes) {
                // Bytes are judged one at a time, so two neighbouring bytes above 0x7F give two
                // U+FFFD.
                if (b < 0x80) out += static_cast<char>(b);
                else InvariantText::AppendUtf8(out, kReplacement);
            }
            return out;
        }
    }
    return {};
}

namespace InvariantText {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The result is a view into the caller's text, which has to outlive it. A text of white space only
// gives an empty view.
std::string_view Trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t next = begin;
        if (!IsWhiteSpace(NextCodePoint(s, next))) break;
        begin = next;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && end - start < 4) --start;
        // Decodes forward from the guessed start to confirm it. For a trailing U+3000 (E3 80 80)
        // the step back lands on E3 and the decode ends exactly at end, so it is cut. If the
        // decode ends elsewhere, the tail is malformed and trimming stops there.
        std::size_t probe = start;
        char32_t c = NextCodePoint(s, probe);
        if (probe != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return s.substr(begin, end - begin);
}

bool IsNullOrWhiteSpace(std::string_view s) { return Trim(s).empty(); }

// i must be below s.size(), as the first byte is read without a check. It moves forward on every
// path, which is what ends the callers' loops.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, c = b0 & 0x0F;
        // These four narrowed ranges shut out forms that fit the bit pattern but are not valid:
        // overlong ones after E0 and F0, surrogates after ED, and values above U+10FFFF after F4.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes, C0, C1 and F5 to FF cannot start a sequence and are consumed
        // singly.
        ++i;
        return kReplacement;
    }
    std::size_t k = i + 1;
    for (int n = 1; n < len; ++n, ++k) {
        if (k >= s.size()) {
            // A sequence cut off by the end of the text counts as one error, however many of its
            // bytes were present.
            i = k;
            return kReplacement;
        }
        unsigned char b = byte(k);
        unsigned char l = n == 1 ? lo : 0x80, h = n == 1 ? hi : 0xBF;
        if (b < l || b > h) {
            // The offending byte is not consumed, because it may start the next character: E2 82
            // 41 decodes to U+FFFD and then "A".
            i = k;  // the maximal invalid subpart ends before this byte
            return kReplacement;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i = k;
    return c;
}

void AppendUtf8(std::string& out, char32_t c) {
    // Keeps the output valid UTF-8 whatever value is passed in; surrogates and values beyond the
    // Unicode range are written as U+FFFD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t start = i;
        char32_t c = NextCodePoint(s, i);
        // A literal U+FFFD takes three bytes; a replacement for bad input takes fewer or differs.
        if (c == kReplacement && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view s) {
    // Valid text is copied as it is; only text with errors is rebuilt code point by code point.
    // The extra 8 bytes leave room for a few replacements, which can be longer than what they
    // replace.
    if (IsValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    std::size_t i = 0;
    while (i < s.size()) AppendUtf8(out, NextCodePoint(s, i));
    return out;
}

std::size_t Utf16Length(std::string_view s) {
    // Code points from U+10000 up need a surrogate pair, so "a" followed by U+1F600 counts 3. An
    // invalid subpart counts 1, like the U+FFFD it decodes to.
    std::size_t i = 0, n = 0;
    while (i < s.size()) n += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

char32_t ToUpper(char32_t c) {
    // ASCII is mapped by arithmetic and never needs the locale, so keyword and encoding-name
    // comparisons don't depend on it.
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 32 : c;
    locale_t loc = Utf8Locale();
    return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

char32_t ToLower(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
    locale_t loc = Utf8Locale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

bool IsUpper(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    locale_t loc = Utf8Locale();
    // Without the locale, non-ASCII letters are reported as not upper case.
    return loc && iswupper_l(static_cast<wint_t>(c), loc);
}

namespace {
std::string MapFirst(std::string_view s, char32_t (*map)(char32_t)) {
    if (s.empty()) return {};
    std::size_t i = 0;
    char32_t c = NextCodePoint(s, i);
    std::string out;
    // The mapped character may take a different number of bytes, so the result is built anew
    // instead of patched in place. Only the first sequence is decoded; invalid bytes further on
    // are copied unchanged.
    AppendUtf8(out, map(c));
    out.append(s.substr(i));
    return out;
}
}  // namespace

std::string UpperFirst(std::string_view s) { return MapFirst(s, ToUpper); }
std::string LowerFirst(std::string_view s) { return MapFirst(s, ToLower); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size())
        if (ToUpper(NextCodePoint(a, i)) != ToUpper(NextCodePoint(b, j))) return false;
    // Both texts must be used up together, otherwise a prefix such as "ab" would equal "abc".
    return i == a.size() && j == b.size();
}

bool EndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
    // Compare code points from the end: walk both as code point lists.
    std::vector<char32_t> a, b;
    for (std::size_t i = 0; i < s.size();) a.push_back(ToUpper(NextCodePoint(s, i)));
    for (std::size_t i = 0; i < suffix.size();) b.push_back(ToUpper(NextCodePoint(suffix, i)));
    // Has to come before the comparison, since a.end() - b.size() would otherwise point before the
    // start of a. An empty suffix matches every text.
    if (b.size() > a.size()) return false;
    return std::equal(b.begin(), b.end(), a.end() - static_cast<std::ptrdiff_t>(b.size()));
}

std::optional<std::int64_t> ParseInt64(std::string_view s, NumberStyles st, std::int64_t min, std::int64_t max) {
    bool negative;
    auto magnitude = SignedMagnitude(s, st, negative);
    if (!magnitude) return std::nullopt;
    std::uint64_t mag = *magnitude;
    if (negative && mag != 0) {
        if (min >= 0) return std::nullopt;
        // Negating min itself would overflow for the smallest 64-bit value, so the addition of 1
        // is undone in unsigned arithmetic. For min = -128 this is 127 + 1 = 128; for the smallest
        // value it is 2^63.
        std::uint64_t limit = static_cast<std::uint64_t>(-(min + 1)) + 1;
        if (mag > limit) return std::nullopt;
        // A magnitude of 2^63 has no positive signed counterpart to negate, so the limit case
        // returns min directly.
        std::int64_t v = mag == limit ? min : -static_cast<std::int64_t>(mag);
        if (v > max) return std::nullopt;
        return v;
    }
    // The test for a negative max comes first, because the cast would turn it into a huge unsigned
    // bound. "-0" also arrives here and counts as zero.
    if (max < 0 || mag > static_cast<std::uint64_t>(max)) return std::nullopt;
    auto v = static_cast<std::int64_t>(mag);
    if (v < min) return std::nullopt;
    return v;
}

std::optional<std::uint64_t> ParseUInt64(std::string_view s, NumberStyles st, std::uint64_t max) {
    bool negative;
    auto magnitude = SignedMagnitude(s, st, negative);
    if (!magnitude) return std::nullopt;
    std::uint64_t mag = *magnitude;
    if (negative && mag != 0) return std::nullopt;  // "-0" is zero
    if (mag > max) return std::nullopt;
    return mag;
}

std::optional<double> ParseDouble(std::string_view s, NumberStyles st) { return ParseFloating<double>(s, st); }
std::optional<float> ParseSingle(std::string_view s, NumberStyles st) { return ParseFloating<float>(s, st); }

std::optional<bool> ParseBool(std::string_view s) {
    auto isTrim = [](char c) { return IsNumberWhite(c) || c == '\0'; };
    while (!s.empty() && isTrim(s.front())) s.remove_prefix(1);
    while (!s.empty() && isTrim(s.back())) s.remove_suffix(1);
    // The loops above strip NUL and ASCII white space; this call then removes the wider Unicode
    // white space. A NUL enclosed by such a wider space stays and makes the text fail.
    s = Trim(s);
    if (EqualsIgnoreCase(s, "True")) return true;
    if (EqualsIgnoreCase(s, "False")) return false;
    return std::nullopt;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    std::string_view s = Trim(text);
    DateTime d;
    std::size_t i = 0;
    auto expect = [&](char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    // The character at index 4 picks the layout: it is "-" in "2024-03-05" and "5" in
    // "03/05/2024".
    if (s.size() >= 5 && s[4] != '/' && s[4] != '-') {
        // MM/dd/yyyy
        if (!ParseShortDigits(s, i, d.Month) || !expect('/') || !ParseShortDigits(s, i, d.Day) || !expect('/') ||
            !ParseFixedDigits(s, i, 4, d.Year))
            return std::nullopt;
    } else {
        if (!ParseFixedDigits(s, i, 4, d.Year)) return std::nullopt;
        // The separator found after the year must also stand before the day, so "2024-03/05" is
        // rejected.
        char sep = i < s.size() ? s[i] : '\0';
        if (sep != '-' && sep != '/') return std::nullopt;
        ++i;
        if (!ParseShortDigits(s, i, d.Month) || !expect(sep) || !ParseShortDigits(s, i, d.Day)) return std::nullopt;
    }
    // The month is checked before DaysInMonth is called, as that call indexes a table with it.
    if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > DaysInMonth(d.Year, d.Month))
        return std::nullopt;
    if (i < s.size()) {
        if (!expect(' ') && !expect('T')) return std::nullopt;
        while (i < s.size() && s[i] == ' ') ++i;
        if (!ParseShortDigits(s, i, d.Hour) || !expect(':') || !ParseFixedDigits(s, i, 2, d.Minute))
            return std::nullopt;
        if (expect(':')) {
            if (!ParseFixedDigits(s, i, 2, d.Second)) return std::nullopt;
            if (expect('.')) {
                int digits = 0;
                long ticks = 0;
                while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 7) {
                    ticks = ticks * 10 + (s[i++] - '0');
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                // Scales to seven places: ".5" reads as 5 and becomes 5000000 units, half a
                // second. An eighth digit is left unread and fails the end check below.
                for (; digits < 7; ++digits) ticks *= 10;
                d.Ticks = static_cast<int>(ticks);
            }
        }
        if (i != s.size() || d.Hour > 23 || d.Minute > 59 || d.Second > 59) return std::nullopt;
    }
    return d;
}

std::optional<std::int64_t> RoundToInteger(double v, std::int64_t min, std::int64_t max) {
    if (std::isnan(v)) return std::nullopt;
    double r = std::nearbyint(v);  // the default rounding mode: halves to even
    // The explicit 2^63 is needed because the largest 64-bit max rounds up to 2^63 as a double, so
    // the comparison with max would let that value through to an overflowing cast.
    if (r < static_cast<double>(min) || r >= std::ldexp(1.0, 63) || r > static_cast<double>(max))
        return std::nullopt;
    auto i = static_cast<std::int64_t>(r);
    // Repeated on integers, since a large min or max may have been rounded when converted to
    // double.
    if (i < min || i > max) return std::nullopt;
    return i;
}

std::optional<std::uint64_t> RoundToUnsigned(double v, std::uint64_t max) {
    if (std::isnan(v)) return std::nullopt;
    double r = std::nearbyint(v);
    // Rounding comes first, so -0.4 becomes negative zero, passes and gives 0, while -0.6 becomes
    // -1 and fails.
    if (r < 0 || r >= std::ldexp(1.0, 64)) return std::nullopt;
    auto u = static_cast<std::uint64_t>(r);
    if (u > max) return std::nullopt;
    return u;
}

std::string DecodeBytes(std::span<const std::uint8_t> b) {
    auto starts = [&](std::initializer_list<std::uint8_t> bom) {
        return b.size() >= bom.size() && std::equal(bom.begin(), bom.end(), b.begin());
    };
    // Must be tested before the UTF-16 mark FF FE, which is a prefix of this one; in the other
    // order UTF-32 files would be decoded as UTF-16.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return DecodeUtf32(b.subspan(4), false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return DecodeUtf32(b.subspan(4), true);
    if (starts({0xEF, 0xBB, 0xBF})) return Encoding::UTF8()->GetString(b.subspan(3));
    if (starts({0xFF, 0xFE})) return DecodeUtf16(b.subspan(2), false);
    if (starts({0xFE, 0xFF})) return DecodeUtf16(b.subspan(2), true);
    return Encoding::UTF8()->GetString(b);
}

}  // namespace InvariantText
}  // namespace Corvane
