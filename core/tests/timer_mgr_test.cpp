/*
 * Tests TimerMgr mostly by calling Tick with chosen scaled and unscaled steps, so a test decides
 * how much time passes and needs no waiting. Callbacks append to log or count calls, which shows
 * when, how often and in what order timers fire. Several callbacks change the manager in the
 * middle of a sweep, which its snapshot rules must withstand. The last tests leave Tick aside: one
 * drives the singleton through the frame loop, the others use system timers.
 */
#include "core/timer_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"

namespace Corvane::Runtime {

// Sets the last id handed out, so the wrap at INT32_MAX can be tested without adding two billion
// timers. It stands outside the unnamed namespace, where the name would denote a different type.
struct TimerMgrTestAccess {
    static void SetLastId(TimerMgr& mgr, std::int32_t id) { mgr._curTimerId = id; }
};

namespace {

using Strings = std::vector<std::string>;

// Gives a test its own manager, whose ids start at 1, between two resets of the static state that
// the singleton and the clock use.
class TimerMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetAllStatics(); }
    void TearDown() override { Platform::ResetAllStatics(); }
    TimerHandler Logger(std::string name) {
        return [this, name](const TimerArgs&) { log.push_back(name); };
    }
    TimerMgr mgr;
    Strings log;
};

TEST_F(TimerMgrTest, IdsCountUpAcrossBothLists) {
    EXPECT_EQ(mgr.AddTimer(nullptr, 1), 1);
    EXPECT_EQ(mgr.AddTimer(nullptr, 1, false, true), 2);
    EXPECT_EQ(mgr.AddTimer(nullptr, 1), 3);
    EXPECT_EQ(mgr.GetTimer(2)->isUnscaled, true);
    EXPECT_EQ(mgr.GetTimer(3)->timerId, 3);
    EXPECT_EQ(mgr.GetTimer(9), nullptr);
    EXPECT_FALSE(mgr.IsRunning(9));
    EXPECT_EQ(mgr.GetLeftTime(9), 0.0f);
    mgr.Stop(9);  // absent ids do nothing
    mgr.Reset(9, 1, true, true);
}

// The id count used to overflow past INT32_MAX; it starts again at 1 and
// skips ids still in use.
TEST_F(TimerMgrTest, IdsAfterTheLastPositiveStartAgainPastThoseInUse) {
    EXPECT_EQ(mgr.AddTimer(nullptr, 1), 1);
    // The next id is INT32_MAX. After it the count returns to 1, finds that id taken and gives 2.
    TimerMgrTestAccess::SetLastId(mgr, INT32_MAX - 1);
    EXPECT_EQ(mgr.AddTimer(nullptr, 1), INT32_MAX);
    EXPECT_EQ(mgr.AddTimer(nullptr, 1), 2);
    EXPECT_EQ(mgr.GetTimer(1)->timerId, 1);
}

// Repeating or one-shot is decided after the callback, which may re-arm its
// own timer with Reset.
TEST_F(TimerMgrTest, CallbackReArmingItsOwnTimerDecidesWhetherItStays) {
    struct Row {
        const char* name;
        bool loop;        // the timer as added
        bool rearmLoop;   // as re-armed by its first call
        bool stays;       // still there after the sweep
        float left;       // its time left then: the new time plus the interval
        int callsInFive;  // calls over five frames of 0.5
    };
    const Row rows[] = {
        {"one-shot re-armed as repeating stays", false, true, true, 2.0f, 2},
        {"repeating re-armed as one-shot leaves", true, false, false, 0.0f, 1},
        {"repeating re-armed as repeating stays", true, true, true, 2.0f, 2},
        {"one-shot re-armed as one-shot leaves", false, false, false, 0.0f, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimerMgr m;
        int calls = 0;
        std::int32_t id = 0;
        // id is captured by reference, because the callback needs the number that AddTimer returns
        // after the lambda was made.
        id = m.AddTimer(
            [&](const TimerArgs&) {
                if (calls++ == 0) m.Reset(id, 1.0f, r.rearmLoop, false);
            },
            0.5f, r.loop);
        // 0.5 - 0.5 is 0, so the callback runs and Reset sets 1.0. A timer that now repeats gets
        // its interval on top, 2.0; a one-shot is removed.
        m.Tick(0.5f, 0);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(m.GetTimer(id) != nullptr, r.stays);
        EXPECT_EQ(m.GetLeftTime(id), r.left);
        // Four more frames take 2.0 down to 0, so the second call falls in the fifth frame.
        for (int frame = 0; frame < 4; ++frame) m.Tick(0.5f, 0);
        EXPECT_EQ(calls, r.callsInFive);
    }
}

TEST_F(TimerMgrTest, OneShotCountsDownAndLeavesAfterFiring) {
    int id = mgr.AddTimer(Logger("fire"), 0.5f);
    // Subtracted step by step as the manager does, so the floats can be compared exactly.
    float expected = 0.5f;
    for (int frame = 1; frame <= 2; ++frame) {
        mgr.Tick(0.2f, 0);
        expected -= 0.2f;
        EXPECT_EQ(mgr.GetLeftTime(id), expected);
        EXPECT_TRUE(log.empty());
    }
    mgr.Tick(0.2f, 0);
    EXPECT_EQ(log, Strings{"fire"});
    EXPECT_EQ(mgr.GetTimer(id), nullptr);
    EXPECT_EQ(mgr.GetLeftTime(id), 0.0f);
    mgr.Tick(0.2f, 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TimerMgrTest, RepeatingTimerCatchesUpAfterLongFrame) {
    int calls = 0;
    int id = mgr.AddTimer([&](const TimerArgs&) { ++calls; }, 0.5f, true);
    // The sweep leaves 0.5 - 1.6 = -1.1, calls once and adds 0.5; the catch-up calls at -0.6 and
    // at -0.1 and ends near 0.4, three calls in all.
    mgr.Tick(1.6f, 0);
    EXPECT_EQ(calls, 3);
    // 0.5 - 1.6, then + 0.5 three times, in float
    float left = 0.5f - 1.6f;
    left += 0.5f;
    left += 0.5f;
    left += 0.5f;
    EXPECT_EQ(mgr.GetLeftTime(id), left);
}

TEST_F(TimerMgrTest, DueRulesTable) {
    struct Row {
        const char* name;
        float time;
        bool loop;
        bool unscaled;
        float step, unscaledStep;
        int frames;
        int calls;
    };
    // In the last row 0.25 - 1.0 is -0.75, and four calls bring it back to 0.25, as a value of
    // exactly 0 is still due; two frames make 8. These fractions are exact in float.
    const Row rows[] = {
        {"zero delay fires at the first update", 0, false, false, 0.1f, 0, 1, 1},
        {"negative delay too", -1, false, false, 0.1f, 0, 3, 1},
        // an interval of zero must not spin: once per update
        {"zero interval: once per update", 0, true, false, 0.1f, 0, 4, 4},
        {"scaled waits while time is stopped", 0.05f, false, false, 0, 1, 3, 0},
        {"unscaled goes on while time is stopped", 0.05f, false, true, 0, 1, 3, 1},
        {"repeat, one call per elapsed interval", 0.25f, true, false, 1.0f, 0, 2, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TimerMgr m;
        int calls = 0;
        m.AddTimer([&](const TimerArgs&) { ++calls; }, r.time, r.loop, r.unscaled);
        for (int i = 0; i < r.frames; ++i) m.Tick(r.step, r.unscaledStep);
        EXPECT_EQ(calls, r.calls);
    }
}

TEST_F(TimerMgrTest, ArgumentsReachTheCallback) {
    auto args = std::make_shared<std::vector<Platform::Value>>(std::vector<Platform::Value>{7, std::string("x")});
    TimerArgs got;
    mgr.AddTimer([&](const TimerArgs& a) { got = a; }, 0, false, false, args);
    mgr.Tick(0.1f, 0);
    // Compares the shared pointers, so the callback must get the same list, not an equal copy.
    ASSERT_EQ(got, args);
    EXPECT_EQ((*got)[0].Get<int>(), 7);
}

TEST_F(TimerMgrTest, StopResumeRestartAndRemoveMarks) {
    int a = mgr.AddTimer(Logger("a"), 1.0f);
    mgr.Tick(0.25f, 0);
    mgr.Stop(a);
    EXPECT_FALSE(mgr.IsRunning(a));
    mgr.Tick(0.25f, 0);
    mgr.Tick(0.25f, 0);
    EXPECT_EQ(mgr.GetLeftTime(a), 0.75f);
    mgr.Resume(a);
    mgr.Tick(0.25f, 0);
    EXPECT_EQ(mgr.GetLeftTime(a), 0.5f);
    mgr.Restart(a);
    EXPECT_EQ(mgr.GetLeftTime(a), 1.0f);

    // A Reset cancels a pending RemoveTimer.
    mgr.RemoveTimer(a);
    mgr.Reset(a, 0.5f, false, false);
    // 0.25 is left, so the timer stays unless the earlier mark still holds.
    mgr.Tick(0.25f, 0);
    EXPECT_NE(mgr.GetTimer(a), nullptr);
    // Marked, the timer is skipped and taken out at the end of the sweep.
    mgr.RemoveTimer(a);
    mgr.Tick(1, 0);
    EXPECT_EQ(mgr.GetTimer(a), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(TimerMgrTest, ResetToUnscaledMovesTheTimerAtOnce) {
    int a = mgr.AddTimer(Logger("a"), 1.0f);
    mgr.Reset(a, Logger("b"), 0.5f, true, true);
    EXPECT_TRUE(mgr.ScaledTimers().empty());
    ASSERT_EQ(mgr.UnscaledTimers().size(), 1u);
    // The timer now counts by the unscaled step: 0.5 - 0.5 fires b, and the interval brings it
    // back to 0.5.
    mgr.Tick(0, 0.5f);
    EXPECT_EQ(log, Strings{"b"});
    EXPECT_EQ(mgr.GetLeftTime(a), 0.5f);
}

TEST_F(TimerMgrTest, OrderFollowsTimeLeftAtInsertionThenAdding) {
    mgr.AddTimer(Logger("late"), 0.3f);
    mgr.AddTimer(Logger("first"), 0.1f);
    mgr.AddTimer(Logger("second"), 0.1f);
    mgr.AddTimer(Logger("mid"), 0.2f);
    // One long step makes the four timers due at once, so the log shows list order; first and
    // second have equal times and keep the order of adding.
    mgr.Tick(1, 0);
    EXPECT_EQ(log, (Strings{"first", "second", "mid", "late"}));
}

TEST_F(TimerMgrTest, ChangesDuringASweepFollowTheVisitRules) {
    int victim = 0;
    mgr.AddTimer(
        [&](const TimerArgs&) {
            log.push_back("first");
            // The victim is due in this sweep and already in its snapshot, so the visit has to
            // notice that it is no longer listed.
            mgr.RemoveTimerImmediate(victim);
            mgr.AddTimer(Logger("added"), 0);  // counted from the next update
        },
        0.1f);
    victim = mgr.AddTimer(Logger("victim"), 0.2f);
    mgr.Tick(1, 0);
    EXPECT_EQ(log, Strings{"first"});
    mgr.Tick(1, 0);
    EXPECT_EQ(log, (Strings{"first", "added"}));
}

TEST_F(TimerMgrTest, RemovingItsOwnRepeatingTimerStopsTheCatchUp) {
    int id = 0;
    int calls = 0;
    id = mgr.AddTimer(
        [&](const TimerArgs&) {
            ++calls;
            // A step of 1 owes about ten calls at 0.1; the mark ends the catch-up after the first.
            mgr.RemoveTimer(id);
        },
        0.1f, true);
    mgr.Tick(1, 0);
    EXPECT_EQ(calls, 1);
    // The mark was set after the sweep had checked for it, so the timer leaves during this second
    // sweep.
    mgr.Tick(1, 0);
    EXPECT_EQ(mgr.GetTimer(id), nullptr);
}

// Fault fixed: a one-shot whose callback threw stayed in its list and fired
// again in the next frame.
TEST_F(TimerMgrTest, ThrowingOneShotDoesNotFireAgain) {
    int calls = 0;
    int id = mgr.AddTimer(
        [&](const TimerArgs&) {
            ++calls;
            throw Platform::InvalidOperationException("boom");
        },
        0.1f);
    mgr.AddTimer(Logger("unscaled"), 0, false, true);
    // Tick runs the scaled sweep first and lets its exception through, so the unscaled one is not
    // reached.
    EXPECT_THROW(mgr.Tick(1, 1), Platform::InvalidOperationException);
    EXPECT_TRUE(log.empty());  // the unscaled sweep did not run in that frame
    // The timer that threw is marked by now; this sweep removes it without a call.
    mgr.Tick(1, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log, Strings{"unscaled"});
    EXPECT_EQ(mgr.GetTimer(id), nullptr);
}

// Fault fixed: with a huge step and a tiny interval the float sum stopped
// changing and the catch-up never ended.
TEST_F(TimerMgrTest, CatchUpEndsWhenTheFloatSumStopsChanging) {
    int calls = 0;
    int id = mgr.AddTimer([&](const TimerArgs&) { ++calls; }, 1e-3f, true);
    // Near 1e9 neighbouring floats are 64 apart, so adding 0.001 gives the same number again.
    mgr.Tick(1e9f, 0);
    EXPECT_GE(calls, 1);
    float left = mgr.GetLeftTime(id);
    EXPECT_GT(left, 0.0f);
    EXPECT_LE(left, 1e-3f);
    calls = 0;
    mgr.Tick(0, 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(TimerMgrTest, RemoveAllTimerEmptiesBothListsDuringASweep) {
    mgr.AddTimer(
        [&](const TimerArgs&) {
            log.push_back("a");
            // b is in the running snapshot and c in the list swept next; neither may fire after
            // this.
            mgr.RemoveAllTimer();
        },
        0);
    mgr.AddTimer(Logger("b"), 0);
    mgr.AddTimer(Logger("c"), 0, false, true);
    mgr.Tick(1, 1);
    EXPECT_EQ(log, Strings{"a"});
    EXPECT_TRUE(mgr.ScaledTimers().empty());
    EXPECT_TRUE(mgr.UnscaledTimers().empty());
}

TEST_F(TimerMgrTest, CallbackReplacingItsOwnCallbackIsSafe) {
    int id = 0;
    // The 64 characters exceed the in-place buffer of common std::string types, so the capture
    // sits on the heap and reading it after the handler's destruction would touch freed memory.
    id = mgr.AddTimer(
        [&, big = std::string(64, 'x')](const TimerArgs&) {
            mgr.Reset(id, Logger("new"), 0.5f, true, false);
            log.push_back(big.substr(0, 1));  // captures still alive here
        },
        0.1f, true);
    mgr.Tick(0.1f, 0);
    mgr.Tick(1, 0);
    EXPECT_EQ(log, (Strings{"x", "new"}));  // re-armed to 0.5, plus the interval: 1.0 left
}

TEST_F(TimerMgrTest, DrivenEveryFrameAsABehaviourSingleton) {
    int calls = 0;
    TimerMgr::Instance()->AddTimer([&](const TimerArgs&) { ++calls; }, 0.25f, true);
    // Two frames of 0.125 make one interval of 0.25, exact in float, so four frames give 2 calls.
    Platform::FrameLoop::StepFrames(4, 0.125f);
    EXPECT_EQ(calls, 2);
}

TEST_F(TimerMgrTest, SystemTimersRunEverySecondUntilDestroyed) {
    Platform::SystemTimer* t = mgr.AddSystemTimer([](Platform::SystemTimer&, const Platform::ElapsedEventArgs&) {});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Interval(), 1000.0);
    EXPECT_TRUE(t->AutoReset());
    EXPECT_TRUE(t->Enabled());
    // Destroy stops the system timers but keeps them, so t may still be read.
    mgr.Destroy();
    EXPECT_FALSE(t->Enabled());
}

TEST(SystemTimer, TicksOnItsOwnThreadAndStopsWhenDisabled) {
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    std::thread::id tickThread;
    std::chrono::system_clock::time_point signal{};
    // Declared after the mutex and the variables its callback uses, so it is destroyed before
    // them.
    Platform::SystemTimer timer(1);
    timer.Elapsed = [&](Platform::SystemTimer&, const Platform::ElapsedEventArgs& e) {
        std::lock_guard<std::mutex> g(m);
        ++ticks;
        tickThread = std::this_thread::get_id();
        signal = e.SignalTime;
        cv.notify_all();
    };
    timer.Start();
    {
        std::unique_lock<std::mutex> lk(m);
        // The predicate covers ticks that came before the wait and wake-ups without cause; 30
        // seconds is just an upper limit.
        ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return ticks >= 3; }));
        EXPECT_NE(tickThread, std::this_thread::get_id());
        EXPECT_NE(signal, std::chrono::system_clock::time_point{});
    }
    timer.Stop();
    EXPECT_FALSE(timer.Enabled());
    // One-shot mode: a single tick, then disabled by itself.
    Platform::SystemTimer once(1);
    std::atomic<int> onceTicks{0};
    once.SetAutoReset(false);
    once.Elapsed = [&](Platform::SystemTimer&, const Platform::ElapsedEventArgs&) {
        onceTicks.fetch_add(1);
        // Taken after the count goes up, so that the notice cannot fall between the waiter's check
        // and its sleep.
        std::lock_guard<std::mutex> g(m);
        cv.notify_all();
    };
    once.Start();
    std::unique_lock<std::mutex> lk(m);
    ASSERT_TRUE(cv.wait_for(lk, std::chrono::seconds(30), [&] { return onceTicks.load() >= 1; }));
    lk.unlock();
    EXPECT_EQ(once.TickCount(), 1);
}

}  // namespace
}  // namespace Corvane::Runtime
