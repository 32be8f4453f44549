// Routines: work that waits across frames, written as C++20 coroutines.
//
//   Routine Blink() {
//       co_await NextFrame();           // resume in the next frame's routine pass
//       co_await WaitForSeconds(0.5f);  // scaled time
//       co_await EndOfFrame();          // after rendering, this frame
//       co_await OtherRoutine();        // run a nested routine to its end
//   }
//   RoutineId id = Routines::Start(Blink(), ownerComponent);
//
// A routine started with Start runs at once until its first wait. A nested
// routine starts when awaited; the awaiting routine resumes as soon as it
// ends, and an exception that escapes it is rethrown at the co_await. An
// exception that escapes a started routine ends it and is written to the
// console at exception level. Main thread only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace Corvane::Platform {

class Component;

class Routine {
public:
    enum class WaitKind : unsigned char { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        std::int64_t serial = 0;  // frame or end-of-frame pass at which the wait began
        double until = 0;
        std::coroutine_handle<promise_type> child;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_h(h) {}
    Routine(Routine&& o) noexcept : m_h(std::exchange(o.m_h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_h = std::exchange(o.m_h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // False for a default-made Routine: nothing to run.
    bool Valid() const noexcept { return static_cast<bool>(m_h); }
    explicit operator bool() const noexcept { return Valid(); }
    bool Done() const noexcept { return !m_h || m_h.done(); }
    Handle Release() noexcept { return std::exchange(m_h, {}); }
    Handle Get() const noexcept { return m_h; }
    void Reset() noexcept {
        if (m_h) std::exchange(m_h, {}).destroy();
    }

private:
    Handle m_h;
};

// Awaiting a routine runs it as a nested routine.
struct RoutineChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.Valid(); }
    bool await_suspend(Routine::Handle parent);
    void await_resume();
};
inline RoutineChildAwaiter operator co_await(Routine&& r) noexcept { return RoutineChildAwaiter{std::move(r)}; }

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSeconds {
    float seconds;
    explicit WaitForSeconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

// The running routines and their owners.
class Routines {
public:
    // Takes the routine over and runs it until its first wait. Returns 0 when
    // it ended at once (or was empty). With an owner, it stops when the
    // owner's scene object is destroyed or deactivated.
    static RoutineId Start(Routine routine, const std::shared_ptr<Component>& owner = nullptr);
    static void Stop(RoutineId id);
    static void StopAll(const Component* owner);
    static bool IsRunning(RoutineId id);
    static std::size_t Count();

    // Frame loop only.
    struct Internal {
        static void RunFramePass();
        static void RunEndOfFramePass();
        static void Clear();
    };
};

}  // namespace Corvane::Platform
