/*
 * Turns the text of a JSON array into a list of names in array order, refusing the whole list if
 * one element is not a string.
 */
#include <nlohmann/json.hpp>

#include "loading/hot_update_loader.h"
#include "platform/base/errors.h"

namespace Corvane::Runtime {

std::vector<std::string> HotUpdateLoader::ParseCodeList(const std::optional<std::string>& text) {
    if (!text) throw Platform::ArgumentNullException("Value cannot be null.", "value");
    // Malformed text leaves as the JSON library's own parse_error, not as FormatException.
    nlohmann::json j = nlohmann::json::parse(*text);
    if (!j.is_array()) throw Platform::FormatException("The code list is not a JSON array of names.");
    std::vector<std::string> names;
    names.reserve(j.size());
    for (auto& e : j) {
        if (!e.is_string()) throw Platform::FormatException("The code list is not a JSON array of names.");
        names.push_back(e.get<std::string>());
    }
    return names;
}

}  // namespace Corvane::Runtime
