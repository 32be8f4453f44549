// The Java calls of the platform layer: one row per operation, with distinct
// argument values so that a wrong order shows, and the exact call it makes.
// Shared by the recording-backend tests and the tests on a real JVM.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/java/java_bridge.h"
#include "sdk/native_interface.h"

namespace Drav::DravSDK::Testing {

namespace P = Corvane::Platform;
using P::JavaValue;

// Defines one constant per wrapper class. The argument is pasted after k to form the variable name
// and also turned into a string literal, which the compiler joins to the package prefix:
// WRAPPER(DravSDKCSWrapper) gives kDravSDKCSWrapper, whose text ends in .DravSDKCSWrapper. Both
// come from one token, so renaming a constant also changes the Java class it refers to. The class
// name is dotted, unlike the slashed names inside the descriptors. inline makes each constant a
// single object however many sources include this header.
#define WRAPPER(name) inline const std::string k##name = "com.zelvo.dravsdk_kiln_wrapper." #name
// Seven rows go to this class. DirectLogin is the only one with a value besides the identifier,
// the integer 2 in front of it. Logout passes nothing, so no callback can be tied to it. The
// constants from here to the utilities wrapper stand in the order in which AndroidInterface
// constructs the wrappers. The construction test spells that order out in its own array, so moving
// a line here does not change what it expects.
WRAPPER(DravSDKLoginWrapper);
// Sixty of the 101 rows go here, and none of them passes an identifier, so nothing is answered
// through the callback table. Nearly all arguments are strings, so swapping two of them leaves the
// descriptor unchanged and only the values give it away. Two rows mix in numbers and differ in
// their order: AppsFlyerAdRevenue passes integer, currency, amount (ILjava/lang/String;D), while
// MiscAdRevenue passes integer, amount, currency (IDLjava/lang/String;). Copying one row's
// argument list to the other would therefore be wrong.
WRAPPER(DravSDKAnalyticsWrapper);
// Four rows, each ending in the identifier. CheckReward passes nothing else, and the other three
// put one string in front of it. Purchase and VerifyReward use the same argument values and the
// same descriptor, so the Java method name is the only part of the two rows that can expose a
// mix-up. The strings are expected in Java exactly as they were given, with no wrapping or
// re-encoding on the way.
WRAPPER(DravSDKPaymentWrapper);
// The one wrapper whose name starts with ZLSDK, so a class name cannot be derived from a common
// stem. Three rows go here, all ending in the identifier. ShowRewardedVideo and
// ShowRewardedInterstitial take the same four strings and have equal descriptors, so the method
// name alone separates them. ShowInterstitial passes just the placement and the identifier.
WRAPPER(ZLSDKMetaAdsWrapper);
// Eight rows, each ending in the identifier. FacebookInviteFriends is given title, message, 2 and
// the identifier, but the Java call has no title: it receives message, 2 and the identifier, with
// descriptor (Ljava/lang/String;ILjava/lang/String;)V. The two Instagram operations have Java
// names with an added To, such as instagramShareToFeed for InstagramShareFeed. FacebookGetFriends
// passes two integers side by side, and their values 2 and 3 differ so that a swap is seen.
WRAPPER(DravSDKSocialWrapper);
// Three rows. Only ShowCustomerSupport takes an identifier, placed after its info string; the two
// AIHelp operations cannot be answered. Their Java names begin with aiHelp, so the whole leading
// run of capitals is lowered and not just the first letter. ShowCustomerSupport and
// AIHelpShowWithConfig have the same descriptor, two strings and void, but differ in method and
// values.
WRAPPER(DravSDKCSWrapper);
// Four rows. Both GoogleTranslate overloads call a Java method named translate, so here the
// descriptor is what picks the right one: two strings for text and identifier, three when
// toLanguage stands between them. A descriptor copied from one overload to the other would name a
// different Java method. StoreRating passes nothing, and RequestPermission sends the permission
// text ahead of the identifier.
WRAPPER(DravSDKUXWrapper);
// Nine rows, of which four pass an identifier. IronSourceInit departs from its operation twice:
// the Java method is initIronSource, and userID is not handed over, so two C++ arguments become
// the single identifier in Java. The user id travels in a row of its own,
// IronSourceSetDynamicUserId. IronSourceShowVideoAd also has one string, but that is the
// rewardVideo text and not an identifier, although the two descriptors look alike.
WRAPPER(DravSDKEngageWrapper);
// The three rows here are the only ones in the table that return something: they take no arguments
// and have the descriptor ()Ljava/lang/String;. They answer directly through the return value and
// need no identifier. Two tests treat them specially: a getter still reaches Java while the
// application is not playing, and on DefaultInterface a getter gives empty text without logging
// the not-implemented line.
WRAPPER(DravSDKUtilsWrapper);
#undef WRAPPER

// Passed wherever an operation takes a callback identifier, which in these rows is the last
// argument both in C++ and in Java. It does not have the form of a GUID, so it can never equal an
// identifier handed out by AddAction, and running the table cannot disturb a registration that a
// test made itself. It also carries no dnr- marker, so the rows say nothing about how a marked
// identifier is passed on.
inline const std::string kId = "identifier-1";

// Pairs an operation with the single Java call expected from it. Rows are filled by position, so
// the order of the fields is part of every row. className, method and descriptor are all strings:
// exchanging two of them in a row still compiles and shows only as a failing comparison. The
// expected side is written out in full and not derived from the operation, because names and
// arguments do not always carry over unchanged.
struct ContractRow {
    // Label shown in the failure trace, written as the operation name, a slash and the number of
    // C++ arguments. The number keeps overloads apart, as in GoogleTranslate/2 and
    // GoogleTranslate/3. It counts what the lambda passes and not what Java receives:
    // FacebookInviteFriends/4 has three entries in args. The field is a bare pointer, so it should
    // be given a string literal, which lives as long as the program.
    const char* operation;
    // Makes the call with fixed values. It takes the base class by reference, so one row serves
    // every implementation: the Android tests pass an AndroidInterface and the fallback test a
    // DefaultInterface. The lambdas capture nothing and can be run any number of times. The return
    // type is void, so a getter's result is thrown away here; tests that care about the returned
    // text call the getter themselves.
    std::function<void(NativeInterface&)> invoke;
    // Taken from one of the constants above, so it is compared in the same dotted form in which
    // the bridge records it. The wrapper object already exists when the operation runs, which is
    // why a row expects one call on this class and no construction beside it.
    std::string className;
    // Java method name, compared exactly and with case. Usually it is the operation with its
    // leading capitals lowered, as in cdnDownloadStart for CDNDownloadStart, but the translate,
    // Instagram and initIronSource rows break that pattern. Check the Java side before deriving a
    // new name from the operation.
    std::string method;
    std::string descriptor;
    P::JavaArgs args;
};

// Gives every test the same table. When an operation is added, its row goes here and the totals in
// the Android tests move too: a new void operation raises the row count from 101 to 102 and the
// count of logged lines on DefaultInterface from 100 to 101, while a new getter raises only the
// first. The two account deletions stay out because on Android they answer by themselves and make
// no Java call to compare.
inline const std::vector<ContractRow>& Contract() {
    // Built once, on the first call, and shared by all sources that include the header, since a
    // static inside an inline function is one object. Building it late also means that the class
    // name constants and kId, which the rows copy, are ready when the first call comes from a
    // running test. A call from the initialiser of some other global would lose that assurance.
    static const std::vector<ContractRow> rows = {
    {"ShowFormLogin/1", [](NativeInterface& n) { n.ShowFormLogin(kId); }, kDravSDKLoginWrapper, "showFormLogin", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"AutoLogin/1", [](NativeInterface& n) { n.AutoLogin(kId); }, kDravSDKLoginWrapper, "autoLogin", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"DirectLogin/2", [](NativeInterface& n) { n.DirectLogin(std::int32_t{2}, kId); }, kDravSDKLoginWrapper, "directLogin", "(ILjava/lang/String;)V", {JavaValue(std::int32_t{2}), JavaValue(kId)}},
    {"Logout/0", [](NativeInterface& n) { n.Logout(); }, kDravSDKLoginWrapper, "logout", "()V", {}},
    {"GetCurrentUser/1", [](NativeInterface& n) { n.GetCurrentUser(kId); }, kDravSDKLoginWrapper, "getCurrentUser", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"QuickLogin/1", [](NativeInterface& n) { n.QuickLogin(kId); }, kDravSDKLoginWrapper, "quickLogin", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"ManageAccount/1", [](NativeInterface& n) { n.ManageAccount(kId); }, kDravSDKLoginWrapper, "manageAccount", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"DataPlatformCustomEvent/2", [](NativeInterface& n) { n.DataPlatformCustomEvent("name", "data"); }, kDravSDKAnalyticsWrapper, "dataPlatformCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("name"), JavaValue("data")}},
    {"FirebaseCustomEvent/2", [](NativeInterface& n) { n.FirebaseCustomEvent("eventName", "data"); }, kDravSDKAnalyticsWrapper, "firebaseCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("eventName"), JavaValue("data")}},
    {"FacebookCustomEvent/2", [](NativeInterface& n) { n.FacebookCustomEvent("eventName", "data"); }, kDravSDKAnalyticsWrapper, "facebookCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("eventName"), JavaValue("data")}},
    {"AppsFlyerCustomEvent/2", [](NativeInterface& n) { n.AppsFlyerCustomEvent("eventName", "data"); }, kDravSDKAnalyticsWrapper, "appsFlyerCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("eventName"), JavaValue("data")}},
    {"AppsFlyerAdRevenue/5", [](NativeInterface& n) { n.AppsFlyerAdRevenue("monetizationNetwork", std::int32_t{2}, "currencyCode", 1.25, "extData"); }, kDravSDKAnalyticsWrapper, "appsFlyerAdRevenue", "(Ljava/lang/String;ILjava/lang/String;DLjava/lang/String;)V", {JavaValue("monetizationNetwork"), JavaValue(std::int32_t{2}), JavaValue("currencyCode"), JavaValue(1.25), JavaValue("extData")}},
    {"CDNDownloadStart/1", [](NativeInterface& n) { n.CDNDownloadStart("data"); }, kDravSDKAnalyticsWrapper, "cdnDownloadStart", "(Ljava/lang/String;)V", {JavaValue("data")}},
    {"CDNDownloadComplete/1", [](NativeInterface& n) { n.CDNDownloadComplete("data"); }, kDravSDKAnalyticsWrapper, "cdnDownloadComplete", "(Ljava/lang/String;)V", {JavaValue("data")}},
    {"CDNExtractResourceStart/1", [](NativeInterface& n) { n.CDNExtractResourceStart("data"); }, kDravSDKAnalyticsWrapper, "cdnExtractResourceStart", "(Ljava/lang/String;)V", {JavaValue("data")}},
    {"CDNExtractResourceComplete/1", [](NativeInterface& n) { n.CDNExtractResourceComplete("data"); }, kDravSDKAnalyticsWrapper, "cdnExtractResourceComplete", "(Ljava/lang/String;)V", {JavaValue("data")}},
    {"CleverTapCustomEvent/2", [](NativeInterface& n) { n.CleverTapCustomEvent("name", "data"); }, kDravSDKAnalyticsWrapper, "cleverTapCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("name"), JavaValue("data")}},
    {"ThinkingDataSetRole/2", [](NativeInterface& n) { n.ThinkingDataSetRole("name", "id"); }, kDravSDKAnalyticsWrapper, "thinkingDataSetRole", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("name"), JavaValue("id")}},
    {"ThinkingDataCustomEvent/2", [](NativeInterface& n) { n.ThinkingDataCustomEvent("name", "data"); }, kDravSDKAnalyticsWrapper, "thinkingDataCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("name"), JavaValue("data")}},
    {"FacebookGetProfile/1", [](NativeInterface& n) { n.FacebookGetProfile(kId); }, kDravSDKSocialWrapper, "facebookGetProfile", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"FacebookGetFriends/3", [](NativeInterface& n) { n.FacebookGetFriends(std::int32_t{2}, std::int32_t{3}, kId); }, kDravSDKSocialWrapper, "facebookGetFriends", "(IILjava/lang/String;)V", {JavaValue(std::int32_t{2}), JavaValue(std::int32_t{3}), JavaValue(kId)}},
    {"FacebookInviteFriends/4", [](NativeInterface& n) { n.FacebookInviteFriends("title", "message", std::int32_t{2}, kId); }, kDravSDKSocialWrapper, "facebookInviteFriends", "(Ljava/lang/String;ILjava/lang/String;)V", {JavaValue("message"), JavaValue(std::int32_t{2}), JavaValue(kId)}},
    {"FacebookSharePhoto/2", [](NativeInterface& n) { n.FacebookSharePhoto("image", kId); }, kDravSDKSocialWrapper, "facebookSharePhoto", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("image"), JavaValue(kId)}},
    {"FacebookShareLink/5", [](NativeInterface& n) { n.FacebookShareLink("url", "title", "imageUrl", "des", kId); }, kDravSDKSocialWrapper, "facebookShareLink", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("url"), JavaValue("title"), JavaValue("imageUrl"), JavaValue("des"), JavaValue(kId)}},
    {"FacebookShareFeed/5", [](NativeInterface& n) { n.FacebookShareFeed("url", "title", "imageUrl", "des", kId); }, kDravSDKSocialWrapper, "facebookShareFeed", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("url"), JavaValue("title"), JavaValue("imageUrl"), JavaValue("des"), JavaValue(kId)}},
    {"InstagramShareFeed/2", [](NativeInterface& n) { n.InstagramShareFeed("image", kId); }, kDravSDKSocialWrapper, "instagramShareToFeed", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("image"), JavaValue(kId)}},
    {"InstagramShareStories/2", [](NativeInterface& n) { n.InstagramShareStories("image", kId); }, kDravSDKSocialWrapper, "instagramShareToStories", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("image"), JavaValue(kId)}},
    {"ShowCustomerSupport/2", [](NativeInterface& n) { n.ShowCustomerSupport("info", kId); }, kDravSDKCSWrapper, "showCustomerSupport", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("info"), JavaValue(kId)}},
    {"AIHelpSetUser/1", [](NativeInterface& n) { n.AIHelpSetUser("info"); }, kDravSDKCSWrapper, "aiHelpSetUser", "(Ljava/lang/String;)V", {JavaValue("info")}},
    {"AIHelpShowWithConfig/2", [](NativeInterface& n) { n.AIHelpShowWithConfig("entranceId", "message"); }, kDravSDKCSWrapper, "aiHelpShowWithConfig", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("entranceId"), JavaValue("message")}},
    {"GoogleTranslate/2", [](NativeInterface& n) { n.GoogleTranslate("text", kId); }, kDravSDKUXWrapper, "translate", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("text"), JavaValue(kId)}},
    {"GoogleTranslate/3", [](NativeInterface& n) { n.GoogleTranslate("text", "toLanguage", kId); }, kDravSDKUXWrapper, "translate", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("text"), JavaValue("toLanguage"), JavaValue(kId)}},
    {"StoreRating/0", [](NativeInterface& n) { n.StoreRating(); }, kDravSDKUXWrapper, "storeRating", "()V", {}},
    {"RequestPermission/2", [](NativeInterface& n) { n.RequestPermission("permission", kId); }, kDravSDKUXWrapper, "requestPermission", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("permission"), JavaValue(kId)}},
    {"FirebaseRemoteConfig/1", [](NativeInterface& n) { n.FirebaseRemoteConfig(kId); }, kDravSDKEngageWrapper, "firebaseRemoteConfig", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"ShowWebView/2", [](NativeInterface& n) { n.ShowWebView("url", kId); }, kDravSDKEngageWrapper, "showWebView", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("url"), JavaValue(kId)}},
    {"IronSourceInit/2", [](NativeInterface& n) { n.IronSourceInit("userID", kId); }, kDravSDKEngageWrapper, "initIronSource", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"IronSourceSetMetaData/1", [](NativeInterface& n) { n.IronSourceSetMetaData("adapters"); }, kDravSDKEngageWrapper, "ironSourceSetMetaData", "(Ljava/lang/String;)V", {JavaValue("adapters")}},
    {"IronSourceShowVideoAd/1", [](NativeInterface& n) { n.IronSourceShowVideoAd("rewardVideo"); }, kDravSDKEngageWrapper, "ironSourceShowVideoAd", "(Ljava/lang/String;)V", {JavaValue("rewardVideo")}},
    {"IronSourceInitAdQuality/0", [](NativeInterface& n) { n.IronSourceInitAdQuality(); }, kDravSDKEngageWrapper, "ironSourceInitAdQuality", "()V", {}},
    {"IronSourceValidateIntegration/0", [](NativeInterface& n) { n.IronSourceValidateIntegration(); }, kDravSDKEngageWrapper, "ironSourceValidateIntegration", "()V", {}},
    {"IronSourceSetDynamicUserId/1", [](NativeInterface& n) { n.IronSourceSetDynamicUserId("userID"); }, kDravSDKEngageWrapper, "ironSourceSetDynamicUserId", "(Ljava/lang/String;)V", {JavaValue("userID")}},
    {"OnCleverTapInAppButtonClick/1", [](NativeInterface& n) { n.OnCleverTapInAppButtonClick(kId); }, kDravSDKEngageWrapper, "onCleverTapInAppButtonClick", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"GetDeviceId/0", [](NativeInterface& n) { n.GetDeviceId(); }, kDravSDKUtilsWrapper, "getDeviceId", "()Ljava/lang/String;", {}},
    {"GetCountry/0", [](NativeInterface& n) { n.GetCountry(); }, kDravSDKUtilsWrapper, "getCountry", "()Ljava/lang/String;", {}},
    {"GetCurrentLanguage/0", [](NativeInterface& n) { n.GetCurrentLanguage(); }, kDravSDKUtilsWrapper, "getCurrentLanguage", "()Ljava/lang/String;", {}},
    {"Purchase/2", [](NativeInterface& n) { n.Purchase("info", kId); }, kDravSDKPaymentWrapper, "purchase", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("info"), JavaValue(kId)}},
    {"GetProducts/2", [](NativeInterface& n) { n.GetProducts("ids", kId); }, kDravSDKPaymentWrapper, "getProducts", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("ids"), JavaValue(kId)}},
    {"CheckReward/1", [](NativeInterface& n) { n.CheckReward(kId); }, kDravSDKPaymentWrapper, "checkReward", "(Ljava/lang/String;)V", {JavaValue(kId)}},
    {"VerifyReward/2", [](NativeInterface& n) { n.VerifyReward("info", kId); }, kDravSDKPaymentWrapper, "verifyReward", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("info"), JavaValue(kId)}},
    {"ScCreateGuild/5", [](NativeInterface& n) { n.ScCreateGuild("roleId", "serverId", "guildId", "guildName", "extraData"); }, kDravSDKAnalyticsWrapper, "scCreateGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("guildId"), JavaValue("guildName"), JavaValue("extraData")}},
    {"ScJoinGuild/5", [](NativeInterface& n) { n.ScJoinGuild("roleId", "serverId", "guildId", "guildName", "extraData"); }, kDravSDKAnalyticsWrapper, "scJoinGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("guildId"), JavaValue("guildName"), JavaValue("extraData")}},
    {"ScQuitGuild/5", [](NativeInterface& n) { n.ScQuitGuild("roleId", "serverId", "guildId", "guildName", "extraData"); }, kDravSDKAnalyticsWrapper, "scQuitGuild", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("guildId"), JavaValue("guildName"), JavaValue("extraData")}},
    {"ScAddFriendToList/4", [](NativeInterface& n) { n.ScAddFriendToList("roleId", "serverId", "platform", "extraData"); }, kDravSDKAnalyticsWrapper, "scAddFriendToList", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("platform"), JavaValue("extraData")}},
    {"ScRemoveFriendFromList/4", [](NativeInterface& n) { n.ScRemoveFriendFromList("roleId", "serverId", "platform", "extraData"); }, kDravSDKAnalyticsWrapper, "scRemoveFriendFromList", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("platform"), JavaValue("extraData")}},
    {"ScShareToFacebook/3", [](NativeInterface& n) { n.ScShareToFacebook("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "scShareToFacebook", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"ScInviteFacebookFriend/3", [](NativeInterface& n) { n.ScInviteFacebookFriend("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "scInviteFacebookFriend", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"ScShareToInstagram/3", [](NativeInterface& n) { n.ScShareToInstagram("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "scShareToInstagram", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"MiscSwitchAccount/3", [](NativeInterface& n) { n.MiscSwitchAccount("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "miscSwitchAccount", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"MiscCustomerSupport/3", [](NativeInterface& n) { n.MiscCustomerSupport("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "miscCustomerSupport", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"MiscCustomEvent/2", [](NativeInterface& n) { n.MiscCustomEvent("eventName", "extraData"); }, kDravSDKAnalyticsWrapper, "miscCustomEvent", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("eventName"), JavaValue("extraData")}},
    {"MiscConfigAnalytics/2", [](NativeInterface& n) { n.MiscConfigAnalytics("roleId", "roleName"); }, kDravSDKAnalyticsWrapper, "miscConfigAnalytics", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("roleName")}},
    {"MiscAdRevenue/5", [](NativeInterface& n) { n.MiscAdRevenue("monetizationNetwork", std::int32_t{2}, 1.25, "currencyCode", "extraData"); }, kDravSDKAnalyticsWrapper, "miscAdRevenue", "(Ljava/lang/String;IDLjava/lang/String;Ljava/lang/String;)V", {JavaValue("monetizationNetwork"), JavaValue(std::int32_t{2}), JavaValue(1.25), JavaValue("currencyCode"), JavaValue("extraData")}},
    {"IapOpenShop/3", [](NativeInterface& n) { n.IapOpenShop("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "iapOpenShop", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"IapClickToBuyItem/7", [](NativeInterface& n) { n.IapClickToBuyItem("roleId", "serverId", "itemId", "itemName", "itemPrice", "itemCurrency", "extraData"); }, kDravSDKAnalyticsWrapper, "iapClickToBuyItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("extraData")}},
    {"IapPurchasedItem/7", [](NativeInterface& n) { n.IapPurchasedItem("roleId", "serverId", "itemId", "itemName", "itemPrice", "itemCurrency", "extraData"); }, kDravSDKAnalyticsWrapper, "iapPurchasedItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("extraData")}},
    {"IapPurchasedCanceledItem/7", [](NativeInterface& n) { n.IapPurchasedCanceledItem("roleId", "serverId", "itemId", "itemName", "itemPrice", "itemCurrency", "extraData"); }, kDravSDKAnalyticsWrapper, "iapPurchasedCanceledItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("extraData")}},
    {"IapVipLevelUp/4", [](NativeInterface& n) { n.IapVipLevelUp("roleId", "serverId", "currentVipLevel", "extraData"); }, kDravSDKAnalyticsWrapper, "iapVipLevelUp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("currentVipLevel"), JavaValue("extraData")}},
    {"IapBuyVipRewardLevel/8", [](NativeInterface& n) { n.IapBuyVipRewardLevel("roleId", "serverId", "itemId", "itemName", "itemVipLevel", "itemPrice", "itemCurrency", "extraData"); }, kDravSDKAnalyticsWrapper, "iapBuyVipRewardLevel", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemVipLevel"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("extraData")}},
    {"MdaMainQuest/4", [](NativeInterface& n) { n.MdaMainQuest("roleId", "serverId", "mainQuestId", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaMainQuest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("mainQuestId"), JavaValue("extraData")}},
    {"MdaDailyQuest/4", [](NativeInterface& n) { n.MdaDailyQuest("roleId", "serverId", "dailyQuestId", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaDailyQuest", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("dailyQuestId"), JavaValue("extraData")}},
    {"MdaGrantDailyReward/4", [](NativeInterface& n) { n.MdaGrantDailyReward("roleId", "serverId", "dailyRewardId", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaGrantDailyReward", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("dailyRewardId"), JavaValue("extraData")}},
    {"MdaBuyItem/8", [](NativeInterface& n) { n.MdaBuyItem("roleId", "serverId", "itemId", "itemName", "itemPrice", "itemCurrency", "itemQuantity", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaBuyItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("itemQuantity"), JavaValue("extraData")}},
    {"MdaSpendItem/8", [](NativeInterface& n) { n.MdaSpendItem("roleId", "serverId", "itemId", "itemName", "itemPrice", "itemCurrency", "itemQuantity", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaSpendItem", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("itemId"), JavaValue("itemName"), JavaValue("itemPrice"), JavaValue("itemCurrency"), JavaValue("itemQuantity"), JavaValue("extraData")}},
    {"MdaGacha/4", [](NativeInterface& n) { n.MdaGacha("roleId", "serverId", "gachaType", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaGacha", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("gachaType"), JavaValue("extraData")}},
    {"MdaLevelUp/4", [](NativeInterface& n) { n.MdaLevelUp("roleId", "serverId", "currentLevel", "extraData"); }, kDravSDKAnalyticsWrapper, "mdaLevelUp", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("currentLevel"), JavaValue("extraData")}},
    {"NruAgreeAllTerm/1", [](NativeInterface& n) { n.NruAgreeAllTerm("extraData"); }, kDravSDKAnalyticsWrapper, "nruAgreeAllTerm", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"NruJoinedServer/2", [](NativeInterface& n) { n.NruJoinedServer("serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "nruJoinedServer", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("serverId"), JavaValue("extraData")}},
    {"NruNamedRole/2", [](NativeInterface& n) { n.NruNamedRole("serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "nruNamedRole", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("serverId"), JavaValue("extraData")}},
    {"NruCreateRoleSuccess/3", [](NativeInterface& n) { n.NruCreateRoleSuccess("roleId", "serverId", "extraData"); }, kDravSDKAnalyticsWrapper, "nruCreateRoleSuccess", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("extraData")}},
    {"NruTutorialStart/4", [](NativeInterface& n) { n.NruTutorialStart("roleId", "serverId", "progress", "extraData"); }, kDravSDKAnalyticsWrapper, "nruTutorialStart", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("progress"), JavaValue("extraData")}},
    {"NruTutorialProgress25/4", [](NativeInterface& n) { n.NruTutorialProgress25("roleId", "serverId", "progress", "extraData"); }, kDravSDKAnalyticsWrapper, "nruTutorialProgress25", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("progress"), JavaValue("extraData")}},
    {"NruTutorialProgress50/4", [](NativeInterface& n) { n.NruTutorialProgress50("roleId", "serverId", "progress", "extraData"); }, kDravSDKAnalyticsWrapper, "nruTutorialProgress50", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("progress"), JavaValue("extraData")}},
    {"NruTutorialProgress75/4", [](NativeInterface& n) { n.NruTutorialProgress75("roleId", "serverId", "progress", "extraData"); }, kDravSDKAnalyticsWrapper, "nruTutorialProgress75", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("progress"), JavaValue("extraData")}},
    {"NruTutorialProgressFinish/4", [](NativeInterface& n) { n.NruTutorialProgressFinish("roleId", "serverId", "progress", "extraData"); }, kDravSDKAnalyticsWrapper, "nruTutorialProgressFinish", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("roleId"), JavaValue("serverId"), JavaValue("progress"), JavaValue("extraData")}},
    {"RegSplashScreen/1", [](NativeInterface& n) { n.RegSplashScreen("extraData"); }, kDravSDKAnalyticsWrapper, "regSplashScreen", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"RegAppOpen/1", [](NativeInterface& n) { n.RegAppOpen("extraData"); }, kDravSDKAnalyticsWrapper, "regAppOpen", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"RegGetConfiguration/1", [](NativeInterface& n) { n.RegGetConfiguration("extraData"); }, kDravSDKAnalyticsWrapper, "regGetConfiguration", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"RegCheckConfigurationStart/1", [](NativeInterface& n) { n.RegCheckConfigurationStart("extraData"); }, kDravSDKAnalyticsWrapper, "regCheckConfigurationStart", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"RegCheckConfigurationEnd/1", [](NativeInterface& n) { n.RegCheckConfigurationEnd("extraData"); }, kDravSDKAnalyticsWrapper, "regCheckConfigurationEnd", "(Ljava/lang/String;)V", {JavaValue("extraData")}},
    {"RegCDNDownloadStart/2", [](NativeInterface& n) { n.RegCDNDownloadStart("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regCDNDownloadStart", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegCDNDownload25/2", [](NativeInterface& n) { n.RegCDNDownload25("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regCDNDownload25", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegCDNDownload50/2", [](NativeInterface& n) { n.RegCDNDownload50("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regCDNDownload50", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegCDNDownload75/2", [](NativeInterface& n) { n.RegCDNDownload75("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regCDNDownload75", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegCDNDownloadFinish/2", [](NativeInterface& n) { n.RegCDNDownloadFinish("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regCDNDownloadFinish", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegExtractResourceStart/2", [](NativeInterface& n) { n.RegExtractResourceStart("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regExtractResourceStart", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"RegExtractResourceEnd/2", [](NativeInterface& n) { n.RegExtractResourceEnd("size", "extraData"); }, kDravSDKAnalyticsWrapper, "regExtractResourceEnd", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("size"), JavaValue("extraData")}},
    {"ShowInterstitial/2", [](NativeInterface& n) { n.ShowInterstitial("placementId", kId); }, kZLSDKMetaAdsWrapper, "showInterstitial", "(Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("placementId"), JavaValue(kId)}},
    {"ShowRewardedVideo/4", [](NativeInterface& n) { n.ShowRewardedVideo("placementId", "userId", "currency", kId); }, kZLSDKMetaAdsWrapper, "showRewardedVideo", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("placementId"), JavaValue("userId"), JavaValue("currency"), JavaValue(kId)}},
    {"ShowRewardedInterstitial/4", [](NativeInterface& n) { n.ShowRewardedInterstitial("placementId", "userId", "currency", kId); }, kZLSDKMetaAdsWrapper, "showRewardedInterstitial", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("placementId"), JavaValue("userId"), JavaValue("currency"), JavaValue(kId)}},
    {"SendCustomEvent/3", [](NativeInterface& n) { n.SendCustomEvent("eventName", "parameters", "platforms"); }, kDravSDKAnalyticsWrapper, "sendCustomEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {JavaValue("eventName"), JavaValue("parameters"), JavaValue("platforms")}},
    };
    // Returned by reference, so looping over it copies no row, and it stays valid until the
    // program shuts down. It is const because the tests share it, and a row changed by one would
    // alter what the next expects. No row relies on an earlier one having run: each makes its own
    // complete call, so the rows may be reordered or run singly.
    return rows;
}

}  // namespace Drav::DravSDK::Testing
