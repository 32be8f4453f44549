// The game's entry to the publisher's SDK (login and account, social,
// customer support, translation and permissions, remote configuration, web
// view, ironSource, CleverTap, device facts, provider analytics) and the
// receiver of its answers: the Java side posts them as engine messages
// "OnApiOk" / "OnApiError" to the scene object "DravSDK".
//
//   DravSDK::Instance()->AutoLogin([](const Result<DravUserInfo>& r) { ... });
//
// Instance() makes the receiver object when there is none; the first
// receiver wins, a later one destroys its own scene object, and the receiver
// survives scene loads. Answers that arrive while no receiver exists are not
// delivered and their callbacks stay registered. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/java/engine_messages.h"
#include "platform/scene/scene_object.h"
#include "sdk/drav_types.h"
#include "sdk/zlsdk_manager.h"

namespace Drav::DravSDK {

class DravSDK : public Corvane::Platform::Component, public Corvane::Platform::MessageReceiver {
public:
    static constexpr const char* kObjectName = "DravSDK";
    static Corvane::Platform::Ref<DravSDK> Instance();

    void Awake() override;
    bool WantsFrameCalls() const override { return false; }
    void ReceiveMessage(const std::string& method, const std::string& text) override;

    void OnApiOk(const std::string& envelope) { DravAPI::OnApiOk(envelope); }
    void OnApiError(const std::string& envelope) { DravAPI::OnApiError(envelope); }

    void ShowFormLogin(Callback<DravUserInfo> callback);
    void AutoLogin(Callback<DravUserInfo> callback);
    void DirectLogin(LoginChannel channel, Callback<DravUserInfo> callback);
    void Logout();
    // Answered at once: failure 404 "This feature is not supported!".
    void DeleteAccountEnabled(Callback<std::string> callback);
    void DeleteAccount(Callback<std::string> callback);
    void GetCurrentUser(Callback<DravUserInfo> callback);
    void QuickLogin(Callback<DravUserInfo> callback);
    void ManageAccount(Callback<ZLSDKManageAccount> callback);

    void FacebookGetProfile(Callback<DravSocialProfile> callback);
    void FacebookGetFriends(std::int32_t offset, std::int32_t count, Callback<DravSocialFriends> callback);
    // recipients is not handed on.
    void FacebookInviteFriends(const std::string& title, const std::string& message, const std::string& recipients,
                               std::int32_t type, Callback<std::string> callback);
    // caption is not handed on.
    void FacebookSharePhoto(const std::string& image, const std::string& caption, Callback<std::string> callback);
    void FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl,
                           const std::string& des, Callback<std::string> callback);
    void FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl,
                           const std::string& des, Callback<std::string> callback);
    void InstagramShareFeed(const std::string& image, Callback<std::string> callback);
    void InstagramShareStories(const std::string& image, Callback<std::string> callback);

    void ShowCustomerSupport(const std::optional<TextDict>& info, Callback<std::string> callback);
    void AIHelpSetUser(const std::optional<TextDict>& info);
    void AIHelpShowWithConfig(const std::string& entranceId, const std::string& message);
    void GoogleTranslate(const std::string& text, Callback<std::string> callback);
    void GoogleTranslate(const std::string& text, const std::string& toLanguage, Callback<std::string> callback);
    void StoreRating();
    void RequestPermission(const std::vector<std::string>& permissions, Callback<std::string> callback);
    void ShowWebView(const std::string& url, Callback<std::string> callback);
    void FirebaseRemoteConfig(Callback<std::string> callback);

    void IronSourceInit(const std::string& userID, Callback<DravISRewardVideo> callback);
    void IronSourceSetMetaData(const std::vector<AdNetwork>& adapters);
    void IronSourceShowVideoAd(const std::string& placementName, const std::string& isTrackNetworkState);
    void IronSourceInitAdQuality();
    void IronSourceValidateIntegration();
    void IronSourceSetDynamicUserId(const std::string& userID);
    void OnCleverTapInAppButtonClick(Callback<TextDict> callback);

    std::string GetDeviceId();
    std::string GetCountry();
    std::string GetCurrentLanguage();

    void DataPlatformCustomEvent(const std::string& eventName, const std::optional<TextDict>& info);
    void FirebaseCustomEvent(const std::string& eventName, const std::optional<TextDict>& info);
    void FacebookCustomEvent(const std::string& eventName, const std::optional<TextDict>& info);
    void AppsFlyerCustomEvent(const std::string& eventName, const std::optional<TextDict>& info);
    void AppsFlyerAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediationNetwork,
                            const std::string& currencyCode, double eventRevenue, const std::optional<TextDict>& extData);
    void CDNDownloadStart(const std::optional<TextDict>& parameter);
    void CDNDownloadComplete(const std::optional<TextDict>& parameter);
    void CDNExtractResourceStart(const std::optional<TextDict>& parameter);
    void CDNExtractResourceComplete(const std::optional<TextDict>& parameter);
    void CleverTapCustomEvent(const std::string& name, const std::optional<TextDict>& parameter);
    void ThinkingDataSetRole(const std::string& name, const std::string& id);
    void ThinkingDataCustomEvent(const std::string& name, const std::optional<TextDict>& parameter);
};

}  // namespace Drav::DravSDK
