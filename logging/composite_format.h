// Composite formatting of a text with numbered items: "{0}", "{1,-8}",
// "{2:X4}", with "{{" and "}}" for literal braces.
//
//   CompositeFormat::Format("{0} of {1}", 3, "five");   // "3 of five"
//
// Item format strings: D<n> (integers), X<n>/x<n> (integers, hexadecimal),
// F<n> (numbers, fixed point); other format strings give the default text.
// Default texts: True/False for bools, the shortest round-trip text for
// floating-point numbers. A malformed format throws FormatException.
// Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Corvane::Runtime {

// One argument of a composite format; a null text stands for none and prints nothing.
class FormatArg {
public:
    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : m_kind(Kind::Bool), m_int(v) {}
    FormatArg(char c) : m_kind(Kind::Text), m_text(1, c) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char> &&
                                            !std::is_same_v<T, bool>,
                                        int> = 0>
    FormatArg(T v) : m_kind(Kind::Signed), m_int(static_cast<std::int64_t>(v)), m_bytes(sizeof(T)) {}
    template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>,
                                        int> = 0>
    FormatArg(T v) : m_kind(Kind::Unsigned), m_uint(static_cast<std::uint64_t>(v)) {}
    FormatArg(float v) : m_kind(Kind::Float), m_double(v) {}
    FormatArg(double v) : m_kind(Kind::Double), m_double(v) {}
    FormatArg(const char* v) : m_kind(v ? Kind::Text : Kind::None), m_text(v ? v : "") {}
    FormatArg(std::string_view v) : m_kind(Kind::Text), m_text(v) {}
    FormatArg(const std::string& v) : m_kind(Kind::Text), m_text(v) {}

    // The argument formatted with an item format string (may be empty).
    std::string ToText(std::string_view formatString) const;

private:
    enum class Kind { None, Bool, Signed, Unsigned, Float, Double, Text };
    Kind m_kind = Kind::None;
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    double m_double = 0;
    std::string m_text;
    // Width of a signed integer, for the hexadecimal form of negative values.
    std::size_t m_bytes = 8;
};

class CompositeFormat {
public:
    static std::string Format(std::string_view format, std::span<const FormatArg> args);
    template <class... Args>
    static std::string Format(std::string_view format, const Args&... args) {
        const FormatArg list[] = {FormatArg(args)...};
        return Format(format, std::span<const FormatArg>(list, sizeof...(Args)));
    }
    static std::string Format(std::string_view format) { return Format(format, std::span<const FormatArg>()); }
};

}  // namespace Corvane::Runtime
