// A facade call through the JNI backend against a bare JNI call of the same
// Java method in the same run: an analytics event (texts in) and a getter
// (text out). The stand-in wrappers run quiet, so the Java side costs next to
// nothing and the ratio shows what the runtime adds.
#include <benchmark/benchmark.h>

#include "platform/base/statics.h"
#include "platform/java/jni/java_jni_bridge.h"
#include "sdk/drav_sdk.h"
#include "sdk/zlsdk_facades.h"
#include "testing/bench_support.h"

namespace {

namespace P = Corvane::Platform;
using namespace Drav::DravSDK;

constexpr const char* kAnalytics = "com/zelvo/dravsdk_kiln_wrapper/DravSDKAnalyticsWrapper";
constexpr const char* kUtils = "com/zelvo/dravsdk_kiln_wrapper/DravSDKUtilsWrapper";
const char* const kExtra = R"({"level":"12","hero":"Kael"})";

// Starts the VM on first use and hands the same bridge to each later caller. The static shared
// pointer keeps the bridge alive between benchmarks.
P::JniJavaBridge& Java() {
    static std::shared_ptr<P::JniJavaBridge> java = [] {
        P::JvmOptions options;
        std::string path = CORVANE_SDK_CLASS_PATH;
        // Splits at the first colon: "a.jar:b.jar" gives "a.jar" and "b.jar". Without a colon,
        // find gives npos and npos + 1 wraps to 0, so both entries are the whole path.
        options.classPath = {path.substr(0, path.find(':')), path.substr(path.find(':') + 1)};
        // A committed, touched heap keeps page faults of a growing heap out of the figures.
        options.options = {"-Xms256m", "-Xmx256m", "-XX:+AlwaysPreTouch"};
        auto bridge = P::JniJavaBridge::StartVm(options);
        // The bridge is made current before the SDK receiver is created and before a facade runs,
        // since neither is handed a bridge of its own.
        P::JavaBridge::SetCurrent(bridge);
        bridge->CallStatic("com.corvane.sdkstub.WireStub", "quiet", "(Z)V", {true});
        DravSDK::Instance();
        return bridge;
    }();
    return *java;
}

// What a bare call needs, looked up once so that the loops time the call and not the lookup. env
// belongs to the thread that got it, and wrapper is a global reference the benchmark must delete.
struct Bare {
    JNIEnv* env;
    jobject wrapper;
    jmethodID method;
};

// Makes a wrapper with its no-argument constructor. FindClass wants slashes in the class name,
// where the bridge calls here use dots.
Bare BareWrapper(const char* cls, const char* method, const char* descriptor) {
    JNIEnv* env = Java().Env();
    jclass c = env->FindClass(cls);
    jobject local = env->NewObject(c, env->GetMethodID(c, "<init>", "()V"));
    // The global reference keeps the object, and with it its class, loaded after the local
    // references go; the method ID stays valid for that long.
    Bare b{env, env->NewGlobalRef(local), env->GetMethodID(c, method, descriptor)};
    env->DeleteLocalRef(local);
    env->DeleteLocalRef(c);
    return b;
}

void BM_FacadeEvent(benchmark::State& state) {
    Java();
    // Built once outside the loop, so filling the dictionary is not timed but whatever the facade
    // does with it is.
    std::optional<TextDict> extra = TextDict();
    extra->Add("level", "12");
    extra->Add("hero", "Kael");
    for (auto _ : state) ZelvoGames::ZLSDK::ZLSDKAnalytics::NruJoinedServer("server-1", extra);
}
BENCHMARK(BM_FacadeEvent);

// The bridge alone: the same call with the arguments made already.
void BM_BridgeEvent(benchmark::State& state) {
    P::JniJavaBridge& java = Java();
    // The wrapper is made once, as in the bare benchmark, so that construction stays out of the
    // ratio.
    P::JavaObject wrapper = java.NewObject("com.zelvo.dravsdk_kiln_wrapper.DravSDKAnalyticsWrapper", "()V", {});
    const P::JavaArgs args = {"server-1", kExtra};
    for (auto _ : state) java.Call(wrapper, "nruJoinedServer", "(Ljava/lang/String;Ljava/lang/String;)V", args);
}
BENCHMARK(BM_BridgeEvent);

void BM_BareEvent(benchmark::State& state) {
    Bare b = BareWrapper(kAnalytics, "nruJoinedServer", "(Ljava/lang/String;Ljava/lang/String;)V");
    for (auto _ : state) {
        // The Java strings are made on each pass because turning native text into Java text is
        // part of the cost the facade is compared with.
        jstring server = b.env->NewStringUTF("server-1");
        jstring extra = b.env->NewStringUTF(kExtra);
        b.env->CallVoidMethod(b.wrapper, b.method, server, extra);
        // A pending exception must be cleared before the next ordinary JNI call, NewStringUTF on
        // the following pass included.
        if (b.env->ExceptionCheck()) {
            b.env->ExceptionClear();
            state.SkipWithError("the Java call threw");
        }
        // The loop never returns to Java, which would free local references, so without these
        // deletes two more would pile up per pass.
        b.env->DeleteLocalRef(server);
        b.env->DeleteLocalRef(extra);
    }
    b.env->DeleteGlobalRef(b.wrapper);
}
BENCHMARK(BM_BareEvent);

void BM_FacadeGetter(benchmark::State& state) {
    Java();
    auto sdk = DravSDK::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(sdk->GetDeviceId());
}
BENCHMARK(BM_FacadeGetter);

void BM_BareGetter(benchmark::State& state) {
    Bare b = BareWrapper(kUtils, "getDeviceId", "()Ljava/lang/String;");
    for (auto _ : state) {
        auto s = static_cast<jstring>(b.env->CallObjectMethod(b.wrapper, b.method));
        // A thrown exception or a null result leaves no text to read, so the loop ends here; the
        // global reference is still deleted below.
        if (b.env->ExceptionCheck() || !s) {
            b.env->ExceptionClear();
            state.SkipWithError("the Java call failed");
            break;
        }
        const char* chars = b.env->GetStringUTFChars(s, nullptr);
        // The copy is taken before the release, after which chars may no longer be read. It also
        // matches the getter's std::string result.
        std::string text(chars);
        b.env->ReleaseStringUTFChars(s, chars);
        b.env->DeleteLocalRef(s);
        benchmark::DoNotOptimize(text);
    }
    b.env->DeleteGlobalRef(b.wrapper);
}
BENCHMARK(BM_BareGetter);

}  // namespace

int main(int argc, char** argv) {
    // Each row gives a label, the measured benchmark and its baseline. The names must match the
    // registered benchmark functions exactly.
    return Corvane::Testing::RunWithRatios(argc, argv,
                                           {{"facade event / bare JNI event (goal <= 1.5)", "BM_FacadeEvent", "BM_BareEvent"},
                                            {"bridge call alone / bare JNI event", "BM_BridgeEvent", "BM_BareEvent"},
                                            {"facade getter / bare JNI getter (goal <= 1.5)", "BM_FacadeGetter", "BM_BareGetter"}});
}
