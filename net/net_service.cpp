/*
 * Runs an asio context on one thread and controls how that thread starts and ends. The context,
 * its work guard and the end signal sit in a core shared by the service and the thread, so either
 * may go first. Work enters through Post; Stop drains it within a deadline, while the destructor
 * drops what is left.
 */
#include "net/net_service.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include "platform/base/errors.h"
#include "platform/base/statics.h"

namespace Wirefold::Tcp {

struct NetService::Core {
    asio::io_context context{1};
    // Without this guard run() would return as soon as it had nothing to do, ending the thread
    // before the first Post.
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
    std::mutex lock;
    std::condition_variable ended;
    std::atomic<bool> finished{false};  // the thread left its loop
};

namespace {
std::mutex s_sharedLock;
std::weak_ptr<NetService> s_shared;
const bool s_reset = Corvane::Platform::RegisterResetHook([] {
    std::lock_guard<std::mutex> lock(s_sharedLock);
    s_shared.reset();
});
}  // namespace

std::shared_ptr<NetService> NetService::Create() { return std::shared_ptr<NetService>(new NetService()); }

std::shared_ptr<NetService> NetService::Shared() {
    (void)s_reset;
    // Held across lookup and creation, so two threads asking at once get the same service.
    std::lock_guard<std::mutex> lock(s_sharedLock);
    auto service = s_shared.lock();
    if (!service) {
        service = Create();
        s_shared = service;
    }
    return service;
}

NetService::NetService() : m_core(std::make_shared<Core>()) {
    std::mutex m;
    std::condition_variable cv;
    bool started = false;
    // The thread keeps the context alive, so that a service released from
    // inside one of its own handlers can let the thread finish on its own.
    m_thread = std::thread([core = m_core, &m, &cv, &started] {
        {
            std::lock_guard<std::mutex> lock(m);
            started = true;
            cv.notify_one();
        }
        for (;;) {
            try {
                core->context.run();
                break;
            } catch (...) {
                // Handlers catch their own errors; anything else must not end the thread.
            }
        }
        // Setting the flag under the lock keeps the wake-up from slipping in between Stop's check
        // and its sleep.
        std::lock_guard<std::mutex> lock(core->lock);
        core->finished.store(true, std::memory_order_release);
        core->ended.notify_all();
    });
    m_threadId = m_thread.get_id();
    std::unique_lock<std::mutex> lock(m);
    // The thread uses m, cv and started by reference, so these locals must stay until it has
    // signalled.
    cv.wait(lock, [&] { return started; });
}

asio::io_context& NetService::Context() { return m_core->context; }

bool NetService::Finished() const { return m_core->finished.load(std::memory_order_acquire); }

void NetService::Post(std::function<void()> f) { asio::post(m_core->context, std::move(f)); }

void NetService::Stop(std::chrono::milliseconds deadline) {
    if (IsIoThread())
        throw Corvane::Platform::InvalidOperationException("the network service cannot stop from its own thread");
    if (!m_thread.joinable()) return;
    m_core->work.reset();
    {
        std::unique_lock<std::mutex> lock(m_core->lock);
        // On timeout, stop() makes run() return with handlers still queued, so the join waits at
        // most for the one that is running.
        if (!m_core->ended.wait_for(lock, deadline, [&] { return m_core->finished.load(); })) m_core->context.stop();
    }
    m_thread.join();
}

NetService::~NetService() {
    if (!m_thread.joinable()) return;
    m_core->work.reset();
    m_core->context.stop();
    if (IsIoThread())
        m_thread.detach();
    else
        m_thread.join();
}

}  // namespace Wirefold::Tcp
