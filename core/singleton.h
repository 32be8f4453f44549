// Registry singletons of the host: the contract, the optional frame hooks and
// the generic base that gives each type one static instance.
//
//   class MyService : public TSingleton<MyService>, public ISingletonUpdate { void OnUpdate() override; };
//   Game::AddSingleton<MyService>();  MyService::Instance()->...
//
// Main thread only.
#pragma once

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
    static T* Instance() { return _instance.get(); }
    static std::shared_ptr<T> SharedInstance() { return _instance; }
    static bool IsValid() { return _instance != nullptr; }

    void Active() override {
        if (_instance) return;
        _instance = std::static_pointer_cast<T>(this->shared_from_this());
        // Through the base, so that a T may keep its overrides protected.
        static_cast<TSingleton*>(_instance.get())->Init();
    }

    void Release() override {
        if (_isDisposed) return;
        _isDisposed = true;
        std::shared_ptr<T> taken = std::move(_instance);
        _instance.reset();
        if (taken) static_cast<TSingleton*>(taken.get())->OnRelease();
    }

    bool IsDisposed() const final { return _isDisposed; }

protected:
    TSingleton() { (void)_resetHook; }
    virtual void Init() {}
    virtual void OnRelease() {}

private:
    inline static std::shared_ptr<T> _instance;
    inline static const bool _resetHook = Corvane::Platform::RegisterResetHook([] { _instance.reset(); });
    bool _isDisposed = false;
};

}  // namespace Corvane::Runtime
