/*
 * Checks the SDK facades against a Java bridge that only records calls, so each test plays the
 * Java side itself. A facade encodes its arguments to text, registers the callback under an id and
 * passes that id as the last Java argument. The tests read the id from the recorded call, post an
 * envelope carrying it to the "DravSDK" receiver and step a frame to have it delivered. Other
 * tests cover what stays registered after failures and the lifetime of the receiver object. The
 * last one compares the dictionary encoder with the JSON library.
 */
#include "sdk/drav_sdk.h"

#include <gtest/gtest.h>

#include "testing/throws.h"

#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/java/java_recording_bridge.h"
#include "platform/loop/frame_loop.h"
#include "platform/scene/scene_manager.h"
#include "sdk/android_interface.h"
#include "sdk/zlsdk_facades.h"
#include "testing/console_capture.h"

namespace {

using namespace Drav::DravSDK;
using namespace ZelvoGames::ZLSDK;
namespace P = Corvane::Platform;
using P::JavaValue;
using P::RecordingJavaBridge;

// Entries are added in the order given, which the encoding tests rely on: "z" before "a" must come
// out that way.
TextDict Dict(std::initializer_list<std::pair<std::string, std::string>> entries) {
    TextDict d;
    for (auto& [k, v] : entries) d.Add(k, v);
    return d;
}

// The value is itself JSON text carried as a string, so it is encoded twice: the id "x" with the
// value {"n":1} gives {"identifier":"x","value":"{\"n\":1}"}.
std::string Envelope(const std::string& id, const std::string& value) {
    Json e = Json::object();
    e["identifier"] = id;
    e["value"] = value;
    return e.dump();
}

class SdkFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        P::JavaBridge::SetCurrent(java);
    }
    void TearDown() override { P::ResetAllStatics(); }

    // The one Java call made since the last check.
    RecordingJavaBridge::Record OnlyCall() {
        auto calls = java->Calls();
        // Clearing here is what lets a test call this helper after each facade call and see just
        // the newest one.
        java->ClearCalls();
        std::vector<RecordingJavaBridge::Record> made;
        // Constructor and static calls are skipped, so wrappers created on first use do not
        // disturb the count.
        for (auto& c : calls)
            if (c.Kind == RecordingJavaBridge::CallKind::Call) made.push_back(c);
        EXPECT_EQ(made.size(), 1u);
        // EXPECT does not stop the test, so an empty record is returned instead of reading past an
        // empty vector.
        return made.empty() ? RecordingJavaBridge::Record{} : made[0];
    }

    std::shared_ptr<RecordingJavaBridge> java = std::make_shared<RecordingJavaBridge>();
};

TEST_F(SdkFacadeTest, ArgumentsAreEncodedToTheirExactText) {
    auto sdk = DravSDK::Instance();
    Callback<std::string> ignore = [](const Result<std::string>&) {};
    // Only the first Java argument is compared; the next test checks whole argument lists.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string method;
        JavaValue first;
    };
    // An absent dictionary becomes "null" and an empty one "{}". Enums travel as their integer
    // values, inside a JSON list as [7,12] or directly as an int argument, as with 5 for the guest
    // channel. The quote in p"1 has to come out escaped.
    const std::vector<Case> cases = {
        {"product ids in order", [] { ZLSDKPayment::GetProducts({"gem_10", "gem_2"}, {}); }, "getProducts",
         JavaValue(R"(["gem_10","gem_2"])")},
        {"purchase info", [&] { ZLSDKPayment::Purchase(Dict({{"z", "1"}, {"a", "2"}}), ignore); }, "purchase",
         JavaValue(R"({"z":"1","a":"2"})")},
        {"empty dictionary", [&] { sdk->ShowCustomerSupport(TextDict{}, ignore); }, "showCustomerSupport",
         JavaValue("{}")},
        {"absent dictionary", [&] { sdk->AIHelpSetUser(std::nullopt); }, "aiHelpSetUser", JavaValue("null")},
        {"video ad placement object",
         [&] { sdk->IronSourceShowVideoAd("p\"1", "true"); }, "ironSourceShowVideoAd",
         JavaValue(R"({"placementName":"p\"1","isTrackNetworkState":"true"})")},
        {"ad networks as integers", [&] { sdk->IronSourceSetMetaData({AdNetwork::Meta, AdNetwork::KilnAds}); },
         "ironSourceSetMetaData", JavaValue("[7,12]")},
        {"permissions", [&] { sdk->RequestPermission({"camera"}, ignore); }, "requestPermission",
         JavaValue(R"(["camera"])")},
        {"guest login channel", [&] { sdk->DirectLogin(LoginChannel::Guest, {}); }, "directLogin",
         JavaValue(std::int32_t{5})},
        {"extra data keeps insertion order",
         [] { ZLSDKAnalytics::RegSplashScreen(Dict({{"z", "1"}, {"a", "2"}})); }, "regSplashScreen",
         JavaValue(R"({"z":"1","a":"2"})")},
        {"custom event platforms",
         [] { ZLSDKAnalytics::SendCustomEvent("e", TextDict{}, {{ZLSDKAnalyticsProvider::Firebase, "g"}}); },
         "sendCustomEvent", JavaValue("e")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        java->ClearCalls();
        c.call();
        auto call = OnlyCall();
        EXPECT_EQ(call.Member, c.method);
        // An ASSERT, because the next line reads the first element.
        ASSERT_FALSE(call.Args.empty());
        EXPECT_EQ(call.Args[0], c.first);
    }
}

TEST_F(SdkFacadeTest, AnalyticsArgumentsKeepTheirPlaces) {
    ZLSDKAnalytics::SendCustomEvent("e", Dict({{"k", "v"}}), {{ZLSDKAnalyticsProvider::Firebase, "g"}});
    EXPECT_EQ(OnlyCall().Args, (P::JavaArgs{JavaValue("e"), JavaValue(R"({"k":"v"})"),
                                            JavaValue(R"([{"Provider":1,"Prefix":"g"}])")}));
    // The enum goes over as the int 2 and the amount stays a double, with no text conversion; the
    // absent dictionary becomes "null".
    ZLSDKAnalytics::MiscAdRevenue("applovin", ZLSDKAdRevenueMediationNetwork::IronSource, 0.0025, "USD", std::nullopt);
    EXPECT_EQ(OnlyCall().Args, (P::JavaArgs{JavaValue("applovin"), JavaValue(std::int32_t{2}), JavaValue(0.0025),
                                            JavaValue("USD"), JavaValue("null")}));
    ZLSDKAnalytics::MiscConfigAnalytics("r1", "Name");
    EXPECT_EQ(OnlyCall().Args, (P::JavaArgs{JavaValue("r1"), JavaValue("Name")}));
    // Here the currency comes before the amount, the reverse of MiscAdRevenue above, so swapping
    // the two would only show up in a comparison of the full list.
    DravSDK::Instance()->AppsFlyerAdRevenue("net", MediationNetwork::ApplovinMax, "EUR", 1.5, TextDict{});
    EXPECT_EQ(OnlyCall().Args, (P::JavaArgs{JavaValue("net"), JavaValue(std::int32_t{3}), JavaValue("EUR"),
                                            JavaValue(1.5), JavaValue("{}")}));
}

TEST_F(SdkFacadeTest, BadTextFailsBeforeAnythingIsRegistered) {
    auto sdk = DravSDK::Instance();
    int calls = 0;
    // The byte 0xFF cannot occur in UTF-8, so encoding throws. Encoding has to come before
    // registration, or the callback would stay pending for a call that was never made.
    EXPECT_THROW(sdk->ShowCustomerSupport(Dict({{"name", "\xff"}}), [&](const Result<std::string>&) { ++calls; }),
                 P::FormatException);
    EXPECT_EQ(DravAPI::PendingCount(), 0u);
    EXPECT_EQ(calls, 0);
}

TEST_F(SdkFacadeTest, AnswersRouteThroughTheReceiverMessages) {
    auto sdk = DravSDK::Instance();
    std::optional<Result<DravUserInfo>> login;
    sdk->AutoLogin([&](const Result<DravUserInfo>& r) { login = r; });
    std::string id = OnlyCall().Args.back().Text();
    // The receiver is addressed by object name and method name, and the id in the envelope picks
    // the callback.
    P::EngineMessages::Post("DravSDK", "OnApiOk", Envelope(id, R"({"userId":"77"})"));
    EXPECT_FALSE(login) << "delivered on the next frame only";
    P::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(login);
    ASSERT_TRUE(login->IsSuccess());
    EXPECT_EQ(login->value.UserId(), "77");
    // Delivery removes the entry, so a login callback is not kept after its answer.
    EXPECT_FALSE(DravAPI::IsPending(id));
}

TEST_F(SdkFacadeTest, BadMessagesAreLoggedWithoutTheirTextAndThePumpGoesOn) {
    auto sdk = DravSDK::Instance();
    std::optional<Result<std::string>> translated;
    sdk->GoogleTranslate("hola", [&](const Result<std::string>& r) { translated = r; });
    std::string id = OnlyCall().Args.back().Text();
    Corvane::Testing::ConsoleCapture console;
    // Both messages are handled in the same frame. The first cannot be parsed, and its exception
    // must not keep the second from reaching its callback.
    P::EngineMessages::Post("DravSDK", "OnApiOk", "{not json secret-token");
    // An error value of JSON null still counts as a failure, with code 0 and an empty message.
    P::EngineMessages::Post("DravSDK", "OnApiError", Envelope(id, "null"));
    P::FrameLoop::Step(1.0f / 60);
    ASSERT_TRUE(translated);
    ASSERT_TRUE(translated->IsFailure());
    EXPECT_EQ(translated->error.Code(), 0);
    EXPECT_EQ(translated->error.Message(), "");
    auto errors = console.Texts(P::LogType::Error);
    ASSERT_EQ(errors.size(), 1u);
    // The log names the target and the exception type only. Message text may hold private data, so
    // the loop below looks for it in lines of every level.
    EXPECT_EQ(errors[0], "DravSDK.OnApiOk: the message could not be handled (FormatException)");
    for (auto& line : console.Lines()) EXPECT_EQ(line.text.find("secret-token"), std::string::npos) << line.text;
}

TEST_F(SdkFacadeTest, AnswerWithoutReceiverStaysPending) {
    std::optional<Result<std::string>> answer;
    // This facade does not go through DravSDK::Instance(), so no object named "DravSDK" exists to
    // take the message. The answer is lost, and the entry stays registered after the frame.
    ZLSDKPayment::CheckReward([&](const Result<std::string>& r) { answer = r; });
    std::string id = OnlyCall().Args.back().Text();
    P::EngineMessages::Post("DravSDK", "OnApiOk", Envelope(id, "\"ok\""));
    P::FrameLoop::Step(1.0f / 60);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(DravAPI::IsPending(id));
    EXPECT_FALSE(P::SceneObject::Find("DravSDK")) << "the facades never make the receiver";
}

TEST_F(SdkFacadeTest, ReceiverIsOneObjectAndIsRemadeAfterDestruction) {
    auto first = DravSDK::Instance();
    EXPECT_EQ(DravSDK::Instance().Get(), first.Get());
    auto other = P::SceneObject::Create("Other");
    // The component goes onto an object of its own while the first receiver is alive. After a
    // frame that whole object is gone, and Instance() still returns the first.
    other->AddComponent<DravSDK>();
    P::FrameLoop::Step(1.0f / 60);
    EXPECT_FALSE(other) << "a second receiver destroys its own object";
    EXPECT_EQ(DravSDK::Instance().Get(), first.Get());
    // The handle turns false once the frame has passed, and the next Instance() makes a new
    // receiver under the same name, which messages need to find it.
    P::SceneObject::Destroy(first->GetSceneObject());
    P::FrameLoop::Step(1.0f / 60);
    EXPECT_FALSE(first);
    auto again = DravSDK::Instance();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetSceneObject()->Name(), "DravSDK");
}

TEST_F(SdkFacadeTest, FailedJavaCallLeavesNoRegistration) {
    // Makes the recorded Java method throw, so the failure arises inside the bridge call, after
    // the arguments were accepted.
    java->Throw(AndroidInterface::kWrapperClasses[0], "showFormLogin", "java.lang.RuntimeException: boom");
    EXPECT_THROW(DravSDK::Instance()->ShowFormLogin({}), P::JavaException);
    EXPECT_EQ(DravAPI::PendingCount(), 0u);
}

TEST_F(SdkFacadeTest, DeleteAccountFailsBeforeReturning) {
    std::optional<Result<std::string>> answer;
    DravSDK::Instance()->DeleteAccount([&](const Result<std::string>& r) { answer = r; });
    // No frame is stepped before this check: the callback runs inside DeleteAccount itself, so
    // callers must have their state ready before the call.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->error.Code(), 404);
}

}  // namespace

namespace {
// The dictionary encoder writes JSON itself; the JSON library is its oracle.
TEST(DictionaryEncoding, WritesWhatTheJsonLibraryWrites) {
    // Covers the short escapes, other control characters, 0x7F, UTF-8 of two to four bytes and a
    // slash. The text with the NUL states its length of 12, since a plain literal would end at the
    // NUL.
    const std::string texts[] = {
        "plain", "", "quote \" and backslash \\", "controls \b\f\n\r\t \x01\x1f and \x7f",
        "\xC3\xA9\xE4\xB8\x8D\xF0\x9F\x98\x80", std::string("nul \0 inside", 12), "/slash/ stays",
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(testing::PrintToString(t));
        Drav::DravSDK::TextDict d;
        // The text serves as key and as value, so both are checked for escaping. Comparing whole
        // dumps needs a Json type that keeps insertion order: a sorted one would put "k" before
        // "plain".
        d.Add(t, t);
        d.Add("k", t);
        Drav::DravSDK::Json oracle = Drav::DravSDK::Json::object();
        oracle[t] = t;
        oracle["k"] = t;
        EXPECT_EQ(Drav::DravSDK::EncodeDictionary(d), oracle.dump());
    }
    // A two-byte sequence cut short, an encoded surrogate, and a byte UTF-8 never uses. They share
    // one error message, which does not repeat the text.
    for (const char* bad : {"\xC3", "\xED\xA0\x80", "\xFF"}) {
        Drav::DravSDK::TextDict d;
        d.Add("k", bad);
        EXPECT_THAT([&] { Drav::DravSDK::EncodeDictionary(d); },
                    Corvane::Testing::ThrowsExactly<Corvane::Platform::FormatException>("A text to encode is not valid UTF-8."));
    }
}
}  // namespace
