// NativeInterface over the Java bridge: every operation is an instance call
// on one of nine wrapper objects of the publisher's Java SDK, made once per
// process (on the first AndroidInterface) with their no-argument
// constructors. A class the Java side lacks makes that construction, and
// every later one, throw the bridge's JavaException.
//
// While the application is not playing, the operations without result make
// no call and answer nothing; the getters always call. A Java error reaches
// the caller, after the call's registration (its identifier) is erased.
#pragma once

#include <memory>

#include "platform/java/java_bridge.h"
#include "sdk/native_interface.h"

namespace Drav::DravSDK {

// Forwards NativeInterface operations to Java wrapper objects that all instances share. An
// operation without result goes through Send, which takes a Wrapper value, the Java method's name
// and descriptor, and the arguments; the getters return a string, which the void Send cannot
// carry. Where a signature ends in an identifier, that string names the caller's registration, so
// the outcome is matched to it and not returned. The class is final and each operation overrides a
// base one, so a changed base signature stops the build here and does not silently leave a
// separate overload.
class AndroidInterface final : public NativeInterface {
public:
    // Keep the enumerators in the order of kWrapperClasses: Iap has value 2, and entry 2 is the
    // DravSDKPaymentWrapper class; MetaAds has value 3, and entry 3 is ZLSDKMetaAdsWrapper. As
    // those two names show, the text of an enumerator does not lead to its class, the position
    // does. Insert, move or remove entries in both lists together.
    enum class Wrapper { Login, Analytics, Iap, MetaAds, Social, Cs, Ux, Engage, Utils };
    // The strings are fully qualified Java names looked up at run time, so the C++ build cannot
    // notice a misspelt or renamed class; it shows when the wrappers are made. A Java shrinker
    // must keep these classes under exactly these names.
    static constexpr const char* kWrapperClasses[] = {
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKLoginWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKAnalyticsWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKPaymentWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.ZLSDKMetaAdsWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKSocialWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKCSWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKUXWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKEngageWrapper",
        "com.zelvo.dravsdk_kiln_wrapper.DravSDKUtilsWrapper",
    };

    // Makes the wrapper objects on first use (through the current Java bridge).
    AndroidInterface();

    void ShowFormLogin(const std::string& identifier) override;
    void AutoLogin(const std::string& identifier) override;
    // The channel is a 32-bit integer, which matches Java's int; widening it here would also need
    // a different descriptor on the Java call.
    void DirectLogin(std::int32_t channel, const std::string& identifier) override;
    // Has no identifier, so there is no registration to erase when Java throws; the error itself
    // still reaches the caller.
    void Logout() override;
    // Returns void although it reads like a question: the answer belongs to the identifier, and
    // calling this does not itself go on to DeleteAccount.
    void DeleteAccountEnabled(const std::string& identifier) override;
    void DeleteAccount(const std::string& identifier) override;
    // Unlike GetDeviceId, this returns nothing and counts as an operation without result, so it is
    // skipped while the application is not playing. A caller must not block until its identifier
    // is answered.
    void GetCurrentUser(const std::string& identifier) override;
    void QuickLogin(const std::string& identifier) override;
    void ManageAccount(const std::string& identifier) override;
    void DataPlatformCustomEvent(const std::string& name, const std::string& data) override;
    void FirebaseCustomEvent(const std::string& eventName, const std::string& data) override;
    void FacebookCustomEvent(const std::string& eventName, const std::string& data) override;
    void AppsFlyerCustomEvent(const std::string& eventName, const std::string& data) override;
    // The currency comes before the revenue here, while MiscAdRevenue takes the revenue first.
    // Copying a call from one to the other fails to compile, since a double and a string do not
    // convert to each other.
    void AppsFlyerAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, const std::string& currencyCode, double eventRevenue, const std::string& extData) override;
    void CDNDownloadStart(const std::string& data) override;
    void CDNDownloadComplete(const std::string& data) override;
    void CDNExtractResourceStart(const std::string& data) override;
    void CDNExtractResourceComplete(const std::string& data) override;
    void CleverTapCustomEvent(const std::string& name, const std::string& data) override;
    // Takes the name first and the id second, the reverse of MiscConfigAnalytics. Both are
    // strings, so swapped arguments compile and reach Java swapped.
    void ThinkingDataSetRole(const std::string& name, const std::string& id) override;
    void ThinkingDataCustomEvent(const std::string& name, const std::string& data) override;
    void FacebookGetProfile(const std::string& identifier) override;
    // Offset and count are adjacent integers that the compiler cannot tell apart: (0, 25, id) asks
    // for 25 entries from the start, (25, 0, id) for none from position 25.
    void FacebookGetFriends(std::int32_t offset, std::int32_t count, const std::string& identifier) override;
    void FacebookInviteFriends(const std::string& title, const std::string& message, std::int32_t type, const std::string& identifier) override;
    void FacebookSharePhoto(const std::string& image, const std::string& identifier) override;
    void FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) override;
    void FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) override;
    void InstagramShareFeed(const std::string& image, const std::string& identifier) override;
    void InstagramShareStories(const std::string& image, const std::string& identifier) override;
    void ShowCustomerSupport(const std::string& info, const std::string& identifier) override;
    void AIHelpSetUser(const std::string& info) override;
    // The second string is a message, not an identifier, so no registration is tied to this call.
    void AIHelpShowWithConfig(const std::string& entranceId, const std::string& message) override;
    // With two arguments the second is the identifier; in the three-argument overload the second
    // is the target language. Dropping the last argument of the longer form therefore still
    // compiles, but passes the language as the identifier.
    void GoogleTranslate(const std::string& text, const std::string& identifier) override;
    void GoogleTranslate(const std::string& text, const std::string& toLanguage, const std::string& identifier) override;
    void StoreRating() override;
    void RequestPermission(const std::string& permission, const std::string& identifier) override;
    void FirebaseRemoteConfig(const std::string& identifier) override;
    void ShowWebView(const std::string& url, const std::string& identifier) override;
    void IronSourceInit(const std::string& userID, const std::string& identifier) override;
    void IronSourceSetMetaData(const std::string& adapters) override;
    void IronSourceShowVideoAd(const std::string& rewardVideo) override;
    void IronSourceInitAdQuality() override;
    void IronSourceValidateIntegration() override;
    void IronSourceSetDynamicUserId(const std::string& userID) override;
    // Despite the "On" in its name this is a call towards Java like its neighbours, and the
    // identifier says which registration it concerns.
    void OnCleverTapInAppButtonClick(const std::string& identifier) override;
    // The getters answer through the return value and do not depend on the playing state, so they
    // can be used while other operations are being skipped. They have no identifier, and a Java
    // error arrives as an exception in place of the string.
    std::string GetDeviceId() override;
    std::string GetCountry() override;
    std::string GetCurrentLanguage() override;
    void Purchase(const std::string& info, const std::string& identifier) override;
    void GetProducts(const std::string& ids, const std::string& identifier) override;
    void CheckReward(const std::string& identifier) override;
    void VerifyReward(const std::string& info, const std::string& identifier) override;
    void ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) override;
    void ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) override;
    void ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) override;
    // The third string is a platform here and a guild id in the guild calls above, so a shared
    // helper cannot treat the third position alike.
    void ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) override;
    void ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) override;
    void ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void MiscCustomEvent(const std::string& eventName, const std::string& extraData) override;
    void MiscConfigAnalytics(const std::string& roleId, const std::string& roleName) override;
    void MiscAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, double revenue, const std::string& currencyCode, const std::string& extraData) override;
    void IapOpenShop(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    // The price is text, not a number as in the ad revenue calls, so its formatting is up to the
    // caller.
    void IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) override;
    void IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) override;
    void IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) override;
    void IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::string& extraData) override;
    // The VIP level sits between item name and price. MdaBuyItem also takes eight strings but has
    // the price in fifth place and a quantity in seventh, so arguments laid out for one compile
    // for the other with price, currency and level or quantity shifted.
    void IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) override;
    void MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::string& extraData) override;
    void MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::string& extraData) override;
    void MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::string& extraData) override;
    void MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) override;
    void MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) override;
    void MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::string& extraData) override;
    void MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::string& extraData) override;
    void NruAgreeAllTerm(const std::string& extraData) override;
    void NruJoinedServer(const std::string& serverId, const std::string& extraData) override;
    void NruNamedRole(const std::string& serverId, const std::string& extraData) override;
    // From here on the Nru calls start with the role id; NruJoinedServer and NruNamedRole start
    // with the server id.
    void NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::string& extraData) override;
    void NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) override;
    // The progress is a separate argument even though the method name holds a number; nothing in
    // this signature keeps the two in agreement, so the caller must.
    void NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) override;
    void NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) override;
    void NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) override;
    void NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) override;
    void RegSplashScreen(const std::string& extraData) override;
    void RegAppOpen(const std::string& extraData) override;
    void RegGetConfiguration(const std::string& extraData) override;
    void RegCheckConfigurationStart(const std::string& extraData) override;
    void RegCheckConfigurationEnd(const std::string& extraData) override;
    void RegCDNDownloadStart(const std::string& size, const std::string& extraData) override;
    void RegCDNDownload25(const std::string& size, const std::string& extraData) override;
    void RegCDNDownload50(const std::string& size, const std::string& extraData) override;
    void RegCDNDownload75(const std::string& size, const std::string& extraData) override;
    void RegCDNDownloadFinish(const std::string& size, const std::string& extraData) override;
    void RegExtractResourceStart(const std::string& size, const std::string& extraData) override;
    void RegExtractResourceEnd(const std::string& size, const std::string& extraData) override;
    void ShowInterstitial(const std::string& placementId, const std::string& identifier) override;
    void ShowRewardedVideo(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) override;
    void ShowRewardedInterstitial(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) override;
    // The last string lists platforms, not an identifier, unlike the Show calls before it.
    void SendCustomEvent(const std::string& eventName, const std::string& parameters, const std::string& platforms) override;

private:
    // Only declared here, which is enough because Wrappers returns a reference. Its members can
    // change without rebuilding the code that includes this header.
    class WrapperSet;
    // Static, so a second AndroidInterface works on the same Java objects, and state held in a
    // wrapper is common to all instances.
    static WrapperSet& Wrappers();
    // Guards Send and not the getters. When it is false the operation returns normally, without an
    // exception, so a caller cannot tell a skipped call from one that was made.
    static bool Playing();
    // Calls the wrapper's method unless the application is not playing; on a
    // Java error the identifier's registration goes before the error does.
    static void Send(Wrapper wrapper, const char* method, const char* descriptor,
                     const Corvane::Platform::JavaArgs& args, const std::string* identifier = nullptr);
};

}  // namespace Drav::DravSDK
