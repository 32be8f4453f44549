#include "platform/input/input.h"

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Platform {
namespace {
std::vector<Touch>& T() {
    static std::vector<Touch> touches;
    return touches;
}
const bool kReset = RegisterResetHook([] { T().clear(); });
}  // namespace

int Input::TouchCount() { return static_cast<int>(T().size()); }

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) throw IndexOutOfRangeException();
    return T()[static_cast<std::size_t>(index)];
}

const std::vector<Touch>& Input::Touches() { return T(); }

void Input::Internal::SetTouches(std::vector<Touch> touches) { T() = std::move(touches); }

}  // namespace Corvane::Platform
