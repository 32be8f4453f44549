// Rewarded video ads through the ad-mediation SDK, reported to the game as
// five (success, text) events, with an "ad_impression" analytics event to
// Firebase and Facebook for every paid ad; and the device's advertising id.
//
//   auto& ads = RewardedAdMgr::Instance();
//   ads.OnRewardedAdLoadedResult.Subscribe([](bool ok, const std::string& unit) { ... });
//   ads.Initialize();  ads.LoadRewardedAd("unit-1");
//
// The mediation and advertising-id callbacks may come from any thread; the
// handlers queue them to the main thread (the next frame), where they log,
// report and raise the events. Game calls: main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ads/mediation.h"

namespace Corvane {

class MetaAdsSettings {
public:
    static constexpr const char* kAdSettingsClass = "com.facebook.ads.AdSettings";
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions);
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country, int state);
};

class RewardedAdMgr {
public:
    using ResultEvent = Platform::SafeEvent<bool, const std::string&>;

    static RewardedAdMgr& Instance();

    ResultEvent OnRewardedAdLoadedResult;
    ResultEvent OnRewardedAdToDisplayResult;
    ResultEvent OnRewardedAdReceivedRewardResult;
    ResultEvent OnRewardedAdRevenuePaidResult;
    ResultEvent OnGetIdfaResult;

    // Starts the mediation SDK unless it is initialised already; when it has
    // finished: data-processing options "LDU" (0, 0), then InitializeRewardedAds.
    void Initialize();
    bool AdSdkIsInitialized() const;
    // Subscribes the rewarded-ad handlers; a second call warns and subscribes nothing.
    void InitializeRewardedAds();
    void LoadRewardedAd(const std::string& adUid);
    // Shows the unit's ad when it is ready; otherwise nothing happens.
    void ShowRewardedAd(const std::string& adUid);
    bool IsRewardedAdReady(const std::string& adUid) const;
    void GetIdfaStr();

private:
    void ReportImpression(const Platform::AdInfo& info);
    bool m_rewardedSubscribed = false;
};

}  // namespace Corvane
