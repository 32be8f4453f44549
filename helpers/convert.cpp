/*
 * Converts a loosely typed Value in two steps. Classify first reduces the held C++ type to a
 * Source, a small record of kind and payload; then the target type picks the routine that reads
 * it. ChangeTypeInto is the centre: the typed and the run-time ChangeType both reach it for
 * convertible targets, and it relies on ToSigned, ToUnsigned and ToFloating for numbers. Those
 * check the range before any narrowing cast and report failure by throwing. ToString uses the same
 * classification but does not throw for an absent value.
 */
#include "helpers/convert.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "helpers/invariant_text.h"
#include "logging/composite_format.h"
#include "platform/base/type_registry.h"

namespace Corvane {

using Platform::FormatException;
using Platform::InvalidCastException;
using Platform::OverflowException;
using Platform::Value;

namespace {

const char* const kBadFormat = "Input string was not in a correct format.";

// The kind decides which field may be read: i for Bool, Char and Signed, u for Unsigned, d for
// Single and Double, text for Text. The text is a view of characters held elsewhere, so a Source
// must not outlive the Value it was made from.
struct Source {
    enum Kind { None, Bool, Char, Signed, Unsigned, Single, Double, Text, Other } kind = None;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
    std::string_view text;
};

template <class T>
bool Take(const Value& v, Source& s, Source::Kind k) {
    // As gives null unless the Value holds a T, so a failed attempt leaves s untouched and
    // Classify can try the next type.
    const T* p = v.As<T>();
    if (!p) return false;
    s.kind = k;
    if constexpr (std::is_same_v<T, bool>) {
        s.i = *p ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<T>) {
        s.d = *p;
    } else if constexpr (std::is_signed_v<T>) {
        s.i = static_cast<std::int64_t>(*p);
    } else {
        // Both fields are filled because char16_t is an unsigned type that takes this branch, yet
        // its kind is Char, which readers take from i.
        s.u = static_cast<std::uint64_t>(*p);
        s.i = static_cast<std::int64_t>(*p);
    }
    return true;
}

Source Classify(const Value& v) {
    Source s;
    if (!v.HasValue()) return s;
    // The chain stops at the first type that matches. long and long long are both tried because
    // they are distinct C++ types even where they have the same size, and std::int64_t names just
    // one of them. In the same way char is distinct from std::int8_t.
    if (Take<bool>(v, s, Source::Bool) || Take<char16_t>(v, s, Source::Char) || Take<char>(v, s, Source::Char) ||
        Take<std::int8_t>(v, s, Source::Signed) || Take<std::int16_t>(v, s, Source::Signed) ||
        Take<std::int32_t>(v, s, Source::Signed) || Take<long>(v, s, Source::Signed) ||
        Take<long long>(v, s, Source::Signed) || Take<std::uint8_t>(v, s, Source::Unsigned) ||
        Take<std::uint16_t>(v, s, Source::Unsigned) || Take<std::uint32_t>(v, s, Source::Unsigned) ||
        Take<unsigned long>(v, s, Source::Unsigned) || Take<unsigned long long>(v, s, Source::Unsigned) ||
        Take<float>(v, s, Source::Single) || Take<double>(v, s, Source::Double))
        return s;
    if (auto* str = v.As<std::string>()) {
        s.kind = Source::Text;
        s.text = *str;
    } else if (auto* cs = v.As<const char*>()) {
        // A null C string is classed as None, so ToString gives an empty text for it and
        // ChangeTypeInto throws as for an absent value.
        s.kind = *cs ? Source::Text : Source::None;
        if (*cs) s.text = *cs;
    } else if (auto* sv = v.As<std::string_view>()) {
        s.kind = Source::Text;
        s.text = *sv;
    } else {
        s.kind = Source::Other;
    }
    return s;
}

// Expects a name starting with "System.", since substr(7) cuts off those seven characters.
// "System.Int32" ends the message with "an Int32." and "System.Byte" with "a Byte.".
[[noreturn]] void Overflow(const std::string& target) {
    throw OverflowException("Value was either too large or too small for " +
                            std::string(target == "System.Int32" || target == "System.Int16" ||
                                                target == "System.Int64" || target == "System.UInt16" ||
                                                target == "System.UInt32" || target == "System.UInt64"
                                            ? "an "
                                            : "a ") +
                            target.substr(7) + ".");
}

[[noreturn]] void BadCast(const Value& v, const std::type_info& to) {
    throw InvalidCastException("Invalid cast from '" + TypeNameOf(v.Type()) + "' to '" + TypeNameOf(to) + "'.");
}

// Signed integer target of the given range.
std::int64_t ToSigned(const Value& v, const Source& s, std::int64_t min, std::int64_t max, const std::type_info& to) {
    switch (s.kind) {
        case Source::Bool:
        case Source::Char:
        case Source::Signed:
            // The bounds come from the target type. A Signed 300 going to std::int8_t is above 127
            // and overflows, while a Char 'A' gives 65.
            if (s.i < min || s.i > max) Overflow(TypeNameOf(to));
            return s.i;
        case Source::Unsigned:
            // The comparison is made in unsigned arithmetic. Casting s.u to signed first would
            // turn values above the Int64 maximum negative and let them slip under max.
            if (s.u > static_cast<std::uint64_t>(max)) Overflow(TypeNameOf(to));
            return static_cast<std::int64_t>(s.u);
        case Source::Single:
        case Source::Double: {
            // An empty result means the rounded number does not fit the range, which is reported
            // as an overflow and not as a bad cast.
            auto r = InvariantText::RoundToInteger(s.d, min, max);
            if (!r) Overflow(TypeNameOf(to));
            return *r;
        }
        case Source::Text: {
            // The text is parsed over the full 64-bit range and checked against the target's range
            // afterwards. So "300" for std::int8_t parses and then overflows, instead of being
            // reported as malformed.
            auto r = InvariantText::ParseInt64(s.text, NumberStyles::Integer, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max());
            if (!r) {
                // Distinguish a well-formed but too large number from a malformed one.
                if (InvariantText::ParseDouble(s.text, NumberStyles::Integer)) Overflow(TypeNameOf(to));
                throw FormatException(kBadFormat);
            }
            if (*r < min || *r > max) Overflow(TypeNameOf(to));
            return *r;
        }
        default: BadCast(v, to);
    }
}

std::uint64_t ToUnsigned(const Value& v, const Source& s, std::uint64_t max, const std::type_info& to) {
    switch (s.kind) {
        case Source::Bool:
        case Source::Char:
        case Source::Signed:
            // The sign is tested before the cast, because -1 cast to std::uint64_t becomes the
            // largest value and would pass when max is the UInt64 maximum.
            if (s.i < 0 || static_cast<std::uint64_t>(s.i) > max) Overflow(TypeNameOf(to));
            return static_cast<std::uint64_t>(s.i);
        case Source::Unsigned:
            if (s.u > max) Overflow(TypeNameOf(to));
            return s.u;
        case Source::Single:
        case Source::Double: {
            auto r = InvariantText::RoundToUnsigned(s.d, max);
            if (!r) Overflow(TypeNameOf(to));
            return *r;
        }
        case Source::Text: {
            auto r = InvariantText::ParseUInt64(s.text, NumberStyles::Integer, std::numeric_limits<std::uint64_t>::max());
            if (!r) {
                // A text that the unsigned parse refuses but that still reads as a number under
                // the same style is out of range, not malformed.
                if (InvariantText::ParseDouble(s.text, NumberStyles::Integer)) Overflow(TypeNameOf(to));
                throw FormatException(kBadFormat);
            }
            if (*r > max) Overflow(TypeNameOf(to));
            return *r;
        }
        default: BadCast(v, to);
    }
}

// Char has no case here and ends in BadCast. The single flag affects only texts: other sources are
// returned as double and narrowed by ChangeTypeInto.
double ToFloating(const Value& v, const Source& s, bool single, const std::type_info& to) {
    switch (s.kind) {
        case Source::Bool: return static_cast<double>(s.i);
        case Source::Signed: return static_cast<double>(s.i);
        case Source::Unsigned: return static_cast<double>(s.u);
        case Source::Single:
        case Source::Double: return s.d;
        case Source::Text: {
            if (single) {
                // Parsing straight to single precision avoids rounding twice, once to double and
                // again to float. The result widens to double exactly, so the later cast back to
                // float loses nothing.
                auto r = InvariantText::ParseSingle(s.text);
                if (!r) {
                    // Separates a number that only a double can hold from a malformed text: "1e39"
                    // lies above the float maximum of about 3.4e38, so it is an overflow.
                    if (InvariantText::ParseDouble(s.text)) Overflow(TypeNameOf(to));
                    throw FormatException(kBadFormat);
                }
                return *r;
            }
            auto r = InvariantText::ParseDouble(s.text);
            if (!r) throw FormatException(kBadFormat);
            return *r;
        }
        default: BadCast(v, to);
    }
}

}  // namespace

std::string TypeNameOf(const std::type_info& t) {
    struct Named {
        const std::type_info& type;
        const char* name;
    };
    // The table is searched before the type registry, so these names win over a registered one.
    // Several C++ types share a name, for example long and long long, so a name does not identify
    // a single C++ type.
    static const Named names[] = {
        {typeid(bool), "System.Boolean"},     {typeid(char16_t), "System.Char"},   {typeid(char), "System.Char"},
        {typeid(std::int8_t), "System.SByte"}, {typeid(std::uint8_t), "System.Byte"},
        {typeid(std::int16_t), "System.Int16"}, {typeid(std::uint16_t), "System.UInt16"},
        {typeid(std::int32_t), "System.Int32"}, {typeid(std::uint32_t), "System.UInt32"},
        {typeid(long), "System.Int64"},        {typeid(long long), "System.Int64"},
        {typeid(unsigned long), "System.UInt64"}, {typeid(unsigned long long), "System.UInt64"},
        {typeid(float), "System.Single"},      {typeid(double), "System.Double"},
        {typeid(std::string), "System.String"}, {typeid(const char*), "System.String"},
        {typeid(std::string_view), "System.String"}, {typeid(ObjectArray), "System.Object[]"},
        {typeid(Value), "System.Object"},      {typeid(void), "System.Void"},
    };
    for (const auto& n : names)
        if (n.type == t) return n.name;
    if (const auto* info = Platform::FindType(t)) return info->FullName;
    return Platform::DemangledTypeName(t);
}

std::string Convert::ToString(const Value& v) {
    Source s = Classify(v);
    switch (s.kind) {
        case Source::None: return {};
        case Source::Bool: return s.i ? "True" : "False";
        case Source::Char: {
            std::string out;
            // The character is written as UTF-8, so one code unit can become up to three bytes of
            // text.
            InvariantText::AppendUtf8(out, static_cast<char32_t>(s.i));
            return out;
        }
        case Source::Signed: return std::to_string(s.i);
        case Source::Unsigned: return std::to_string(s.u);
        // The cast back to float matters for the digits: 0.1f widened to double is
        // 0.10000000149011612, and formatting it as a double would show that tail.
        case Source::Single: return Runtime::FormatArg(static_cast<float>(s.d)).ToText("");
        case Source::Double: return Runtime::FormatArg(s.d).ToText("");
        case Source::Text: return std::string(s.text);
        case Source::Other: return TypeNameOf(v.Type());
    }
    return {};
}

bool Convert::IsConvertible(const std::type_info& t) {
    // This list has to stay in step with detail::kConvertible in the header and with the type
    // lists in ChangeTypeInto and the run-time ChangeType. Plain char is accepted as a source but
    // is not a target.
    return t == typeid(bool) || t == typeid(char16_t) || t == typeid(std::int8_t) || t == typeid(std::uint8_t) ||
           t == typeid(std::int16_t) || t == typeid(std::uint16_t) || t == typeid(std::int32_t) ||
           t == typeid(std::uint32_t) || t == typeid(std::int64_t) || t == typeid(std::uint64_t) ||
           t == typeid(float) || t == typeid(double) || t == typeid(std::string);
}

// The address in out is cast to the type named by to without a check, so the two must agree. The
// result is stored only after the conversion has succeeded, so a throw leaves the caller's object
// as it was.
void Convert::ChangeTypeInto(const Value& v, const std::type_info& to, void* out) {
    Source s = Classify(v);
    // This comes before the string branch, so an absent value throws even for a string target,
    // where a direct ToString call would return an empty text.
    if (s.kind == Source::None) throw InvalidCastException("Null object cannot be converted to a value type.");
    if (to == typeid(std::string)) {
        *static_cast<std::string*>(out) = ToString(v);
        return;
    }
    if (to == typeid(bool)) {
        bool r;
        // Numbers are true when they differ from zero, so 0.5 gives true and is not rounded first.
        // Characters have no case and throw InvalidCastException.
        switch (s.kind) {
            case Source::Bool:
            case Source::Signed: r = s.i != 0; break;
            case Source::Unsigned: r = s.u != 0; break;
            case Source::Single:
            case Source::Double: r = s.d != 0; break;
            case Source::Text: {
                auto b = InvariantText::ParseBool(s.text);
                if (!b) throw FormatException("String '" + std::string(s.text) + "' was not recognized as a valid Boolean.");
                r = *b;
                break;
            }
            default: BadCast(v, to);
        }
        *static_cast<bool*>(out) = r;
        return;
    }
    if (to == typeid(char16_t)) {
        std::uint64_t c;
        switch (s.kind) {
            case Source::Char:
            case Source::Signed:
            // Integers pass through the unsigned check with 0xFFFF as the limit, so -1 and 65536
            // both overflow. Bool and floating-point sources have no conversion to a character.
            case Source::Unsigned: c = ToUnsigned(v, s, 0xFFFF, to); break;
            case Source::Text: {
                // The length is counted in UTF-16 units, not bytes: "é" takes two bytes in UTF-8
                // but counts as one. A code point above 0xFFFF needs two units and is refused
                // here, so the cast to char16_t below cannot cut it.
                if (InvariantText::Utf16Length(s.text) != 1)
                    throw FormatException("String must be exactly one character long.");
                std::size_t i = 0;
                c = InvariantText::NextCodePoint(s.text, i);
                break;
            }
            default: BadCast(v, to);
        }
        *static_cast<char16_t*>(out) = static_cast<char16_t>(c);
        return;
    }
    if (to == typeid(float) || to == typeid(double)) {
        // A character converts to an integer but not to a floating-point number: 'A' gives 65 as
        // an Int32 and throws for a float.
        if (s.kind == Source::Char) BadCast(v, to);
        double d = ToFloating(v, s, to == typeid(float), to);
        if (to == typeid(float)) *static_cast<float*>(out) = static_cast<float>(d);
        else *static_cast<double*>(out) = d;
        return;
    }
// The limits of T are passed as the range, so the cast to T cannot change the value. Each
// expansion returns on a match, and a target matching none of them falls through to BadCast at the
// end.
#define CORVANE_SIGNED(T)                                                                                \
    if (to == typeid(T)) {                                                                               \
        *static_cast<T*>(out) = static_cast<T>(                                                          \
            ToSigned(v, s, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), to));           \
        return;                                                                                          \
    }
#define CORVANE_UNSIGNED(T)                                                                              \
    if (to == typeid(T)) {                                                                               \
        *static_cast<T*>(out) = static_cast<T>(ToUnsigned(v, s, std::numeric_limits<T>::max(), to));     \
        return;                                                                                          \
    }
    CORVANE_SIGNED(std::int8_t)
    CORVANE_SIGNED(std::int16_t)
    CORVANE_SIGNED(std::int32_t)
    CORVANE_SIGNED(std::int64_t)
    CORVANE_UNSIGNED(std::uint8_t)
    CORVANE_UNSIGNED(std::uint16_t)
    CORVANE_UNSIGNED(std::uint32_t)
    CORVANE_UNSIGNED(std::uint64_t)
#undef CORVANE_SIGNED
#undef CORVANE_UNSIGNED
    BadCast(v, to);
}

// Picks the typed ChangeType by comparing type_info, then wraps its result in a Value. A target
// outside the list works only when v already holds exactly that type, in which case v itself is
// returned.
Value Convert::ChangeType(const Value& v, const std::type_info& to) {
#define CORVANE_CASE(T) \
    if (to == typeid(T)) return Value(ChangeType<T>(v));
    CORVANE_CASE(bool)
    CORVANE_CASE(char16_t)
    CORVANE_CASE(std::int8_t)
    CORVANE_CASE(std::uint8_t)
    CORVANE_CASE(std::int16_t)
    CORVANE_CASE(std::uint16_t)
    CORVANE_CASE(std::int32_t)
    CORVANE_CASE(std::uint32_t)
    CORVANE_CASE(std::int64_t)
    CORVANE_CASE(std::uint64_t)
    CORVANE_CASE(float)
    CORVANE_CASE(double)
    CORVANE_CASE(std::string)
#undef CORVANE_CASE
    if (v.Type() == to) return v;
    BadCast(v, to);
}

std::int32_t Convert::ToInt32(const Value& v) {
    // Only an absent value becomes 0 here. Malformed text or a number out of range still throws,
    // which is why CommonExtensions::ToInt32 wraps this call in a try.
    if (!v.HasValue()) return 0;
    return ChangeType<std::int32_t>(v);
}

}  // namespace Corvane
