// A process-wide pool of reusable arrays, bucketed by power-of-two length, so
// that short-lived byte bodies and scratch copies do not allocate each time.
//
//   auto a = ArrayPool<std::uint8_t>::Shared().Rent(300);   // a->size() >= 300
//   ArrayPool<std::uint8_t>::Shared().Return(std::move(a));
//
// Safe from any thread. A rented array may be longer than asked for and holds
// whatever its last user left in it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Wirefold::Tcp {

template <class T>
class ArrayPool {
public:
    using Array = std::shared_ptr<std::vector<T>>;

    static ArrayPool& Shared() {
        static ArrayPool pool;
        return pool;
    }

    Array Rent(int minimumLength) {
        if (minimumLength < 0) throw Corvane::Platform::ArgumentOutOfRangeException("minimumLength < 0", "minimumLength");
        std::size_t bucket = BucketOf(static_cast<std::size_t>(minimumLength));
        if (bucket >= kBuckets) return std::make_shared<std::vector<T>>(static_cast<std::size_t>(minimumLength));
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto& b = m_buckets[bucket];
            if (!b.empty()) {
                Array a = std::move(b.back());
                b.pop_back();
                return a;
            }
        }
        return std::make_shared<std::vector<T>>(std::size_t{1} << (bucket + kMinShift));
    }

    // Arrays not rented from a pool are accepted when their length is a bucket size.
    void Return(Array array) {
        if (!array) return;
        std::size_t n = array->size();
        std::size_t bucket = BucketOf(n);
        if (bucket >= kBuckets || (std::size_t{1} << (bucket + kMinShift)) != n) return;
        std::lock_guard<std::mutex> lock(m_lock);
        auto& b = m_buckets[bucket];
        if (b.size() < kPerBucket) b.push_back(std::move(array));
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& b : m_buckets) b.clear();
    }

private:
    static constexpr std::size_t kMinShift = 4;   // smallest array: 16
    static constexpr std::size_t kBuckets = 17;   // largest pooled: 1 MiB
    static constexpr std::size_t kPerBucket = 64;

    ArrayPool() { (void)s_reset; }

    static std::size_t BucketOf(std::size_t n) {
        std::size_t b = 0;
        while ((std::size_t{1} << (b + kMinShift)) < n) ++b;
        return b;
    }

    inline static const bool s_reset = Corvane::Platform::RegisterResetHook([] { Shared().Clear(); });
    std::mutex m_lock;
    std::array<std::vector<Array>, kBuckets> m_buckets;
};

}  // namespace Wirefold::Tcp
