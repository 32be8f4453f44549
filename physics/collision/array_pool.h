// ArrayPool: a shared, thread-safe reuse pool of arrays for the broad phase.
// Rent may hand out a longer array than asked for (sizes are rounded up to a
// power of two); callers use only the length they asked for. Returned arrays
// are reset to default values when asked, so nothing leaks between users.
//
//   std::vector<int> a = ArrayPool<int>::Shared().Rent(128);
//   ArrayPool<int>::Shared().Return(std::move(a), true);
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/statics.h"

namespace Ostrel::Physics2D::Collision {

template <class T>
class ArrayPool {
public:
    static ArrayPool& Shared() {
        static ArrayPool pool;
        static const bool reset = Corvane::Platform::RegisterResetHook([] { pool.Clear(); });
        (void)reset;
        return pool;
    }

    std::vector<T> Rent(size_t minimumLength) {
        size_t size = 16;
        while (size < minimumLength) size *= 2;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_free.find(size);
            if (it != m_free.end() && !it->second.empty()) {
                std::vector<T> a = std::move(it->second.back());
                it->second.pop_back();
                return a;
            }
        }
        return std::vector<T>(size);
    }

    void Return(std::vector<T> array, bool clearArray) {
        if (array.empty()) return;
        if (clearArray) std::fill(array.begin(), array.end(), T{});
        std::lock_guard<std::mutex> lock(m_mutex);
        auto& bucket = m_free[array.size()];
        if (bucket.size() < kMaxPerBucket) bucket.push_back(std::move(array));
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.clear();
    }

private:
    static constexpr size_t kMaxPerBucket = 16;
    std::mutex m_mutex;
    std::map<size_t, std::vector<std::vector<T>>> m_free;
};

}  // namespace Ostrel::Physics2D::Collision
