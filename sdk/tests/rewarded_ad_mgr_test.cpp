/*
 * Drives the rewarded ad manager from both ends: the tests raise mediation events as the ad SDK
 * would and watch the manager's result events, its log lines and the Java calls it makes. An event
 * gets through only after the manager has subscribed its handlers, and then reaches listeners when
 * a frame is stepped, not when it is raised. Most tests therefore subscribe, initialise, raise,
 * step a frame and compare the collected texts. The manager and the mediation state are statics,
 * so the fixture resets them around each test.
 */
#include "sdk/rewarded_ad_mgr.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/base/statics.h"
#include "platform/java/java_recording_bridge.h"
#include "platform/loop/frame_loop.h"
#include "testing/console_capture.h"

namespace {

using namespace Corvane;
namespace P = Corvane::Platform;
using P::JavaValue;
using P::Mediation;
using P::RecordingJavaBridge;

class RewardedAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        P::JavaBridge::SetCurrent(java);
    }
    void TearDown() override { P::ResetAllStatics(); }

    void Frame() { P::FrameLoop::Step(1.0f / 60); }

    // Turns an event into one line, such as "loaded:true:unit-1". The handler keeps the name
    // pointer and the fixture, so the name must outlive the subscription; the string literals
    // passed here do.
    void Record(RewardedAdMgr::ResultEvent& e, const char* name) {
        e.Subscribe([this, name](bool ok, const std::string& text) {
            events.push_back(std::string(name) + ":" + (ok ? "true:" : "false:") + text);
        });
    }

    // googletest builds a new fixture for each test, so the list of recorded calls starts empty.
    std::shared_ptr<RecordingJavaBridge> java = std::make_shared<RecordingJavaBridge>();
    std::vector<std::string> events;
};

TEST_F(RewardedAdTest, InitializationSetsDataOptionsAndSubscribesOnce) {
    auto& ads = RewardedAdMgr::Instance();
    Record(ads.OnRewardedAdLoadedResult, "loaded");
    ads.Initialize();
    EXPECT_EQ(Mediation::InitializeRequests(), 1);
    // Initialize only sends the request. The data options and the subscriptions are checked after
    // the SDK has reported that it is done and a frame has passed.
    Mediation::FinishInitialization();
    Frame();
    // Calls of other kinds are left out, so only static calls count towards the single one
    // expected.
    std::vector<RecordingJavaBridge::Record> statics;
    for (auto& c : java->Calls())
        if (c.Kind == RecordingJavaBridge::CallKind::CallStatic) statics.push_back(c);
    ASSERT_EQ(statics.size(), 1u);
    EXPECT_EQ(statics[0].ClassName, "com.facebook.ads.AdSettings");
    EXPECT_EQ(statics[0].Member, "setDataProcessingOptions");
    EXPECT_EQ(statics[0].Descriptor, "([Ljava/lang/String;II)V");
    EXPECT_EQ(statics[0].Args, (P::JavaArgs{JavaValue(std::vector<std::string>{"LDU"}), JavaValue(std::int32_t{0}),
                                            JavaValue(std::int32_t{0})}));

    Corvane::Testing::ConsoleCapture console;
    // The handlers are already subscribed, so this second attempt only logs a warning. Had it
    // subscribed again, the one event raised below would be recorded twice.
    ads.InitializeRewardedAds();
    EXPECT_EQ(console.Texts(P::LogType::Warning).size(), 1u);
    Mediation::RewardedAdLoaded().Raise("unit-1", P::AdInfo{});
    Frame();
    EXPECT_EQ(events, std::vector<std::string>{"loaded:true:unit-1"}) << "each handler subscribed once";

    ads.Initialize();  // initialised already: nothing more
    EXPECT_EQ(Mediation::InitializeRequests(), 1);
}

TEST_F(RewardedAdTest, AlreadyInitializedSdkLeavesEventsSilent) {
    // With the SDK ready beforehand, Initialize returns without a request and without subscribing,
    // so the event raised later finds no handler of the manager.
    Mediation::FinishInitialization();
    auto& ads = RewardedAdMgr::Instance();
    Record(ads.OnRewardedAdLoadedResult, "loaded");
    ads.Initialize();
    Mediation::RewardedAdLoaded().Raise("unit-1", P::AdInfo{});
    Frame();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Mediation::InitializeRequests(), 0);
}

TEST_F(RewardedAdTest, CallbacksFromAnotherThreadArriveOnTheMainThreadInOrder) {
    auto& ads = RewardedAdMgr::Instance();
    Record(ads.OnRewardedAdLoadedResult, "loaded");
    Record(ads.OnRewardedAdToDisplayResult, "display");
    Record(ads.OnRewardedAdReceivedRewardResult, "reward");
    ads.InitializeRewardedAds();
    Corvane::Testing::ConsoleCapture console;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread::id> threads;
    ads.OnRewardedAdLoadedResult.Subscribe([&](bool, const std::string&) { threads.push_back(std::this_thread::get_id()); });
    std::thread sdk([] {
        P::AdError error{3, "no fill"};
        Mediation::RewardedAdLoadFailed().Raise("u", &error);
        // A load failure may come without an error object; the handler must not dereference it and
        // logs nothing after "Error:".
        Mediation::RewardedAdLoadFailed().Raise("u", nullptr);
        Mediation::RewardedAdLoaded().Raise("u", P::AdInfo{});
        Mediation::RewardedAdDisplayed().Raise("u", P::AdInfo{});
        Mediation::RewardedAdDisplayFailed().Raise("u", P::AdError{}, P::AdInfo{});
        Mediation::RewardedAdClicked().Raise("u", P::AdInfo{});
        Mediation::RewardedAdHidden().Raise("u", P::AdInfo{});
        Mediation::RewardedAdReceivedReward().Raise("u", P::AdReward{"gem", 5}, P::AdInfo{});
    });
    // Joining first means the SDK thread has finished raising before events is read, so the check
    // does not race with it.
    sdk.join();
    EXPECT_TRUE(events.empty()) << "nothing runs off the main thread";
    Frame();
    // Eight raises give six lines: clicked and hidden have no line here, and both load failures
    // appear as "loaded:false:u".
    EXPECT_EQ(events, (std::vector<std::string>{"loaded:false:u", "loaded:false:u", "loaded:true:u", "display:true:u",
                                                "display:false:u", "reward:true:u"}));
    for (auto id : threads) EXPECT_EQ(id, main);
    EXPECT_EQ(console.Count("RewardedAdLoadFailed, Error:[ErrorInfo code: 3, message: no fill]"), 1);
    // This is the line for the null error. The line with code 3 begins with the same text but is
    // not counted here.
    EXPECT_EQ(console.Count("RewardedAdLoadFailed, Error:"), 1);
    EXPECT_EQ(console.Count("RewardedAdReceivedReward for uReward: 5 gem"), 1);
}

TEST_F(RewardedAdTest, PaidAdReportsImpressionsThenLogsThenRaises) {
    auto& ads = RewardedAdMgr::Instance();
    ads.InitializeRewardedAds();
    Corvane::Testing::ConsoleCapture console;
    std::size_t callsAtEvent = 0, linesAtEvent = 0;
    // The handler notes how many Java calls and log lines exist when it runs. Comparing these
    // numbers afterwards proves the order: a Java call made after the event would leave
    // callsAtEvent below the final count.
    ads.OnRewardedAdRevenuePaidResult.Subscribe([&](bool ok, const std::string& unit) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(unit, "unit-9");
        callsAtEvent = java->Calls().size();
        linesAtEvent = console.Lines().size();
    });
    // Drops what initialisation recorded, so the counts below belong to the paid event alone.
    java->ClearCalls();
    P::AdInfo info{"unit-9", "Meta", "REWARDED", 0.0025};
    Mediation::RewardedAdRevenuePaid().Raise("unit-9", info);
    Frame();
    std::vector<RecordingJavaBridge::Record> calls;
    for (auto& c : java->Calls())
        if (c.Kind == RecordingJavaBridge::CallKind::Call) calls.push_back(c);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Member, "firebaseCustomEvent");
    // The ad's source, unit, format and revenue come from the AdInfo. The revenue 0.0025 is sent
    // as the text "0.0025", not as a JSON number.
    EXPECT_EQ(calls[0].Args,
              (P::JavaArgs{JavaValue("ad_impression"),
                           JavaValue(R"({"ad_platform":"AppLovin","ad_source":"Meta","ad_unit_name":"unit-9",)"
                                     R"("ad_format":"REWARDED","value":"0.0025","currency":"USD"})")}));
    EXPECT_EQ(calls[1].Member, "facebookCustomEvent");
    EXPECT_EQ(calls[1].Args, (P::JavaArgs{JavaValue("ad_impression"), JavaValue(R"({"Currency":"USD"})")}));
    EXPECT_EQ(callsAtEvent, java->Calls().size()) << "the impression goes before the event";
    ASSERT_EQ(linesAtEvent, 1u);
    EXPECT_EQ(console.Lines()[0].text, "RewardedAdRevenuePaid for" + info.ToString());
}

TEST_F(RewardedAdTest, ShowOnlyWhenReady) {
    auto& ads = RewardedAdMgr::Instance();
    // The unit is not ready yet, so this call leaves no show request; only the second one does,
    // which is why "u" appears once. Loading has no such condition: "v" is requested without being
    // ready.
    ads.ShowRewardedAd("u");
    Mediation::SetRewardedAdReady("u", true);
    EXPECT_TRUE(ads.IsRewardedAdReady("u"));
    ads.ShowRewardedAd("u");
    ads.LoadRewardedAd("v");
    EXPECT_EQ(Mediation::ShowRequests(), std::vector<std::string>{"u"});
    EXPECT_EQ(Mediation::LoadRequests(), std::vector<std::string>{"v"});
}

TEST_F(RewardedAdTest, AdvertisingIdJoinsTheErrorWithABar) {
    auto& ads = RewardedAdMgr::Instance();
    Record(ads.OnGetIdfaResult, "idfa");
    Corvane::Testing::ConsoleCapture console;
    ads.GetIdfaStr();
    // The answer comes from another thread, yet its event waits for the frame below, as does the
    // second answer's, and both arrive in order.
    std::thread([] { P::AdvertisingId::Answer("ad-1", true, "limited"); }).join();
    ads.GetIdfaStr();
    P::AdvertisingId::Answer("ad-2", false, "");
    Frame();
    // The bar is added only when there is an error text: "ad-1" and "limited" give "ad-1|limited",
    // while an empty error leaves "ad-2" alone. Success follows the flag, not the error, since the
    // first answer has both.
    EXPECT_EQ(events, (std::vector<std::string>{"idfa:true:ad-1|limited", "idfa:false:ad-2"}));
    EXPECT_EQ(console.Count("advertisingId ad-1 True limited"), 1);
    EXPECT_EQ(console.Count("advertisingId ad-2 False "), 1);
}

}  // namespace
