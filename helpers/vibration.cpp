/*
 * Drives the Android vibrator service through the Java bridge. Each public operation first returns
 * early off Android, and those that need the service then call Init, which looks up the Java
 * objects once and keeps them in one shared State. Callers therefore need not call Init
 * themselves. The API level decides between VibrationEffect objects and the older vibrate
 * overloads.
 */
#include "helpers/vibration.h"

#include <string>

#include "platform/app/application.h"
#include "platform/base/statics.h"
#include "platform/java/java_bridge.h"

using Corvane::Platform::JavaBridge;
using Corvane::Platform::JavaObject;
using Corvane::Platform::JavaValue;

namespace {

struct State {
    bool initialized = false;
    JavaObject currentActivity;
    JavaObject vibrator;
    JavaObject context;
    JavaObject vibrationEffectClass;
};
// The function-local static is built on first use, so it does not depend on the order of static
// initialization.
State& S() {
    static State s;
    return s;
}
// Drops the Java objects together with the flag, so the next operation runs Init afresh.
const bool kReset = Corvane::Platform::RegisterResetHook([] { S() = State{}; });

constexpr const char* kEffectClass = "android.os.VibrationEffect";

bool OnAndroid() { return Corvane::Platform::Application::Platform() == Corvane::Platform::RuntimePlatform::Android; }
bool HasEffects() { return Vibration::AndroidVersion() >= 26; }

}  // namespace

// Reads exactly two digits: "API-33" gives 3 * 10 + 3 = 33. A single digit, as in "API-9", gives
// 0, which HasEffects treats as an old device.
int Vibration::AndroidVersion() {
    if (!OnAndroid()) return 0;
    const std::string& os = Corvane::Platform::SystemInfo::OperatingSystem();
    auto at = os.find("API-");
    if (at == std::string::npos || at + 6 > os.size()) return 0;
    char a = os[at + 4], b = os[at + 5];
    if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
    return (a - '0') * 10 + (b - '0');
}

void Vibration::Init() {
    if (!OnAndroid() || S().initialized) return;
    JavaBridge& java = JavaBridge::Current();
    State& s = S();
    s.currentActivity = java.GetStaticField(kPlayerClass, "currentActivity", "Landroid/app/Activity;").Object();
    s.vibrator = java.Call(s.currentActivity, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                           {JavaValue("vibrator")})
                     .Object();
    s.context = java.Call(s.currentActivity, "getApplicationContext", "()Landroid/content/Context;", {}).Object();
    if (HasEffects()) s.vibrationEffectClass = java.FindClass(kEffectClass);
    // Set last, so a JavaException from a lookup above leaves it false and the next call tries
    // again.
    s.initialized = true;
}

void Vibration::Vibrate(std::int64_t milliseconds) {
    if (!OnAndroid()) return;
    Init();
    JavaBridge& java = JavaBridge::Current();
    if (HasEffects()) {
        // The signature takes a long duration and an int amplitude; -1 is Android's
        // DEFAULT_AMPLITUDE.
        JavaValue effect = java.CallStatic(kEffectClass, "createOneShot", "(JI)Landroid/os/VibrationEffect;",
                                           {JavaValue(milliseconds), JavaValue(std::int32_t{-1})});
        java.Call(S().vibrator, "vibrate", "(Landroid/os/VibrationEffect;)V", {effect});
    } else {
        java.Call(S().vibrator, "vibrate", "(J)V", {JavaValue(milliseconds)});
    }
}

void Vibration::Vibrate(const std::vector<std::int64_t>& pattern, int repeat) {
    if (!OnAndroid()) return;
    Init();
    JavaBridge& java = JavaBridge::Current();
    if (HasEffects()) {
        // The pattern alternates waits and pulses in milliseconds: {0, 50, 50, 50} starts at once,
        // buzzes 50, rests 50 and buzzes 50. The repeat value is the index to loop from, and -1
        // plays it once.
        JavaValue effect = java.CallStatic(kEffectClass, "createWaveform", "([JI)Landroid/os/VibrationEffect;",
                                           {JavaValue(pattern), JavaValue(std::int32_t{repeat})});
        java.Call(S().vibrator, "vibrate", "(Landroid/os/VibrationEffect;)V", {effect});
    } else {
        java.Call(S().vibrator, "vibrate", "([JI)V", {JavaValue(pattern), JavaValue(std::int32_t{repeat})});
    }
}

void Vibration::Cancel() {
    if (!OnAndroid()) return;
    Init();
    JavaBridge::Current().Call(S().vibrator, "cancel", "()V", {});
}

bool Vibration::HasVibrator() {
    if (!OnAndroid()) return false;
    Init();
    JavaBridge& java = JavaBridge::Current();
    // Asks for the service again, by Android's own constant and through the application context,
    // instead of using the stored vibrator.
    JavaValue name = java.GetStaticField("android.content.Context", "VIBRATOR_SERVICE", "Ljava/lang/String;");
    JavaObject service =
        java.Call(S().context, "getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;", {name}).Object();
    return java.Call(service, "hasVibrator", "()Z", {}).Bool();
}
