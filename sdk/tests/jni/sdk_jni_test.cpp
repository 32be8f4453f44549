// The Java side on a real JVM, started once in this process with
// -Xcheck:jni: the bridge contract on the JNI backend, the whole call table
// through the stand-in wrapper classes, answers coming back through the
// engine messenger (from Java threads too), and the failure modes. The
// program fails when the JVM reports a JNI misuse ("WARNING in native
// method").
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <mutex>

#include "platform/base/statics.h"
#include "platform/java/engine_messages.h"
#include "platform/java/jni/java_jni_bridge.h"
#include "platform/java/tests/java_bridge_contract.h"
#include "platform/loop/frame_loop.h"
#include "sdk/android_interface.h"
#include "sdk/drav_sdk.h"
#include "sdk/rewarded_ad_mgr.h"
#include "sdk/tests/java_contract.h"
#include "sdk/zlsdk_facades.h"
#include "testing/poll.h"
#include "testing/throws.h"

namespace {

namespace P = Corvane::Platform;
using namespace Drav::DravSDK;
using namespace Drav::DravSDK::Testing;
using Corvane::Testing::ThrowsExactly;
using P::JavaValue;

constexpr const char* kStub = "com.corvane.sdkstub.WireStub";
constexpr const char* kWarning = "WARNING in native method";

// Guards g_output and g_divertOutput, which both the output hook and the tests touch. The mutex is
// not recursive, so no code may print through the JVM while holding it.
std::mutex g_outputLock;
std::string g_output;
bool g_divertOutput = false;  // while the test of the check itself provokes a warning
// Set once by Jvm::SetUp and shared by the tests below, so state kept on the Java side carries
// over from one test to the next unless it is reset.
std::shared_ptr<P::JniJavaBridge> g_java;

// Returns a copy, so the lock is already free again while the caller searches or prints the text.
std::string JvmOutput() {
    std::lock_guard g(g_outputLock);
    return g_output;
}

class Jvm : public ::testing::Environment {
public:
    void SetUp() override {
        P::JvmOptions options;
        std::string path = CORVANE_SDK_CLASS_PATH;
        // Splits at each colon. The min turns npos into the end of the text, and start then moves
        // past size, which ends the loop: "a:b" gives [0,1) and [2,3), then start is 4 > 3.
        // Because of the <=, an empty path or a trailing colon yields one empty entry.
        for (std::size_t start = 0, end; start <= path.size(); start = end + 1) {
            end = std::min(path.find(':', start), path.size());
            options.classPath.push_back(path.substr(start, end - start));
        }
        options.options = {"-Xcheck:jni"};
        // Diverted text is still appended to g_output; only the echo to stderr is left out.
        options.output = [](const std::string& text) {
            std::lock_guard g(g_outputLock);
            g_output += text;
            if (!g_divertOutput) std::fputs(text.c_str(), stderr);
        };
        g_java = P::JniJavaBridge::StartVm(options);
    }
    // Runs after the last test, so a misuse provoked by any of them fails the program, even where
    // the test itself passed.
    void TearDown() override {
        EXPECT_EQ(JvmOutput().find(kWarning), std::string::npos) << "the JVM reported JNI misuse:\n" << JvmOutput();
    }
};
// googletest takes ownership of the environment. The variable exists only so that the registration
// runs during static initialisation, before the tests start.
[[maybe_unused]] ::testing::Environment* const kJvm = ::testing::AddGlobalTestEnvironment(new Jvm);

// The check this program relies on: a JNI misuse is reported through the
// output hook. The provoked report is taken out again.
TEST(JniCheck, AMisuseIsReportedThroughTheOutputHook) {
    JNIEnv* env = g_java->Env();
    std::string before = JvmOutput();
    {
        // The inner block frees the lock before the JNI calls. The hook takes the same mutex when
        // the JVM prints, so holding it across them could deadlock.
        std::lock_guard g(g_outputLock);
        g_divertOutput = true;
    }
    jclass failure = env->FindClass("java/lang/IllegalStateException");
    env->ThrowNew(failure, "provoked");
    // FindClass is not among the few JNI functions allowed while an exception is pending, and that
    // is what -Xcheck:jni reports. The exception is cleared right after, so that later calls on
    // this thread do not start with it pending.
    jclass again = env->FindClass("java/lang/Object");  // a call with the exception pending
    env->ExceptionClear();
    if (again) env->DeleteLocalRef(again);
    env->DeleteLocalRef(failure);
    std::lock_guard g(g_outputLock);
    g_divertOutput = false;
    // The hook only appends, so the earlier text is a prefix of g_output and the rest is what was
    // provoked. Putting the earlier text back keeps Jvm::TearDown from finding this warning; the
    // lock is held throughout, so nothing can be appended in between.
    std::string provoked = g_output.substr(before.size());
    g_output = before;
    EXPECT_NE(provoked.find(kWarning), std::string::npos) << provoked;
}

// Make hands out the shared bridge instead of a new one, since a process can hold only one JVM.
struct JniBackend {
    static std::shared_ptr<P::JavaBridge> Make() { return g_java; }
    static std::string MissingClass() { return "com.example.Missing"; }
};
}  // namespace
namespace Corvane::Platform::Testing {
// The macro must be expanded in the namespace that declares the suite, so the unnamed namespace is
// closed around it and JniBackend is reached with a leading "::".
INSTANTIATE_TYPED_TEST_SUITE_P(Jni, JavaBridgeContract, ::JniBackend);
}  // namespace Corvane::Platform::Testing
namespace {

// The line the stand-in wrappers record for a call.
std::string StubLine(const std::string& method, const P::JavaArgs& args) {
    // A method f with the arguments "a" and 3 gives f("a",I:3). Quotes inside a text are not
    // escaped, and an argument of a type not handled here leaves only its comma.
    std::string line = method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) line += ",";
        const auto& v = args[i].Get();
        if (auto* s = std::get_if<std::string>(&v)) {
            line += "\"" + *s + "\"";
        } else if (auto* n = std::get_if<std::int32_t>(&v)) {
            line += "I:" + std::to_string(*n);
        } else if (auto* d = std::get_if<double>(&v)) {
            char digits[32];
            // to_chars writes the shortest digits that read back as the same double, so 2.0
            // becomes "D:2" and 1.5 becomes "D:1.5". The longest such text fits easily into 32
            // characters.
            auto end = std::to_chars(digits, digits + sizeof digits, *d).ptr;
            line += "D:" + std::string(digits, end);
        } else if (auto* texts = std::get_if<std::vector<std::string>>(&v)) {
            line += "[";
            for (std::size_t k = 0; k < texts->size(); ++k) line += (k ? ",\"" : "\"") + (*texts)[k] + "\"";
            line += "]";
        }
    }
    return line + ")";
}

class JniSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        P::JavaBridge::SetCurrent(g_java);
        // The stub's record lives in the JVM and outlasts a test, so resetting the C++ statics is
        // not enough: the exact comparison of StubCalls() needs an empty record to start from.
        g_java->CallStatic(kStub, "reset", "()V", {});
    }
    void TearDown() override { P::ResetAllStatics(); }

    static std::string LastCall() { return g_java->CallStatic(kStub, "lastCall", "()Ljava/lang/String;", {}).Text(); }
    static std::vector<std::string> StubCalls() {
        auto v = g_java->CallStatic(kStub, "calls", "()[Ljava/lang/String;", {});
        return std::get<std::vector<std::string>>(v.Get());
    }
    static void AnswerWith(const std::string& method, const std::string& envelopeMethod, const std::string& value,
                           std::int32_t answers, bool fromNewThread) {
        // The descriptor must match the argument list in order and type: three texts, an int (I)
        // and a boolean (Z).
        g_java->CallStatic(kStub, "answerWith", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IZ)V",
                           {method, envelopeMethod, value, answers, fromNewThread});
    }
    // Pumps the engine's queue until `count` answers came, or the deadline passed.
    static bool PumpUntil(const std::function<bool()>& done) {
        return Corvane::Testing::PollUntil(done, Corvane::Testing::kPollDeadline, [] { P::FrameLoop::Step(1.0f / 60); });
    }
};

TEST_F(JniSdkTest, EveryRowOfTheCallTableReachesItsJavaMethodWithItsArguments) {
    AndroidInterface android;
    // Pins the size of the table, so a row that gets lost cannot go unnoticed by the loop below.
    ASSERT_EQ(Contract().size(), 101u);
    for (const auto& row : Contract()) {
        SCOPED_TRACE(row.operation);
        row.invoke(android);
        EXPECT_EQ(LastCall(), StubLine(row.method, row.args));
    }
    EXPECT_EQ(android.GetDeviceId(), "stub-getDeviceId");
    Corvane::MetaAdsSettings::SetDataProcessingOptions({"LDU"}, 0, 0);
    EXPECT_EQ(LastCall(), "setDataProcessingOptions([\"LDU\"],I:0,I:0)");
}

TEST_F(JniSdkTest, WrappersAreMadeOnceInTableOrder) {
    AndroidInterface first;
    AndroidInterface second;
    std::vector<std::string> expected;
    // Only the simple class name is recorded, so "a.b.C" is expected as "new C()". Each entry
    // needs a dot, because strrchr returns null without one. The second AndroidInterface must add
    // no lines.
    for (const char* c : AndroidInterface::kWrapperClasses)
        expected.push_back(std::string("new ") + (std::strrchr(c, '.') + 1) + "()");
    EXPECT_EQ(StubCalls(), expected);
}

TEST_F(JniSdkTest, AnswersComeBackThroughTheMessengerAndTheQueue) {
    std::optional<Result<DravUserInfo>> user;
    DravSDK::Instance()->AutoLogin([&](const Result<DravUserInfo>& r) { user = r; });
    EXPECT_FALSE(user) << "answers wait for the frame";
    ASSERT_TRUE(PumpUntil([&] { return user.has_value(); }));
    ASSERT_TRUE(user->IsSuccess());
    EXPECT_EQ(user->value.UserId(), "stub-user");
    EXPECT_EQ(user->value.LoginChannel(), LoginChannel::Guest);
    EXPECT_EQ(DravAPI::PendingCount(), 0u);
}

TEST_F(JniSdkTest, AnswersFromJavaThreadsArriveWholeAndInOrder) {
    // A 4-byte character each way: through the call's argument and in the answer.
    const std::string smile = "\xF0\x9F\x98\x80";
    AnswerWith("getProducts", "OnApiOk",
               R"({"products":[{"itemId":"gem_)" + smile + R"(","displayPrice":"G\u00e9m )" + smile + R"("}]})", 1, true);
    // One call gets three answers here, so its registration has to survive the first two; the test
    // waits for rewarded to reach 3.
    AnswerWith("showRewardedVideo", "OnApiOk", R"({"status":1})", 3, true);
    AnswerWith("translate", "OnApiError", R"({"code":7,"message":"no )" + smile + R"("})", 1, true);

    std::optional<Result<ZelvoGames::ZLSDK::ZLSDKPaymentProducts>> products;
    ZelvoGames::ZLSDK::ZLSDKPayment::GetProducts({"gem_" + smile}, [&](const auto& r) { products = r; });
    // The recorded line does not escape quotes, so the JSON list shows up bare. The closing part
    // of the prefix shows that a second text argument follows it.
    EXPECT_THAT(LastCall(), testing::StartsWith("getProducts(\"[\"gem_" + smile + "\"]\",\""));
    int rewarded = 0;
    ZelvoGames::ZLSDK::ZLSDKMetaAds::ShowRewardedVideo("p", "u", "c", [&](const auto& r) { rewarded += r.IsSuccess(); });
    std::optional<Result<std::string>> translated;
    DravSDK::Instance()->GoogleTranslate("x", [&](const Result<std::string>& r) { translated = r; });

    ASSERT_TRUE(PumpUntil([&] { return products && rewarded == 3 && translated; }));
    ASSERT_TRUE(products->IsSuccess());
    ASSERT_EQ(products->value.Products().size(), 1u);
    EXPECT_EQ(products->value.Products()[0].ItemId(), "gem_" + smile);
    EXPECT_EQ(products->value.Products()[0].DisplayPrice(), "G\xC3\xA9m " + smile);
    ASSERT_FALSE(translated->IsSuccess());
    EXPECT_EQ(translated->error.Code(), 7);
    EXPECT_EQ(translated->error.Message(), "no " + smile);
    EXPECT_EQ(DravAPI::PendingCount(), 0u) << "the last answer of the \"dnr-\" series removes its entry";
}

TEST_F(JniSdkTest, AJavaThrowReachesTheCallerWithItsTextAndLeavesNothingRegistered) {
    g_java->CallStatic(kStub, "throwFrom", "(Ljava/lang/String;Ljava/lang/String;)V", {"autoLogin", "not ready"});
    EXPECT_THAT([] { DravSDK::Instance()->AutoLogin([](const Result<DravUserInfo>&) {}); },
                ThrowsExactly<P::JavaException>("java.lang.IllegalStateException: not ready"));
    // The throw comes after the callback was handed over; an entry left behind would wait for an
    // answer that never arrives.
    EXPECT_EQ(DravAPI::PendingCount(), 0u);
}

TEST_F(JniSdkTest, AWrongDescriptorOrAMissingWrapperIsAJavaError) {
    AndroidInterface android;
    auto wrapper = g_java->NewObject(kDravSDKLoginWrapper, "()V", {});
    // The method exists, but JNI looks it up by name and descriptor together, so "(I)V" finds
    // nothing.
    EXPECT_THAT([&] { g_java->Call(wrapper, "autoLogin", "(I)V", {std::int32_t{1}}); },
                ThrowsExactly<P::JavaException>(
                    "java.lang.NoSuchMethodError: Lcom/zelvo/dravsdk_kiln_wrapper/DravSDKLoginWrapper;.autoLogin(I)V"));
    EXPECT_THAT([&] { g_java->NewObject("com.zelvo.dravsdk_kiln_wrapper.Missing", "()V", {}); },
                ThrowsExactly<P::JavaException>(testing::StartsWith("java.lang.NoClassDefFoundError: ")));
}

}  // namespace
