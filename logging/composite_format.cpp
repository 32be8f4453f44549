/*
 * Expands numbered items in one left-to-right pass over the format. Format copies literal text,
 * parses each item's index, width and specifier, and asks the chosen FormatArg for its text
 * through ToText, which picks a layout by the kind of value and the specifier's first letter.
 * Format then pads that text and appends it without scanning it again, so braces inside an
 * argument come out as they are.
 */
#include "logging/composite_format.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/base/errors.h"

namespace Corvane::Runtime {
using Corvane::Platform::FormatException;

namespace {

// Used for broken syntax and for numbers above the parser's limit; kBadIndex is for a well-formed
// index that has no argument.
const char* const kBadFormat = "Input string was not in a correct format.";
const char* const kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

// Precision digits after a format letter; -1 when absent, -2 when malformed.
int Precision(std::string_view f) {
    if (f.size() <= 1) return -1;
    int v = 0;
    for (char c : f.substr(1)) {
        // Testing v before it grows keeps it at 999 or less, so the int cannot overflow.
        if (c < '0' || c > '9' || v > 99) return -2;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::string Pad(std::string s, int width) {
    // The comparison is signed, so the -1 that Precision gives for a missing width adds no zeros.
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

std::string Hex(std::uint64_t v, bool upper, int width) {
    char buf[17];
    auto r = std::to_chars(buf, buf + 16, v, 16);
    std::string s(buf, r.ptr);
    if (upper)
        for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Pad(std::move(s), width);
}

// Shortest round-trip digits, laid out as fixed point for exponents -5..14,
// else as d.dddE+XX.
template <class T>
std::string RoundTrip(T v) {
    // NaN and infinity must leave here, since to_chars writes them without the exponent that the
    // parsing below looks for.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr);
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    auto e = sci.find('e');
    int exp = std::stoi(sci.substr(e + 1));
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    std::string out;
    // Places the point by exponent: 0.00015 has digits "15" and exponent -4, giving "0." + "000" +
    // "15"; 1500 has exponent 3 and gets two zeros appended; 123.45 is split after exp + 1 = 3
    // digits. 1e15 falls to the other branch as "1E+15".
    if (exp >= -5 && exp < 15) {
        if (exp < 0) {
            out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        } else if (static_cast<int>(digits.size()) <= exp + 1) {
            out = digits + std::string(static_cast<std::size_t>(exp + 1) - digits.size(), '0');
        } else {
            out = digits.substr(0, static_cast<std::size_t>(exp + 1)) + "." +
                  digits.substr(static_cast<std::size_t>(exp + 1));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        out += eb;
    }
    return neg ? "-" + out : out;
}

}  // namespace

std::string FormatArg::ToText(std::string_view f) const {
    char letter = f.empty() ? '\0' : f[0];
    int prec = Precision(f);
    switch (m_kind) {
        case Kind::None: return {};
        case Kind::Text: return m_text;
        case Kind::Bool: return m_int ? "True" : "False";
        case Kind::Signed:
        case Kind::Unsigned: {
            bool neg = m_kind == Kind::Signed && m_int < 0;
            // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose
            // magnitude does not fit in the signed type.
            std::uint64_t mag = m_kind == Kind::Unsigned ? m_uint
                                : neg ? 0 - static_cast<std::uint64_t>(m_int)
                                      : static_cast<std::uint64_t>(m_int);
            // A malformed precision drops the whole specifier, so "X4z" prints plain decimal.
            if (prec == -2) return m_kind == Kind::Signed ? std::to_string(m_int) : std::to_string(m_uint);
            if (letter == 'X' || letter == 'x') {
                std::uint64_t bits = m_kind == Kind::Unsigned ? m_uint : static_cast<std::uint64_t>(m_int);
                // Cuts the sign extension to the original width: an 8-bit -1 prints "FF".
                // Eight-byte values skip this, as a shift by 64 is undefined.
                if (m_kind == Kind::Signed && m_bytes < 8) bits &= (std::uint64_t{1} << (8 * m_bytes)) - 1;
                return Hex(bits, letter == 'X', prec);
            }
            // The sign goes in front of the zeros and does not count towards the width: -5 with D3
            // gives "-005".
            if (letter == 'D' || letter == 'd') return (neg ? "-" : "") + Pad(std::to_string(mag), prec);
            // Appends zeros as text without going through double, so large integers keep every
            // digit: 5 gives "5.00" with F and "5" with F0.
            if (letter == 'F' || letter == 'f') {
                std::string s = (neg ? "-" : "") + std::to_string(mag);
                int p = prec < 0 ? 2 : prec;
                return p > 0 ? s + "." + std::string(static_cast<std::size_t>(p), '0') : s;
            }
            return (neg ? "-" : "") + std::to_string(mag);
        }
        case Kind::Float:
        case Kind::Double: {
            if ((letter == 'F' || letter == 'f') && prec != -2 && std::isfinite(m_double)) {
                char buf[512];
                std::snprintf(buf, sizeof buf, "%.*f", prec < 0 ? 2 : prec, m_double);
                return buf;
            }
            // A float was widened exactly when stored, so the cast restores it. NaN and infinity
            // come here even with F.
            return m_kind == Kind::Float ? RoundTrip(static_cast<float>(m_double)) : RoundTrip(m_double);
        }
    }
    return {};
}

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0, n = format.size();
    while (i < n) {
        char c = format[i];
        if (c == '}') {
            // Pairs are taken left to right, so "{{{0}}}" with 7 gives "{7}".
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            throw FormatException(kBadFormat);
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        auto skipSpaces = [&] {
            while (i < n && format[i] == ' ') ++i;
        };
        // The index must follow the brace at once; spaces are accepted only after it.
        if (i >= n || format[i] < '0' || format[i] > '9') throw FormatException(kBadFormat);
        std::size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Checked after each digit, so a long run of digits throws before the number can
            // overflow.
            if (index > 1000000) throw FormatException(kBadFormat);
            ++i;
        }
        if (index >= args.size()) throw FormatException(kBadIndex);
        skipSpaces();
        int width = 0;
        bool left = false;
        if (i < n && format[i] == ',') {
            ++i;
            skipSpaces();
            if (i < n && format[i] == '-') left = true, ++i;
            if (i >= n || format[i] < '0' || format[i] > '9') throw FormatException(kBadFormat);
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                width = width * 10 + (format[i] - '0');
                if (width > 1000000) throw FormatException(kBadFormat);
                ++i;
            }
            skipSpaces();
        }
        std::string specifier;
        if (i < n && format[i] == ':') {
            ++i;
            // The specifier runs to the first '}' and keeps its spaces, so it cannot contain a
            // brace.
            while (i < n && format[i] != '}') {
                if (format[i] == '{') throw FormatException(kBadFormat);
                specifier += format[i++];
            }
        }
        if (i >= n || format[i] != '}') throw FormatException(kBadFormat);
        ++i;
        std::string text = args[index].ToText(specifier);
        // The width is a minimum and longer text is not cut. 255 in "{0,8:X4}" becomes "00FF" with
        // four spaces in front; a negative width puts them after it.
        if (static_cast<int>(text.size()) < width) {
            std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace Corvane::Runtime
