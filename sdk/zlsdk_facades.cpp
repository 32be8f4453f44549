/*
 * Forwards the game's payment, ad and analytics calls to the platform layer, reached through one
 * shared ZLSDKManager that is made on first use. Payment and ad calls follow a fixed order: encode
 * any list or dictionary, fetch the platform, register the callback, then pass its identifier as
 * the last argument. A failed encode or a failed start therefore leaves no callback registered.
 * Analytics calls take no callback and pass their dictionaries on as JSON text. The facades keep
 * no state of their own, so the order in which events are sent is up to the caller.
 */
#include "sdk/zlsdk_facades.h"

namespace ZelvoGames::ZLSDK {

using Drav::DravSDK::EncodeDictionary;
using Drav::DravSDK::EncodeList;
using Drav::DravSDK::NativeInterface;
using Drav::DravSDK::ZLSDKManager;

namespace {
// Looked up afresh on each call instead of being kept in a static, because a reset hook destroys
// the manager and a saved reference would then dangle. The first call makes the manager, and a
// failure to make it propagates out of the facade method.
NativeInterface& Platform() { return ZLSDKManager::GetInstance().Platform(); }
}  // namespace

// The ids travel as one JSON array text: {"gem_1", "gem_2"} is sent as ["gem_1","gem_2"]. An id
// that is not valid UTF-8 throws FormatException before anything is registered or sent.
void ZLSDKPayment::GetProducts(const std::vector<std::string>& ids, Callback<ZLSDKPaymentProducts> callback) {
    // Held in a local because the order in which a call's arguments are evaluated is unspecified:
    // encoded inline, a bad id could throw after Register had already stored the callback.
    std::string encoded = EncodeList(ids);
    NativeInterface& platform = Platform();
    // Register deduces T from the callback's type, here ZLSDKPaymentProducts, and that T selects
    // the JsonFlatten that handles the answer. Changing the callback type in the signature
    // therefore changes the decoding too.
    platform.GetProducts(encoded, ZLSDKManager::Register(std::move(callback)));
}
// An absent info is sent as "null" and an empty one as "{}", so the platform can tell them apart.
// Pairs keep insertion order: sku=a then n=2 gives {"sku":"a","n":"2"}, with the number still a
// quoted text.
void ZLSDKPayment::Purchase(const std::optional<TextDict>& info, Callback<std::string> callback) {
    std::string encoded = EncodeDictionary(info);
    // This may make the manager and so may throw. It stays ahead of Register so that a failed
    // start does not leave a callback waiting for a request that was never sent.
    NativeInterface& platform = Platform();
    platform.Purchase(encoded, ZLSDKManager::Register(std::move(callback)));
}
// With nothing to encode, getting the platform is the one step that has to come before
// registration.
void ZLSDKPayment::CheckReward(Callback<std::string> callback) {
    NativeInterface& platform = Platform();
    // Register returns a text identifier, which is all the platform receives of the callback; the
    // answer is matched to it later through the receiver.
    platform.CheckReward(ZLSDKManager::Register(std::move(callback)));
}
void ZLSDKPayment::VerifyReward(const std::optional<TextDict>& info, Callback<std::string> callback) {
    // A key or value that is not UTF-8 throws here, so the platform is not asked and the callback
    // is dropped without being registered or called.
    std::string encoded = EncodeDictionary(info);
    NativeInterface& platform = Platform();
    platform.VerifyReward(encoded, ZLSDKManager::Register(std::move(callback)));
}

// The placement is passed as plain text, not JSON, so it is neither escaped nor checked for UTF-8
// on this side.
void ZLSDKMetaAds::ShowInterstitial(const std::string& placementId,
                                    Callback<ZLSDKMetaAdsInterstitialListener> callback) {
    NativeInterface& platform = Platform();
    platform.ShowInterstitial(placementId, ZLSDKManager::Register(std::move(callback)));
}
// The callback is taken by value and moved into the registration, so the caller's lambda may be a
// temporary; whatever it captures by reference must still be alive when the answer comes.
void ZLSDKMetaAds::ShowRewardedVideo(const std::string& placementId, const std::string& userId,
                                     const std::string& currency,
                                     Callback<ZLSDKMetaAdsRewardedVideoListener> callback) {
    NativeInterface& platform = Platform();
    // The three texts share one type, so swapping two of them still compiles. Keep the order
    // placement, user, currency, with the identifier last.
    platform.ShowRewardedVideo(placementId, userId, currency, ZLSDKManager::Register(std::move(callback)));
}
// Differs from ShowRewardedVideo in its listener type as well as in the operation called, so the
// two callbacks are not interchangeable.
void ZLSDKMetaAds::ShowRewardedInterstitial(const std::string& placementId, const std::string& userId,
                                            const std::string& currency,
                                            Callback<ZLSDKMetaAdsRewardedInterstitialListener> callback) {
    NativeInterface& platform = Platform();
    platform.ShowRewardedInterstitial(placementId, userId, currency, ZLSDKManager::Register(std::move(callback)));
}

// Platform() is evaluated before the arguments, so the manager may be made even when
// EncodeDictionary then throws on bad UTF-8. The event itself is not sent in that case, and with
// no callback registered there is nothing to undo.
void ZLSDKAnalytics::ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData) {
    // Only extraData is turned into JSON; the ids and the name go over as they are, even when
    // empty.
    Platform().ScCreateGuild(roleId, serverId, guildId, guildName, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData) {
    Platform().ScJoinGuild(roleId, serverId, guildId, guildName, EncodeDictionary(extraData));
}

// Create, join and quit share one parameter list, so the operation named in the body is all that
// tells the events apart. Check it when copying one of these methods.
void ZLSDKAnalytics::ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData) {
    Platform().ScQuitGuild(roleId, serverId, guildId, guildName, EncodeDictionary(extraData));
}

// Here platform is a text belonging to the event, unrelated to the Platform() accessor called
// below.
void ZLSDKAnalytics::ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::optional<TextDict>& extraData) {
    Platform().ScAddFriendToList(roleId, serverId, platform, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::optional<TextDict>& extraData) {
    Platform().ScRemoveFriendFromList(roleId, serverId, platform, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    // Quotes and control characters in extraData are escaped by the encoder, so callers pass raw
    // text; text escaped beforehand would arrive escaped twice.
    Platform().ScShareToFacebook(roleId, serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().ScInviteFacebookFriend(roleId, serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().ScShareToInstagram(roleId, serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().MiscSwitchAccount(roleId, serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().MiscCustomerSupport(roleId, serverId, EncodeDictionary(extraData));
}

// The parameters take the same path as extraData elsewhere: absent gives "null", empty gives "{}".
// Unlike SendCustomEvent, no list of platforms can be given.
void ZLSDKAnalytics::MiscCustomEvent(const std::string& eventName, const std::optional<TextDict>& parameters) {
    Platform().MiscCustomEvent(eventName, EncodeDictionary(parameters));
}

// Sends two plain texts and no dictionary, so no JSON encoding happens and no FormatException can
// arise from it here.
void ZLSDKAnalytics::MiscConfigAnalytics(const std::string& roleId, const std::string& roleName) {
    Platform().MiscConfigAnalytics(roleId, roleName);
}

void ZLSDKAnalytics::MiscAdRevenue(const std::string& monetizationNetwork, ZLSDKAdRevenueMediationNetwork mediationNetwork, double revenue, const std::string& currencyCode, const std::optional<TextDict>& extraData) {
    // The enumeration crosses as its 32-bit integer value, so renumbering the enumerators would
    // change what the platform receives. The revenue is passed as a double, not as text like the
    // shop prices.
    Platform().MiscAdRevenue(monetizationNetwork, static_cast<std::int32_t>(mediationNetwork), revenue, currencyCode, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::IapOpenShop(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().IapOpenShop(roleId, serverId, EncodeDictionary(extraData));
}

// The price is forwarded exactly as the game wrote it: "4.99" and "4,99" stay different texts,
// since nothing here parses or reformats it.
void ZLSDKAnalytics::IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData) {
    Platform().IapClickToBuyItem(roleId, serverId, itemId, itemName, itemPrice, itemCurrency, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData) {
    Platform().IapPurchasedItem(roleId, serverId, itemId, itemName, itemPrice, itemCurrency, EncodeDictionary(extraData));
}

// Shares its parameters with the click and purchase events, and nothing here ties the three
// together: a cancellation is sent whether or not a click was reported before it.
void ZLSDKAnalytics::IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData) {
    Platform().IapPurchasedCanceledItem(roleId, serverId, itemId, itemName, itemPrice, itemCurrency, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::optional<TextDict>& extraData) {
    Platform().IapVipLevelUp(roleId, serverId, currentVipLevel, EncodeDictionary(extraData));
}

// itemVipLevel sits between the name and the price, which shifts the last two item texts by one
// place compared with IapPurchasedItem.
void ZLSDKAnalytics::IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData) {
    Platform().IapBuyVipRewardLevel(roleId, serverId, itemId, itemName, itemVipLevel, itemPrice, itemCurrency, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::optional<TextDict>& extraData) {
    Platform().MdaMainQuest(roleId, serverId, mainQuestId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::optional<TextDict>& extraData) {
    Platform().MdaDailyQuest(roleId, serverId, dailyQuestId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::optional<TextDict>& extraData) {
    Platform().MdaGrantDailyReward(roleId, serverId, dailyRewardId, EncodeDictionary(extraData));
}

// itemQuantity follows the currency and is sent apart from the price; no total is computed here,
// so a price of "10" and a quantity of "3" arrive as those two texts.
void ZLSDKAnalytics::MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::optional<TextDict>& extraData) {
    Platform().MdaBuyItem(roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::optional<TextDict>& extraData) {
    Platform().MdaSpendItem(roleId, serverId, itemId, itemName, itemPrice, itemCurrency, itemQuantity, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::optional<TextDict>& extraData) {
    Platform().MdaGacha(roleId, serverId, gachaType, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::optional<TextDict>& extraData) {
    Platform().MdaLevelUp(roleId, serverId, currentLevel, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruAgreeAllTerm(const std::optional<TextDict>& extraData) {
    Platform().NruAgreeAllTerm(EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruJoinedServer(const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().NruJoinedServer(serverId, EncodeDictionary(extraData));
}

// Takes a server but no role id, unlike NruCreateRoleSuccess, which sends both.
void ZLSDKAnalytics::NruNamedRole(const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().NruNamedRole(serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData) {
    Platform().NruCreateRoleSuccess(roleId, serverId, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData) {
    Platform().NruTutorialStart(roleId, serverId, progress, EncodeDictionary(extraData));
}

// The milestone lies in the operation called, while progress is the caller's own text and is not
// compared with 25.
void ZLSDKAnalytics::NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData) {
    Platform().NruTutorialProgress25(roleId, serverId, progress, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData) {
    Platform().NruTutorialProgress50(roleId, serverId, progress, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData) {
    Platform().NruTutorialProgress75(roleId, serverId, progress, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData) {
    Platform().NruTutorialProgressFinish(roleId, serverId, progress, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegSplashScreen(const std::optional<TextDict>& extraData) {
    Platform().RegSplashScreen(EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegAppOpen(const std::optional<TextDict>& extraData) {
    Platform().RegAppOpen(EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegGetConfiguration(const std::optional<TextDict>& extraData) {
    Platform().RegGetConfiguration(EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegCheckConfigurationStart(const std::optional<TextDict>& extraData) {
    Platform().RegCheckConfigurationStart(EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegCheckConfigurationEnd(const std::optional<TextDict>& extraData) {
    Platform().RegCheckConfigurationEnd(EncodeDictionary(extraData));
}

// The size is text and is passed on without a unit being added or checked, so the caller settles
// its format.
void ZLSDKAnalytics::RegCDNDownloadStart(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegCDNDownloadStart(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegCDNDownload25(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegCDNDownload25(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegCDNDownload50(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegCDNDownload50(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegCDNDownload75(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegCDNDownload75(size, EncodeDictionary(extraData));
}

// No download state is kept here, so this can be sent without the earlier steps, and a repeated
// call sends the event again.
void ZLSDKAnalytics::RegCDNDownloadFinish(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegCDNDownloadFinish(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegExtractResourceStart(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegExtractResourceStart(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::RegExtractResourceEnd(const std::string& size, const std::optional<TextDict>& extraData) {
    Platform().RegExtractResourceEnd(size, EncodeDictionary(extraData));
}

void ZLSDKAnalytics::SendCustomEvent(const std::string& eventName, const std::optional<TextDict>& parameters,
                                     const std::vector<ZLSDKAnalyticsPlatform>& platforms) {
    // Both encodes finish before Platform() is called, so bad text in either one throws without
    // making the manager or sending the event.
    std::string encodedParameters = EncodeDictionary(parameters);
    // Goes through EncodeList, which builds a JSON value and then dumps it, whereas the dictionary
    // above is written directly as text.
    std::string encodedPlatforms = EncodeList(platforms);
    Platform().SendCustomEvent(eventName, encodedParameters, encodedPlatforms);
}

}  // namespace ZelvoGames::ZLSDK
