// A process-wide pool of reusable arrays, one per element type, bucketed by
// power-of-two length from 16 to 2^20 elements, so that short-lived buffers
// do not allocate each time. The most recently returned array of a bucket is
// handed out first.
//
//   std::vector<std::uint8_t> a = ArrayPool<std::uint8_t>::Shared().Rent(300);   // a.size() == 512
//   ArrayPool<std::uint8_t>::Shared().Return(std::move(a));
//
// Safe from any thread. A rented array may be longer than asked for and holds
// whatever its last user left in it, unless that user returned it cleared.
// Longer requests get an array of exactly the length asked for, which is not
// kept when returned; nor is an array whose length is not a bucket size.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Corvane::Platform {

template <class T>
class ArrayPool {
public:
    static constexpr std::size_t kMinLength = 16;
    static constexpr std::size_t kMaxLength = std::size_t{1} << 20;
    static constexpr std::size_t kPerBucket = 64;

    // The process-wide pool, emptied by ResetAllStatics.
    static ArrayPool& Shared() {
        static ArrayPool pool;
        (void)s_reset;
        return pool;
    }

    // Throws ArgumentOutOfRangeException for a negative length.
    std::vector<T> Rent(std::ptrdiff_t minimumLength) {
        if (minimumLength < 0) throw ArgumentOutOfRangeException("minimumLength < 0", "minimumLength");
        const auto n = static_cast<std::size_t>(minimumLength);
        if (n > kMaxLength) return std::vector<T>(n);
        const std::size_t bucket = BucketOf(n);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto& free = m_buckets[bucket];
            if (!free.empty()) {
                std::vector<T> a = std::move(free.back());
                free.pop_back();
                return a;
            }
        }
        return std::vector<T>(kMinLength << bucket);
    }

    // clearArray resets every element to T{} first.
    void Return(std::vector<T> array, bool clearArray = false) {
        const std::size_t n = array.size();
        if (n < kMinLength || n > kMaxLength || (n & (n - 1)) != 0) return;
        if (clearArray) std::fill(array.begin(), array.end(), T{});
        std::lock_guard<std::mutex> lock(m_lock);
        auto& free = m_buckets[BucketOf(n)];
        if (free.size() < kPerBucket) free.push_back(std::move(array));
    }

    void Clear() {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto& free : m_buckets) free.clear();
    }

private:
    static constexpr std::size_t kBuckets = 17;  // 16 .. 2^20

    static std::size_t BucketOf(std::size_t n) {
        std::size_t b = 0;
        while ((kMinLength << b) < n) ++b;
        return b;
    }

    inline static const bool s_reset = RegisterResetHook([] { Shared().Clear(); });
    std::mutex m_lock;
    std::array<std::vector<std::vector<T>>, kBuckets> m_buckets;
};

}  // namespace Corvane::Platform
