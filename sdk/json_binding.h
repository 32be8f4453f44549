// JSON reading and writing of the bridge's data types. Reading matches member
// names without regard to case, gives a missing member its default and ignores
// unknown ones; enumerations are read from their integer or member name and
// written as the integer. Errors are FormatException texts that never quote
// the input (answers carry session ids, tokens and e-mail addresses).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/ordered_dict.h"

namespace Drav::DravSDK {

using Json = nlohmann::ordered_json;

// A member of an object, its name matched without regard to case; null when absent.
const Json* Member(const Json& object, std::string_view name);

// Parses text; FormatException "The answer is not valid JSON." otherwise.
Json ParseJson(std::string_view text);

// The names of an enumeration's members, for reading them by name.
template <class E>
struct EnumNames;  // static constexpr std::pair<const char*, int> items[]

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsTextDict : std::false_type {};
template <class V>
struct IsTextDict<Corvane::Platform::OrderedDict<std::string, V>> : std::is_same<V, std::string> {};

template <class T>
concept Visitable = requires(T& t) { t.Visit([](const char*, auto&) {}); };

// Reads j as a T; FormatException when j has the wrong kind.
template <class T>
void ReadJson(const Json& j, T& out);

template <class T>
T FromJson(const Json& j) {
    T out{};
    ReadJson(j, out);
    return out;
}

template <class T>
void ReadJson(const Json& j, T& out) {
    using Corvane::Platform::FormatException;
    if (j.is_null()) {
        out = T{};
        return;
    }
    if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) throw FormatException("A text was expected.");
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) throw FormatException("A boolean was expected.");
        out = j.get<bool>();
    } else if constexpr (std::is_enum_v<T>) {
        if (j.is_number_integer()) {
            out = static_cast<T>(j.get<std::int64_t>());
            return;
        }
        if (j.is_string()) {
            const std::string& name = j.get_ref<const std::string&>();
            for (const auto& [n, v] : EnumNames<T>::items)
                if (name.size() == std::string_view(n).size() &&
                    std::equal(name.begin(), name.end(), n, [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    })) {
                    out = static_cast<T>(v);
                    return;
                }
        }
        throw FormatException("An enumeration value was expected.");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) throw FormatException("A number was expected.");
        out = j.get<T>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) throw FormatException("An integer was expected.");
        if constexpr (std::is_unsigned_v<T>) {
            if (j.is_number_unsigned()) out = static_cast<T>(j.get<std::uint64_t>());
            else if (j.get<std::int64_t>() >= 0) out = static_cast<T>(j.get<std::int64_t>());
            else throw FormatException("A non-negative integer was expected.");
        } else {
            out = static_cast<T>(j.get<std::int64_t>());
        }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) throw FormatException("An array was expected.");
        out.clear();
        for (const Json& item : j) out.push_back(FromJson<typename T::value_type>(item));
    } else if constexpr (IsTextDict<T>::value) {
        if (!j.is_object()) throw FormatException("An object was expected.");
        out.Clear();
        for (auto it = j.begin(); it != j.end(); ++it) out.Set(it.key(), FromJson<std::string>(it.value()));
    } else if constexpr (Visitable<T>) {
        if (!j.is_object()) throw FormatException("An object was expected.");
        out.Visit([&](const char* name, auto& field) {
            if (const Json* m = Member(j, name)) ReadJson(*m, field);
        });
    } else {
        static_assert(sizeof(T) == 0, "no JSON reading for this type");
    }
}

// Writes a value: enumerations as integers, objects as their read
// properties under the names their type writes.
template <class T>
Json ToJson(const T& v) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(v);
    } else if constexpr (IsVector<T>::value) {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(ToJson(item));
        return a;
    } else if constexpr (Visitable<T>) {
        Json o = Json::object();
        const_cast<T&>(v).Visit([&](const char* name, auto& field) { o[T::WriteName(name)] = ToJson(field); });
        return o;
    } else {
        return Json(v);
    }
}

// Writes a field under its own name, or under its property name (first letter
// upper case).
std::string PropertyName(const char* field);

}  // namespace Drav::DravSDK
