// One network service: an I/O context and the single thread that runs it.
// Only that thread touches the service's sockets; other threads hand work to
// it with Post (fire and forget) or Call (run there and wait for the result).
//
//   auto service = NetService::Create();
//   bool open = service->Call([&] { return socket_is_open(); });
//
// Any thread. Destroying the service stops its thread; handlers not run yet
// are dropped. Call from the service's own thread runs the function at once.
// An owner ending its connections disposes them, then calls Stop, which lets
// their last completions run and joins the thread before anything is freed.
// The socket library stays behind this header: only the socket
// implementation reaches the context itself.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace asio {
class io_context;
}

namespace Wirefold::Tcp {

class NetService {
public:
    static std::shared_ptr<NetService> Create();
    // A process-wide service shared by connections made without one; it lives
    // while something holds it.
    static std::shared_ptr<NetService> Shared();

    ~NetService();
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    asio::io_context& Context();
    bool IsIoThread() const { return std::this_thread::get_id() == m_threadId; }

    // Runs what is queued or pending until nothing is left (at most `deadline`,
    // then the rest is dropped) and joins the thread. Later Calls throw; later
    // Posts never run. Not from the service's own thread.
    void Stop(std::chrono::milliseconds deadline = std::chrono::seconds(10));

    void Post(std::function<void()> f);

    template <class F>
    auto Call(F&& f) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (IsIoThread()) return f();
        // Nothing would run the function: waiting for it would never end.
        if (Finished())
            throw std::system_error(std::make_error_code(std::errc::operation_canceled), "network service stopped");
        std::mutex m;
        std::condition_variable cv;
        std::atomic<bool> done{false};
        bool waiting = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<R>, char, std::optional<R>> result{};
        Post([&] {
            try {
                if constexpr (std::is_void_v<R>)
                    f();
                else
                    result.emplace(f());
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(m);
            done.store(true, std::memory_order_release);
            if (waiting) cv.notify_one();
        });
        // Most calls are short socket operations: a brief spin saves a sleep and a wake.
        for (int i = 0; i < 2000 && !done.load(std::memory_order_acquire); ++i) std::this_thread::yield();
        {
            std::unique_lock<std::mutex> lock(m);
            waiting = true;
            cv.wait(lock, [&] { return done.load(std::memory_order_acquire); });
        }
        if (error) std::rethrow_exception(error);
        if constexpr (!std::is_void_v<R>) return std::move(*result);
    }

private:
    struct Core;
    NetService();
    bool Finished() const;

    std::shared_ptr<Core> m_core;
    std::thread m_thread;
    std::thread::id m_threadId;
};

}  // namespace Wirefold::Tcp
