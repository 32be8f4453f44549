#include "sdk/zlsdk_manager.h"

#include "platform/base/statics.h"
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

std::string EncodeDictionary(const std::optional<TextDict>& dictionary) {
    if (!dictionary) return "null";
    Json object = Json::object();
    for (const auto& [key, value] : *dictionary) object[key] = value;
    return Encode(object);
}

}  // namespace Drav::DravSDK
