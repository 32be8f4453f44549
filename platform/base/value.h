// A value "of any kind": empty means none; shared objects are held as
// shared_ptr so that they keep their identity.
//
//   Value v = 3;  if (auto* i = v.As<int>()) ...;  Value none;  none.HasValue() == false
#pragma once

#include <any>
#include <memory>
#include <typeinfo>
#include <utility>

#include "platform/base/errors.h"

namespace Corvane::Platform {

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, Value> &&
                                                !std::is_same_v<std::decay_t<T>, std::nullptr_t>>>
    Value(T&& v) : m_value(std::forward<T>(v)) {}

    bool HasValue() const noexcept { return m_value.has_value(); }
    explicit operator bool() const noexcept { return HasValue(); }
    const std::type_info& Type() const noexcept { return m_value.type(); }
    template <class T>
    bool Is() const noexcept {
        return m_value.type() == typeid(T);
    }

    // Pointer to the held T, or null when empty or of another type.
    template <class T>
    T* As() noexcept {
        return std::any_cast<T>(&m_value);
    }
    template <class T>
    const T* As() const noexcept {
        return std::any_cast<T>(&m_value);
    }
    // The held T; InvalidCastException when it holds another type, NullReferenceException when empty.
    template <class T>
    const T& Get() const {
        if (!HasValue()) throw NullReferenceException();
        if (const T* p = As<T>()) return *p;
        throw InvalidCastException();
    }

    void Reset() noexcept { m_value.reset(); }
    const std::any& Raw() const noexcept { return m_value; }

private:
    std::any m_value;
};

}  // namespace Corvane::Platform
