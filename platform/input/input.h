// Touch input as the engine reports it for the current frame. The player and
// tests inject the touches of a frame.
//
//   Input::Internal::SetTouches({{.fingerId = 3, .position = {10, 20}}});
//   for (int i = 0; i < Input::TouchCount(); ++i) Input::GetTouch(i);
//
// Main thread only.
#pragma once

#include <vector>

#include "platform/scene/math_types.h"

namespace Corvane::Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 rawPosition{};
    Vector2 deltaPosition{};
    float deltaTime = 0;
    int tapCount = 0;
    TouchPhase phase = TouchPhase::Began;
    float pressure = 0;
    friend bool operator==(const Touch&, const Touch&) = default;
};

class Input {
public:
    static int TouchCount();
    // Throws IndexOutOfRangeException outside [0, TouchCount).
    static Touch GetTouch(int index);
    static const std::vector<Touch>& Touches();
    // The mouse (or first pointer) in screen pixels, z 0.
    static Vector3 MousePosition();
    // Whether a mouse button (0 primary, 1 secondary, 2 middle) is held.
    static bool GetMouseButton(int button);

    struct Internal {
        static void SetTouches(std::vector<Touch> touches);
        static void SetMousePosition(Vector3 p);
        // Throws ArgumentOutOfRangeException outside 0..31.
        static void SetMouseButton(int button, bool down);
    };
};

}  // namespace Corvane::Platform
