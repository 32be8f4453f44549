#include "tools/sdk_probe/sdk_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/base/statics.h"
#include "platform/java/java_recording_bridge.h"
#include "testing/program_lines.h"
#include "testing/temp_folder.h"

namespace {

namespace P = Corvane::Platform;
using Corvane::Tools::SdkProbe;

// Requests in process, on the recording backend (which never answers by itself).
class SdkProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        P::ResetAllStatics();
        P::JavaBridge::SetCurrent(java);
    }
    void TearDown() override { P::ResetAllStatics(); }
    std::vector<std::string> Run(const std::string& request) {
        lines.clear();
        probe.HandleLine(request);
        return lines;
    }

    std::shared_ptr<P::RecordingJavaBridge> java = std::make_shared<P::RecordingJavaBridge>();
    std::vector<std::string> lines;
    SdkProbe probe{[this](const std::string& line) { lines.push_back(line); }, std::chrono::milliseconds(0)};
};

TEST_F(SdkProbeTest, BadRequestsAreAnsweredAndTheProbeGoesOn) {
    struct Case {
        const char* why;
        const char* request;
        const char* answer;
    };
    const Case cases[] = {
        {"not JSON", "DravSDK.AutoLogin", R"({"error":{"type":"FormatException","message":"A request is a JSON object."}})"},
        {"no call", R"({"id":1})", R"({"id":1,"error":{"type":"FormatException","message":"A request names its call as text."}})"},
        {"unknown call", R"({"id":2,"call":"DravSDK.Nothing"})",
         R"({"id":2,"call":"DravSDK.Nothing","error":{"type":"KeyNotFoundException","message":"Unknown call: DravSDK.Nothing"}})"},
        {"too few arguments", R"({"call":"DravSDK.ShowWebView"})",
         R"({"call":"DravSDK.ShowWebView","error":{"type":"FormatException","message":"The call takes 1 arguments in an array."}})"},
        {"a number for a text", R"({"call":"DravSDK.ShowWebView","args":[7]})",
         R"({"call":"DravSDK.ShowWebView","error":{"type":"FormatException","message":"A text was expected."}})"},
        {"the registry answers at once", R"({"id":"d","call":"DravSDK.DeleteAccount"})",
         R"({"id":"d","call":"DravSDK.DeleteAccount","ok":false,"error":{"code":404,"message":"This feature is not supported!"}})"},
        {"no answer within the wait", R"({"call":"DravSDK.AutoLogin"})", R"({"call":"DravSDK.AutoLogin","pending":true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Run(c.request), std::vector<std::string>{c.answer});
    }
}

TEST_F(SdkProbeTest, CallsWithoutAnswerSayDoneAndSendTheirArgumentsAsTheFacadeEncodesThem) {
    EXPECT_EQ(Run(R"({"id":3,"call":"ZLSDKAnalytics.NruJoinedServer","args":["s1",{"z":"1","a":"2"}]})"),
              std::vector<std::string>{R"({"id":3,"call":"ZLSDKAnalytics.NruJoinedServer","done":true})"});
    auto calls = java->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Member, "nruJoinedServer");
    EXPECT_EQ(calls.back().Args, (P::JavaArgs{"s1", R"({"z":"1","a":"2"})"}));
    Run(R"({"call":"ZLSDKAnalytics.NruAgreeAllTerm","args":[null]})");
    EXPECT_EQ(java->Calls().back().Args, (P::JavaArgs{"null"}));
}

TEST_F(SdkProbeTest, AJavaErrorIsAnsweredWithItsKindAndText) {
    java->Throw("com.zelvo.dravsdk_kiln_wrapper.DravSDKUtilsWrapper", "getCountry", "java.lang.SecurityException: no");
    EXPECT_EQ(Run(R"({"call":"DravSDK.GetCountry"})"),
              std::vector<std::string>{
                  R"({"call":"DravSDK.GetCountry","error":{"type":"JavaException","message":"java.lang.SecurityException: no"}})"});
}

#ifdef PROBE_PATH
// The program on a real JVM with the stand-in wrapper classes.
TEST(SdkProbeProgram, RunsRequestsAgainstTheJvmLineByLine) {
    Corvane::Testing::TempFolder folder;
    const auto jvmOutput = folder.Path() / "jvm.txt";
    // The JVM's messages go to a file of their own (the runner drops standard
    // error). Under AddressSanitizer the JDK's own allocations, still held at
    // exit, are no leaks of ours.
    const std::string program = std::string("{ LSAN_OPTIONS=suppressions='") + PROBE_LEAK_SUPPRESSIONS + "' " +
                                PROBE_PATH + " --class-path '" + PROBE_CLASS_PATH +
                                "' --java-option -Xcheck:jni --wait-ms 20000 2>'" + jvmOutput.string() + "'; }";
    auto out = Corvane::Testing::RunProgramLines(program, {
        R"({"id":1,"call":"DravSDK.AutoLogin"})",
        "",
        R"({"id":2,"call":"DravSDK.GetDeviceId"})",
        "not json",
        R"({"id":3,"call":"ZLSDKPayment.GetProducts","args":[["gem_)" "\xF0\x9F\x98\x80" R"("]]})",
    });
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_EQ(out.lines, (std::vector<std::string>{
        R"({"id":1,"call":"DravSDK.AutoLogin","ok":true,"value":{"UserId":"stub-user","OpenId":"","DisplayName":"Stub Player","LoginChannel":5,"SessionId":"<redacted>","SocialId":"","Oauthen":"<redacted>","LastUpdateSession":0.0,"ProtectedStatus":false,"Email":"<redacted>","LoginChannelString":""}})",
        R"({"id":2,"call":"DravSDK.GetDeviceId","result":"stub-getDeviceId"})",
        R"({"error":{"type":"FormatException","message":"A request is a JSON object."}})",
        R"({"id":3,"call":"ZLSDKPayment.GetProducts","ok":true,"value":{"Products":[]}})",
    }));
    std::ifstream errors(jvmOutput);
    std::string jvm((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(jvm.find("WARNING in native method"), std::string::npos) << jvm;
}
#endif

}  // namespace
