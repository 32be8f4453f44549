/*
 * Converts preferences to and from a JSON object in which each key holds a one-member object
 * naming its kind, such as {"frameRate": {"int": 60}}. The tag lets Parse restore the same variant
 * type that Write was given.
 */
#include "platform/prefs/prefs_format.h"

#include <cfloat>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/errors.h"

namespace Corvane::Platform::PrefsFormat {

namespace {
[[noreturn]] void Damaged(const std::string& why) {
    throw FormatException("Player preferences are damaged: " + why);
}
}  // namespace

Values Parse(std::string_view text) {
    // The last argument turns off parser exceptions. Bad text comes back as a discarded value and
    // is reported as a FormatException like other damage.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) Damaged("not JSON");
    if (!j.is_object()) Damaged("not an object");
    Values values;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const auto& v = it.value();
        if (!v.is_object() || v.size() != 1) Damaged("bad entry '" + it.key() + "'");
        auto inner = v.begin();
        const std::string& kind = inner.key();
        const auto& value = inner.value();
        // The range is checked before narrowing, so 2147483648 is refused as damaged instead of
        // wrapping. One bad entry rejects the whole text.
        if (kind == "int" && value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
            value.get<std::int64_t>() <= INT32_MAX)
            values[it.key()] = value.get<int>();
        else if (kind == "float" && value.is_number() && std::fabs(value.get<double>()) <= FLT_MAX)
            values[it.key()] = value.get<float>();
        else if (kind == "string" && value.is_string())
            values[it.key()] = value.get<std::string>();
        else
            Damaged("bad entry '" + it.key() + "'");
    }
    return values;
}

std::string Write(const Values& values) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [k, v] : values) {
        if (auto* i = std::get_if<int>(&v)) j[k] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&v)) j[k] = {{"float", *f}};
        else j[k] = {{"string", std::get<std::string>(v)}};
    }
    // Invalid UTF-8 in a key or text is replaced with U+FFFD. The default handler would throw and
    // make saving fail.
    return j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Corvane::Platform::PrefsFormat
