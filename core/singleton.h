// Registry singletons of the host: the contract, the optional frame hooks and
// the generic base that gives each type one static instance.
//
//   class MyService : public TSingleton<MyService>, public ISingletonUpdate { void OnUpdate() override; };
//   Game::AddSingleton<MyService>();  MyService::Instance()->...
//
// Main thread only.
#pragma once

#include <atomic>
#include <memory>

#include "platform/base/statics.h"

namespace Corvane::Runtime {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    // Called once, right after registration.
    virtual void Active() = 0;
    // Called when the host is destroyed; acts only once.
    virtual void Release() = 0;
    virtual bool IsDisposed() const = 0;
};

class ISingletonUpdate {
public:
    virtual ~ISingletonUpdate() = default;
    virtual void OnUpdate() = 0;
};

class ISingletonFixedUpdate {
public:
    virtual ~ISingletonFixedUpdate() = default;
    virtual void OnFixedUpdate() = 0;
};

class ISingletonLateUpdate {
public:
    virtual ~ISingletonLateUpdate() = default;
    virtual void OnLateUpdate() = 0;
};

template <class T>
class TSingleton : public ISingleton, public std::enable_shared_from_this<TSingleton<T>> {
public:
    // The active instance, or null before registration and after release.
    // Worker threads (a logger's callers, say) read the instance while the
    // main thread may release it: they should hold SharedInstance().
    static T* Instance() { return _instance.load(std::memory_order_acquire).get(); }
    static std::shared_ptr<T> SharedInstance() { return _instance.load(std::memory_order_acquire); }
    static bool IsValid() { return _instance.load(std::memory_order_acquire) != nullptr; }

    void Active() override {
        if (_instance.load()) return;
        auto self = std::static_pointer_cast<T>(this->shared_from_this());
        _instance.store(self, std::memory_order_release);
        // Through the base, so that a T may keep its overrides protected.
        static_cast<TSingleton*>(self.get())->Init();
    }

    void Release() override {
        if (_isDisposed) return;
        _isDisposed = true;
        std::shared_ptr<T> taken = _instance.exchange(nullptr, std::memory_order_acq_rel);
        if (taken) static_cast<TSingleton*>(taken.get())->OnRelease();
    }

    bool IsDisposed() const final { return _isDisposed; }

protected:
    TSingleton() { (void)_resetHook; }
    virtual void Init() {}
    virtual void OnRelease() {}

private:
    inline static std::atomic<std::shared_ptr<T>> _instance;
    inline static const bool _resetHook = Corvane::Platform::RegisterResetHook([] { _instance.store(nullptr); });
    bool _isDisposed = false;
};

}  // namespace Corvane::Runtime
