/*
 * Runs AndroidInterface against a recording Java bridge and checks which Java calls come out, and
 * what happens to callback registrations when a call is skipped, refused or throws. The fixture
 * installs the bridge. Constructing an AndroidInterface leaves wrapper constructions in the
 * bridge's log, so tests that care only about operations clear the log afterwards. The sweep over
 * operations takes its rows from Contract(), and the same rows are run on DefaultInterface, which
 * must reach neither Java nor a registration.
 */
#include "sdk/android_interface.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/java/java_recording_bridge.h"
#include "sdk/drav_api.h"
#include "sdk/tests/java_contract.h"
#include "testing/console_capture.h"
#include "testing/throws.h"

namespace {

using namespace Drav::DravSDK;
namespace P = Corvane::Platform;
using P::JavaValue;
using P::RecordingJavaBridge;
using namespace Drav::DravSDK::Testing;

class AndroidInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Wrappers outlive the AndroidInterface that made them, so those of an earlier test have
        // to go before this test's bridge is put in.
        P::ResetAllStatics();
        P::JavaBridge::SetCurrent(java);
    }
    void TearDown() override { P::ResetAllStatics(); }

    // The callback writes through a reference, so answer must live as long as the registration can
    // still be answered. An empty optional means not answered, as distinct from answered with a
    // failure.
    std::string Register(std::optional<Result<Unit>>& answer) {
        return DravAPI::AddAction(FlattenAction::UnitFlatten([&answer](const Result<Unit>& r) { answer = r; }));
    }

    std::shared_ptr<RecordingJavaBridge> java = std::make_shared<RecordingJavaBridge>();
};

TEST_F(AndroidInterfaceTest, EveryOperationCallsItsWrapperMethodWithTheContractArguments) {
    AndroidInterface android;
    ASSERT_EQ(Contract().size(), 101u);  // every operation but the two account deletions
    for (const auto& row : Contract()) {
        SCOPED_TRACE(row.operation);
        // Drops the nine wrapper constructions on the first pass and the previous row's call on
        // later ones, so the log holds this row's call alone.
        java->ClearCalls();
        row.invoke(android);
        auto calls = java->Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Kind, RecordingJavaBridge::CallKind::Call);
        EXPECT_EQ(calls[0].ClassName, row.className);
        EXPECT_EQ(calls[0].Member, row.method);
        EXPECT_EQ(calls[0].Descriptor, row.descriptor);
        EXPECT_EQ(calls[0].Args, row.args);
    }
}

TEST_F(AndroidInterfaceTest, WrappersAreMadeOnceInTableOrder) {
    AndroidInterface first;
    // The nine calls counted below are the total for both instances, which shows that the second
    // reuses what the first made.
    AndroidInterface second;
    auto calls = java->Calls();
    ASSERT_EQ(calls.size(), 9u);
    const std::string expected[] = {kDravSDKLoginWrapper,  kDravSDKAnalyticsWrapper, kDravSDKPaymentWrapper,
                                    kZLSDKMetaAdsWrapper,  kDravSDKSocialWrapper,    kDravSDKCSWrapper,
                                    kDravSDKUXWrapper,     kDravSDKEngageWrapper,    kDravSDKUtilsWrapper};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].Kind, RecordingJavaBridge::CallKind::NewObject);
        EXPECT_EQ(calls[i].ClassName, expected[i]);
        EXPECT_EQ(calls[i].Descriptor, "()V");
        EXPECT_TRUE(calls[i].Args.empty());
    }
}

TEST_F(AndroidInterfaceTest, MissingWrapperClassFailsEveryConstruction) {
    java->SetMissingClass(kDravSDKSocialWrapper);
    EXPECT_THROW(AndroidInterface(), P::JavaException);
    // Empties the log of the first attempt, so a call seen below could come only from the second.
    java->ClearCalls();
    EXPECT_THROW(AndroidInterface(), P::JavaException);
    EXPECT_TRUE(java->Calls().empty()) << "the failure is kept, not retried";
}

TEST_F(AndroidInterfaceTest, NotPlayingSkipsCallsButNotGetters) {
    AndroidInterface android;
    java->ClearCalls();
    java->Answer(kDravSDKUtilsWrapper, "getDeviceId", JavaValue("device-7"));
    // While not playing, DeleteAccount does not even give its usual immediate 404; both
    // registrations stay pending.
    P::Application::SetPlaying(false);
    std::optional<Result<Unit>> answer;
    std::string login = Register(answer);
    std::string deletion = Register(answer);
    android.ShowFormLogin(login);
    android.DeleteAccount(deletion);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(DravAPI::IsPending(login));
    EXPECT_TRUE(DravAPI::IsPending(deletion));
    EXPECT_EQ(android.GetDeviceId(), "device-7");
    auto calls = java->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Member, "getDeviceId");
}

TEST_F(AndroidInterfaceTest, AccountDeletionAnswersNotSupportedAtOnce) {
    AndroidInterface android;
    java->ClearCalls();
    // These point to NativeInterface members, so each call is dispatched to the Android override.
    for (auto op : {&NativeInterface::DeleteAccount, &NativeInterface::DeleteAccountEnabled}) {
        std::optional<Result<Unit>> answer;
        std::string id = Register(answer);
        (android.*op)(id);
        ASSERT_TRUE(answer);
        ASSERT_FALSE(answer->IsSuccess());
        EXPECT_EQ(answer->error.Code(), 404);
        EXPECT_EQ(answer->error.Message(), "This feature is not supported!");
        EXPECT_FALSE(DravAPI::IsPending(id));
    }
    EXPECT_TRUE(java->Calls().empty());
}

TEST_F(AndroidInterfaceTest, JavaErrorErasesTheRegistrationAndReachesTheCaller) {
    AndroidInterface android;
    java->Throw(kDravSDKLoginWrapper, "autoLogin", "java.lang.IllegalStateException: not ready");
    java->Throw(kDravSDKLoginWrapper, "logout", "java.lang.IllegalStateException: not ready");
    std::optional<Result<Unit>> answer;
    std::string id = Register(answer);
    std::string kept = Register(answer);
    // The marker would keep the entry after an ordinary answer, but not after a throw. The entry
    // is found under the bare identifier, and the second registration is left alone.
    EXPECT_THROW(android.AutoLogin("dnr-" + id), P::JavaException);
    EXPECT_FALSE(DravAPI::IsPending(id));
    EXPECT_TRUE(DravAPI::IsPending(kept));
    // Logout carries no identifier, so there is no registration to erase and kept stays pending.
    EXPECT_THROW(android.Logout(), P::JavaException);
    EXPECT_FALSE(answer);
}

TEST_F(AndroidInterfaceTest, DefaultInterfaceLogsAndAnswersNothing) {
    DefaultInterface fallback;
    Corvane::Testing::ConsoleCapture console;
    std::optional<Result<Unit>> answer;
    std::string id = Register(answer);
    fallback.ShowFormLogin(id);
    fallback.DeleteAccount(id);
    // The rows pass kId, which is not registered here; the two calls above use the live
    // registration.
    for (const auto& row : Contract()) row.invoke(fallback);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(DravAPI::IsPending(id));
    EXPECT_EQ(fallback.GetDeviceId(), "");
    EXPECT_EQ(fallback.GetCountry(), "");
    EXPECT_EQ(fallback.GetCurrentLanguage(), "");
    // 101 rows, three of them getters, plus the two calls above
    EXPECT_EQ(console.Count("This feature is not implemented."), 100);
    EXPECT_TRUE(java->Calls().empty());
}

}  // namespace
