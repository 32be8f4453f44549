/*
 * Waits on one worker thread until the interval has passed, then calls the handler there. The
 * settings are guarded by m_lock, and changes that affect a wait in progress signal m_wake.
 * Raising m_generation makes Run drop its current deadline and compute a new one. The destructor
 * sets m_quit, which ends the loop and makes later enabling do nothing.
 */
#include "platform/timers/system_timer.h"

namespace Corvane::Platform {

SystemTimer::SystemTimer(double intervalMilliseconds) : m_interval(intervalMilliseconds) {}

SystemTimer::~SystemTimer() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_quit = true;
        m_enabled = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
        else m_thread.join();
    }
}

double SystemTimer::Interval() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_interval;
}
void SystemTimer::SetInterval(double milliseconds) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_interval = milliseconds;
        // Restarts a wait in progress, so the new interval counts from now.
        ++m_generation;
    }
    m_wake.notify_all();
}
bool SystemTimer::AutoReset() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_autoReset;
}
void SystemTimer::SetAutoReset(bool autoReset) {
    std::lock_guard<std::mutex> g(m_lock);
    m_autoReset = autoReset;
}
bool SystemTimer::Enabled() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_enabled;
}
long long SystemTimer::TickCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_ticks;
}

void SystemTimer::SetEnabled(bool enabled) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_quit) return;
        m_enabled = enabled;
        if (enabled) ++m_generation;
        // The first enable starts the thread; disabling leaves it waiting for the next one.
        if (enabled && !m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
}

void SystemTimer::Run() {
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_quit) {
        if (!m_enabled) {
            m_wake.wait(lk, [&] { return m_quit || m_enabled; });
            continue;
        }
        unsigned long long gen = m_generation;
        // Counted after the previous callback has returned: a 30 ms handler on a 100 ms interval
        // gives ticks about 130 ms apart.
        auto due = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double, std::milli>(m_interval > 0 ? m_interval : 1));
        bool changed = m_wake.wait_until(lk, due, [&] { return m_quit || !m_enabled || m_generation != gen; });
        if (changed) continue;
        ++m_ticks;
        if (!m_autoReset) m_enabled = false;
        Handler handler = Elapsed;
        // Unlocked so that the handler can call the timer's methods, which take m_lock.
        lk.unlock();
        if (handler) {
            try {
                handler(*this, ElapsedEventArgs{std::chrono::system_clock::now()});
            } catch (...) {
                // A tick's failure must not end the timer thread.
            }
        }
        lk.lock();
    }
}

}  // namespace Corvane::Platform
