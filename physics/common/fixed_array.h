// FixedArray2, FixedArray3, FixedArray8: inline arrays of 2, 3 and 8 values
// with checked indexing (IndexOutOfRangeException outside 0 .. Length - 1).
//
//   FixedArray2<ManifoldPoint> points;
//   points[1].NormalImpulse = Fixed(0);
//   ManifoldPoint& p = FixedArrayExtensions::GetRef(points, 0);
#pragma once

#include "platform/base/errors.h"

namespace Ostrel::Physics2D::Common {

// The values are separate members rather than a C array, so the switch in operator[] is what ties
// an index to its member. A longer variant needs a new member, a new case and a new Length
// together.
template <class T>
struct FixedArray2 {
    // The empty braces value-initialise the member, so plain numbers start at zero.
    T Value0{};
    T Value1{};
    static constexpr int Length = 2;

    T& operator[](int index) {
        switch (index) {
            case 0: return Value0;
            case 1: return Value1;
            // Negative indexes end here too, since only the listed cases match.
            default: throw Corvane::Platform::IndexOutOfRangeException();
        }
    }
    // Reuses the checked switch by casting const away. The non-const operator only picks a
    // reference and writes nothing, and the result is const again for the caller.
    const T& operator[](int index) const { return const_cast<FixedArray2&>(*this)[index]; }
};

template <class T>
struct FixedArray3 {
    T Value0{};
    T Value1{};
    T Value2{};
    static constexpr int Length = 3;

    T& operator[](int index) {
        switch (index) {
            case 0: return Value0;
            case 1: return Value1;
            case 2: return Value2;
            default: throw Corvane::Platform::IndexOutOfRangeException();
        }
    }
    const T& operator[](int index) const { return const_cast<FixedArray3&>(*this)[index]; }
};

template <class T>
struct FixedArray8 {
    T Value0{};
    T Value1{};
    T Value2{};
    T Value3{};
    T Value4{};
    T Value5{};
    T Value6{};
    T Value7{};
    static constexpr int Length = 8;

    // Returns a reference into the struct, so it is valid only as long as the array itself.
    T& operator[](int index) {
        switch (index) {
            case 0: return Value0;
            case 1: return Value1;
            case 2: return Value2;
            case 3: return Value3;
            case 4: return Value4;
            case 5: return Value5;
            case 6: return Value6;
            case 7: return Value7;
            default: throw Corvane::Platform::IndexOutOfRangeException();
        }
    }
    const T& operator[](int index) const { return const_cast<FixedArray8&>(*this)[index]; }
};

struct FixedArrayExtensions {
    // A deduces as const for a const array, so the returned reference is then const as well.
    template <class A>
    static auto& GetRef(A& array, int index) {
        return array[index];
    }
};

}  // namespace Ostrel::Physics2D::Common
