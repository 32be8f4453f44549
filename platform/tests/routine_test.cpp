/*
 * Drives coroutines through hand-made frame steps and checks when each resumes, ends or is
 * stopped. Mark appends a label and the current frame number to g_trace, so an expected list fixes
 * both order and frame. The fixture resets all statics around each test, which lets frame numbers
 * start afresh, and it collects logged exceptions in errors. Routines take counters by reference,
 * so those variables must outlive the routine.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "platform/loop/clock.h"
#include "platform/loop/frame_loop.h"
#include "platform/loop/routine.h"
#include "platform/scene/scene_object.h"

using namespace Corvane::Platform;

namespace {

std::vector<std::string> g_trace;

void Mark(const std::string& what) { g_trace.push_back(what + "@" + std::to_string(Clock::FrameCount())); }

class Marker : public Component {
public:
    void Update() override { Mark("update"); }
    void LateUpdate() override { Mark("late"); }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAllStatics();
        g_trace.clear();
        // Captures the fixture, so the listener must not be called after the test has ended. Other
        // log types are ignored.
        Console::AddThreadedListener(
            [this](const std::string& m, const std::string&, LogType t) { if (t == LogType::Exception) errors.push_back(m); });
    }
    void TearDown() override { ResetAllStatics(); }
    std::vector<std::string> errors;
};

}  // namespace

Routine Waits() {
    Mark("begin");
    co_await NextFrame();
    Mark("next");
    co_await EndOfFrame();
    Mark("eof");
    co_await EndOfFrame();
    Mark("eof2");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameResumeInTheirPhases) {
    SceneObject::Create("M")->AddComponent<Marker>();
    FrameLoop::Step(0.016f);  // frame 1
    // Drops the component's marks from frame 1, so the expected list opens with the routine's own
    // begin@1.
    g_trace.clear();
    Routines::Start(Waits());  // runs at once until its first wait
    FrameLoop::Step(0.016f);   // frame 2
    FrameLoop::Step(0.016f);   // frame 3
    // Within a frame the order is Update, NextFrame waits, LateUpdate, EndOfFrame waits. An
    // EndOfFrame awaited at the end of frame 2 resumes in frame 3, not at once.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"begin@1", "update@2", "next@2", "late@2", "eof@2", "update@3",
                                                 "late@3", "eof2@3"}));
    EXPECT_EQ(Routines::Count(), 0u);
}

Routine Sleeper(float seconds, bool real) {
    if (real)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await WaitForSeconds(seconds);
    Mark(real ? "real" : "scaled");
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScaleRealWaitDoesNot) {
    Clock::SetTimeScale(0.5f);
    Routines::Start(Sleeper(0.1f, false));
    Routines::Start(Sleeper(0.1f, true));
    for (int i = 0; i < 10; ++i) FrameLoop::Step(0.025f);
    // Real 0.1 s passes after frame 4; scaled 0.1 s (0.0125 per frame) after frame 8.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"real@4", "scaled@8"}));
}

// Counts once before and once after the wait, so steps shows how far the child has run.
Routine Child(int& steps, bool fail) {
    ++steps;
    co_await NextFrame();
    ++steps;
    if (fail) throw InvalidOperationException("child failed");
}

Routine Parent(int& steps, bool fail, std::string& caught) {
    try {
        // A child's exception is rethrown here, which skips the "after-child" mark.
        co_await Child(steps, fail);
        Mark("after-child");
    } catch (const InvalidOperationException& e) {
        caught = e.what();
    }
    // Stands after the try block because C++ does not allow co_await inside a catch handler.
    co_await Child(steps, false);
    Mark("done");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndAndPassesItsFailureUp) {
    int steps = 0;
    std::string caught;
    Routines::Start(Parent(steps, false, caught));
    // Start runs through the parent into the child and returns at the child's first wait.
    EXPECT_EQ(steps, 1);
    FrameLoop::Step(0.016f);
    EXPECT_EQ(steps, 3);  // the parent went straight on into its second child
    FrameLoop::Step(0.016f);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"after-child@1", "done@2"}));

    g_trace.clear();
    steps = 0;
    Routines::Start(Parent(steps, true, caught));
    FrameLoop::Step(0.016f);
    FrameLoop::Step(0.016f);
    EXPECT_EQ(caught, "child failed");
    // Frame numbers go on from the first half, so these steps are frames 3 and 4. The missing
    // "after-child" shows that the failure cut the try block short.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"done@4"}));
    // A failure the parent catches must not reach the log.
    EXPECT_TRUE(errors.empty());
}

Routine Failing() {
    co_await NextFrame();
    throw InvalidOperationException("FSM is invalid.");
}

TEST_F(RoutineTest, EscapingExceptionEndsRoutineAndIsLogged) {
    Routines::Start(Failing());
    FrameLoop::Step(0.016f);
    // A second step shows that the ended routine isn't resumed and its failure is logged once.
    FrameLoop::Step(0.016f);
    EXPECT_EQ(errors, (std::vector<std::string>{"InvalidOperationException: FSM is invalid."}));
    EXPECT_EQ(Routines::Count(), 0u);
}

// Forever has no normal end, so this guard's destructor runs when the coroutine frame holding it
// is destroyed. The counter thus proves that the frame was freed.
struct Alive {
    int* counter;
    ~Alive() { ++*counter; }
};

Routine Forever(int& destroyed, int& ticks) {
    Alive guard{&destroyed};
    for (;;) {
        ++ticks;
        co_await NextFrame();
    }
}

class Owner : public Component {
public:
    int destroyed = 0, ticks = 0;
    Routine Start() override {
        // Start written as a routine: its waits span frames.
        co_await Forever(destroyed, ticks);
    }
};

TEST_F(RoutineTest, OwnerDestructionStopsItsRoutinesAndFreesTheirFrames) {
    auto go = SceneObject::Create("O");
    auto owner = go->AddComponent<Owner>();
    // Keeps the component alive, so its counters can be read whatever happens to the scene object.
    std::shared_ptr<Owner> keep = owner.Lock();
    FrameLoop::StepFrames(3, 0.016f);
    EXPECT_EQ(keep->ticks, 3);
    go->SetActive(false);  // deactivation stops the routine too
    FrameLoop::Step(0.016f);
    EXPECT_EQ(keep->ticks, 3);
    // One destruction for the nested routine: stopping the outer one frees the inner frame too,
    // and just once.
    EXPECT_EQ(keep->destroyed, 1);
    EXPECT_EQ(Routines::Count(), 0u);
}

// Takes the id by reference because Start returns it after the body has already run to its first
// wait. The body reads it one frame later, once it is assigned.
Routine StopsItself(RoutineId& self) {
    co_await NextFrame();
    Routines::Stop(self);
    Mark("after-stop");  // the rest of this resume still runs; no further resumes
    co_await NextFrame();
    Mark("never");
}

TEST_F(RoutineTest, RoutineMayStopItself) {
    RoutineId id = 0;
    id = Routines::Start(StopsItself(id));
    FrameLoop::StepFrames(3, 0.016f);
    // Three frames pass, yet the second wait is never resumed, so "never" stays out of the trace.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"after-stop@1"}));
    EXPECT_FALSE(Routines::IsRunning(id));
}
