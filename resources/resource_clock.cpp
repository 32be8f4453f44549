/*
 * Gives the seconds since this file's static initialisation, unless an installed function supplies
 * the time.
 */
#include "resources/resource_clock.h"

#include <chrono>

#include "platform/base/statics.h"

namespace Corvane::Runtime {

namespace {
const auto s_start = std::chrono::steady_clock::now();
std::function<double()> s_source;
// Also frees what the source captured, such as a pointer to a test fixture.
const bool kReset = Platform::RegisterResetHook([] { s_source = {}; });
}  // namespace

double ResourceClock::Now() {
    if (s_source) return s_source();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s_start).count();
}

void ResourceClock::SetSource(std::function<double()> source) { s_source = std::move(source); }

}  // namespace Corvane::Runtime
