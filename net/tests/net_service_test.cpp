/*
 * Checks how the service's thread winds down: what Stop runs, what it drops and what it refuses.
 * Work goes in through Post, which queues it, or Call, which hands back its result, and the
 * service is then stopped. Counters and flags sit behind shared pointers, so the handlers and the
 * test can each outlive the other's reference.
 */
#include "net/net_service.h"

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>

#include "platform/base/errors.h"

using Wirefold::Tcp::NetService;

TEST(NetServiceTest, StopRunsWhatIsQueuedThenJoins) {
    auto service = NetService::Create();
    auto ran = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<std::atomic<int>> held = ran;
    for (int i = 0; i < 100; ++i)
        service->Post([ran, s = service.get()] {
            // Work posted by work still runs before the thread ends.
            s->Post([ran] { ++*ran; });
        });
    // This second reference lets the count be read after Stop; ran is cleared so that a leftover
    // pointer here cannot keep held from expiring.
    auto seen = ran;
    ran.reset();
    service->Stop();
    EXPECT_EQ(seen->load(), 100);
    seen.reset();
    // Every handler, and what it held, is gone once Stop returns.
    EXPECT_TRUE(held.expired());
    service->Stop();  // a second Stop does nothing
}

TEST(NetServiceTest, CallAfterStopThrowsInsteadOfWaiting) {
    auto service = NetService::Create();
    EXPECT_EQ(service->Call([] { return 7; }), 7);
    service->Stop();
    EXPECT_THROW(service->Call([] { return 7; }), std::system_error);
}

TEST(NetServiceTest, StopDropsWorkThatNeverFinishesAfterTheDeadline) {
    auto service = NetService::Create();
    // An hour's wait against a 20 ms limit is still pending at the deadline, so Stop has to
    // discard the handler without running it.
    auto timer = std::make_shared<asio::steady_timer>(service->Context(), std::chrono::hours(1));
    auto fired = std::make_shared<std::atomic<bool>>(false);
    timer->async_wait([fired](const std::error_code&) { *fired = true; });
    service->Stop(std::chrono::milliseconds(20));
    EXPECT_FALSE(fired->load());
}

TEST(NetServiceTest, StopFromItsOwnThreadIsRefused) {
    auto service = NetService::Create();
    // Call runs this lambda on the service's own thread, and catching there turns the refusal into
    // a returned string. The later Stop from the test's thread still works.
    std::string error = service->Call([&]() -> std::string {
        try {
            service->Stop();
        } catch (const Corvane::Platform::InvalidOperationException& e) {
            return e.what();
        }
        return "<no error>";
    });
    EXPECT_EQ(error, "the network service cannot stop from its own thread");
    service->Stop();
}
