// The outcome of an asynchronous platform call, as the game's callback gets
// it: a value, or an Error with a code and a message.
//
//   sdk.Login([](const Result<DravUserInfo>& r) {
//       r.Match([](const DravUserInfo& u) { ... }, [](const Error& e) { ... e.Code(); });
//   });
//
// Errors are only made by decoding an answer. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/base/errors.h"

namespace Drav::DravSDK {

namespace detail {
struct ErrorAccess;
}

class Error {
public:
    std::int32_t Code() const { return code; }
    const std::string& Message() const { return message; }

    std::int32_t code = 0;
    std::string message;

private:
    Error(std::int32_t c, std::string m) : code(c), message(std::move(m)) {}
    friend struct detail::ErrorAccess;
};

// The value of results that carry no data.
class Unit {
public:
    static const Unit Value;
};
inline const Unit Unit::Value{};

template <class T>
class Result {
public:
    T value{};
    DravSDK::Error error = DefaultError();
    bool success = false;

    static Result Ok(T v) {
        Result r;
        r.value = std::move(v);
        r.success = true;
        return r;
    }
    static Result Error(DravSDK::Error e) {
        Result r;
        r.error = std::move(e);
        return r;
    }
    bool IsSuccess() const { return success; }
    bool IsFailure() const { return !success; }

    // Calls onOk with the value of a success; throws "Match callback is null!"
    // for an empty callback.
    void MatchOk(const std::function<void(const T&)>& onOk) const {
        if (!onOk) throw Corvane::Platform::Exception("Match callback is null!");
        if (success) onOk(value);
    }
    void MatchError(const std::function<void(const DravSDK::Error&)>& onError) const {
        if (!onError) throw Corvane::Platform::Exception("Match callback is null!");
        if (!success) onError(error);
    }
    void Match(const std::function<void(const T&)>& onOk,
               const std::function<void(const DravSDK::Error&)>& onError) const {
        MatchOk(onOk);
        MatchError(onError);
    }

private:
    static DravSDK::Error DefaultError();
};

namespace detail {
struct ErrorAccess {
    static Error Make(std::int32_t code, std::string message) { return Error(code, std::move(message)); }
};
}  // namespace detail

template <class T>
Error Result<T>::DefaultError() {
    return detail::ErrorAccess::Make(0, {});
}

}  // namespace Drav::DravSDK
