// Argument checks shared by the helpers: a missing text, container or
// callback throws ArgumentNullException("Value cannot be null.", <parameter>).
#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "platform/base/errors.h"

namespace Corvane::HelpersInternal {

[[noreturn]] inline void NullArgument(const char* param) {
    throw Platform::ArgumentNullException("Value cannot be null.", param);
}

inline const std::string& Require(const std::optional<std::string>& text, const char* param) {
    if (!text) NullArgument(param);
    return *text;
}

template <class C>
C& Require(C* p, const char* param) {
    if (!p) NullArgument(param);
    return *p;
}

// Callables that can be unset (std::function, Delegate); plain lambdas always are set.
template <class F>
void RequireCallback(const F& f, const char* param) {
    if constexpr (std::is_constructible_v<bool, const F&>)
        if (!static_cast<bool>(f)) NullArgument(param);
}

}  // namespace Corvane::HelpersInternal
