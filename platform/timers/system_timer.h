// A periodic timer that calls back on its own worker thread.
//
//   SystemTimer t(1000);  t.Elapsed = [](SystemTimer&, const ElapsedEventArgs& e) { ... };
//   t.SetEnabled(true);   ...   t.Stop();   // the destructor stops and joins too
//
// Set Elapsed before enabling. Start/Stop/SetEnabled from any thread except
// the timer's own callback (Stop from the callback only disables). The
// callback runs on the worker thread; it must touch only thread-safe state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace Corvane::Platform {

struct ElapsedEventArgs {
    // Wall-clock time at which the tick was signalled.
    std::chrono::system_clock::time_point SignalTime;
};

class SystemTimer {
public:
    using Handler = std::function<void(SystemTimer&, const ElapsedEventArgs&)>;

    explicit SystemTimer(double intervalMilliseconds = 100);
    ~SystemTimer();
    SystemTimer(const SystemTimer&) = delete;
    SystemTimer& operator=(const SystemTimer&) = delete;

    double Interval() const;
    void SetInterval(double milliseconds);
    bool AutoReset() const;
    void SetAutoReset(bool autoReset);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    void Start() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }
    // Ticks delivered so far.
    long long TickCount() const;

    Handler Elapsed;

private:
    void Run();
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    double m_interval;
    bool m_autoReset = true;
    bool m_enabled = false;
    bool m_quit = false;
    unsigned long long m_generation = 0;  // raised by every enable, so a re-enable restarts the wait
    long long m_ticks = 0;
};

}  // namespace Corvane::Platform
