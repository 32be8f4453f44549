// PositionComparer: orders hit candidates by x, then by y when the x values lie
// within 0.0001. "Equal within 0.0001" is not transitive, so this is no strict
// weak order: sort with StableMergeSort, never std::sort.
//
//   StableMergeSort(centres, [](auto a, auto b) { return PositionComparer::Compare(a, b); });
#pragma once

#include <cstddef>
#include <vector>

#include "platform/scene/math_types.h"

namespace Ostrel {

struct PositionComparer {
    // 0 when equal within 0.0001 in both coordinates, else 1 or -1.
    static int Compare(Corvane::Platform::Vector2 a, Corvane::Platform::Vector2 b);
};

// Bottom-up merge sort; an element moves ahead of an earlier one only when
// compare(later, earlier) < 0, so ties keep their order and any comparer is safe.
// scratch is working storage, reused across calls.
template <class T, class Compare>
void StableMergeSort(std::vector<T>& items, Compare compare, std::vector<T>& scratch) {
    const size_t n = items.size();
    if (n < 2) return;
    scratch.resize(n);
    std::vector<T>* from = &items;
    std::vector<T>* to = &scratch;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = lo + width < n ? lo + width : n;
            const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) (*to)[k++] = compare((*from)[j], (*from)[i]) < 0 ? (*from)[j++] : (*from)[i++];
            while (i < mid) (*to)[k++] = (*from)[i++];
            while (j < hi) (*to)[k++] = (*from)[j++];
        }
        std::swap(from, to);
    }
    if (from != &items) items = *from;
}

template <class T, class Compare>
void StableMergeSort(std::vector<T>& items, Compare compare) {
    std::vector<T> scratch;
    StableMergeSort(items, compare, scratch);
}

}  // namespace Ostrel
