/*
 * Gives the bridge calls for login, analytics, social features, purchases and ads bodies that do
 * no platform work. A void call drops its arguments, goes through NotImplemented, which logs one
 * line, and returns normally. The three text getters return an empty string and log nothing. No
 * state is kept between calls, so their order makes no difference here, and an identifier passed
 * in goes no further, so no answer is sent from this code.
 */
#include "sdk/native_interface.h"

#include "platform/console/console.h"

namespace Drav::DravSDK {

// The text is fixed and names neither the calling method nor its arguments, so user ids and
// messages don't reach the console through it. Changing the wording here changes it for all the
// callers below.
void NativeInterface::NotImplemented() { Corvane::Platform::Console::Log("This feature is not implemented."); }

// The void cast marks the parameter as used, which keeps the compiler from warning while the name
// stays readable in the definition. The reference is not stored, so a temporary string may be
// passed.
void NativeInterface::ShowFormLogin(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
void NativeInterface::AutoLogin(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// channel is a bare integer, and LoginChannel doesn't convert to one by itself: a caller casts it,
// so Apple arrives as 7. The number is not checked against the enumeration.
void NativeInterface::DirectLogin(std::int32_t channel, const std::string& identifier) {
    (void)channel; (void)identifier; NotImplemented();
}
// Takes no identifier, unlike the login calls, so a caller has nothing to match a later answer
// with.
void NativeInterface::Logout() {
    NotImplemented();
}
// Asks a yes-or-no question but returns void; the caller can't take the outcome from the call
// itself.
void NativeInterface::DeleteAccountEnabled(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// Has the same signature as DeleteAccountEnabled, so calling one in place of the other compiles.
void NativeInterface::DeleteAccount(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// No DravUserInfo comes back from the call. A caller must not treat its return as a sign that a
// user is logged in.
void NativeInterface::GetCurrentUser(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
void NativeInterface::QuickLogin(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
void NativeInterface::ManageAccount(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// data is plain text and is not parsed, so malformed JSON raises no exception here.
void NativeInterface::DataPlatformCustomEvent(const std::string& name, const std::string& data) {
    (void)name; (void)data; NotImplemented();
}
// This and the next two events take the event name first and the data second. Both are strings, so
// the compiler doesn't notice a swap.
void NativeInterface::FirebaseCustomEvent(const std::string& eventName, const std::string& data) {
    (void)eventName; (void)data; NotImplemented();
}
void NativeInterface::FacebookCustomEvent(const std::string& eventName, const std::string& data) {
    (void)eventName; (void)data; NotImplemented();
}
void NativeInterface::AppsFlyerCustomEvent(const std::string& eventName, const std::string& data) {
    (void)eventName; (void)data; NotImplemented();
}
// mediationNetwork is the number of the enumeration member, for example 3 for ApplovinMax. The
// currency comes before the revenue here, while MiscAdRevenue takes them the other way round.
void NativeInterface::AppsFlyerAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, const std::string& currencyCode, double eventRevenue, const std::string& extData) {
    (void)monetizationNetwork; (void)mediationNetwork; (void)currencyCode; (void)eventRevenue; (void)extData; NotImplemented();
}
// Takes one data text, where RegCDNDownloadStart takes a size and extra data; the two are separate
// calls and neither leads to the other.
void NativeInterface::CDNDownloadStart(const std::string& data) {
    (void)data; NotImplemented();
}
void NativeInterface::CDNDownloadComplete(const std::string& data) {
    (void)data; NotImplemented();
}
// Nothing checks that a download was reported complete before extraction is reported.
void NativeInterface::CDNExtractResourceStart(const std::string& data) {
    (void)data; NotImplemented();
}
void NativeInterface::CDNExtractResourceComplete(const std::string& data) {
    (void)data; NotImplemented();
}
void NativeInterface::CleverTapCustomEvent(const std::string& name, const std::string& data) {
    (void)name; (void)data; NotImplemented();
}
// The name comes before the id. MiscConfigAnalytics takes the same kind of pair with the id first,
// so arguments can't be carried over from one to the other unchanged.
void NativeInterface::ThinkingDataSetRole(const std::string& name, const std::string& id) {
    (void)name; (void)id; NotImplemented();
}
void NativeInterface::ThinkingDataCustomEvent(const std::string& name, const std::string& data) {
    (void)name; (void)data; NotImplemented();
}
// The profile is not returned; the identifier is the sole argument.
void NativeInterface::FacebookGetProfile(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// offset comes first and count second. Both are integers, so a swap compiles, and negative values
// are not refused.
void NativeInterface::FacebookGetFriends(std::int32_t offset, std::int32_t count, const std::string& identifier) {
    (void)offset; (void)count; (void)identifier; NotImplemented();
}
// type is a bare number with no enumeration in this code to name its values.
void NativeInterface::FacebookInviteFriends(const std::string& title, const std::string& message, std::int32_t type, const std::string& identifier) {
    (void)title; (void)message; (void)type; (void)identifier; NotImplemented();
}
// image is handled as a string and no file is opened, so a wrong path goes unnoticed here.
void NativeInterface::FacebookSharePhoto(const std::string& image, const std::string& identifier) {
    (void)image; (void)identifier; NotImplemented();
}
// Five strings in a row: the link, its title, the picture's address, the description and the
// identifier. The two addresses are not neighbours, which is easy to get wrong.
void NativeInterface::FacebookShareLink(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) {
    (void)url; (void)title; (void)imageUrl; (void)des; (void)identifier; NotImplemented();
}
// Same parameters in the same order as FacebookShareLink, so the method name alone tells the two
// apart.
void NativeInterface::FacebookShareFeed(const std::string& url, const std::string& title, const std::string& imageUrl, const std::string& des, const std::string& identifier) {
    (void)url; (void)title; (void)imageUrl; (void)des; (void)identifier; NotImplemented();
}
void NativeInterface::InstagramShareFeed(const std::string& image, const std::string& identifier) {
    (void)image; (void)identifier; NotImplemented();
}
// Differs from InstagramShareFeed in name but not in signature.
void NativeInterface::InstagramShareStories(const std::string& image, const std::string& identifier) {
    (void)image; (void)identifier; NotImplemented();
}
// Takes info and an identifier, while MiscCustomerSupport takes role, server and extra data and
// has no identifier.
void NativeInterface::ShowCustomerSupport(const std::string& info, const std::string& identifier) {
    (void)info; (void)identifier; NotImplemented();
}
void NativeInterface::AIHelpSetUser(const std::string& info) {
    (void)info; NotImplemented();
}
// The entrance id goes first and the message second; AIHelpSetUser is not required before it here.
void NativeInterface::AIHelpShowWithConfig(const std::string& entranceId, const std::string& message) {
    (void)entranceId; (void)message; NotImplemented();
}
// The second string is the identifier, not a language. The compiler picks the overload by the
// number of arguments, so GoogleTranslate("hi", "fr") compiles and takes "fr" as the identifier.
void NativeInterface::GoogleTranslate(const std::string& text, const std::string& identifier) {
    (void)text; (void)identifier; NotImplemented();
}
// The language sits in the middle: in GoogleTranslate("hi", "fr", "x1") the identifier is "x1". It
// stays last in both overloads.
void NativeInterface::GoogleTranslate(const std::string& text, const std::string& toLanguage, const std::string& identifier) {
    (void)text; (void)toLanguage; (void)identifier; NotImplemented();
}
void NativeInterface::StoreRating() {
    NotImplemented();
}
// A normal return means neither granted nor refused. Code that needs the permission must not go
// ahead on the strength of this call.
void NativeInterface::RequestPermission(const std::string& permission, const std::string& identifier) {
    (void)permission; (void)identifier; NotImplemented();
}
// No configuration values come back, so a caller needs defaults of its own.
void NativeInterface::FirebaseRemoteConfig(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// The url is not checked or opened.
void NativeInterface::ShowWebView(const std::string& url, const std::string& identifier) {
    (void)url; (void)identifier; NotImplemented();
}
// Leaves no record of having run, so the other IronSource calls behave the same before and after
// it.
void NativeInterface::IronSourceInit(const std::string& userID, const std::string& identifier) {
    (void)userID; (void)identifier; NotImplemented();
}
void NativeInterface::IronSourceSetMetaData(const std::string& adapters) {
    (void)adapters; NotImplemented();
}
// Takes one string and no identifier, unlike ShowRewardedVideo further down, which takes four
// strings.
void NativeInterface::IronSourceShowVideoAd(const std::string& rewardVideo) {
    (void)rewardVideo; NotImplemented();
}
void NativeInterface::IronSourceInitAdQuality() {
    NotImplemented();
}
void NativeInterface::IronSourceValidateIntegration() {
    NotImplemented();
}
// The user id is not remembered; a later video call doesn't see it.
void NativeInterface::IronSourceSetDynamicUserId(const std::string& userID) {
    (void)userID; NotImplemented();
}
// Registers nothing: the identifier is gone when the call returns.
void NativeInterface::OnCleverTapInAppButtonClick(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// This getter and the two after it hand their result straight back by value, with no identifier
// involved, so the caller owns the string.
std::string NativeInterface::GetDeviceId() { return {}; }
std::string NativeInterface::GetCountry() { return {}; }
std::string NativeInterface::GetCurrentLanguage() { return {}; }
// Returning is no proof of payment. Goods must not be granted on it, since the call reports no
// result.
void NativeInterface::Purchase(const std::string& info, const std::string& identifier) {
    (void)info; (void)identifier; NotImplemented();
}
// Several ids have to share one string; how they are separated is not checked here.
void NativeInterface::GetProducts(const std::string& ids, const std::string& identifier) {
    (void)ids; (void)identifier; NotImplemented();
}
void NativeInterface::CheckReward(const std::string& identifier) {
    (void)identifier; NotImplemented();
}
// Carries an info text in front of the identifier, which CheckReward does not have.
void NativeInterface::VerifyReward(const std::string& info, const std::string& identifier) {
    (void)info; (void)identifier; NotImplemented();
}
// Role and server come first, then the guild's id before its name, and extra data last. The join
// and quit calls use the same order.
void NativeInterface::ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)guildId; (void)guildName; (void)extraData; NotImplemented();
}
void NativeInterface::ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)guildId; (void)guildName; (void)extraData; NotImplemented();
}
// Quitting is not checked against an earlier create or join.
void NativeInterface::ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)guildId; (void)guildName; (void)extraData; NotImplemented();
}
// Where the guild calls have an id and a name there is a single platform text, and no separate
// parameter for the friend.
void NativeInterface::ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)platform; (void)extraData; NotImplemented();
}
void NativeInterface::ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)platform; (void)extraData; NotImplemented();
}
// The sharing calls from here on take just role, server and extra data; the picture or link has no
// parameter of its own.
void NativeInterface::ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
void NativeInterface::ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
void NativeInterface::ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
// Reports by role and server; the login methods above are not called from here.
void NativeInterface::MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
void NativeInterface::MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
void NativeInterface::MiscCustomEvent(const std::string& eventName, const std::string& extraData) {
    (void)eventName; (void)extraData; NotImplemented();
}
// The id comes first here and the name second, the reverse of ThinkingDataSetRole.
void NativeInterface::MiscConfigAnalytics(const std::string& roleId, const std::string& roleName) {
    (void)roleId; (void)roleName; NotImplemented();
}
// Here the revenue precedes the currency, the reverse of AppsFlyerAdRevenue. A number doesn't
// convert to a string, so the compiler stops a call that swaps them.
void NativeInterface::MiscAdRevenue(const std::string& monetizationNetwork, std::int32_t mediationNetwork, double revenue, const std::string& currencyCode, const std::string& extraData) {
    (void)monetizationNetwork; (void)mediationNetwork; (void)revenue; (void)currencyCode; (void)extraData; NotImplemented();
}
void NativeInterface::IapOpenShop(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
// The price is text and its currency a separate string, for example "4.99" and "USD". No number is
// parsed, so the form of the price is up to the caller.
void NativeInterface::IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemPrice; (void)itemCurrency; (void)extraData; NotImplemented();
}
// Shares its seven parameters with the click and cancel calls. Nothing ties the three together, so
// a purchase can be reported without a click before it.
void NativeInterface::IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemPrice; (void)itemCurrency; (void)extraData; NotImplemented();
}
void NativeInterface::IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemPrice; (void)itemCurrency; (void)extraData; NotImplemented();
}
// The level is passed as text and is not compared with an earlier one.
void NativeInterface::IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)currentVipLevel; (void)extraData; NotImplemented();
}
// itemVipLevel stands between the item's name and its price. An argument list copied from
// IapClickToBuyItem is therefore one string short, which the compiler reports.
void NativeInterface::IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemVipLevel; (void)itemPrice; (void)itemCurrency; (void)extraData; NotImplemented();
}
// The quest id is the third string, after role and server; the daily quest and daily reward calls
// put theirs in the same place.
void NativeInterface::MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)mainQuestId; (void)extraData; NotImplemented();
}
void NativeInterface::MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)dailyQuestId; (void)extraData; NotImplemented();
}
void NativeInterface::MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)dailyRewardId; (void)extraData; NotImplemented();
}
// Adds a quantity, also as text, between the currency and the extra data. Price and quantity are
// not multiplied, so whether the price is per piece is not settled here.
void NativeInterface::MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemPrice; (void)itemCurrency; (void)itemQuantity; (void)extraData; NotImplemented();
}
// Has the same eight strings as MdaBuyItem; the method name alone says whether the item is bought
// or spent.
void NativeInterface::MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)itemId; (void)itemName; (void)itemPrice; (void)itemCurrency; (void)itemQuantity; (void)extraData; NotImplemented();
}
void NativeInterface::MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)gachaType; (void)extraData; NotImplemented();
}
// currentLevel is text; a call with the same or a lower level is not refused.
void NativeInterface::MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)currentLevel; (void)extraData; NotImplemented();
}
// Takes neither role nor server.
void NativeInterface::NruAgreeAllTerm(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
// Takes the server but no role id.
void NativeInterface::NruJoinedServer(const std::string& serverId, const std::string& extraData) {
    (void)serverId; (void)extraData; NotImplemented();
}
// Has no parameter for the chosen name; a caller that wants to pass it has extraData left.
void NativeInterface::NruNamedRole(const std::string& serverId, const std::string& extraData) {
    (void)serverId; (void)extraData; NotImplemented();
}
// From here the role id stands in front of the server id, so an argument list from NruNamedRole
// doesn't fit unchanged.
void NativeInterface::NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)extraData; NotImplemented();
}
// progress is free text and is not compared with the step in the method's name.
void NativeInterface::NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)progress; (void)extraData; NotImplemented();
}
// The 25 is part of the name alone: passing "50" as progress is accepted just the same.
void NativeInterface::NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)progress; (void)extraData; NotImplemented();
}
void NativeInterface::NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)progress; (void)extraData; NotImplemented();
}
void NativeInterface::NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)progress; (void)extraData; NotImplemented();
}
// Accepted even if the earlier steps were never reported.
void NativeInterface::NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::string& extraData) {
    (void)roleId; (void)serverId; (void)progress; (void)extraData; NotImplemented();
}
// This and the next four calls take extra data alone, with no role or server.
void NativeInterface::RegSplashScreen(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
void NativeInterface::RegAppOpen(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
void NativeInterface::RegGetConfiguration(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
// The start and end of the check are separate calls. No time is taken here, so nothing measures
// the span between them.
void NativeInterface::RegCheckConfigurationStart(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
void NativeInterface::RegCheckConfigurationEnd(const std::string& extraData) {
    (void)extraData; NotImplemented();
}
// size is text with no unit fixed here, and comes before the extra data.
void NativeInterface::RegCDNDownloadStart(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
// The share reached is told by the method called, while size stays a separate value that is not
// reduced to a quarter.
void NativeInterface::RegCDNDownload25(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
void NativeInterface::RegCDNDownload50(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
void NativeInterface::RegCDNDownload75(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
void NativeInterface::RegCDNDownloadFinish(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
// The extraction calls use the same two strings as the download ones, size first.
void NativeInterface::RegExtractResourceStart(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
void NativeInterface::RegExtractResourceEnd(const std::string& size, const std::string& extraData) {
    (void)size; (void)extraData; NotImplemented();
}
// Returns without waiting for an ad to be shown or closed.
void NativeInterface::ShowInterstitial(const std::string& placementId, const std::string& identifier) {
    (void)placementId; (void)identifier; NotImplemented();
}
// User id and currency stand between the placement and the identifier. A return from here is no
// reward, so the caller must not pay one out on it.
void NativeInterface::ShowRewardedVideo(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) {
    (void)placementId; (void)userId; (void)currency; (void)identifier; NotImplemented();
}
// Same four strings as ShowRewardedVideo, which makes the two easy to exchange by mistake.
void NativeInterface::ShowRewardedInterstitial(const std::string& placementId, const std::string& userId, const std::string& currency, const std::string& identifier) {
    (void)placementId; (void)userId; (void)currency; (void)identifier; NotImplemented();
}
// The target platforms travel as one string in last place, after the parameters text. Neither is
// parsed, and there is no identifier.
void NativeInterface::SendCustomEvent(const std::string& eventName, const std::string& parameters, const std::string& platforms) {
    (void)eventName; (void)parameters; (void)platforms; NotImplemented();
}

}  // namespace Drav::DravSDK
