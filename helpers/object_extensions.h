// Null-safe callback calls, reference tests and type names.
//
//   int n = FuncOrActionOrEventExtension::InvokeGracefully(maybeFunc);   // 0 when unset
//   bool called = FuncOrActionOrEventExtension::InvokeGracefully(action, 1, 2);
//
// Callbacks are anything that tests false when unset (std::function, Delegate).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "helpers/convert.h"

namespace Corvane {

class FuncOrActionOrEventExtension {
public:
    // A function's result (the default value when unset); an action's call,
    // answering whether it ran.
    template <class F, class... A>
    static auto InvokeGracefully(const F& f, A&&... args) {
        using R = std::invoke_result_t<const F&, A...>;
        if constexpr (std::is_void_v<R>) {
            if (!f) return false;
            f(std::forward<A>(args)...);
            return true;
        } else {
            return f ? f(std::forward<A>(args)...) : R{};
        }
    }
    // The late-bound call with an argument array; whether it ran.
    static bool InvokeGracefully(const std::function<Platform::Value(const ObjectArray&)>& f, const ObjectArray& args) {
        if (!f) return false;
        f(args);
        return true;
    }
};

class ClassExtention {
public:
    template <class P>
    static bool IsNull(const P& selfObj) {
        return selfObj == nullptr;
    }
    template <class P>
    static bool IsNotNull(const P& selfObj) {
        return selfObj != nullptr;
    }
};

class GenericUtil {
public:
    template <class T>
    static std::string GetTypeName() {
        return TypeName<T>();
    }
};

class TypeEx {
public:
    // A default value for the platform's value types; none for anything else.
    static Platform::Value DefaultForType(const std::type_info& targetType) {
        if (targetType == typeid(std::string) || !Convert::IsConvertible(targetType)) return {};
        return Convert::ChangeType(Platform::Value(std::int32_t{0}), targetType);
    }
};

// Empty marker class of the iOS build.
class IosDLL {};

}  // namespace Corvane
