/*
 * Keeps pending callbacks in one process-wide map and matches the platform's answers to them.
 * AddAction stores a pair of handlers under a random key. OnApiOk and OnApiError decode an
 * envelope, take the entry out through PopActionFromPayload and then run the matching handler on
 * the value text, which the handler decodes itself. An answer with a missing or unknown identifier
 * is dropped silently. The map has no lock.
 */
#include "sdk/drav_api.h"

#include <uuid/uuid.h>

#include "platform/base/statics.h"

namespace Drav::DravSDK {

using Corvane::Platform::FormatException;

namespace {


// Treats an absent member and a JSON null alike, as no value. A nested object comes back as text:
// {"value":{"code":5}} gives {"code":5}, which DecodeError can parse just like the quoted form.
std::optional<std::string> OptionalText(const Json& envelope, std::string_view name) {
    const Json* m = Member(envelope, name);
    if (!m || m->is_null()) return std::nullopt;
    if (m->is_string()) return m->get<std::string>();
    // A value that is not a text member is taken as its JSON text.
    return m->dump();
}

std::string Trim(std::string_view s) {
    const char* ws = " \t\n\r\f\v";
    auto b = s.find_first_not_of(ws);
    // Text of nothing but white space has no first character to keep and becomes empty. For " ab "
    // b is 1 and e is 2, so two characters are taken.
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::unordered_map<std::string, FlattenAction>& DravAPI::Actions() {
    static std::unordered_map<std::string, FlattenAction> actions;
    // A static, so the hook is registered once, together with the map. The lambda needs no capture
    // because actions is static too.
    static const bool reset = Corvane::Platform::RegisterResetHook([] { actions.clear(); });
    (void)reset;
    return actions;
}

CallbackPayload CallbackPayload::FromJson(std::string_view text) {
    Json j = ParseJson(text);
    CallbackPayload p;
    // Both members stay empty, so PopActionFromPayload finds nothing to call and the answer is
    // ignored.
    if (j.is_null()) return p;
    if (!j.is_object()) throw FormatException("The answer envelope is not a JSON object.");
    p.identifier = OptionalText(j, "identifier");
    p.value = OptionalText(j, "value");
    return p;
}

// Writes an empty member as null, not leaving it out. The capitalised names still read back
// through FromJson, which ignores case.
std::string CallbackPayload::ToJson() const {
    Json o = Json::object();
    o["Identifier"] = identifier ? Json(*identifier) : Json(nullptr);
    o["Value"] = value ? Json(*value) : Json(nullptr);
    return o.dump();
}

std::string CallbackPayload::WrapValue(std::string identifier, std::string value) {
    CallbackPayload p;
    p.identifier = std::move(identifier);
    p.value = std::move(value);
    return p.ToJson();
}

Error DecodeError(const std::optional<std::string>& value) {
    if (!value) return detail::ErrorAccess::Make(0, {});
    Json j = ParseJson(*value);
    if (j.is_null()) return detail::ErrorAccess::Make(0, {});
    if (!j.is_object()) throw FormatException("The failure is not an error object.");
    // Defaults for members the error leaves out: {"message":"x"} gives code 0 and message "x".
    std::int32_t code = 0;
    std::string message;
    if (const Json* c = Member(j, "code")) ReadJson(*c, code);
    if (const Json* m = Member(j, "message")) ReadJson(*m, message);
    return detail::ErrorAccess::Make(code, std::move(message));
}

FlattenAction FlattenAction::UnitFlatten(std::function<void(const Result<Unit>&)> callback) {
    // Shared so that both handlers, and each copy of the action, use the same callback object.
    auto cb = std::make_shared<std::function<void(const Result<Unit>&)>>(std::move(callback));
    return FlattenAction(
        [cb](const std::optional<std::string>&) {
            // An empty callback is noticed only when its answer arrives, not at registration; by
            // then a normal entry is already gone from the map.
            if (!*cb) throw Corvane::Platform::NullReferenceException();
            (*cb)(Result<Unit>::Ok(Unit::Value));
        },
        [cb](const std::optional<std::string>& value) {
            if (!*cb) throw Corvane::Platform::NullReferenceException();
            (*cb)(Result<Unit>::Error(DecodeError(value)));
        });
}

std::string DravAPI::AddAction(FlattenAction action) {
    // The identifier is the only tie between an answer and its callback: it
    // comes from the system's cryptographic random source.
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters of UUID text and the terminating zero.
    char text[37];
    uuid_unparse_lower(id, text);
    std::string key(text);
    Actions()[key] = std::move(action);
    return key;
}

// Drops each "dnr-" in one pass from the left, then trims: " dnr-ab " gives "ab". Generated keys
// are hex digits and hyphens, so they cannot contain the marker and pass through unchanged.
std::string DravAPI::ReplaceDontRemove(std::string_view identifier) {
    std::string out;
    out.reserve(identifier.size());
    for (std::size_t i = 0; i < identifier.size();) {
        if (identifier.substr(i, 4) == "dnr-") {
            i += 4;
            continue;
        }
        out += identifier[i++];
    }
    return Trim(out);
}

std::optional<FlattenAction> DravAPI::PopActionFromPayload(const CallbackPayload& payload) {
    if (!payload.identifier) return std::nullopt;
    std::string key = ReplaceDontRemove(*payload.identifier);
    auto& actions = Actions();
    auto it = actions.find(key);
    if (it == actions.end()) return std::nullopt;
    // A copy, because erasing destroys the stored action, and a kept entry may be removed by its
    // own callback while that runs.
    FlattenAction action = it->second;
    // The marker is looked for in the identifier as received, since key has lost it. Once an entry
    // is erased, a repeated answer finds nothing.
    if (payload.identifier->find("dnr-") == std::string::npos) actions.erase(it);
    return action;
}

void DravAPI::OnApiOk(std::string_view text) {
    CallbackPayload payload = CallbackPayload::FromJson(text);
    // The entry is taken out before the handler runs, so a callback may register new calls or
    // throw without leaving its old entry behind.
    if (auto action = PopActionFromPayload(payload)) action->CallOk(payload.value);
}

void DravAPI::OnApiError(std::string_view text) {
    CallbackPayload payload = CallbackPayload::FromJson(text);
    if (auto action = PopActionFromPayload(payload)) action->CallError(payload.value);
}

// Builds the envelope a platform failure would have and sends it through OnApiError, so the
// callback runs before this returns. The error is encoded twice: as text inside value, then within
// the envelope, which DecodeError undoes.
void DravAPI::NotApplicable(const std::string& identifier) {
    Json error = Json::object();
    error["code"] = 404;
    error["message"] = "This feature is not supported!";
    Json envelope = Json::object();
    envelope["identifier"] = identifier;
    envelope["value"] = error.dump();
    OnApiError(envelope.dump());
}

std::size_t DravAPI::PendingCount() { return Actions().size(); }
// Looks the identifier up exactly as given, without the stripping Forget does.
bool DravAPI::IsPending(const std::string& identifier) { return Actions().count(identifier) != 0; }
void DravAPI::Forget(const std::string& identifier) { Actions().erase(ReplaceDontRemove(identifier)); }

}  // namespace Drav::DravSDK
