// Waits for a condition another thread (or the frame loop) makes true, up to
// a deadline, and says whether it came.
//
//   ASSERT_TRUE(Testing::PollUntil([&] { return server.Accepted() == 1; }));
//   ASSERT_TRUE(Testing::PollUntil([&] { return Count("done") > 0; }, 10s, [] { FrameLoop::Step(0.05f); }));
#pragma once

#include <chrono>
#include <thread>

namespace Corvane::Testing {

inline constexpr std::chrono::milliseconds kPollDeadline{20000};

// Checks the condition, then runs between() and checks again, until the
// condition holds or the deadline passes. The last check is made after it.
template <class Condition, class Between>
bool PollUntil(Condition&& condition, std::chrono::milliseconds deadline, Between&& between) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return static_cast<bool>(condition());
        between();
    }
    return true;
}

template <class Condition>
bool PollUntil(Condition&& condition, std::chrono::milliseconds deadline = kPollDeadline) {
    return PollUntil(condition, deadline, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

}  // namespace Corvane::Testing
