// The static facades of the publisher's SDK: payment, Meta ads and the
// publisher's analytics event catalogue. Each encodes its arguments
// (zlsdk_manager.h), registers its callback, and calls the platform
// operation of the same name; analytics events expect no answer. The
// answers reach callbacks only through the "DravSDK" receiver, which these
// never create. Main thread only.
//
//   ZLSDKPayment::GetProducts({"gem_1", "gem_2"}, [](const Result<ZLSDKPaymentProducts>& r) { ... });
//   ZLSDKAnalytics::NruAgreeAllTerm(TextDict{});
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sdk/drav_types.h"
#include "sdk/zlsdk_manager.h"

namespace ZelvoGames::ZLSDK {

using Drav::DravSDK::Callback;
using Drav::DravSDK::TextDict;

// Abstract because of its pure virtual destructor: it cannot be created itself, only derived from,
// though a derived class has no other member to override.
class ZLSDKConfig {
public:
    // Virtual so that deleting a derived object through a ZLSDKConfig pointer runs the derived
    // destructor first.
    virtual ~ZLSDKConfig() = 0;
};
// A pure virtual destructor still needs a body, because each derived destructor calls it; without
// this line, derived classes would fail to link. It stands outside the class since a declaration
// marked = 0 cannot carry a definition, and is inline so that several source files may include
// this header.
inline ZLSDKConfig::~ZLSDKConfig() = default;

// Static functions only, so no object is needed. Each call registers its own callback under its
// own identifier before asking the platform, and the result comes back later as a Result.
class ZLSDKPayment {
public:
    // A lambda can be passed directly because the parameter is a concrete std::function type. A
    // failure to encode the ids or to make the manager is thrown to the caller and does not arrive
    // through the callback.
    static void GetProducts(const std::vector<std::string>& ids, Callback<ZLSDKPaymentProducts> callback);
    // The answer is a plain text handed over as a Result<std::string>. The dictionary holds texts
    // only, so numbers must be formatted by the caller first.
    static void Purchase(const std::optional<TextDict>& info, Callback<std::string> callback);
    static void CheckReward(Callback<std::string> callback);
    // Takes a dictionary where CheckReward takes nothing; std::nullopt is accepted and is sent as
    // the text "null".
    static void VerifyReward(const std::optional<TextDict>& info, Callback<std::string> callback);
};

// Each ad format has its own listener type, which also fixes how its answer is decoded, so a
// callback written for one format does not compile for another.
class ZLSDKMetaAds {
public:
    static void ShowInterstitial(const std::string& placementId, Callback<ZLSDKMetaAdsInterstitialListener> callback);
    // The user id and currency are required parameters here, while the plain interstitial needs
    // only a placement. They are not checked for being empty.
    static void ShowRewardedVideo(const std::string& placementId, const std::string& userId,
                                  const std::string& currency, Callback<ZLSDKMetaAdsRewardedVideoListener> callback);
    static void ShowRewardedInterstitial(const std::string& placementId, const std::string& userId,
                                         const std::string& currency,
                                         Callback<ZLSDKMetaAdsRewardedInterstitialListener> callback);
};

// Numbers (prices, levels, progress, sizes) travel as the game's own texts.
class ZLSDKAnalytics {
public:
    // In this class extraData has no default value, so callers state their choice each time: a
    // dictionary, or std::nullopt when there is none.
    static void ScCreateGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData);
    static void ScJoinGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData);
    static void ScQuitGuild(const std::string& roleId, const std::string& serverId, const std::string& guildId, const std::string& guildName, const std::optional<TextDict>& extraData);
    // The platform text comes third, where the guild events carry the guild id; both are strings,
    // so a mix-up compiles.
    static void ScAddFriendToList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::optional<TextDict>& extraData);
    static void ScRemoveFriendFromList(const std::string& roleId, const std::string& serverId, const std::string& platform, const std::optional<TextDict>& extraData);
    static void ScShareToFacebook(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    static void ScInviteFacebookFriend(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    static void ScShareToInstagram(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    static void MiscSwitchAccount(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    static void MiscCustomerSupport(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    // The event name is passed as plain text and only the parameters become JSON. Use
    // SendCustomEvent when the event must name its target platforms.
    static void MiscCustomEvent(const std::string& eventName, const std::optional<TextDict>& parameters);
    // The one event here without a dictionary, so extra pairs cannot be attached to it.
    static void MiscConfigAnalytics(const std::string& roleId, const std::string& roleName);
    // The exception to the rule that numbers travel as texts: revenue is a double and the
    // mediation network an enumeration sent as an integer. The currency code is separate, so the
    // amount carries no currency by itself.
    static void MiscAdRevenue(const std::string& monetizationNetwork, ZLSDKAdRevenueMediationNetwork mediationNetwork, double revenue, const std::string& currencyCode, const std::optional<TextDict>& extraData);
    static void IapOpenShop(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    // Six plain texts in a row, all of one type: role, server, item id, name, price, currency. The
    // compiler cannot catch a swap, so compare each call with this order.
    static void IapClickToBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData);
    static void IapPurchasedItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData);
    static void IapPurchasedCanceledItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData);
    static void IapVipLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentVipLevel, const std::optional<TextDict>& extraData);
    // Has one more text than IapPurchasedItem, the VIP level just before the price, so its
    // argument list cannot simply be copied from that event.
    static void IapBuyVipRewardLevel(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemVipLevel, const std::string& itemPrice, const std::string& itemCurrency, const std::optional<TextDict>& extraData);
    static void MdaMainQuest(const std::string& roleId, const std::string& serverId, const std::string& mainQuestId, const std::optional<TextDict>& extraData);
    static void MdaDailyQuest(const std::string& roleId, const std::string& serverId, const std::string& dailyQuestId, const std::optional<TextDict>& extraData);
    static void MdaGrantDailyReward(const std::string& roleId, const std::string& serverId, const std::string& dailyRewardId, const std::optional<TextDict>& extraData);
    // Compared with the Iap item events, a quantity is added after the currency. MdaSpendItem
    // takes the same list.
    static void MdaBuyItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::optional<TextDict>& extraData);
    static void MdaSpendItem(const std::string& roleId, const std::string& serverId, const std::string& itemId, const std::string& itemName, const std::string& itemPrice, const std::string& itemCurrency, const std::string& itemQuantity, const std::optional<TextDict>& extraData);
    static void MdaGacha(const std::string& roleId, const std::string& serverId, const std::string& gachaType, const std::optional<TextDict>& extraData);
    static void MdaLevelUp(const std::string& roleId, const std::string& serverId, const std::string& currentLevel, const std::optional<TextDict>& extraData);
    // Pass TextDict{} to send "{}". A bare {} makes an empty optional instead and is sent as
    // "null", the same as std::nullopt.
    static void NruAgreeAllTerm(const std::optional<TextDict>& extraData);
    static void NruJoinedServer(const std::string& serverId, const std::optional<TextDict>& extraData);
    static void NruNamedRole(const std::string& serverId, const std::optional<TextDict>& extraData);
    static void NruCreateRoleSuccess(const std::string& roleId, const std::string& serverId, const std::optional<TextDict>& extraData);
    // Progress is a text at each tutorial step, including start and finish, so the caller supplies
    // it even where the method name already states the stage.
    static void NruTutorialStart(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData);
    static void NruTutorialProgress25(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData);
    static void NruTutorialProgress50(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData);
    static void NruTutorialProgress75(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData);
    static void NruTutorialProgressFinish(const std::string& roleId, const std::string& serverId, const std::string& progress, const std::optional<TextDict>& extraData);
    // The Reg events carry no role or server id, so they can be sent before the player has either.
    static void RegSplashScreen(const std::optional<TextDict>& extraData);
    static void RegAppOpen(const std::optional<TextDict>& extraData);
    static void RegGetConfiguration(const std::optional<TextDict>& extraData);
    static void RegCheckConfigurationStart(const std::optional<TextDict>& extraData);
    static void RegCheckConfigurationEnd(const std::optional<TextDict>& extraData);
    // The five download steps are separate calls with no shared counter: the game decides when 25,
    // 50 or 75 percent is reached and calls the matching method.
    static void RegCDNDownloadStart(const std::string& size, const std::optional<TextDict>& extraData);
    static void RegCDNDownload25(const std::string& size, const std::optional<TextDict>& extraData);
    static void RegCDNDownload50(const std::string& size, const std::optional<TextDict>& extraData);
    static void RegCDNDownload75(const std::string& size, const std::optional<TextDict>& extraData);
    static void RegCDNDownloadFinish(const std::string& size, const std::optional<TextDict>& extraData);
    // The extraction pair has a start and an end but no quarter steps, and takes the size as text
    // in the same way as the download events.
    static void RegExtractResourceStart(const std::string& size, const std::optional<TextDict>& extraData);
    static void RegExtractResourceEnd(const std::string& size, const std::optional<TextDict>& extraData);
    // platforms: [{"Provider": integer, "Prefix": text}, ...]
    static void SendCustomEvent(const std::string& eventName, const std::optional<TextDict>& parameters,
                                const std::vector<ZLSDKAnalyticsPlatform>& platforms);
};

}  // namespace ZelvoGames::ZLSDK
