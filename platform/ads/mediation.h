// Stand-ins for the ad-mediation SDK and the device's advertising-id service.
// Their callbacks arrive on whatever thread raises them (tests and the host
// raise them through the events' Raise and AdvertisingId::Answer), as on a device.
//
//   Mediation::RewardedAdLoaded().Subscribe([](const std::string& unit, const AdInfo&) { ... });
//   Mediation::RewardedAdLoaded().Raise("unit-1", info);   // any thread
//
// Safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Corvane::Platform {

// A callback list whose subscriptions and raises may come from any thread;
// a raise calls the list as it stood when the raise began.
template <class... A>
class SafeEvent {
public:
    using Handler = std::function<void(A...)>;
    std::uint64_t Subscribe(Handler h) {
        std::lock_guard g(m_lock);
        m_handlers.emplace_back(++m_next, std::move(h));
        return m_next;
    }
    void Unsubscribe(std::uint64_t id) {
        std::lock_guard g(m_lock);
        std::erase_if(m_handlers, [id](const auto& e) { return e.first == id; });
    }
    void Raise(A... args) const {
        std::vector<std::pair<std::uint64_t, Handler>> copy;
        {
            std::lock_guard g(m_lock);
            copy = m_handlers;
        }
        for (auto& [id, h] : copy) h(args...);
    }
    std::size_t Count() const {
        std::lock_guard g(m_lock);
        return m_handlers.size();
    }
    void Clear() {
        std::lock_guard g(m_lock);
        m_handlers.clear();
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::pair<std::uint64_t, Handler>> m_handlers;
    std::uint64_t m_next = 0;
};

struct AdInfo {
    std::string AdUnitIdentifier, NetworkName, AdFormat;
    double Revenue = 0;
    std::string ToString() const;
};
struct AdError {
    int Code = 0;
    std::string Message;
    std::string ToString() const;
};
struct AdReward {
    std::string Label;
    int Amount = 0;
    std::string ToString() const;
};

class Mediation {
public:
    static bool IsInitialized();
    // Starts initialisation (no ad units); FinishInitialization completes it.
    static void InitializeSdk();
    static int InitializeRequests();
    static void FinishInitialization();
    static SafeEvent<>& SdkInitialized();

    static void LoadRewardedAd(const std::string& adUnit);
    static bool IsRewardedAdReady(const std::string& adUnit);
    static void ShowRewardedAd(const std::string& adUnit);
    static void SetRewardedAdReady(const std::string& adUnit, bool ready);
    // The units asked to load and to show, in order.
    static std::vector<std::string> LoadRequests();
    static std::vector<std::string> ShowRequests();

    static SafeEvent<const std::string&, const AdInfo&>& RewardedAdLoaded();
    static SafeEvent<const std::string&, const AdError*>& RewardedAdLoadFailed();
    static SafeEvent<const std::string&, const AdInfo&>& RewardedAdDisplayed();
    static SafeEvent<const std::string&, const AdInfo&>& RewardedAdClicked();
    static SafeEvent<const std::string&, const AdInfo&>& RewardedAdRevenuePaid();
    static SafeEvent<const std::string&, const AdInfo&>& RewardedAdHidden();
    static SafeEvent<const std::string&, const AdError&, const AdInfo&>& RewardedAdDisplayFailed();
    static SafeEvent<const std::string&, const AdReward&, const AdInfo&>& RewardedAdReceivedReward();
};

// The advertising id: Request asks; Answer (from any thread) calls every
// waiting callback once with (id, tracking enabled, error).
class AdvertisingId {
public:
    using Callback = std::function<void(const std::string& id, bool trackingEnabled, const std::string& error)>;
    static void Request(Callback callback);
    static std::size_t Waiting();
    static void Answer(const std::string& id, bool trackingEnabled, const std::string& error);
};

}  // namespace Corvane::Platform
