/*
 * Passes structure bytes through one shared heap block that grows on demand. The header's
 * templates check their arguments, then call CopyOut or CopyIn, which size the block, fill it,
 * zero the gap and copy the result on. A larger request, a free or the reset hook releases the
 * block, so pointers from CachedHGlobal go stale then.
 */
#include "helpers/utility_marshal.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/base/statics.h"

namespace Corvane::Runtime::Utility {

namespace {
std::uint8_t* s_CachedHGlobalPtr = nullptr;
int s_CachedHGlobalSize = 0;
const bool kReset = Platform::RegisterResetHook([] { Marshal::FreeCachedHGlobal(); });
}  // namespace

int Marshal::CachedHGlobalSize() { return s_CachedHGlobalSize; }
std::uint8_t* Marshal::CachedHGlobal() { return s_CachedHGlobalPtr; }

void Marshal::EnsureCachedHGlobalSize(int ensureSize) {
    if (ensureSize < 0) throw Platform::Exception("Ensure size is invalid.");
    if (s_CachedHGlobalPtr && s_CachedHGlobalSize >= ensureSize) return;
    // The old block goes first: its contents do not carry over, and a throw below leaves the cache
    // empty.
    FreeCachedHGlobal();
    // Rounds up in 64 bits so the sum cannot overflow: 5000 gives 9095 / 4096 * 4096 = 8192.
    long long size = (static_cast<long long>(ensureSize) + BlockSize - 1) / BlockSize * BlockSize;
    if (size == 0) size = BlockSize;
    if (size > INT32_MAX) throw Platform::Exception("Ensure size is invalid.");
    auto* p = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (!p) throw std::bad_alloc();
    s_CachedHGlobalPtr = p;
    s_CachedHGlobalSize = static_cast<int>(size);
}

void Marshal::FreeCachedHGlobal() {
    std::free(s_CachedHGlobalPtr);
    s_CachedHGlobalPtr = nullptr;
    s_CachedHGlobalSize = 0;
}

void Marshal::CopyOut(const void* structure, std::size_t typeSize, int structureSize, std::uint8_t* out) {
    EnsureCachedHGlobalSize(std::max(structureSize, static_cast<int>(typeSize)));
    auto n = static_cast<std::size_t>(structureSize);
    std::memcpy(s_CachedHGlobalPtr, structure, std::min(typeSize, n));
    // A 12-byte structure written as 16 bytes gets 4 zeros here, not leftovers from an earlier
    // call.
    if (n > typeSize) std::memset(s_CachedHGlobalPtr + typeSize, 0, n - typeSize);
    std::memcpy(out, s_CachedHGlobalPtr, n);
}

void Marshal::CopyIn(const std::uint8_t* in, int structureSize, void* structure, std::size_t typeSize) {
    EnsureCachedHGlobalSize(std::max(structureSize, static_cast<int>(typeSize)));
    auto n = static_cast<std::size_t>(structureSize);
    std::memcpy(s_CachedHGlobalPtr, in, n);
    if (typeSize > n) std::memset(s_CachedHGlobalPtr + n, 0, typeSize - n);
    std::memcpy(structure, s_CachedHGlobalPtr, typeSize);
}

}  // namespace Corvane::Runtime::Utility
