// The clock of the unload queue and its budget: seconds since start-up as a
// double from a monotonic source, so waits and budgets keep millisecond
// precision after hours of play. Tests install a source they advance.
//
//   double t = ResourceClock::Now();
//   ResourceClock::SetSource([&] { return fakeNow; });
//
// Main thread only.
#pragma once

#include <functional>

namespace Corvane::Runtime {

class ResourceClock {
public:
    static double Now();
    // Empty: the monotonic clock again.
    static void SetSource(std::function<double()> source);
};

}  // namespace Corvane::Runtime
