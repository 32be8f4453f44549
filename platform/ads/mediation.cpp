/*
 * Keeps ad mediation and advertising-id requests as records in one process-wide state, without
 * loading or showing an ad. Calls to load, show or initialise only note the request; the outcome
 * comes from outside, through SetRewardedAdReady, FinishInitialization, AdvertisingId::Answer or a
 * Raise on one of the events. One mutex guards the flags and lists, while each event carries its
 * own lock. Callbacks run after the state mutex is released, so they may call back into these
 * functions.
 */
#include "platform/ads/mediation.h"

#include <algorithm>
#include <sstream>

#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
struct State {
    std::mutex lock;
    bool initialized = false;
    int initRequests = 0;
    std::vector<std::string> loads, shows, ready;
    std::vector<AdvertisingId::Callback> idWaiting;
    SafeEvent<> sdkInitialized;
    SafeEvent<const std::string&, const AdInfo&> loaded, displayed, clicked, revenuePaid, hidden;
    SafeEvent<const std::string&, const AdError*> loadFailed;
    SafeEvent<const std::string&, const AdError&, const AdInfo&> displayFailed;
    SafeEvent<const std::string&, const AdReward&, const AdInfo&> reward;
};
// Allocated on first use, so static initialisers elsewhere can call in early, and not deleted, so
// late callers during shutdown still find a live state.
State*& S() {
    static State* s = new State();
    return s;
}
// Subscribers may hold references to the events: a reset clears in place.
const bool kReset = RegisterResetHook([] {
    State& s = *S();
    {
        std::lock_guard g(s.lock);
        s.initialized = false;
        s.initRequests = 0;
        s.loads.clear(), s.shows.clear(), s.ready.clear(), s.idWaiting.clear();
    }
    // The events lock themselves, so they are cleared outside the state lock and the two kinds of
    // lock are not nested.
    s.sdkInitialized.Clear(), s.loaded.Clear(), s.displayed.Clear(), s.clicked.Clear();
    s.revenuePaid.Clear(), s.hidden.Clear(), s.loadFailed.Clear(), s.displayFailed.Clear(), s.reward.Clear();
});
}  // namespace

std::string AdInfo::ToString() const {
    std::ostringstream o;
    // Default stream formatting keeps six significant digits: a revenue of 0.0123456789 prints as
    // 0.0123457.
    o << "[AdInfo adUnitIdentifier: " << AdUnitIdentifier << ", adFormat: " << AdFormat
      << ", networkName: " << NetworkName << ", revenue: " << Revenue << "]";
    return o.str();
}
std::string AdError::ToString() const { return "[ErrorInfo code: " + std::to_string(Code) + ", message: " + Message + "]"; }
std::string AdReward::ToString() const { return "Reward: " + std::to_string(Amount) + " " + Label; }

bool Mediation::IsInitialized() {
    std::lock_guard g(S()->lock);
    return S()->initialized;
}
void Mediation::InitializeSdk() {
    std::lock_guard g(S()->lock);
    ++S()->initRequests;
}
int Mediation::InitializeRequests() {
    std::lock_guard g(S()->lock);
    return S()->initRequests;
}
// The flag is set before the event is raised, so a subscriber that asks IsInitialized gets true.
// The inner scope must end first: the mutex is not recursive, and that same question would
// deadlock under it. Each further call raises the event again.
void Mediation::FinishInitialization() {
    {
        std::lock_guard g(S()->lock);
        S()->initialized = true;
    }
    S()->sdkInitialized.Raise();
}
SafeEvent<>& Mediation::SdkInitialized() { return S()->sdkInitialized; }

// Repeated requests for one unit are kept as separate entries.
void Mediation::LoadRewardedAd(const std::string& adUnit) {
    std::lock_guard g(S()->lock);
    S()->loads.push_back(adUnit);
}
bool Mediation::IsRewardedAdReady(const std::string& adUnit) {
    std::lock_guard g(S()->lock);
    return std::find(S()->ready.begin(), S()->ready.end(), adUnit) != S()->ready.end();
}
void Mediation::ShowRewardedAd(const std::string& adUnit) {
    std::lock_guard g(S()->lock);
    S()->shows.push_back(adUnit);
}
void Mediation::SetRewardedAdReady(const std::string& adUnit, bool ready) {
    std::lock_guard g(S()->lock);
    // Removing the unit first keeps at most one entry for it, however often it is marked ready.
    std::erase(S()->ready, adUnit);
    if (ready) S()->ready.push_back(adUnit);
}
std::vector<std::string> Mediation::LoadRequests() {
    std::lock_guard g(S()->lock);
    return S()->loads;
}
std::vector<std::string> Mediation::ShowRequests() {
    std::lock_guard g(S()->lock);
    return S()->shows;
}

SafeEvent<const std::string&, const AdInfo&>& Mediation::RewardedAdLoaded() { return S()->loaded; }
SafeEvent<const std::string&, const AdError*>& Mediation::RewardedAdLoadFailed() { return S()->loadFailed; }
SafeEvent<const std::string&, const AdInfo&>& Mediation::RewardedAdDisplayed() { return S()->displayed; }
SafeEvent<const std::string&, const AdInfo&>& Mediation::RewardedAdClicked() { return S()->clicked; }
SafeEvent<const std::string&, const AdInfo&>& Mediation::RewardedAdRevenuePaid() { return S()->revenuePaid; }
SafeEvent<const std::string&, const AdInfo&>& Mediation::RewardedAdHidden() { return S()->hidden; }
SafeEvent<const std::string&, const AdError&, const AdInfo&>& Mediation::RewardedAdDisplayFailed() {
    return S()->displayFailed;
}
SafeEvent<const std::string&, const AdReward&, const AdInfo&>& Mediation::RewardedAdReceivedReward() {
    return S()->reward;
}

void AdvertisingId::Request(Callback callback) {
    std::lock_guard g(S()->lock);
    S()->idWaiting.push_back(std::move(callback));
}
std::size_t AdvertisingId::Waiting() {
    std::lock_guard g(S()->lock);
    return S()->idWaiting.size();
}
void AdvertisingId::Answer(const std::string& id, bool trackingEnabled, const std::string& error) {
    std::vector<Callback> waiting;
    {
        std::lock_guard g(S()->lock);
        // Swapping empties the shared list in one step, so each callback is answered once. A
        // callback that calls Request again lands in the new list and waits for the next Answer.
        waiting.swap(S()->idWaiting);
    }
    for (auto& cb : waiting) cb(id, trackingEnabled, error);
}

}  // namespace Corvane::Platform
