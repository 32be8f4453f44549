/*
 * Parses answer text, looks up object members and forms property names for the JSON templates of
 * the header.
 */
#include "sdk/json_binding.h"

#include <algorithm>
#include <cctype>

namespace Drav::DravSDK {

const Json* Member(const Json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    // An exact match wins over an earlier key that differs in case.
    if (auto it = object.find(std::string(name)); it != object.end()) return &*it;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                // The casts matter: tolower on a negative char is undefined.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return &*it;
    }
    // The pointer returned above points into the object, which must outlive it.
    return nullptr;
}

Json ParseJson(std::string_view text) {
    // The parser's own message quotes what it read: it is not passed on.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) throw Corvane::Platform::FormatException("The answer is not valid JSON.");
    return j;
}

// "userId" becomes "UserId"; an empty name stays empty.
std::string PropertyName(const char* field) {
    std::string name(field);
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

}  // namespace Drav::DravSDK
