// Handles to destroyable engine objects. A Ref<T> tests false once the object
// it names is destroyed (or was never set), as a destroyed engine object
// compares equal to none; using it then throws NullReferenceException.
//
//   Ref<SceneObject> go = SceneObject::Create("Player");
//   SceneObject::Destroy(go);  ... if (!go) { /* gone */ }
#pragma once

#include <memory>
#include <type_traits>

#include "platform/base/errors.h"
#include "platform/base/object.h"

namespace Corvane::Platform {

// Base of objects that can be destroyed while others still name them.
class Destroyable : public Object {
public:
    bool IsDestroyed() const noexcept { return m_destroyed; }

protected:
    void MarkDestroyed() noexcept { m_destroyed = true; }

private:
    bool m_destroyed = false;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(const std::shared_ptr<T>& p) : m_ptr(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_ptr(other.Weak()) {}

    // Live object or null.
    T* Get() const noexcept {
        auto p = m_ptr.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    std::shared_ptr<T> Lock() const noexcept {
        auto p = m_ptr.lock();
        if (!p || p->IsDestroyed()) return {};
        return p;
    }
    explicit operator bool() const noexcept { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        if (!p) throw NullReferenceException();
        return p;
    }
    T& operator*() const { return *operator->(); }

    const std::weak_ptr<T>& Weak() const noexcept { return m_ptr; }
    // The object named, even when destroyed but still held elsewhere; for identity.
    const void* Address() const noexcept { return m_ptr.lock().get(); }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(std::dynamic_pointer_cast<U>(m_ptr.lock()));
    }

    void Reset() noexcept { m_ptr.reset(); }

    // Two handles are equal when they name the same object or are both dead,
    // as engine objects compare.
    template <class U>
    bool operator==(const Ref<U>& o) const noexcept {
        const Object* a = Get();
        const Object* b = o.Get();
        return a == b;
    }
    bool operator==(std::nullptr_t) const noexcept { return Get() == nullptr; }

private:
    std::weak_ptr<T> m_ptr;
};

}  // namespace Corvane::Platform
