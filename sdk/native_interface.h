// The platform side of the SDK bridge: one operation per platform call.
// Arguments arrive flattened (text, int, double; dictionaries and lists as
// JSON text); an operation expecting an answer takes the registry identifier
// (DravAPI::AddAction) last, and the answer comes back as a message to
// "DravSDK", not through this layer.
//
// NativeInterface's own operations log "This feature is not implemented." and
// answer nothing; the three getters return the empty text. DefaultInterface
// is exactly that; AndroidInterface (android_interface.h) calls Java.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace Drav::DravSDK {

// No operation is pure, so a platform class overrides just what it supports and the rest falls
// back to the bodies here; a forgotten override still compiles and shows up only in the log. Mark
// overrides with "override", because a signature that differs in one parameter would otherwise
// declare a new function that calls through this class never reach. A new operation needs a body
// in this class too. Most parameters are plain strings, so the compiler cannot catch two that are
// swapped.
class NativeInterface {
public:
    // Virtual so that an implementation can be deleted through a NativeInterface pointer and still
    // run its own destructor.
    virtual ~NativeInterface() = default;

    // The void return says nothing about the outcome: a caller learns it only from the answer sent
    // under the identifier. With the base body no answer comes, so code that waits for one must
    // cope with silence.
    virtual void ShowFormLogin(const std::string& identifier);
    virtual void AutoLogin(const std::string& identifier);
    // The channel is a fixed-width 32-bit integer, the same width as a Java int, so it crosses to
    // Java without narrowing.
    virtual void DirectLogin(std::int32_t channel, const std::string& identifier);
    // Takes no identifier, so there is no registry entry through which a caller could be told that
    // the logout has finished.
    virtual void Logout();
    // Phrased as a question but returns void: the yes or no cannot be read from the call and has
    // to arrive as the answer for the identifier.
    virtual void DeleteAccountEnabled(const std::string& identifier);
    virtual void DeleteAccount(const std::string& identifier);
    virtual void GetCurrentUser(const std::string& identifier);
    virtual void QuickLogin(const std::string& identifier);
    virtual void ManageAccount(const std::string& identifier);
    virtual void DataPlatformCustomEvent(const std::string& name, const std::string& data);
    virtual void FirebaseCustomEvent(const std::string& eventName, const std::string& data);
    virtual void FacebookCustomEvent(const std::string& eventName, const std::string& data);
    virtual void AppsFlyerCustomEvent(const std::string& eventName, const std::string& data);
    // The currency comes before the amount here, while MiscAdRevenue takes the amount first. The
    // compiler rejects that mix-up because one is a double, but it accepts monetizationNetwork and
    // currencyCode exchanged, as both are text.
    virtual void AppsFlyerAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, const std::string& currencyCode, double eventRevenue, const std::string& extData);
    virtual void CDNDownloadStart(const std::string& data);
    virtual void CDNDownloadComplete(const std::string& data);
    virtual void CDNExtractResourceStart(const std::string& data);
    virtual void CDNExtractResourceComplete(const std::string& data);
    virtual void CleverTapCustomEvent(const std::string& name, const std::string& data);
    // Name first, then id. MiscConfigAnalytics takes the same kind of pair the other way round, id
    // first, and both orders compile.
    virtual void ThinkingDataSetRole(const std::string& name, const std::string& id);
    virtual void ThinkingDataCustomEvent(const std::string& name, const std::string& data);
    virtual void FacebookGetProfile(const std::string& identifier);
    // Two integers side by side: (0, 25, identifier) and (25, 0, identifier) both compile, so
    // check the order at each call.
    virtual void FacebookGetFriends(std::int32_t offset, std::int32_t count, const std::string& identifier);
    virtual void FacebookInviteFriends(const std::string& title, const std::string& message, std::int32_t type, const std::string& identifier);
    virtual void FacebookSharePhoto(const std::string& image, const std::string& identifier);
    virtual void FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier);
    // Has the same parameter list as FacebookShareLink, so a call moved from one to the other
    // compiles unchanged; only the method name selects the kind of share.
    virtual void FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier);
    virtual void InstagramShareFeed(const std::string& image, const std::string& identifier);
    virtual void InstagramShareStories(const std::string& image, const std::string& identifier);
    virtual void ShowCustomerSupport(const std::string& info, const std::string& identifier);
    virtual void AIHelpSetUser(const std::string& info);
    virtual void AIHelpShowWithConfig(const std::string& entranceId, const std::string& message);
    virtual void GoogleTranslate(const std::string& text, const std::string& identifier);
    // The number of arguments decides what the second one means: ("hi", "7") uses "7" as the
    // identifier, while ("hi", "fr", "7") uses "fr" as the language and "7" as the identifier. A
    // subclass that overrides just one overload hides the other for calls made through the
    // subclass type; calls through NativeInterface still see both.
    virtual void GoogleTranslate(const std::string& text, const std::string& toLanguage, const std::string& identifier);
    virtual void StoreRating();
    virtual void RequestPermission(const std::string& permission, const std::string& identifier);
    virtual void FirebaseRemoteConfig(const std::string& identifier);
    virtual void ShowWebView(const std::string& url, const std::string& identifier);
    virtual void IronSourceInit(const std::string& userID, const std::string& identifier);
    virtual void IronSourceSetMetaData(const std::string& adapters);
    virtual void IronSourceShowVideoAd(const std::string& rewardVideo);
    virtual void IronSourceInitAdQuality();
    virtual void IronSourceValidateIntegration();
    virtual void IronSourceSetDynamicUserId(const std::string& userID);
    // Despite its "On" prefix this is called by the game side like the other operations, handing
    // over an identifier; it is not a hook that receives the click itself.
    virtual void OnCleverTapInAppButtonClick(const std::string& identifier);
    // The getters are the exception to the message route: they return their text directly, so an
    // override must have the value before it returns. Callers should treat empty text as "not
    // known" rather than as a real value.
    virtual std::string GetDeviceId();
    virtual std::string GetCountry();
    virtual std::string GetCurrentLanguage();
    virtual void Purchase(const std::string& info, const std::string& identifier);
    // One string carries the whole list of ids, so the caller has to encode the list before the
    // call, even for a single id.
    virtual void GetProducts(const std::string& ids, const std::string& identifier);
    virtual void CheckReward(const std::string& identifier);
    virtual void VerifyReward(const std::string& info, const std::string& identifier);
    // From here to MdaLevelUp, operations that name a role take roleId first, and those with
    // extraData take it last, in the place where answering operations have their identifier. An
    // identifier passed there by mistake compiles and is sent on as extra data, and no answer
    // follows.
    virtual void ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData);
    virtual void ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData);
    virtual void ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData);
    virtual void ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData);
    virtual void ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData);
    virtual void ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    virtual void ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    virtual void ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    virtual void MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    virtual void MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    virtual void MiscCustomEvent(const std::string& eventName, const std::string& extraData);
    virtual void MiscConfigAnalytics(const std::string& roleId, const std::string& roleName);
    // Same facts as AppsFlyerAdRevenue but with revenue ahead of currencyCode, so an argument list
    // cannot be copied from one to the other.
    virtual void MiscAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, double revenue, const std::string& currencyCode, const std::string& extraData);
    virtual void IapOpenShop(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    // The price is text, not a double as in the ad-revenue operations, so the caller fixes its
    // digits and decimal separator. The three item operations starting here share one signature
    // and differ only in the step of the purchase they report.
    virtual void IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData);
    virtual void IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData);
    virtual void IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData);
    virtual void IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::string& extraData);
    // Eight strings, as many as MdaBuyItem, but in another order. The MdaBuyItem list (role,
    // server, item, name, "4.99", "USD", "1", extra) would compile here and put "4.99" in
    // itemVipLevel, "USD" in itemPrice and "1" in itemCurrency.
    virtual void IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData);
    virtual void MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::string& extraData);
    virtual void MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::string& extraData);
    virtual void MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::string& extraData);
    // The quantity follows the currency and is text as well, so a count must be converted by the
    // caller.
    virtual void MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData);
    virtual void MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData);
    virtual void MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::string& extraData);
    virtual void MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::string& extraData);
    virtual void NruAgreeAllTerm(const std::string& extraData);
    // The identifying arguments grow over this group: none for NruAgreeAllTerm, the server alone
    // here and in NruNamedRole, then role and server from NruCreateRoleSuccess on. In the two
    // server-only calls serverId is therefore the first argument, not the second.
    virtual void NruJoinedServer(const std::string& serverId, const std::string& extraData);
    virtual void NruNamedRole(const std::string& serverId, const std::string& extraData);
    virtual void NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::string& extraData);
    // The stage is given twice, by the method name and by the progress text, and nothing in these
    // signatures ties the two together; the caller has to keep them in step.
    virtual void NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData);
    virtual void NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData);
    virtual void NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData);
    virtual void NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData);
    virtual void NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData);
    virtual void RegSplashScreen(const std::string& extraData);
    virtual void RegAppOpen(const std::string& extraData);
    virtual void RegGetConfiguration(const std::string& extraData);
    virtual void RegCheckConfigurationStart(const std::string& extraData);
    virtual void RegCheckConfigurationEnd(const std::string& extraData);
    // The download and extraction steps each take the size as text followed by extraData. Both are
    // strings, so exchanging them goes unnoticed.
    virtual void RegCDNDownloadStart(const std::string& size, const std::string& extraData);
    virtual void RegCDNDownload25(const std::string& size, const std::string& extraData);
    virtual void RegCDNDownload50(const std::string& size, const std::string& extraData);
    virtual void RegCDNDownload75(const std::string& size, const std::string& extraData);
    virtual void RegCDNDownloadFinish(const std::string& size, const std::string& extraData);
    virtual void RegExtractResourceStart(const std::string& size, const std::string& extraData);
    virtual void RegExtractResourceEnd(const std::string& size, const std::string& extraData);
    virtual void ShowInterstitial(const std::string& placementId, const std::string& identifier);
    // The identifier is the fourth string, after the currency. ShowInterstitial has it second, so
    // turning one call into the other means inserting userId and currency between the placement
    // and the identifier.
    virtual void ShowRewardedVideo(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier);
    virtual void ShowRewardedInterstitial(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier);
    // The last argument names platforms and is not an identifier, so this call has no answer.
    virtual void SendCustomEvent(const std::string& eventName, const std::string& parameters, const std::string& platforms);

protected:
    // Static because it needs no object state, and protected so that a subclass can also call it
    // for an operation it overrides but cannot carry out.
    static void NotImplemented();
};

// Adds nothing, so each call runs the base body; final keeps it that way by ruling out subclasses
// that change single operations.
class DefaultInterface final : public NativeInterface {};

}  // namespace Drav::DravSDK
