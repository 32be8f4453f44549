// The callback registry of the platform bridge: each call that expects an
// answer registers its handlers under a fresh random identifier, which goes
// to the platform as the call's last argument; the answer envelope the
// platform sends back to "DravSDK" finds them again.
//
//   std::string id = DravAPI::AddAction(FlattenAction::JsonFlatten<DravUserInfo>(callback));
//   DravAPI::OnApiOk(R"({"identifier":"<id>","value":"{\"userId\":\"7\"}"})");
//
// Main thread only. An identifier containing "dnr-" keeps its entry for more
// answers; every other answer removes it before its handler runs. Malformed
// envelopes and values throw FormatException without quoting the text; an
// error raised by the game's callback reaches the caller.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sdk/drav_types.h"
#include "sdk/json_binding.h"
#include "sdk/result.h"

namespace Drav::DravSDK {

class FlattenAction {
public:
    using Handler = std::function<void(const std::optional<std::string>& value)>;

    FlattenAction() = default;
    FlattenAction(Handler success, Handler failure)
        : successAction(std::move(success)), failureAction(std::move(failure)) {}

    void CallOk(const std::optional<std::string>& text) const { successAction(text); }
    void CallError(const std::optional<std::string>& text) const { failureAction(text); }

    // Decodes a success as JSON of T (or takes the text itself for text
    // answers), a failure as an Error; the callback gets the Result.
    template <class T>
    static FlattenAction JsonFlatten(std::function<void(const Result<T>&)> callback);
    // A success ignores its value.
    static FlattenAction UnitFlatten(std::function<void(const Result<Unit>&)> callback);

    Handler successAction;
    Handler failureAction;
};

// The decoded answer envelope.
class CallbackPayload {
public:
    std::optional<std::string> identifier;
    std::optional<std::string> value;

    const std::optional<std::string>& Identifier() const { return identifier; }
    const std::optional<std::string>& Value() const { return value; }

    // Members matched without regard to case; "null" is an envelope without
    // an identifier.
    static CallbackPayload FromJson(std::string_view text);
    // {"Identifier": ..., "Value": ...}
    std::string ToJson() const;
    static std::string WrapValue(std::string identifier, std::string value);
};

class DravAPI {
public:
    static std::string AddAction(FlattenAction action);
    static void OnApiOk(std::string_view text);
    static void OnApiError(std::string_view text);
    // Answers the identifier at once with error 404 "This feature is not supported!".
    static void NotApplicable(const std::string& identifier);
    static std::optional<FlattenAction> PopActionFromPayload(const CallbackPayload& payload);
    static std::string ReplaceDontRemove(std::string_view identifier);

    // Registrations still awaiting an answer.
    static std::size_t PendingCount();
    static bool IsPending(const std::string& identifier);
    // Removes a registration (a call that could not be made); a "dnr-" marker
    // in the identifier is ignored.
    static void Forget(const std::string& identifier);

private:
    static std::unordered_map<std::string, FlattenAction>& Actions();
};

// Decodes a failure value: the JSON of an Error; JSON null gives code 0 and
// an empty message.
Error DecodeError(const std::optional<std::string>& value);

template <class T>
FlattenAction FlattenAction::JsonFlatten(std::function<void(const Result<T>&)> callback) {
    auto cb = std::make_shared<std::function<void(const Result<T>&)>>(std::move(callback));
    Handler ok = [cb](const std::optional<std::string>& value) {
        if (!*cb) throw Corvane::Platform::NullReferenceException();
        T decoded{};
        bool decodedOk = false;
        if (value) {
            Json j = Json::parse(value->begin(), value->end(), nullptr, false);
            if (!j.is_discarded()) {
                try {
                    if constexpr (std::is_same_v<T, std::string>) {
                        // Text answers: a JSON string unquoted, a number or boolean in its JSON text.
                        if (j.is_string()) decoded = j.get<std::string>(), decodedOk = true;
                        else if (j.is_number() || j.is_boolean()) decoded = j.dump(), decodedOk = true;
                        else if (j.is_null()) decodedOk = true;
                    } else {
                        ReadJson(j, decoded);
                        decodedOk = true;
                    }
                } catch (const Corvane::Platform::FormatException&) {
                    if constexpr (!std::is_same_v<T, std::string>) throw;
                }
            }
        } else {
            decodedOk = true;  // no value: the empty T
        }
        if (!decodedOk) {
            if constexpr (std::is_same_v<T, std::string>) decoded = *value;
            else throw Corvane::Platform::FormatException("The answer does not decode as its type.");
        }
        (*cb)(Result<T>::Ok(std::move(decoded)));
    };
    Handler error = [cb](const std::optional<std::string>& value) {
        if (!*cb) throw Corvane::Platform::NullReferenceException();
        (*cb)(Result<T>::Error(DecodeError(value)));
    };
    return FlattenAction(std::move(ok), std::move(error));
}

}  // namespace Drav::DravSDK
