/*
 * Holds the current touches, mouse position and button bits, which Internal's setters write and
 * the queries read. Values persist until set again or cleared by the registered reset hook.
 */
#include "platform/input/input.h"

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
// Function-local statics are built on first use, so initialization order between source files does
// not matter.
std::vector<Touch>& T() {
    static std::vector<Touch> touches;
    return touches;
}
Vector3& Mouse() {
    static Vector3 mouse;
    return mouse;
}
unsigned& Buttons() {
    static unsigned buttons = 0;
    return buttons;
}
const bool kReset = RegisterResetHook([] {
    T().clear();
    Mouse() = {};
    Buttons() = 0;
});
}  // namespace

int Input::TouchCount() { return static_cast<int>(T().size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) throw IndexOutOfRangeException();
    return T()[static_cast<std::size_t>(index)];
}

// Returns the live list, not a copy: the next SetTouches changes what the reference shows.
const std::vector<Touch>& Input::Touches() { return T(); }

void Input::Internal::SetTouches(std::vector<Touch> touches) { T() = std::move(touches); }
Vector3 Input::MousePosition() { return Mouse(); }
void Input::Internal::SetMousePosition(Vector3 p) { Mouse() = p; }
// The range check comes before the shift because shifting by 32 or more is undefined. Out-of-range
// buttons read as not held, whereas SetMouseButton throws.
bool Input::GetMouseButton(int button) { return button >= 0 && button < 32 && (Buttons() >> button & 1u) != 0; }
void Input::Internal::SetMouseButton(int button, bool down) {
    if (button < 0 || button >= 32) throw ArgumentOutOfRangeException("Specified argument was out of the range of valid values.", "button");
    Buttons() = down ? Buttons() | (1u << button) : Buttons() & ~(1u << button);
}

}  // namespace Corvane::Platform
