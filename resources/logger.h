// The bundle layer's switchable log. Warnings and information lines are
// written only while Loggable is true; errors always. Formats are composite
// ("{0} {1}", "{{" for a brace); a bad format throws FormatException.
//
//   Logger::Loggable = true;
//   Logger::W("Release {0} {1}.", "Bundle", "ui.bundle");
//
// Any thread (the console is thread-safe); Loggable is set on the main thread.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/console/console.h"

namespace Corvane::Runtime {

class Logger {
public:
    static bool Loggable;

    template <class... A>
    static void W(std::string_view format, const A&... args) {
        if (Loggable) Platform::Console::LogWarning(Format(format, {ToText(args)...}));
    }
    template <class... A>
    static void I(std::string_view format, const A&... args) {
        if (Loggable) Platform::Console::Log(Format(format, {ToText(args)...}));
    }
    template <class... A>
    static void E(std::string_view format, const A&... args) {
        Platform::Console::LogError(Format(format, {ToText(args)...}));
    }

    static std::string Format(std::string_view format, const std::vector<std::string>& args);

private:
    static std::string ToText(std::string_view s) { return std::string(s); }
    template <class T, class = std::enable_if_t<std::is_arithmetic_v<T>>>
    static std::string ToText(T v) {
        if constexpr (std::is_same_v<T, bool>) return v ? "True" : "False";
        else return std::to_string(v);
    }
};

}  // namespace Corvane::Runtime
