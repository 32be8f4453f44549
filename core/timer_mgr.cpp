/*
 * Runs countdown timers from two lists, one fed with scaled and one with unscaled frame time. A
 * sweep walks a snapshot of raw pointers paired with serial numbers, so callbacks may add, move or
 * remove timers: a serial that no longer matches means the timer left its list. Timers that leave
 * meanwhile are kept alive until the outermost sweep ends. Repeating timers still behind after a
 * sweep are brought up to date by CatchUp. Separate system timers are held here too and stopped on
 * destruction.
 */
#include "core/timer_mgr.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/clock.h"

namespace Corvane::Runtime {

// Keeps what left the lists during a sweep alive until the outermost sweep ends.
struct TimerMgr::SweepGuard {
    TimerMgr& mgr;
    // A count, not a flag, because RunSweep calls CatchUp, which opens a guard of its own; the
    // stores are emptied when the outer one closes, also after an exception.
    explicit SweepGuard(TimerMgr& m) : mgr(m) { ++mgr.m_Sweeping; }
    ~SweepGuard() {
        if (--mgr.m_Sweeping == 0) {
            mgr.m_Departed.clear();
            mgr.m_RetiredHandlers.clear();
        }
    }
};

TimerMgr::~TimerMgr() { DestroySystemTimer(); }

TimerMgr::Timer* TimerMgr::Find(std::int32_t timerId) const {
    for (auto& t : _timerList)
        if (t->timerId == timerId) return t.get();
    for (auto& t : _unscaledTimerList)
        if (t->timerId == timerId) return t.get();
    return nullptr;
}

TimerMgr::TimerPtr TimerMgr::FindShared(std::int32_t timerId) const {
    for (auto& t : _timerList)
        if (t->timerId == timerId) return t;
    for (auto& t : _unscaledTimerList)
        if (t->timerId == timerId) return t;
    return nullptr;
}

// Answers without a search: serial 0 means in no list, and otherwise isUnscaled names the list
// that holds the timer. The list is compared by address, so it must be one of the two members.
bool TimerMgr::InList(const Timer* timer, const std::vector<TimerPtr>& list) const {
    return timer->m_Serial != 0 && timer->isUnscaled == (&list == &_unscaledTimerList);
}

std::int32_t TimerMgr::AddTimer(TimerHandler callback, float time, bool isLoop, bool isUnscaled, TimerArgs args) {
    auto timer = std::make_shared<Timer>();
    timer->timerId = NextTimerId();
    timer->curTime = time;
    timer->time = time;
    timer->handler = std::move(callback);
    timer->isLoop = isLoop;
    timer->isUnscaled = isUnscaled;
    timer->args = std::move(args);
    timer->isNeedRemove = false;
    timer->isRunning = true;
    InsertTimer(timer);
    return timer->timerId;
}

std::int32_t TimerMgr::NextTimerId() {
    // After the last positive id the count starts again at 1, past ids still in use.
    do {
        // Tested before the increment, since going past INT32_MAX is undefined for a signed
        // integer.
        _curTimerId = _curTimerId == INT32_MAX ? 1 : _curTimerId + 1;
    } while (Find(_curTimerId));
    return _curTimerId;
}

void TimerMgr::InsertTimer(const TimerPtr& timer) {
    std::vector<TimerPtr>& list = timer->isUnscaled ? _unscaledTimerList : _timerList;
    // Goes before the first timer with more time left, so equal times keep the order of adding.
    // The list is not sorted again as times change.
    auto at = std::find_if(list.begin(), list.end(), [&](const TimerPtr& t) { return t->curTime > timer->curTime; });
    // A new serial on every insertion keeps a timer that left and came back from matching an older
    // snapshot entry.
    timer->m_Serial = ++m_NextSerial;
    list.insert(at, timer);
}

void TimerMgr::TakeOut(Timer* timer) {
    std::vector<TimerPtr>& list = timer->isUnscaled ? _unscaledTimerList : _timerList;
    auto it = std::find_if(list.begin(), list.end(), [&](const TimerPtr& t) { return t.get() == timer; });
    if (it == list.end()) return;
    // The sweep's snapshot holds raw pointers, so a timer that leaves meanwhile must be kept
    // alive.
    if (m_Sweeping > 0) m_Departed.push_back(*it);
    timer->m_Serial = 0;
    list.erase(it);
}

void TimerMgr::Stop(std::int32_t timerId) {
    if (Timer* t = Find(timerId)) t->isRunning = false;
}

void TimerMgr::Resume(std::int32_t timerId) {
    if (Timer* t = Find(timerId)) t->isRunning = true;
}

bool TimerMgr::IsRunning(std::int32_t timerId) const {
    const Timer* t = Find(timerId);
    return t && t->isRunning;
}

float TimerMgr::GetLeftTime(std::int32_t timerId) const {
    const Timer* t = Find(timerId);
    return t ? t->curTime : 0.0f;
}

void TimerMgr::Restart(std::int32_t timerId) {
    if (Timer* t = Find(timerId)) {
        t->isRunning = true;
        t->curTime = t->time;
    }
}

void TimerMgr::Reset(std::int32_t timerId, TimerHandler callback, float time, bool isLoop, bool isUnscaled) {
    Timer* t = Find(timerId);
    if (!t) return;
    // Replacing a callback while it runs would destroy it mid-call.
    if (t->m_InCall) m_RetiredHandlers.push_back(std::move(t->handler));
    t->handler = std::move(callback);
    Reset(timerId, time, isLoop, isUnscaled);
}

// Clears a pending removal but leaves isRunning alone, so a stopped timer stays stopped.
void TimerMgr::Reset(std::int32_t timerId, float time, bool isLoop, bool isUnscaled) {
    TimerPtr t = FindShared(timerId);
    if (!t) return;
    t->curTime = time;
    t->time = time;
    t->isLoop = isLoop;
    t->isNeedRemove = false;
    if (t->isUnscaled != isUnscaled) {
        // TakeOut and InsertTimer pick the list by isUnscaled, so the flag has to change between
        // them.
        TakeOut(t.get());
        t->isUnscaled = isUnscaled;
        InsertTimer(t);
    }
}

// Sets a mark; the next sweep of the timer's list drops it unless a Reset comes first.
void TimerMgr::RemoveTimer(std::int32_t timerId) {
    if (Timer* t = Find(timerId)) t->isNeedRemove = true;
}

void TimerMgr::RemoveTimerImmediate(std::int32_t timerId) {
    if (Timer* t = Find(timerId)) TakeOut(t);
}

void TimerMgr::RemoveAllTimer() {
    for (auto* list : {&_timerList, &_unscaledTimerList}) {
        for (auto& t : *list) {
            t->m_Serial = 0;
            if (m_Sweeping > 0) m_Departed.push_back(t);
        }
        list->clear();
    }
}

TimerMgr::TimerPtr TimerMgr::GetTimer(std::int32_t timerId) const { return FindShared(timerId); }

Platform::SystemTimer* TimerMgr::AddSystemTimer(SystemCallback callBack) {
    auto timer = std::make_unique<Platform::SystemTimer>(1000);
    timer->SetAutoReset(true);
    timer->Elapsed = std::move(callBack);
    // Enabled last, because ticks arrive on another thread and need the callback in place.
    timer->SetEnabled(true);
    // Held by unique_ptr, so the returned pointer stays valid when the vector grows.
    _ticker.push_back(std::move(timer));
    return _ticker.back().get();
}

void TimerMgr::DestroySystemTimer() {
    for (auto& t : _ticker)
        if (t) t->Stop();
}

void TimerMgr::Update() { Tick(Platform::Clock::DeltaTime(), Platform::Clock::UnscaledDeltaTime()); }

void TimerMgr::Tick(float deltaTime, float unscaledDeltaTime) {
    RunSweep(_timerList, _cacheRemoveTimers, deltaTime);
    RunSweep(_unscaledTimerList, _cacheRemoveUnscaledTimers, unscaledDeltaTime);
}

void TimerMgr::UpdateTimer() { RunSweep(_timerList, _cacheRemoveTimers, Platform::Clock::DeltaTime()); }

void TimerMgr::UpdateUnscaledTimer() {
    RunSweep(_unscaledTimerList, _cacheRemoveUnscaledTimers, Platform::Clock::UnscaledDeltaTime());
}

void TimerMgr::Destroy() { DestroySystemTimer(); }

void TimerMgr::Snapshot(const std::vector<TimerPtr>& list) {
    m_Visit.clear();
    for (const TimerPtr& t : list) m_Visit.emplace_back(t.get(), t->m_Serial);
}

void TimerMgr::AddPending(std::vector<TimerPtr>& pending, Timer* timer) {
    // A timer whose callback threw is still pending when the next sweep meets it; the flag keeps
    // it from being added twice.
    if (timer->m_Pending) return;
    timer->m_Pending = true;
    pending.push_back(timer->shared_from_this());
}

void TimerMgr::Call(Timer* timer) {
    if (!timer->handler) return;
    // Tells Reset to set the running handler aside instead of destroying it.
    timer->m_InCall = true;
    try {
        timer->handler(timer->args);
    } catch (...) {
        timer->m_InCall = false;
        throw;
    }
    timer->m_InCall = false;
}

void TimerMgr::RunSweep(std::vector<TimerPtr>& list, std::vector<TimerPtr>& pending, float step) {
    SweepGuard guard(*this);
    // Timers added by a callback are not in the snapshot and start counting with the next sweep.
    Snapshot(list);
    bool catchUp = false;
    // m_Visit is reused by the catch-up; walk it by index and stop at its size now.
    const std::size_t count = m_Visit.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto [t, serial] = m_Visit[i];
        if (t->m_Serial != serial) continue;  // left the list during this sweep
        // Checked before isRunning, so that a stopped timer can be removed too.
        if (t->isNeedRemove) {
            AddPending(pending, t);
            continue;
        }
        if (!t->isRunning) continue;
        t->curTime -= step;
        if (t->curTime > 0) continue;
        // Repeating or one-shot is read after the callback, which may re-arm
        // its own timer. A one-shot whose callback throws is marked too, so
        // that it cannot fire again next frame.
        try {
            Call(t);
        } catch (...) {
            if (!t->isLoop) {
                t->isNeedRemove = true;
                AddPending(pending, t);
            }
            throw;
        }
        if (t->isLoop) {
            t->curTime += t->time;
            // An interval of 0 can set this as well, but CatchUp passes over such a timer, which
            // leaves it at one call per sweep.
            if (t->curTime <= 0) catchUp = true;
        } else {
            AddPending(pending, t);
        }
    }
    RemovePending(list, pending);
    if (catchUp) CatchUp(list);
}

void TimerMgr::RemovePending(std::vector<TimerPtr>& list, std::vector<TimerPtr>& pending) {
    bool any = false;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        Timer* t = it->get();
        t->m_Pending = false;
        // This also spares a timer that its callback moved to the other list.
        if (!InList(t, list)) continue;  // already left the list
        t->m_Serial = 0;
        any = true;
    }
    if (any) {
        if (m_Sweeping > 0)
            for (auto& t : list)
                if (t->m_Serial == 0) m_Departed.push_back(t);
        std::erase_if(list, [](const TimerPtr& t) { return t->m_Serial == 0; });
    }
    pending.clear();
}

void TimerMgr::LoopCallInBadFrame() { CatchUp(_timerList); }

void TimerMgr::LoopCallUnscaledInBadFrame() { CatchUp(_unscaledTimerList); }

// Makes passes over the list until a pass leaves nothing owed. A pass calls a timer at most once,
// so several late timers take turns instead of one using up its debt first.
void TimerMgr::CatchUp(std::vector<TimerPtr>& list) {
    SweepGuard guard(*this);
    bool again = true;
    while (again) {
        again = false;
        Snapshot(list);
        for (std::size_t i = 0; i < m_Visit.size(); ++i) {
            auto [t, serial] = m_Visit[i];
            if (t->m_Serial != serial) continue;
            // The test on time skips zero and negative intervals, which would keep the loop going
            // without end.
            if (!t->isLoop || !t->isRunning || t->isNeedRemove || !(t->time > 0) || t->curTime > 0) continue;
            Call(t);
            // Read after the call, because the callback may have reset the time.
            float before = t->curTime;
            float after = before + t->time;
            if (after == before) {
                // The float sum no longer moves (a huge step against a tiny
                // interval): drop the missed intervals, keep the phase.
                after = std::fmod(before, t->time) + t->time;
                // fmod keeps the sign of before, so the sum lies above 0 and at most at one
                // interval. An infinite before gives NaN, which this test catches.
                if (!(after > 0)) after = t->time;
            }
            t->curTime = after;
            if (after <= 0) again = true;
        }
    }
}

}  // namespace Corvane::Runtime
