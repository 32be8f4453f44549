// The object pool the network layer draws its message headers, encoding
// streams and decoded messages from.
//
//   auto header = NetPool::Acquire<SprotoType::Package>();
//   NetPool::Release(std::move(header));   // Clear() runs, object reused later
//
// Safe from any thread. Release files an object under its runtime type.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>

#include "platform/base/statics.h"

namespace Wirefold::Tcp {

class PoolItem {
public:
    virtual ~PoolItem() = default;
    // Returns the object to its newly constructed state.
    virtual void Clear() = 0;
};

class NetPool {
public:
    template <class T>
    static std::shared_ptr<T> Acquire() {
        static_assert(std::is_base_of_v<PoolItem, T>);
        if (auto item = Take(typeid(T))) return std::static_pointer_cast<T>(std::move(item));
        return std::make_shared<T>();
    }

    static void Release(std::shared_ptr<PoolItem> item) {
        if (!item) return;
        item->Clear();
        std::type_index type(typeid(*item));
        std::lock_guard<std::mutex> lock(Lock());
        Pools()[type].push_back(std::move(item));
    }

    static void ClearAll() {
        std::lock_guard<std::mutex> lock(Lock());
        Pools().clear();
    }

private:
    static std::shared_ptr<PoolItem> Take(std::type_index type) {
        std::lock_guard<std::mutex> lock(Lock());
        auto& pools = Pools();
        auto it = pools.find(type);
        if (it == pools.end() || it->second.empty()) return nullptr;
        auto item = std::move(it->second.front());
        it->second.pop_front();
        return item;
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::map<std::type_index, std::deque<std::shared_ptr<PoolItem>>>& Pools() {
        static std::map<std::type_index, std::deque<std::shared_ptr<PoolItem>>> pools;
        static const bool reset = Corvane::Platform::RegisterResetHook([] { ClearAll(); });
        (void)reset;
        return pools;
    }
};

}  // namespace Wirefold::Tcp
