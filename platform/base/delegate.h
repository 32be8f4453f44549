// Comparable callbacks and listener lists.
//
// A Delegate compares equal to another made from the same free function, the
// same object and member function, or the same shared callable (copies of one
// delegate made from a lambda compare equal; two lambdas never do).
// A MulticastDelegate calls its listeners as the list stood when the call
// began; invoking allocates nothing; Remove drops the last matching entry.
//
//   MulticastDelegate<void(int)> changed;
//   auto d = Delegate<void(int)>::Bind(this, &Panel::OnChanged);
//   changed += d;  changed(3);  changed -= d;
//
// Not thread-safe: guard shared lists with a lock.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/errors.h"

namespace Corvane::Platform {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // Free function.
    Delegate(R (*fn)(A...)) {
        if (!fn) return;
        m_call = std::make_shared<std::function<R(A...)>>(fn);
        m_kind = Kind::Free;
        std::memcpy(m_method.data(), &fn, sizeof(fn));
    }

    // Any other callable: each construction is a new identity.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_convertible_v<F, R (*)(A...)> &&
                                                std::is_invocable_r_v<R, F&, A...>>>
    Delegate(F&& f) {
        m_call = std::make_shared<std::function<R(A...)>>(std::forward<F>(f));
        m_kind = Kind::Callable;
        m_target = m_call.get();
    }

    // Object and member function; the caller keeps the object alive.
    template <class T>
    static Delegate Bind(T* obj, R (T::*method)(A...)) {
        Delegate d;
        if (!obj) throw ArgumentNullException("Value cannot be null.", "target");
        d.m_call = std::make_shared<std::function<R(A...)>>(
            [obj, method](A... args) -> R { return (obj->*method)(std::forward<A>(args)...); });
        d.SetMember(obj, method);
        return d;
    }
    template <class T>
    static Delegate Bind(const T* obj, R (T::*method)(A...) const) {
        Delegate d;
        if (!obj) throw ArgumentNullException("Value cannot be null.", "target");
        d.m_call = std::make_shared<std::function<R(A...)>>(
            [obj, method](A... args) -> R { return (obj->*method)(std::forward<A>(args)...); });
        d.SetMember(obj, method);
        return d;
    }
    // Object kept alive by the delegate, as a collected target would be.
    template <class T>
    static Delegate Bind(std::shared_ptr<T> obj, R (T::*method)(A...)) {
        Delegate d;
        if (!obj) throw ArgumentNullException("Value cannot be null.", "target");
        T* raw = obj.get();
        d.m_call = std::make_shared<std::function<R(A...)>>(
            [obj = std::move(obj), method](A... args) -> R { return ((*obj).*method)(std::forward<A>(args)...); });
        d.SetMember(raw, method);
        return d;
    }

    explicit operator bool() const noexcept { return m_kind != Kind::None; }

    R operator()(A... args) const {
        if (!m_call) throw NullReferenceException();
        return (*m_call)(std::forward<A>(args)...);
    }

    // The bound object of a member delegate, else null.
    const void* Target() const noexcept { return m_kind == Kind::Member ? m_target : nullptr; }

    friend bool operator==(const Delegate& a, const Delegate& b) noexcept {
        if (a.m_kind != b.m_kind) return false;
        switch (a.m_kind) {
            case Kind::None: return true;
            case Kind::Free: return a.m_method == b.m_method;
            case Kind::Member: return a.m_target == b.m_target && a.m_method == b.m_method;
            case Kind::Callable: return a.m_target == b.m_target;
        }
        return false;
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) noexcept { return !a; }

private:
    enum class Kind : unsigned char { None, Free, Member, Callable };

    template <class T, class M>
    void SetMember(const T* obj, M method) {
        static_assert(sizeof(M) <= sizeof(m_method), "member function pointer too large");
        m_kind = Kind::Member;
        m_target = obj;
        std::memcpy(m_method.data(), &method, sizeof(M));
    }

    std::shared_ptr<std::function<R(A...)>> m_call;
    const void* m_target = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> m_method{};
    Kind m_kind = Kind::None;
};

template <class Sig>
class MulticastDelegate;

template <class R, class... A>
class MulticastDelegate<R(A...)> {
public:
    using DelegateType = Delegate<R(A...)>;

    void Add(const DelegateType& d) {
        if (!d) return;
        auto next = std::make_shared<std::vector<DelegateType>>(m_list ? *m_list : std::vector<DelegateType>{});
        next->push_back(d);
        m_list = std::move(next);
    }
    // Removes the last entry equal to d; returns whether one was found.
    bool Remove(const DelegateType& d) {
        if (!m_list) return false;
        for (auto i = m_list->size(); i-- > 0;) {
            if ((*m_list)[i] == d) {
                auto next = std::make_shared<std::vector<DelegateType>>(*m_list);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                if (next->empty()) next.reset();
                m_list = std::move(next);
                return true;
            }
        }
        return false;
    }
    MulticastDelegate& operator+=(const DelegateType& d) {
        Add(d);
        return *this;
    }
    MulticastDelegate& operator-=(const DelegateType& d) {
        Remove(d);
        return *this;
    }
    void Clear() { m_list.reset(); }
    std::size_t Count() const noexcept { return m_list ? m_list->size() : 0; }
    bool Empty() const noexcept { return !m_list; }
    explicit operator bool() const noexcept { return !Empty(); }
    bool Contains(const DelegateType& d) const {
        if (!m_list) return false;
        for (auto& x : *m_list)
            if (x == d) return true;
        return false;
    }

    // Calls every listener of the list as it stands now, in order of addition;
    // returns the last result (non-void R). A listener's exception propagates.
    R Invoke(A... args) const {
        auto snapshot = m_list;  // keeps the list alive while listeners edit ours
        if constexpr (std::is_void_v<R>) {
            if (!snapshot) return;
            for (auto& d : *snapshot) d(args...);
        } else {
            R result{};
            if (!snapshot) return result;
            for (auto& d : *snapshot) result = d(args...);
            return result;
        }
    }
    R operator()(A... args) const { return Invoke(std::forward<A>(args)...); }

private:
    std::shared_ptr<const std::vector<DelegateType>> m_list;
};

}  // namespace Corvane::Platform
