// Vibration through the device's vibrator service, over the Java bridge.
// Every operation does nothing except on Android.
//
//   Vibration::Init();  Vibration::VibratePop();           // 50 ms
//   Vibration::Vibrate({0, 50, 50, 50}, -1);             // a pattern, no repetition
//
// From API level 26 the calls go through the platform's vibration effects.
// Java failures reach the caller as JavaException. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class Vibration {
public:
    // The engine player's Android class, whose static "currentActivity" is the activity.
    static constexpr const char* kPlayerClass = "com.corvane.player.PlayerActivity";

    static void Init();
    static void Vibrate(std::int64_t milliseconds);
    static void Vibrate(const std::vector<std::int64_t>& pattern, int repeat);
    static void Vibrate() {}
    static void VibratePop() { Vibrate(50); }
    static void VibratePeek() { Vibrate(100); }
    static void VibrateNope() { Vibrate({0, 50, 50, 50}, -1); }
    static void Cancel();
    static bool HasVibrator();
    // The two digits after "API-" in the operating-system description on
    // Android; 0 elsewhere and when the text has no "API-" followed by digits.
    static int AndroidVersion();
};
