// The general conversion of loosely typed values (a Value holding a bool, a
// character, an integer, a floating-point number or a text) to a target type,
// under the invariant-culture rules, and the names of types as log texts show
// them ("System.Int32", "System.Object[]").
//
//   int n = Convert::ChangeType<int>(Value(2.5));      // 2: halves round to even
//   Convert::ChangeType<int>(Value(std::string("x")));  // throws FormatException
//
// Characters are UTF-16 code units (char16_t). Errors: FormatException for a
// text that does not parse, OverflowException for a value outside the target's
// range, InvalidCastException for a pair that has no conversion (and for none:
// callers decide what none means). Stateless; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/value.h"

namespace Corvane {

// A loosely typed argument array ("object[]").
using ObjectArray = std::vector<Platform::Value>;

// "System.Int32" for the platform's own value types, "System.String",
// "System.Object[]" for an ObjectArray, a registered type's dotted name,
// else the demangled C++ name.
std::string TypeNameOf(const std::type_info& t);
template <class T>
std::string TypeName() {
    return TypeNameOf(typeid(T));
}

namespace detail {
template <class T>
constexpr bool kConvertible =
    std::is_same_v<T, bool> || std::is_same_v<T, char16_t> || std::is_same_v<T, std::int8_t> ||
    std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, std::uint64_t> || std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::string>;
}  // namespace detail

class Convert {
public:
    // The value's text: "" for none, "True"/"False", decimal integers, the
    // shortest round-trip text of floating-point numbers, the type name of
    // anything else.
    static std::string ToString(const Platform::Value& v);

    // Converts to one of the convertible types (bool, char16_t, the integers,
    // float, double, std::string); other types only when the value holds exactly
    // that type. None throws InvalidCastException (the caller decides what none means).
    template <class T>
    static T ChangeType(const Platform::Value& v) {
        if constexpr (detail::kConvertible<T>) {
            T out{};
            ChangeTypeInto(v, typeid(T), &out);
            return out;
        } else {
            if (const T* p = v.As<T>()) return *p;
            throw Platform::InvalidCastException("Invalid cast from '" + TypeNameOf(v.Type()) + "' to '" +
                                                 TypeName<T>() + "'.");
        }
    }

    // The same, with the target named at run time; returns a Value of that type.
    static Platform::Value ChangeType(const Platform::Value& v, const std::type_info& to);
    static bool IsConvertible(const std::type_info& t);

    // The integer forms of the general conversion (none gives 0).
    static std::int32_t ToInt32(const Platform::Value& v);

private:
    // out points at an object of type `to`.
    static void ChangeTypeInto(const Platform::Value& v, const std::type_info& to, void* out);
};

}  // namespace Corvane
