/*
 * Links the game to the ad-mediation SDK through one lazily created manager, which a reset hook
 * discards. Initialize subscribes to the SDK's completion and starts it; completion then sends the
 * privacy options and installs the ad handlers. Load and show requests go straight to the
 * mediation layer, and their outcomes return through those handlers, so install them before
 * loading or the result is missed. A paid ad passes through ReportImpression before its event is
 * raised.
 */
#include "sdk/rewarded_ad_mgr.h"

#include <charconv>
#include <locale>
#include <memory>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/java/engine_messages.h"
#include "platform/java/java_bridge.h"
#include "sdk/drav_sdk.h"

namespace Corvane {

using Platform::AdError;
using Platform::AdInfo;
using Platform::AdReward;
using Platform::Console;
using Platform::EngineMessages;
using Platform::Mediation;

namespace {
// A function-local static is built on first use, so the hook below can refer to it whatever the
// order of static initialisation.
std::unique_ptr<RewardedAdMgr>& Stored() {
    static std::unique_ptr<RewardedAdMgr> instance;
    return instance;
}
// The variable exists for its initialiser, which registers the hook at start-up. After a reset the
// next Instance call builds a new manager, so do not keep the old reference.
const bool kReset = Platform::RegisterResetHook([] { Stored().reset(); });

// Shortest round-trip digits, with the current locale's decimal separator.
std::string GeneralNumber(double value) {
    // The shortest form of a double needs at most 24 characters, so 64 always suffice and the
    // error code is not checked.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    // to_chars always writes '.', whatever the locale: 0.0125 gives "0.0125", which becomes
    // "0,0125" under a comma locale.
    char point = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    for (char& c : text)
        if (c == '.') c = point;
    return text;
}

void CallAdSettings(const char* descriptor, Platform::JavaArgs args) {
    auto& java = Platform::JavaBridge::Current();
    java.FindClass(MetaAdsSettings::kAdSettingsClass);
    java.CallStatic(MetaAdsSettings::kAdSettingsClass, "setDataProcessingOptions", descriptor, args);
}
}  // namespace

void MetaAdsSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions) {
    CallAdSettings("([Ljava/lang/String;)V", {dataProcessingOptions});
}
void MetaAdsSettings::SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country,
                                               int state) {
    // The descriptor selects the Java overload and must match the arguments in order: a string
    // array, two ints, void result.
    CallAdSettings("([Ljava/lang/String;II)V", {dataProcessingOptions, std::int32_t{country}, std::int32_t{state}});
}

RewardedAdMgr& RewardedAdMgr::Instance() {
    auto& stored = Stored();
    if (!stored) stored = std::make_unique<RewardedAdMgr>();
    return *stored;
}

void RewardedAdMgr::Initialize() {
    // On this early return the handlers are not installed either; a game that started the SDK
    // elsewhere calls InitializeRewardedAds itself.
    if (Mediation::IsInitialized()) return;
    // Subscribed before InitializeSdk so that a quick completion is not missed.
    Mediation::SdkInitialized().Subscribe([this] {
        EngineMessages::Post([this] {
            MetaAdsSettings::SetDataProcessingOptions({"LDU"}, 0, 0);
            InitializeRewardedAds();
        });
    });
    Mediation::InitializeSdk();
}

bool RewardedAdMgr::AdSdkIsInitialized() const { return Mediation::IsInitialized(); }

void RewardedAdMgr::InitializeRewardedAds() {
    // Without this guard a second subscription would raise each event twice.
    if (m_rewardedSubscribed) {
        Console::LogWarning("InitializeRewardedAds: the rewarded-ad handlers are subscribed already");
        return;
    }
    m_rewardedSubscribed = true;
    // Each handler copies what it got and runs on the main thread.
    auto onMain = [](std::function<void()> f) { EngineMessages::Post(std::move(f)); };
    Mediation::RewardedAdLoaded().Subscribe([this, onMain](const std::string& unit, const AdInfo&) {
        onMain([this, unit] { OnRewardedAdLoadedResult.Raise(true, unit); });
    });
    Mediation::RewardedAdLoadFailed().Subscribe([this, onMain](const std::string& unit, const AdError* error) {
        // The error may be null, which gives empty text; it is turned into text now because the
        // pointer may not outlive the callback.
        std::string text = error ? error->ToString() : std::string();
        onMain([this, unit, text] {
            Console::Log("RewardedAdLoadFailed, Error:" + text);
            OnRewardedAdLoadedResult.Raise(false, unit);
        });
    });
    Mediation::RewardedAdDisplayed().Subscribe([this, onMain](const std::string& unit, const AdInfo&) {
        onMain([this, unit] { OnRewardedAdToDisplayResult.Raise(true, unit); });
    });
    Mediation::RewardedAdClicked().Subscribe([](const std::string&, const AdInfo&) {});
    Mediation::RewardedAdRevenuePaid().Subscribe([this, onMain](const std::string& unit, const AdInfo& info) {
        onMain([this, unit, info] {
            ReportImpression(info);
            Console::Log("RewardedAdRevenuePaid for" + info.ToString());
            OnRewardedAdRevenuePaidResult.Raise(true, unit);
        });
    });
    Mediation::RewardedAdHidden().Subscribe([](const std::string&, const AdInfo&) {});
    // Shares its event with RewardedAdDisplayed: true means shown, false means the display failed.
    Mediation::RewardedAdDisplayFailed().Subscribe(
        [this, onMain](const std::string& unit, const AdError&, const AdInfo&) {
            onMain([this, unit] { OnRewardedAdToDisplayResult.Raise(false, unit); });
        });
    Mediation::RewardedAdReceivedReward().Subscribe(
        [this, onMain](const std::string& unit, const AdReward& reward, const AdInfo&) {
            std::string text = reward.ToString();
            onMain([this, unit, text] {
                Console::Log("RewardedAdReceivedReward for " + unit + text);
                // The game receives only the unit id; the reward's own text goes to the log.
                OnRewardedAdReceivedRewardResult.Raise(true, unit);
            });
        });
}

void RewardedAdMgr::ReportImpression(const AdInfo& info) {
    Drav::DravSDK::TextDict impression;
    impression.Add("ad_platform", "AppLovin");
    impression.Add("ad_source", info.NetworkName);
    impression.Add("ad_unit_name", info.AdUnitIdentifier);
    impression.Add("ad_format", info.AdFormat);
    impression.Add("value", GeneralNumber(info.Revenue));
    impression.Add("currency", "USD");
    Drav::DravSDK::DravSDK::Instance()->FirebaseCustomEvent("ad_impression", impression);
    Drav::DravSDK::TextDict currency;
    currency.Add("Currency", "USD");
    // Facebook gets the currency alone, without the revenue sent to Firebase.
    Drav::DravSDK::DravSDK::Instance()->FacebookCustomEvent("ad_impression", currency);
}

void RewardedAdMgr::LoadRewardedAd(const std::string& adUid) { Mediation::LoadRewardedAd(adUid); }

void RewardedAdMgr::ShowRewardedAd(const std::string& adUid) {
    // When the ad is not ready no event is raised from here, so callers who need to know should
    // ask IsRewardedAdReady first.
    if (Mediation::IsRewardedAdReady(adUid)) Mediation::ShowRewardedAd(adUid);
}

bool RewardedAdMgr::IsRewardedAdReady(const std::string& adUid) const { return Mediation::IsRewardedAdReady(adUid); }

void RewardedAdMgr::GetIdfaStr() {
    Platform::AdvertisingId::Request([this](const std::string& id, bool tracking, const std::string& error) {
        EngineMessages::Post([this, id, tracking, error] {
            Console::Log("advertisingId " + id + " " + (tracking ? "True" : "False") + " " + error);
            // The flag is the tracking state, not success. Id "abc" with error "denied" gives
            // "abc|denied"; without an error it is just "abc".
            OnGetIdfaResult.Raise(tracking, error.empty() ? id : id + "|" + error);
        });
    });
}

}  // namespace Corvane
