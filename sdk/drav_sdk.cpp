/*
 * Forwards the game's calls to the platform interface and brings its answers back to the
 * callbacks. A call that expects an answer goes through WithCallback, which registers the callback
 * and passes its identifier as the last argument; the answer returns later through ReceiveMessage
 * and the registry in DravAPI. Calls without a callback go straight to the platform, and the
 * getters return its text directly. Dictionaries and lists are turned into text before the
 * platform is reached. The one receiver is held in a static that Awake fills and a reset empties.
 */
#include "sdk/drav_sdk.h"

#include "platform/base/statics.h"

namespace Drav::DravSDK {

namespace P = Corvane::Platform;

namespace {
// A function static, made on first use, so it is ready whichever initialiser or hook asks for it
// first.
P::Ref<DravSDK>& Stored() {
    static P::Ref<DravSDK> receiver;
    return receiver;
}
// Registered during static initialisation. After a reset the stored reference is empty, so the
// next Instance call makes a new receiver instead of returning one from before.
const bool kReset = P::RegisterResetHook([] { Stored() = P::Ref<DravSDK>(); });

// Asks the manager on each call and keeps no reference, so nothing here goes stale when the
// manager changes.
NativeInterface& Platform() { return ZLSDKManager::GetInstance().Platform(); }

// The platform is reached before the callback is registered, so that a
// failure to make it leaves nothing registered.
template <class T, class Call>
void WithCallback(Callback<T> callback, Call&& call) {
    // callback is moved into the registry and cannot be used afterwards. The lambda runs before
    // this function returns, which is why callers may capture their arguments by reference.
    NativeInterface& platform = Platform();
    call(platform, ZLSDKManager::Register<T>(std::move(callback)));
}
}  // namespace

// Relies on Awake having run by the time AddComponent returns: Awake, not this function, fills
// Stored. The result of AddComponent is therefore not used.
P::Ref<DravSDK> DravSDK::Instance() {
    if (!Stored()) P::SceneObject::Create(kObjectName)->AddComponent<DravSDK>();
    return Stored();
}

// Comparing with this keeps the stored receiver from destroying its own object should Awake run on
// it again. A receiver placed in a scene becomes the stored one if it wakes first, and Instance
// then creates none.
void DravSDK::Awake() {
    if (!Stored()) Stored() = P::Ref<DravSDK>(SharedAs<DravSDK>());
    else if (Stored().Get() != this) P::SceneObject::Destroy(GetSceneObject());
    // Without this a scene load would take the receiver with it, and answers still under way would
    // find no object to go to.
    P::SceneObject::DontDestroyOnLoad(GetSceneObject());
}

// Method names are matched exactly, case included, and other messages are ignored without an
// error. An exception from decoding or from the game's callback passes through to whoever delivers
// the message.
void DravSDK::ReceiveMessage(const std::string& method, const std::string& text) {
    if (method == "OnApiOk") OnApiOk(text);
    else if (method == "OnApiError") OnApiError(text);
}

void DravSDK::ShowFormLogin(Callback<DravUserInfo> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.ShowFormLogin(id); });
}
void DravSDK::AutoLogin(Callback<DravUserInfo> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.AutoLogin(id); });
}
void DravSDK::DirectLogin(LoginChannel channel, Callback<DravUserInfo> callback) {
    WithCallback(std::move(callback), [channel](NativeInterface& p, const std::string& id) {
        // The platform takes the channel as a plain number, so the enum's values are part of the
        // contract with it: renumbering them changes which login is asked for.
        p.DirectLogin(static_cast<std::int32_t>(channel), id);
    });
}
// Takes no callback, so nothing is registered and the game gets no Result for it.
void DravSDK::Logout() { Platform().Logout(); }
// The callback can run before this returns, so the caller must have its own state ready before
// calling.
void DravSDK::DeleteAccountEnabled(Callback<std::string> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.DeleteAccountEnabled(id); });
}
void DravSDK::DeleteAccount(Callback<std::string> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.DeleteAccount(id); });
}
void DravSDK::GetCurrentUser(Callback<DravUserInfo> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.GetCurrentUser(id); });
}
void DravSDK::QuickLogin(Callback<DravUserInfo> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.QuickLogin(id); });
}
void DravSDK::ManageAccount(Callback<ZLSDKManageAccount> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.ManageAccount(id); });
}

void DravSDK::FacebookGetProfile(Callback<DravSocialProfile> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.FacebookGetProfile(id); });
}
// offset and count go on as given, with no range check here; negative or zero values reach the
// platform.
void DravSDK::FacebookGetFriends(std::int32_t offset, std::int32_t count, Callback<DravSocialFriends> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) {
        p.FacebookGetFriends(offset, count, id);
    });
}
void DravSDK::FacebookInviteFriends(const std::string& title, const std::string& message, const std::string&,
                                    std::int32_t type, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) {
        p.FacebookInviteFriends(title, message, type, id);
    });
}
void DravSDK::FacebookSharePhoto(const std::string& image, const std::string&, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.FacebookSharePhoto(image, id); });
}
// Four texts in a row are matched by position only. The compiler cannot notice a swap, so keep the
// order the same in the header, here and in the platform call; the same goes for
// FacebookShareFeed.
void DravSDK::FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl,
                                const std::string& des, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) {
        p.FacebookShareLink(url, title, imageUrl, des, id);
    });
}
void DravSDK::FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl,
                                const std::string& des, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) {
        p.FacebookShareFeed(url, title, imageUrl, des, id);
    });
}
void DravSDK::InstagramShareFeed(const std::string& image, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.InstagramShareFeed(image, id); });
}
void DravSDK::InstagramShareStories(const std::string& image, Callback<std::string> callback) {
    WithCallback(std::move(callback),
                 [&](NativeInterface& p, const std::string& id) { p.InstagramShareStories(image, id); });
}

void DravSDK::ShowCustomerSupport(const std::optional<TextDict>& info, Callback<std::string> callback) {
    // Encoded before the callback is registered, so an encoding that throws leaves no entry
    // waiting. The local also outlives the lambda that refers to it.
    std::string encoded = EncodeDictionary(info);
    WithCallback(std::move(callback),
                 [&](NativeInterface& p, const std::string& id) { p.ShowCustomerSupport(encoded, id); });
}
void DravSDK::AIHelpSetUser(const std::optional<TextDict>& info) {
    std::string encoded = EncodeDictionary(info);
    Platform().AIHelpSetUser(encoded);
}
void DravSDK::AIHelpShowWithConfig(const std::string& entranceId, const std::string& message) {
    Platform().AIHelpShowWithConfig(entranceId, message);
}
// Names no target language, leaving the choice to the platform; the overload below passes one.
void DravSDK::GoogleTranslate(const std::string& text, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.GoogleTranslate(text, id); });
}
void DravSDK::GoogleTranslate(const std::string& text, const std::string& toLanguage, Callback<std::string> callback) {
    WithCallback(std::move(callback),
                 [&](NativeInterface& p, const std::string& id) { p.GoogleTranslate(text, toLanguage, id); });
}
void DravSDK::StoreRating() { Platform().StoreRating(); }
void DravSDK::RequestPermission(const std::vector<std::string>& permissions, Callback<std::string> callback) {
    // The list crosses to the platform as a single text argument, encoded ahead of registration
    // for the same reason as in ShowCustomerSupport.
    std::string encoded = EncodeList(permissions);
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.RequestPermission(encoded, id); });
}
void DravSDK::ShowWebView(const std::string& url, Callback<std::string> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.ShowWebView(url, id); });
}
void DravSDK::FirebaseRemoteConfig(Callback<std::string> callback) {
    WithCallback(std::move(callback), [](NativeInterface& p, const std::string& id) { p.FirebaseRemoteConfig(id); });
}

void DravSDK::IronSourceInit(const std::string& userID, Callback<DravISRewardVideo> callback) {
    WithCallback(std::move(callback), [&](NativeInterface& p, const std::string& id) { p.IronSourceInit(userID, id); });
}
// Nothing is registered here: the encoded list is handed over and no answer comes back to the
// game.
void DravSDK::IronSourceSetMetaData(const std::vector<AdNetwork>& adapters) {
    std::string encoded = EncodeList(adapters);
    Platform().IronSourceSetMetaData(encoded);
}
void DravSDK::IronSourceShowVideoAd(const std::string& placementName, const std::string& isTrackNetworkState) {
    Json video = Json::object();
    video["placementName"] = placementName;
    // The flag is a text, so "true" is written as the JSON string "true" and not as the boolean
    // true. Whatever reads it must expect a string.
    video["isTrackNetworkState"] = isTrackNetworkState;
    std::string encoded = Encode(video);
    Platform().IronSourceShowVideoAd(encoded);
}
void DravSDK::IronSourceInitAdQuality() { Platform().IronSourceInitAdQuality(); }
void DravSDK::IronSourceValidateIntegration() { Platform().IronSourceValidateIntegration(); }
void DravSDK::IronSourceSetDynamicUserId(const std::string& userID) { Platform().IronSourceSetDynamicUserId(userID); }
// The registration follows the common rule: a click whose answer carries an identifier without
// "dnr-" uses it up, and later clicks then need a new call.
void DravSDK::OnCleverTapInAppButtonClick(Callback<TextDict> callback) {
    WithCallback(std::move(callback),
                 [](NativeInterface& p, const std::string& id) { p.OnCleverTapInAppButtonClick(id); });
}

// Asks the platform again on each call and caches nothing, so a caller that needs the text every
// frame should keep it. The same holds for the two getters below.
std::string DravSDK::GetDeviceId() { return Platform().GetDeviceId(); }
std::string DravSDK::GetCountry() { return Platform().GetCountry(); }
std::string DravSDK::GetCurrentLanguage() { return Platform().GetCurrentLanguage(); }

// This and the other event calls encode first, so if encoding throws the platform is never
// reached. They return nothing, and the game is not told whether the event was accepted.
void DravSDK::DataPlatformCustomEvent(const std::string& eventName, const std::optional<TextDict>& info) {
    std::string encoded = EncodeDictionary(info);
    Platform().DataPlatformCustomEvent(eventName, encoded);
}
void DravSDK::FirebaseCustomEvent(const std::string& eventName, const std::optional<TextDict>& info) {
    std::string encoded = EncodeDictionary(info);
    Platform().FirebaseCustomEvent(eventName, encoded);
}
void DravSDK::FacebookCustomEvent(const std::string& eventName, const std::optional<TextDict>& info) {
    std::string encoded = EncodeDictionary(info);
    Platform().FacebookCustomEvent(eventName, encoded);
}
void DravSDK::AppsFlyerCustomEvent(const std::string& eventName, const std::optional<TextDict>& info) {
    std::string encoded = EncodeDictionary(info);
    Platform().AppsFlyerCustomEvent(eventName, encoded);
}
// The revenue goes on as the double it was given, with no rounding or conversion; currencyCode has
// to name the currency it is already in. As with the login channel, the mediation network travels
// as its enum number.
void DravSDK::AppsFlyerAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork,
                                 const std::string& currencyCode, double eventRevenue,
                                 const std::optional<TextDict>& extData) {
    std::string encoded = EncodeDictionary(extData);
    Platform().AppsFlyerAdRevenue(monetizationNetwork, static_cast<std::int32_t>(mediationNetwork), currencyCode,
                                  eventRevenue, encoded);
}
// This and the three calls below keep no state: nothing pairs a start with its completion or
// checks their order, so the caller must report them in sequence.
void DravSDK::CDNDownloadStart(const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().CDNDownloadStart(encoded);
}
void DravSDK::CDNDownloadComplete(const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().CDNDownloadComplete(encoded);
}
void DravSDK::CDNExtractResourceStart(const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().CDNExtractResourceStart(encoded);
}
void DravSDK::CDNExtractResourceComplete(const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().CDNExtractResourceComplete(encoded);
}
void DravSDK::CleverTapCustomEvent(const std::string& name, const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().CleverTapCustomEvent(name, encoded);
}
// id is a text from the caller, not a callback identifier as in the lambdas above; nothing is
// registered. Both arguments are strings, so a swapped pair would compile.
void DravSDK::ThinkingDataSetRole(const std::string& name, const std::string& id) {
    Platform().ThinkingDataSetRole(name, id);
}
// The event name stays a separate argument and is not merged into the encoded parameters, so a
// parameter may have any key without clashing with it.
void DravSDK::ThinkingDataCustomEvent(const std::string& name, const std::optional<TextDict>& parameter) {
    std::string encoded = EncodeDictionary(parameter);
    Platform().ThinkingDataCustomEvent(name, encoded);
}

}  // namespace Drav::DravSDK
