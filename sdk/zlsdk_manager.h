// The one entry into the platform layer for every facade (DravSDK, the
// ZLSDK* classes): it owns the AndroidInterface, made on first use, and
// registers callbacks. The facades encode their arguments with the helpers
// below (compact JSON; dictionaries keep insertion order, an absent one is
// "null"; enumerations are integers), register the callback, then call the
// platform operation with the identifier last.
//
//   auto& m = ZLSDKManager::GetInstance();
//   m.Platform().GetProducts(EncodeList(ids), m.Register<ZLSDKPaymentProducts>(callback));
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ordered_dict.h"
#include "sdk/drav_api.h"
#include "sdk/native_interface.h"

namespace Drav::DravSDK {

using TextDict = Corvane::Platform::OrderedDict<std::string, std::string>;
template <class T>
using Callback = std::function<void(const Result<T>&)>;

class ZLSDKManager {
public:
    // Makes the manager (and the Java wrappers) on the first call; a failure
    // to make them propagates and the next call tries again.
    static ZLSDKManager& GetInstance();

    NativeInterface& Platform() { return *nativeInterface; }

    // Registers a callback answered as T; the identifier goes to the platform.
    template <class T>
    static std::string Register(Callback<T> callback) {
        return DravAPI::AddAction(FlattenAction::JsonFlatten<T>(std::move(callback)));
    }

private:
    ZLSDKManager();
    std::unique_ptr<NativeInterface> nativeInterface;
};

// Compact JSON; text that is not UTF-8 throws FormatException (without quoting it).
std::string Encode(const Json& json);
// {"k":"v",...} in insertion order; "null" for none.
std::string EncodeDictionary(const std::optional<TextDict>& dictionary);
// A JSON array: texts as strings, enumerations as integers, records as objects.
template <class T>
std::string EncodeList(const std::vector<T>& items) {
    return Encode(ToJson(items));
}

}  // namespace Drav::DravSDK
