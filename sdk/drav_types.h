// The data types and enumerations that cross the platform bridge, with their
// JSON forms. Answer types are built by decoding an answer; their fields are
// read through the properties.
//
//   auto info = FromJson<DravUserInfo>(ParseJson(text));  info.UserId();
//
// DravUserInfo carries session ids and e-mail addresses: it has no printer.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/json_binding.h"

namespace Drav::DravSDK {

// The numbers are the values used on the bridge and have gaps: 2, 6 and 9 have no member. Reading
// casts an integer without looking at the names, so a JSON 2 gives a value outside this list and a
// switch needs a default.
enum class LoginChannel : std::int32_t {
    Unknown = 0, Facebook = 1, Google = 3, QuilloID = 4, Guest = 5, Apple = 7, Email = 8, EmailOrPhone = 10, Phone = 11,
};
// Closed takes 0, so Unknown needs a number of its own, here -1.
enum class ZLSDKManageAccountAction : std::int32_t {
    Unknown = -1, Closed = 0, AccountBound = 1, AccountSwitched = 2, AccountDeleted = 3,
};
// Numbering starts at 0 with adAvailable. Names are matched without regard to case, so
// "AdRewarded" also reads as 5.
enum class RewardedVideoStatus : std::int32_t {
    adAvailable = 0, adUnavailable = 1, adOpened = 2, adShowFailed = 3, adClicked = 4, adRewarded = 5, adClosed = 6,
    onComplete = 7,
};
// Starts at 1, so a value-initialised MediationNetwork, which is 0, equals none of these members.
enum class MediationNetwork : std::int32_t {
    GoogleAdMob = 1, IronSource = 2, ApplovinMax = 3, Fyber = 4, Appodeal = 5, Admost = 6, Topon = 7, Tradplus = 8,
    Yandex = 9, ChartBoost = 10, Kiln = 11, Custom = 12, DirectMonetization = 13,
};
// Numbered independently of MediationNetwork: Fyber is 2 here and 4 there. Convert between the two
// by name, not by a cast.
enum class AdNetwork : std::int32_t {
    AdColony = 0, Applovin = 1, Fyber = 2, GoogleAdM = 3, GoogleAdmob = 4, GoogleBidding = 5, InMobi = 6, Meta = 7,
    Mintegral = 8, Pangle = 9, Tapjoy = 10, Vungle = 11, KilnAds = 12,
};

// ReadJson walks this table when the JSON holds a string: "facebook" matches the second row and
// gives 3. A member added to the enumeration needs a row here too; without one its integer still
// reads, but its name ends in a FormatException.
template <>
struct EnumNames<LoginChannel> {
    static constexpr std::pair<const char*, int> items[] = {
        {"Unknown", 0}, {"Facebook", 1}, {"Google", 3}, {"QuilloID", 4}, {"Guest", 5},
        {"Apple", 7},   {"Email", 8},    {"EmailOrPhone", 10}, {"Phone", 11},
    };
};
// The table keeps the negative number as well, so "unknown" reads as -1 and "AccountSwitched" as
// 2.
template <>
struct EnumNames<ZLSDKManageAccountAction> {
    static constexpr std::pair<const char*, int> items[] = {
        {"Unknown", -1}, {"Closed", 0}, {"AccountBound", 1}, {"AccountSwitched", 2}, {"AccountDeleted", 3},
    };
};
template <>
struct EnumNames<RewardedVideoStatus> {
    static constexpr std::pair<const char*, int> items[] = {
        {"adAvailable", 0}, {"adUnavailable", 1}, {"adOpened", 2}, {"adShowFailed", 3},
        {"adClicked", 4},   {"adRewarded", 5},    {"adClosed", 6}, {"onComplete", 7},
    };
};
// Must agree with the enumerators by hand; nothing compares the two lists.
template <>
struct EnumNames<MediationNetwork> {
    static constexpr std::pair<const char*, int> items[] = {
        {"GoogleAdMob", 1}, {"IronSource", 2}, {"ApplovinMax", 3}, {"Fyber", 4},       {"Appodeal", 5},
        {"Admost", 6},      {"Topon", 7},      {"Tradplus", 8},    {"Yandex", 9},      {"ChartBoost", 10},
        {"Kiln", 11},       {"Custom", 12},    {"DirectMonetization", 13},
    };
};
// "Fyber" gives 2 through this table but 4 through the MediationNetwork one; the target type
// decides which is searched.
template <>
struct EnumNames<AdNetwork> {
    static constexpr std::pair<const char*, int> items[] = {
        {"AdColony", 0}, {"Applovin", 1}, {"Fyber", 2},     {"GoogleAdM", 3}, {"GoogleAdmob", 4},
        {"GoogleBidding", 5}, {"InMobi", 6}, {"Meta", 7},   {"Mintegral", 8}, {"Pangle", 9},
        {"Tapjoy", 10},  {"Vungle", 11},  {"KilnAds", 12},
    };
};

// Types read through properties write their members under the property names.
#define DRAV_PROPERTY_NAMES \
    static std::string WriteName(const char* field) { return PropertyName(field); }
// Keeps the spelling: "userId" is written as "userId", where the other macro gives "UserId". This
// matters for writing alone, since reading ignores case and accepts either form.
#define DRAV_FIELD_NAMES \
    static std::string WriteName(const char* field) { return field; }

// Outside code can read the fields but changes them just through Visit. The text getters return
// references into the object, so copy a text that must outlive it.
class DravUserInfo {
public:
    const std::string& UserId() const { return userId; }
    const std::string& OpenId() const { return openId; }
    const std::string& DisplayName() const { return displayName; }
    // The type is qualified because inside the class the plain name LoginChannel means this
    // method.
    DravSDK::LoginChannel LoginChannel() const { return loginChannel; }
    const std::string& SessionId() const { return sessionId; }
    const std::string& SocialId() const { return socialId; }
    const std::string& Oauthen() const { return oauthen; }
    double LastUpdateSession() const { return lastUpdateSession; }
    bool ProtectedStatus() const { return protectedStatus; }
    const std::string& Email() const { return email; }
    // Read from its own JSON member and not derived from loginChannel, so the two need not agree.
    const std::string& LoginChannelString() const { return loginChannelString; }

    // One list of fields serves both directions: ReadJson passes a visitor that fills each field
    // from the member of that name, ToJson one that copies it out. A field left out here is
    // neither read nor written. Visit is not const because reading changes the fields.
    template <class V>
    void Visit(V&& v) {
        // The calls run from left to right, and the ordered JSON type keeps that order when the
        // object is written.
        v("userId", userId), v("openId", openId), v("displayName", displayName), v("loginChannel", loginChannel);
        v("sessionId", sessionId), v("socialId", socialId), v("oauthen", oauthen);
        v("lastUpdateSession", lastUpdateSession), v("protectedStatus", protectedStatus), v("email", email);
        v("loginChannelString", loginChannelString);
    }
    DRAV_PROPERTY_NAMES

private:
    std::string userId, openId, displayName;
    // Stays Unknown when the answer has no such member.
    DravSDK::LoginChannel loginChannel = DravSDK::LoginChannel::Unknown;
    std::string sessionId, socialId, oauthen;
    double lastUpdateSession = 0;
    bool protectedStatus = false;
    std::string email, loginChannelString;
};

// Pairs an account event with a user. Written out, it looks like {"Action": 2, "UserInfo": {...}}
// for AccountSwitched.
class ZLSDKManageAccount {
public:
    ZLSDKManageAccountAction Action() const { return action; }
    const DravUserInfo& UserInfo() const { return userInfo; }
    template <class V>
    void Visit(V&& v) {
        // userInfo is itself visitable, so its JSON object is read by a nested call. When it is
        // missing, the user keeps empty texts and the Unknown channel.
        v("action", action), v("userInfo", userInfo);
    }
    DRAV_PROPERTY_NAMES

private:
    // A missing action stays at -1 and so differs from Closed.
    ZLSDKManageAccountAction action = ZLSDKManageAccountAction::Unknown;
    DravUserInfo userInfo;
};

// A plain record with open fields, written under the field names as they stand. birthday is kept
// as text and not parsed as a date.
struct DravSocialProfile {
    std::string userId, name, email, birthday, gender, avatarUrl;
    template <class V>
    void Visit(V&& v) {
        v("userId", userId), v("name", name), v("email", email), v("birthday", birthday), v("gender", gender);
        v("avatarUrl", avatarUrl);
    }
    DRAV_FIELD_NAMES
};

// The profiles sit in an object under "list"; a bare JSON array is refused with "An object was
// expected."
struct DravSocialFriends {
    std::vector<DravSocialProfile> list;
    template <class V>
    void Visit(V&& v) {
        v("list", list);
    }
    DRAV_FIELD_NAMES
};

class DravISRewardVideo {
public:
    const std::string& Placement() const { return placement; }
    // Qualified for the same reason as DravUserInfo::LoginChannel: the method hides the
    // enumeration's name.
    DravSDK::RewardedVideoStatus RewardedVideoStatus() const { return rewardedVideoStatus; }
    const std::string& AdInfo() const { return adInfo; }
    const std::string& Message() const { return message; }
    template <class V>
    void Visit(V&& v) {
        // adInfo is read as text, so a nested JSON object in its place raises a FormatException.
        v("placement", placement), v("rewardedVideoStatus", rewardedVideoStatus), v("adInfo", adInfo);
        v("message", message);
    }
    DRAV_PROPERTY_NAMES

private:
    std::string placement;
    DravSDK::RewardedVideoStatus rewardedVideoStatus = DravSDK::RewardedVideoStatus::adAvailable;
    std::string adInfo, message;
};

// price is text here, unlike in ZLSDKPaymentProduct: "4.99" is accepted, the number 4.99 is not.
struct DravProductInfo {
    std::string itemId, price, currency, currencySymbol;
    template <class V>
    void Visit(V&& v) {
        v("itemId", itemId), v("price", price), v("currency", currency), v("currencySymbol", currencySymbol);
    }
    DRAV_FIELD_NAMES
};

// An empty array gives an empty list, and so does an answer without "list".
struct DravProductResult {
    std::vector<DravProductInfo> list;
    template <class V>
    void Visit(V&& v) {
        v("list", list);
    }
    DRAV_FIELD_NAMES
};

}  // namespace Drav::DravSDK

namespace ZelvoGames::ZLSDK {

using Drav::DravSDK::EnumNames;
using Drav::DravSDK::PropertyName;

// Has the same names and numbers as MediationNetwork but is a separate type: the compiler wants a
// cast between them, and it needs its own name table.
enum class ZLSDKAdRevenueMediationNetwork : std::int32_t {
    GoogleAdMob = 1, IronSource = 2, ApplovinMax = 3, Fyber = 4, Appodeal = 5, Admost = 6, Topon = 7, Tradplus = 8,
    Yandex = 9, ChartBoost = 10, Kiln = 11, Custom = 12, DirectMonetization = 13,
};
// Facebook is 3 here but 1 in LoginChannel; the numbers have meaning just within their own
// enumeration.
enum class ZLSDKAnalyticsProvider : std::int32_t {
    AppsFlyer = 0, Firebase = 1, DataPlatform = 2, Facebook = 3, ThinkingData = 4, CleverTap = 5,
};
// AdLoaded is 2 here and 1 in the two rewarded enumerations below, so a status number can't be
// read without knowing the kind of ad.
enum class ZLSDKMetaAdsInterstitialStatus : std::int32_t {
    InterstitialDisplayed = 0, InterstitialDismissed = 1, AdLoaded = 2, AdClicked = 3, LoggingImpression = 4,
    InterstitialWillDismissed = 5,
};
enum class ZLSDKMetaAdsRewardedVideoStatus : std::int32_t {
    RewardServerSuccess = 0, AdLoaded = 1, AdClicked = 2, LoggingImpression = 3, RewardedVideoActivityDestroyed = 4,
    RewardedVideoClosed = 5, RewardedVideoCompleted = 6,
};
enum class ZLSDKMetaAdsRewardedInterstitialStatus : std::int32_t {
    RewardServerSuccess = 0, AdLoaded = 1, AdClicked = 2, LoggingImpression = 3, RewardedInterstitialClosed = 4,
    RewardedInterstitialCompleted = 5, RewardedInterstitialWillClosed = 6,
};

// price and priceMicros are read separately and neither is computed from the other. price takes
// any JSON number, while priceMicros must be a non-negative integer: -1 or 4990000.0 raises a
// FormatException.
class ZLSDKPaymentProduct {
public:
    const std::string& ItemId() const { return itemId; }
    double Price() const { return price; }
    std::uint64_t PriceMicros() const { return priceMicros; }
    const std::string& DisplayPrice() const { return displayPrice; }
    const std::string& Currency() const { return currency; }
    const std::string& CurrencySymbol() const { return currencySymbol; }
    template <class V>
    void Visit(V&& v) {
        v("itemId", itemId), v("price", price), v("priceMicros", priceMicros), v("displayPrice", displayPrice);
        v("currency", currency), v("currencySymbol", currencySymbol);
    }
    DRAV_PROPERTY_NAMES

private:
    std::string itemId;
    double price = 0;
    std::uint64_t priceMicros = 0;
    std::string displayPrice, currency, currencySymbol;
};

// One bad product fails the whole read, because the exception leaves the loop over the array.
class ZLSDKPaymentProducts {
public:
    const std::vector<ZLSDKPaymentProduct>& Products() const { return products; }
    template <class V>
    void Visit(V&& v) {
        v("products", products);
    }
    DRAV_PROPERTY_NAMES

private:
    std::vector<ZLSDKPaymentProduct> products;
};

// The listeners share one JSON shape, and S picks the numbering: {"status": 1} is
// InterstitialDismissed for the interstitial listener but AdLoaded for the rewarded ones.
template <class S>
class ZLSDKMetaAdsListener {
public:
    S Status() const { return status; }
    const std::string& AdInfo() const { return adInfo; }
    template <class V>
    void Visit(V&& v) {
        v("status", status), v("adInfo", adInfo);
    }
    DRAV_PROPERTY_NAMES

private:
    S status{};
    std::string adInfo;
};
using ZLSDKMetaAdsInterstitialListener = ZLSDKMetaAdsListener<ZLSDKMetaAdsInterstitialStatus>;
using ZLSDKMetaAdsRewardedVideoListener = ZLSDKMetaAdsListener<ZLSDKMetaAdsRewardedVideoStatus>;
using ZLSDKMetaAdsRewardedInterstitialListener = ZLSDKMetaAdsListener<ZLSDKMetaAdsRewardedInterstitialStatus>;

// An argument type: written as {"Provider": integer, "Prefix": text}.
class ZLSDKAnalyticsPlatform {
public:
    // Declared because the constructor below suppresses the implicit one, and FromJson starts from
    // a default-built object.
    ZLSDKAnalyticsPlatform() = default;
    // Takes the text by value and moves it in, so a temporary is not copied.
    ZLSDKAnalyticsPlatform(ZLSDKAnalyticsProvider p, std::string pre) : provider(p), prefix(std::move(pre)) {}
    ZLSDKAnalyticsProvider Provider() const { return provider; }
    const std::string& Prefix() const { return prefix; }
    template <class V>
    void Visit(V&& v) {
        // With Firebase and "ab_" this writes {"Provider": 1, "Prefix": "ab_"}.
        v("provider", provider), v("prefix", prefix);
    }
    DRAV_PROPERTY_NAMES

private:
    ZLSDKAnalyticsProvider provider = ZLSDKAnalyticsProvider::AppsFlyer;
    std::string prefix;
};

}  // namespace ZelvoGames::ZLSDK

namespace Drav::DravSDK {

// The namespace is reopened because a specialisation must stand in a namespace that encloses its
// primary template, and EnumNames belongs to this one, not to the enumeration's.
template <>
struct EnumNames<ZelvoGames::ZLSDK::ZLSDKAdRevenueMediationNetwork> {
    static constexpr std::pair<const char*, int> items[] = {
        {"GoogleAdMob", 1}, {"IronSource", 2}, {"ApplovinMax", 3}, {"Fyber", 4},       {"Appodeal", 5},
        {"Admost", 6},      {"Topon", 7},      {"Tradplus", 8},    {"Yandex", 9},      {"ChartBoost", 10},
        {"Kiln", 11},       {"Custom", 12},    {"DirectMonetization", 13},
    };
};
template <>
struct EnumNames<ZelvoGames::ZLSDK::ZLSDKAnalyticsProvider> {
    static constexpr std::pair<const char*, int> items[] = {
        {"AppsFlyer", 0}, {"Firebase", 1}, {"DataPlatform", 2}, {"Facebook", 3}, {"ThinkingData", 4}, {"CleverTap", 5},
    };
};
// "AdClicked" gives 3 here and 2 in the two tables that follow.
template <>
struct EnumNames<ZelvoGames::ZLSDK::ZLSDKMetaAdsInterstitialStatus> {
    static constexpr std::pair<const char*, int> items[] = {
        {"InterstitialDisplayed", 0}, {"InterstitialDismissed", 1}, {"AdLoaded", 2},
        {"AdClicked", 3},             {"LoggingImpression", 4},     {"InterstitialWillDismissed", 5},
    };
};
template <>
struct EnumNames<ZelvoGames::ZLSDK::ZLSDKMetaAdsRewardedVideoStatus> {
    static constexpr std::pair<const char*, int> items[] = {
        {"RewardServerSuccess", 0},            {"AdLoaded", 1},            {"AdClicked", 2},
        {"LoggingImpression", 3},              {"RewardedVideoActivityDestroyed", 4},
        {"RewardedVideoClosed", 5},            {"RewardedVideoCompleted", 6},
    };
};
// Has two similar names, RewardedInterstitialClosed (4) and RewardedInterstitialWillClosed (6);
// the match needs the full length, so they can't be confused.
template <>
struct EnumNames<ZelvoGames::ZLSDK::ZLSDKMetaAdsRewardedInterstitialStatus> {
    static constexpr std::pair<const char*, int> items[] = {
        {"RewardServerSuccess", 0},        {"AdLoaded", 1},                      {"AdClicked", 2},
        {"LoggingImpression", 3},          {"RewardedInterstitialClosed", 4},    {"RewardedInterstitialCompleted", 5},
        {"RewardedInterstitialWillClosed", 6},
    };
};

}  // namespace Drav::DravSDK

#undef DRAV_PROPERTY_NAMES
#undef DRAV_FIELD_NAMES
