// Top-down merge sort with one temporary array per call. It orders so that an
// ascending comparison (negative when the first argument is smaller) puts the
// largest item first; items that compare equal keep their order.
//
//   std::vector<int> v{3, 1, 2};
//   ArrayExtensions::MergeSort(v, [](int a, int b) { return a - b; });   // 3, 2, 1
//
// The comparison may throw; the array is then left partly sorted. Main thread only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Corvane {

class ArrayExtensions {
public:
    template <class T, class Cmp>
    static void MergeSort(std::vector<T>& arr, const Cmp& comparison) {
        if (arr.size() < 2) return;
        std::vector<T> temp(arr.size());
        Split(arr, temp, 0, arr.size() - 1, comparison);
    }

private:
    template <class T, class Cmp>
    static void Split(std::vector<T>& arr, std::vector<T>& temp, std::size_t first, std::size_t last,
                      const Cmp& comparison) {
        if (first >= last) return;
        std::size_t mid = first + (last - first) / 2;
        Split(arr, temp, first, mid, comparison);
        Split(arr, temp, mid + 1, last, comparison);
        Combine(arr, temp, first, mid, last, comparison);
    }
    template <class T, class Cmp>
    static void Combine(std::vector<T>& arr, std::vector<T>& temp, std::size_t first, std::size_t mid,
                        std::size_t last, const Cmp& comparison) {
        std::size_t i = first, j = mid + 1, k = 0;
        while (i <= mid && j <= last) {
            if (comparison(arr[i], arr[j]) < 0) temp[k++] = std::move(arr[j++]);
            else temp[k++] = std::move(arr[i++]);
        }
        while (i <= mid) temp[k++] = std::move(arr[i++]);
        while (j <= last) temp[k++] = std::move(arr[j++]);
        for (std::size_t n = 0; n < k; ++n) arr[first + n] = std::move(temp[n]);
    }
};

}  // namespace Corvane
