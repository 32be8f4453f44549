// Raw 64-bit arithmetic behind Fixed: the wide products and quotients, each in
// two forms. The 128-bit form is used where the compiler has unsigned __int128;
// the portable form uses 64-bit halves only. Both give the same bits for every
// input (the tests and the determinism harness compare them), and neither can
// hit undefined behaviour: all wrapping is done on unsigned values.
//
//   int64_t p = Corvane::Platform::FixedRaw::Mul(a, b);   // floor(a*b / 2^32) mod 2^64
//
// Define CORVANE_FIXED_PORTABLE=1 to force the portable form.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#if !defined(CORVANE_FIXED_PORTABLE)
#if defined(__SIZEOF_INT128__)
#define CORVANE_FIXED_PORTABLE 0
#else
#define CORVANE_FIXED_PORTABLE 1
#endif
#endif

namespace Corvane::Platform::FixedRaw {

inline constexpr int64_t kOne = int64_t{1} << 32;
inline constexpr int64_t kMaxValue = 0x7FFFFFFFFFFFFFFE;
inline constexpr int64_t kMinValue = static_cast<int64_t>(0x8000000000000002ULL);
inline constexpr int64_t kPositiveInfinity = 0x7FFFFFFFFFFFFFFF;
inline constexpr int64_t kNegativeInfinity = static_cast<int64_t>(0x8000000000000001ULL);
// A zero divisor yields -1.
inline constexpr int64_t kDivByZero = static_cast<int64_t>(0xFFFFFFFF00000000ULL);

constexpr int64_t ToSigned(uint64_t u) { return static_cast<int64_t>(u); }  // modulo 2^64 (C++20)
constexpr uint64_t ToUnsigned(int64_t s) { return static_cast<uint64_t>(s); }
constexpr uint64_t Magnitude(int64_t s) { return s < 0 ? 0 - ToUnsigned(s) : ToUnsigned(s); }

constexpr int64_t Add(int64_t a, int64_t b) { return ToSigned(ToUnsigned(a) + ToUnsigned(b)); }
constexpr int64_t Sub(int64_t a, int64_t b) { return ToSigned(ToUnsigned(a) - ToUnsigned(b)); }
constexpr int64_t Neg(int64_t a) {
    return a == static_cast<int64_t>(0x8000000000000000ULL) ? kMaxValue : ToSigned(0 - ToUnsigned(a));
}

// ---- portable forms: 64x64 -> 128 and 128/64 on 64-bit halves ----

struct U128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

constexpr U128 MulU64Portable(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    U128 r;
    r.lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
    r.hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
    return r;
}

// Quotient of (hi:lo) / d, for hi < d (so that it fits 64 bits); two steps of
// 64/32 long division on a normalised divisor.
constexpr uint64_t DivU128ByU64Portable(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* remainder) {
    const int s = std::countl_zero(d);
    d <<= s;
    if (s != 0) {
        hi = (hi << s) | (lo >> (64 - s));
        lo <<= s;
    }
    const uint64_t dh = d >> 32, dl = d & 0xFFFFFFFFu;
    const uint64_t l1 = lo >> 32, l0 = lo & 0xFFFFFFFFu;

    uint64_t q1 = hi / dh;
    uint64_t rhat = hi - q1 * dh;
    while (q1 >= (uint64_t{1} << 32) || q1 * dl > ((rhat << 32) | l1)) {
        --q1;
        rhat += dh;
        if (rhat >= (uint64_t{1} << 32)) break;
    }
    const uint64_t r21 = (hi << 32) + l1 - q1 * d;  // modulo 2^64, exact remainder

    uint64_t q0 = r21 / dh;
    rhat = r21 - q0 * dh;
    while (q0 >= (uint64_t{1} << 32) || q0 * dl > ((rhat << 32) | l0)) {
        --q0;
        rhat += dh;
        if (rhat >= (uint64_t{1} << 32)) break;
    }
    const uint64_t r = (r21 << 32) + l0 - q0 * d;
    if (remainder != nullptr) *remainder = r >> s;
    return (q1 << 32) | q0;
}

constexpr int64_t MulPortable(int64_t a, int64_t b) {
    U128 p = MulU64Portable(ToUnsigned(a), ToUnsigned(b));
    // Signed correction of the unsigned product (two's complement, modulo 2^128).
    if (a < 0) p.hi -= ToUnsigned(b);
    if (b < 0) p.hi -= ToUnsigned(a);
    return ToSigned((p.hi << 32) | (p.lo >> 32));
}

// floor(|a| * 2^33 / |b|) when it fits 64 bits; false otherwise.
constexpr bool Quotient33Portable(uint64_t ua, uint64_t ub, uint64_t* q) {
    const uint64_t hi = ua >> 31;
    const uint64_t lo = ua << 33;
    if (hi >= ub) return false;
    *q = DivU128ByU64Portable(hi, lo, ub, nullptr);
    return true;
}

// floor(sqrt(x * 2^32)) and whether the remainder exceeds the root.
constexpr uint64_t SqrtPortable(uint64_t x) {
    if (x == 0) return 0;
    const uint64_t nhi = x >> 32;
    const uint64_t nlo = x << 32;
    // Start above the root: 2^ceil(bits / 2), then Newton steps down.
    const int bits = 64 - std::countl_zero(nhi != 0 ? nhi : nlo) + (nhi != 0 ? 64 : 0);
    uint64_t r = uint64_t{1} << ((bits + 1) / 2);
    for (;;) {
        const uint64_t q = DivU128ByU64Portable(nhi, nlo, r, nullptr);  // q <= r here, so nhi < r
        const uint64_t next = (r + q) >> 1;
        if (next >= r) break;
        r = next;
    }
    // remainder = n - r^2; round up when it exceeds r.
    const U128 sq = MulU64Portable(r, r);
    uint64_t remHi = nhi - sq.hi - (nlo < sq.lo ? 1 : 0);
    uint64_t remLo = nlo - sq.lo;
    if (remHi != 0 || remLo > r) ++r;
    return r;
}

#if !CORVANE_FIXED_PORTABLE
__extension__ typedef unsigned __int128 u128_t;
__extension__ typedef __int128 i128_t;

constexpr int64_t MulWide(int64_t a, int64_t b) {
    const u128_t p = static_cast<u128_t>(static_cast<i128_t>(a) * static_cast<i128_t>(b));
    // Bits 32..95 of the product. Written as two shifts and an or, GCC avoids
    // the double-width shift, which has half the throughput on x86-64.
    const uint64_t lo = static_cast<uint64_t>(p), hi = static_cast<uint64_t>(p >> 64);
    return ToSigned((hi << 32) | (lo >> 32));
}

constexpr bool Quotient33Wide(uint64_t ua, uint64_t ub, uint64_t* q) {
#if defined(__x86_64__)
    if (!std::is_constant_evaluated()) {
        // One 128/64 divide instruction; it fits (and cannot fault) exactly
        // when the high half is below the divisor, the same test as below.
        const uint64_t hi = ua >> 31, lo = ua << 33;
        if (hi >= ub) return false;
        uint64_t quotient = 0, remainder = 0;
        __asm__("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(lo), "d"(hi), "rm"(ub) : "cc");
        *q = quotient;
        return true;
    }
#endif
    const u128_t n = static_cast<u128_t>(ua) << 33;
    const u128_t quotient = n / ub;
    if ((quotient >> 64) != 0) return false;
    *q = static_cast<uint64_t>(quotient);
    return true;
}

constexpr uint64_t SqrtWide(uint64_t x) {
    if (x == 0) return 0;
    const u128_t n = static_cast<u128_t>(x) << 32;
    const uint64_t nhi = static_cast<uint64_t>(n >> 64);
    const int bits = nhi != 0 ? 128 - std::countl_zero(nhi) : 64 - std::countl_zero(static_cast<uint64_t>(n));
    uint64_t r = uint64_t{1} << ((bits + 1) / 2);
    for (;;) {
        const uint64_t next = static_cast<uint64_t>((r + n / r) >> 1);
        if (next >= r) break;
        r = next;
    }
    const u128_t rem = n - static_cast<u128_t>(r) * r;
    if (rem > r) ++r;
    return r;
}
#endif

constexpr int64_t Mul(int64_t a, int64_t b) {
#if CORVANE_FIXED_PORTABLE
    return MulPortable(a, b);
#else
    return MulWide(a, b);
#endif
}

// Both forms share the rounding and saturation rules; only the wide quotient differs.
template <bool Portable>
constexpr int64_t DivWith(int64_t a, int64_t b) {
    if (b == 0) return kDivByZero;
    const bool negative = ((a ^ b) < 0);
    const uint64_t ua = Magnitude(a), ub = Magnitude(b);
    uint64_t q = 0;
    bool fits = false;
    if constexpr (Portable) {
        fits = Quotient33Portable(ua, ub, &q);
    } else {
#if CORVANE_FIXED_PORTABLE
        fits = Quotient33Portable(ua, ub, &q);
#else
        fits = Quotient33Wide(ua, ub, &q);
#endif
    }
    // Round half away from zero: (q + 1) / 2, computed without wrapping. Only a
    // magnitude beyond the signed range saturates.
    const uint64_t m = (q >> 1) + (q & 1);
    if (!fits || m > static_cast<uint64_t>(INT64_MAX)) return negative ? kMinValue : kMaxValue;
    return negative ? ToSigned(0 - m) : ToSigned(m);
}

constexpr int64_t DivPortable(int64_t a, int64_t b) { return DivWith<true>(a, b); }
constexpr int64_t Div(int64_t a, int64_t b) { return DivWith<false>(a, b); }

// floor(sqrt(x * 2^32)) rounded like SqrtPortable, starting from a seed and
// correcting it in exact integer arithmetic. The result depends only on x: any
// seed gives the same bits, the seed only decides how many steps that takes.
constexpr uint64_t SqrtFromSeed(uint64_t x, uint64_t r) {
    if (r > (uint64_t{1} << 48)) r = uint64_t{1} << 48;  // sqrt(2^95) < 2^48
#if !CORVANE_FIXED_PORTABLE
    const u128_t n = static_cast<u128_t>(x) << 32;
    while (r > 0 && static_cast<u128_t>(r) * r > n) --r;
    while (static_cast<u128_t>(r + 1) * (r + 1) <= n) ++r;
    if (n - static_cast<u128_t>(r) * r > r) ++r;
    return r;
#else
    const uint64_t nhi = x >> 32;
    const uint64_t nlo = x << 32;
    auto greater = [](U128 a, uint64_t hi, uint64_t lo) { return a.hi > hi || (a.hi == hi && a.lo > lo); };
    while (r > 0 && greater(MulU64Portable(r, r), nhi, nlo)) --r;
    while (!greater(MulU64Portable(r + 1, r + 1), nhi, nlo)) ++r;
    const U128 sq = MulU64Portable(r, r);
    const uint64_t remHi = nhi - sq.hi - (nlo < sq.lo ? 1 : 0);
    const uint64_t remLo = nlo - sq.lo;
    if (remHi != 0 || remLo > r) ++r;
    return r;
#endif
}

// Rounded square root of a non-negative raw value (the caller checks the sign).
// At run time the seed is the IEEE square root of the value converted to
// double (correctly rounded on every conforming processor, at most one unit
// off here); the integer correction above fixes the result either way.
constexpr int64_t SqrtNonNegative(int64_t a) {
    const uint64_t x = ToUnsigned(a);
    if (std::is_constant_evaluated() || x == 0) {
#if CORVANE_FIXED_PORTABLE
        return ToSigned(SqrtPortable(x));
#else
        return ToSigned(SqrtWide(x));
#endif
    }
    const double n = static_cast<double>(x) * 4294967296.0;
    const uint64_t seed = static_cast<uint64_t>(__builtin_sqrt(n));
    return ToSigned(SqrtFromSeed(x, seed));
}

}  // namespace Corvane::Platform::FixedRaw
