// Registry of reset hooks for process-wide state. Every piece of static state
// registers a hook that returns it to its start-up value, so that each test can
// begin from a clean process (ResetAllStatics in SetUp).
//
//   static const bool kReg = Corvane::Platform::RegisterResetHook([] { s_cache.clear(); });
//   Corvane::Platform::ResetAllStatics();
//
// Main thread only; hooks run in reverse order of registration.
#pragma once

#include <functional>

namespace Corvane::Platform {

// Returns true so that it can initialise a static flag.
bool RegisterResetHook(std::function<void()> hook);
void ResetAllStatics();

}  // namespace Corvane::Platform
