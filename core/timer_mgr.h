// Frame timers: delayed and repeating callbacks counted in scaled or
// unscaled frame time, addressed by an int id; plus periodic system timers
// of 1000 ms that call back on worker threads.
//
//   int id = TimerMgr::Instance()->AddTimer([](const TimerArgs&) { ... }, 0.5f, true);
//   TimerMgr::Instance()->RemoveTimer(id);
//
// A behaviour singleton: its first Instance creates the logic-system loop
// that updates it once per frame. Frame timers are main-thread only; an absent
// id is never an error. A callback's exception leaves this frame's update.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/behaviour_single_system.h"
#include "platform/base/value.h"
#include "platform/timers/system_timer.h"

namespace Corvane::Runtime {

using TimerArgs = std::shared_ptr<std::vector<Platform::Value>>;
using TimerHandler = std::function<void(const TimerArgs& args)>;

class TimerMgr : public BehaviourSingleton<TimerMgr> {
public:
    class Timer : public std::enable_shared_from_this<Timer> {
    public:
        std::int32_t timerId = 0;
        float curTime = 0;
        float time = 0;
        TimerHandler handler;
        bool isLoop = false;
        bool isNeedRemove = false;
        bool isRunning = false;
        bool isUnscaled = false;
        TimerArgs args;

    private:
        friend class TimerMgr;
        // Raised at every insertion into a list, 0 while in none: a sweep
        // visits only timers whose serial is still the one it saw.
        std::uint64_t m_Serial = 0;
        bool m_Pending = false;  // in the pending removals of its list
        bool m_InCall = false;   // its callback is running
    };
    using TimerPtr = std::shared_ptr<Timer>;
    using SystemCallback = std::function<void(Platform::SystemTimer&, const Platform::ElapsedEventArgs&)>;

    TimerMgr() = default;
    ~TimerMgr() override;

    std::int32_t AddTimer(TimerHandler callback, float time, bool isLoop = false, bool isUnscaled = false,
                          TimerArgs args = nullptr);
    void Stop(std::int32_t timerId);
    void Resume(std::int32_t timerId);
    bool IsRunning(std::int32_t timerId) const;
    float GetLeftTime(std::int32_t timerId) const;
    void Restart(std::int32_t timerId);
    void Reset(std::int32_t timerId, TimerHandler callback, float time, bool isLoop = false, bool isUnscaled = false);
    void Reset(std::int32_t timerId, float time, bool isLoop, bool isUnscaled);
    void RemoveTimer(std::int32_t timerId);
    void RemoveTimerImmediate(std::int32_t timerId);
    void RemoveAllTimer();
    TimerPtr GetTimer(std::int32_t timerId) const;

    // A 1000 ms auto-repeating system timer, enabled at once.
    Platform::SystemTimer* AddSystemTimer(SystemCallback callBack);
    void DestroySystemTimer();

    void Update() override;
    void Destroy() override;

    const std::vector<TimerPtr>& ScaledTimers() const { return _timerList; }
    const std::vector<TimerPtr>& UnscaledTimers() const { return _unscaledTimerList; }
    // Updates with given steps (Update reads them from the clock).
    void Tick(float deltaTime, float unscaledDeltaTime);

private:
    friend struct TimerMgrTestAccess;
    struct SweepGuard;
    Timer* Find(std::int32_t timerId) const;
    std::int32_t NextTimerId();
    TimerPtr FindShared(std::int32_t timerId) const;
    void InsertTimer(const TimerPtr& timer);
    // Takes the timer out of its list at once.
    void TakeOut(Timer* timer);
    void UpdateTimer();
    void UpdateUnscaledTimer();
    void RunSweep(std::vector<TimerPtr>& list, std::vector<TimerPtr>& pending, float step);
    void LoopCallInBadFrame();
    void LoopCallUnscaledInBadFrame();
    void CatchUp(std::vector<TimerPtr>& list);
    void Snapshot(const std::vector<TimerPtr>& list);
    void RemovePending(std::vector<TimerPtr>& list, std::vector<TimerPtr>& pending);
    void AddPending(std::vector<TimerPtr>& pending, Timer* timer);
    void Call(Timer* timer);
    bool InList(const Timer* timer, const std::vector<TimerPtr>& list) const;

    std::int32_t _curTimerId = 0;
    std::vector<TimerPtr> _timerList;
    std::vector<TimerPtr> _unscaledTimerList;
    std::vector<TimerPtr> _cacheRemoveTimers;
    std::vector<TimerPtr> _cacheRemoveUnscaledTimers;
    std::vector<std::unique_ptr<Platform::SystemTimer>> _ticker;

    // Reused by every sweep: the timers present when it began.
    std::vector<std::pair<Timer*, std::uint64_t>> m_Visit;
    // Timers taken out during a sweep stay alive until it ends.
    std::vector<TimerPtr> m_Departed;
    // Callbacks replaced while running are destroyed after the sweep.
    std::vector<TimerHandler> m_RetiredHandlers;
    int m_Sweeping = 0;
    std::uint64_t m_NextSerial = 0;
};

}  // namespace Corvane::Runtime
