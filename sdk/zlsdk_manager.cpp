#include "sdk/zlsdk_manager.h"

#include "platform/base/statics.h"
#include "platform/java/java_text.h"
#include "sdk/android_interface.h"

namespace Drav::DravSDK {

namespace {
std::unique_ptr<ZLSDKManager>& Stored() {
    static std::unique_ptr<ZLSDKManager> instance;
    return instance;
}
const bool kReset = Corvane::Platform::RegisterResetHook([] { Stored().reset(); });
}  // namespace

ZLSDKManager::ZLSDKManager() : nativeInterface(std::make_unique<AndroidInterface>()) {}

ZLSDKManager& ZLSDKManager::GetInstance() {
    auto& stored = Stored();
    if (!stored) stored.reset(new ZLSDKManager());
    return *stored;
}

std::string Encode(const Json& json) {
    try {
        return json.dump();
    } catch (const Json::type_error&) {
        throw Corvane::Platform::FormatException("A text to encode is not valid UTF-8.");
    }
}

namespace {
// A JSON string as the JSON library writes it compactly: quote, backslash and
// control characters escaped (\u00xx in lower case but for the five short
// forms), everything else as is.
void AppendJsonText(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t len = Corvane::Platform::Utf8SequenceLength(text, i);
            if (len == 0) throw Corvane::Platform::FormatException("A text to encode is not valid UTF-8.");
            i += len;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.substr(run, i - run));
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
        run = ++i;
    }
    out.append(text.substr(run));
    out.push_back('"');
}
}  // namespace

// Written directly: this runs on every analytics event, and a JSON object
// built first costs several allocations per member.
std::string EncodeDictionary(const std::optional<TextDict>& dictionary) {
    if (!dictionary) return "null";
    std::string out = "{";
    out.reserve(64);
    for (const auto& [key, value] : *dictionary) {
        if (out.size() > 1) out.push_back(',');
        AppendJsonText(out, key);
        out.push_back(':');
        AppendJsonText(out, value);
    }
    out.push_back('}');
    return out;
}

}  // namespace Drav::DravSDK
