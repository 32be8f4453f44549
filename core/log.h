// The framework's notice facade: every operation accepts its arguments and
// writes nothing, so framework notices are never output.
//
//   Log::Warning("pool {0} grew", name);
#pragma once

#include <string_view>

namespace Corvane::Runtime {

class Log {
public:
    Log() = default;

    static void Debug(std::string_view) {}
    static void Info(std::string_view) {}
    static void Warning(std::string_view) {}
    static void Error(std::string_view) {}
    static void Fatal(std::string_view) {}
    static void Assert(bool, std::string_view) {}

    template <class A, class... R>
    static void Debug(std::string_view, const A&, const R&...) {}
    template <class A, class... R>
    static void Info(std::string_view, const A&, const R&...) {}
    template <class A, class... R>
    static void Warning(std::string_view, const A&, const R&...) {}
    template <class A, class... R>
    static void Error(std::string_view, const A&, const R&...) {}
    template <class A, class... R>
    static void Fatal(std::string_view, const A&, const R&...) {}
    template <class A, class... R>
    static void Assert(bool, std::string_view, const A&, const R&...) {}
};

}  // namespace Corvane::Runtime
