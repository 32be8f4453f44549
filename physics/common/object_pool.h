// Object pools: thread-safe bags of reusable objects. A pool holds objects it
// was given back; it makes no promise of ownership beyond that.
//
//   ObjectPool<std::shared_ptr<Foo>> pool([] { return std::make_shared<Foo>(); },
//                                         [](std::shared_ptr<Foo>& f) { f->Reset(); return true; });
//   auto foo = pool.Get();  ...  pool.Return(foo);
//   { std::shared_ptr<std::vector<int>> list; auto h = ListPool<int>::Get(list); }  // returned here
//
// Constructors throw NullReferenceException("create") for a missing create
// callback (and "destroy" for a missing destroy callback); SimpleObjectPool
// throws ArgumentException for a negative maximumRetained. All calls may come
// from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Common {

template <class T>
class ObjectPool;

// Returns its value to the pool when destroyed (unless moved from).
template <class T>
class PooledObject {
public:
    PooledObject() = default;
    PooledObject(ObjectPool<T>* pool, T value) : m_pool(pool), m_value(std::move(value)) {}
    PooledObject(PooledObject&& other) noexcept : m_pool(std::exchange(other.m_pool, nullptr)), m_value(std::move(other.m_value)) {}
    PooledObject& operator=(PooledObject&& other) noexcept {
        if (this != &other) {
            Dispose();
            m_pool = std::exchange(other.m_pool, nullptr);
            m_value = std::move(other.m_value);
        }
        return *this;
    }
    PooledObject(const PooledObject&) = delete;
    PooledObject& operator=(const PooledObject&) = delete;
    ~PooledObject() { Dispose(); }

    void Dispose() {
        if (m_pool != nullptr) std::exchange(m_pool, nullptr)->Return(m_value);
    }

private:
    ObjectPool<T>* m_pool = nullptr;
    T m_value{};
};

template <class T>
class ObjectPool {
public:
    using CreateFunc = std::function<T()>;
    using DestroyFunc = std::function<bool(T&)>;

    ObjectPool(CreateFunc create, DestroyFunc destroy, int maximumRetained = 1024)
        : m_create(std::move(create)), m_destroy(std::move(destroy)), m_maximumRetained(maximumRetained) {
        if (!m_create) throw Corvane::Platform::NullReferenceException("create");
        if (!m_destroy) throw Corvane::Platform::NullReferenceException("destroy");
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T Get() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bag.empty()) {
                T item = std::move(m_bag.back());
                m_bag.pop_back();
                return item;
            }
        }
        return m_create();
    }
    PooledObject<T> Get(T& value) {
        value = Get();
        return PooledObject<T>(this, value);
    }
    // destroy(item) decides whether the item may be kept.
    void Return(T item) {
        if (!m_destroy(item)) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (static_cast<int>(m_bag.size()) < m_maximumRetained) m_bag.push_back(std::move(item));
    }
    int CountRetained() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_bag.size());
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bag.clear();
    }

private:
    CreateFunc m_create;
    DestroyFunc m_destroy;
    int m_maximumRetained;
    mutable std::mutex m_mutex;
    std::vector<T> m_bag;
};

// The same contract with a shared default instance; Return can skip the
// destroy callback (dispose false keeps the item as it is).
template <class T>
class SimpleObjectPool {
public:
    using CreateFunc = std::function<T()>;
    using DestroyFunc = std::function<bool(T&)>;

    SimpleObjectPool(CreateFunc create, DestroyFunc destroy, int maximumRetained = 1024)
        : m_create(std::move(create)), m_destroy(std::move(destroy)), m_maximumRetained(maximumRetained) {
        if (!m_create) throw Corvane::Platform::NullReferenceException("create");
        if (maximumRetained < 0) {
            throw Corvane::Platform::ArgumentException("maximumRetained must be greater than 0", "maximumRetained");
        }
    }
    SimpleObjectPool(const SimpleObjectPool&) = delete;
    SimpleObjectPool& operator=(const SimpleObjectPool&) = delete;

    static SimpleObjectPool& Shared() {
        static SimpleObjectPool shared([] { return T{}; }, [](T&) { return true; });
        static const bool reset = Corvane::Platform::RegisterResetHook([] { shared.Clear(); });
        (void)reset;
        return shared;
    }

    T Get() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bag.empty()) {
                T item = std::move(m_bag.back());
                m_bag.pop_back();
                return item;
            }
        }
        return m_create();
    }
    void Return(T item, bool dispose = true) {
        if (dispose && m_destroy && !m_destroy(item)) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (static_cast<int>(m_bag.size()) < m_maximumRetained) m_bag.push_back(std::move(item));
    }
    void Return(std::vector<T> items, bool dispose = true) {
        for (T& item : items) Return(std::move(item), dispose);
    }
    int CountRetained() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_bag.size());
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bag.clear();
    }

private:
    CreateFunc m_create;
    DestroyFunc m_destroy;
    int m_maximumRetained;
    mutable std::mutex m_mutex;
    std::vector<T> m_bag;
};

// Shared pool of lists; a released list is cleared before it is reused.
template <class T>
class ListPool {
public:
    using List = std::shared_ptr<std::vector<T>>;
    static ObjectPool<List>& Pool() {
        static ObjectPool<List> pool([] { return std::make_shared<std::vector<T>>(); },
                                     [](List& l) {
                                         l->clear();
                                         return true;
                                     },
                                     kMaximumRetained);
        static const bool reset = Corvane::Platform::RegisterResetHook([] { pool.Clear(); });
        (void)reset;
        return pool;
    }
    static List Get() { return Pool().Get(); }
    static PooledObject<List> Get(List& value) { return Pool().Get(value); }
    static void Release(List toRelease) {
        if (toRelease) Pool().Return(std::move(toRelease));
    }
    static constexpr int kMaximumRetained = 64;
};

// Shared pool of dictionaries (ordered by key, so iteration is deterministic).
template <class K, class V>
class DictionaryPool {
public:
    using Dictionary = std::shared_ptr<std::map<K, V>>;
    static ObjectPool<Dictionary>& Pool() {
        static ObjectPool<Dictionary> pool([] { return std::make_shared<std::map<K, V>>(); },
                                           [](Dictionary& d) {
                                               d->clear();
                                               return true;
                                           },
                                           kMaximumRetained);
        static const bool reset = Corvane::Platform::RegisterResetHook([] { pool.Clear(); });
        (void)reset;
        return pool;
    }
    static Dictionary Get() { return Pool().Get(); }
    static PooledObject<Dictionary> Get(Dictionary& value) { return Pool().Get(value); }
    static void Release(Dictionary toRelease) {
        if (toRelease) Pool().Return(std::move(toRelease));
    }
    static constexpr int kMaximumRetained = 64;
};

}  // namespace Ostrel::Physics2D::Common
