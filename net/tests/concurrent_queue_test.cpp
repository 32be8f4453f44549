#include "net/concurrent_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using Wirefold::Tcp::ConcurrentQueue;

// Drains the queue one item at a time.
std::vector<int> Drain(ConcurrentQueue<int>& q) {
    std::vector<int> out;
    int v = 0;
    while (q.TryDequeue(v)) out.push_back(v);
    return out;
}

TEST(ConcurrentQueueTest, OrderSurvivesWrapGrowthAndPushFront) {
    ConcurrentQueue<int> q;
    // Move the head well into the ring, then fill past its first capacity so
    // that growth happens while the items wrap around its end.
    for (int i = 0; i < 50; ++i) q.Enqueue(-1);
    std::vector<int> sink;
    EXPECT_EQ(q.TryDequeueMany(sink, 50), 50u);
    for (int i = 0; i < 20; ++i) q.Enqueue(i);  // wraps: the first ring holds 64
    std::vector<int> batch;
    for (int i = 20; i < 200; ++i) batch.push_back(i);
    q.EnqueueAll(batch);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(q.Count(), 200u);

    std::vector<int> taken;
    EXPECT_EQ(q.TryDequeueMany(taken, 101), 101u);
    // Put the last 30 taken back in front, as a dispatch that stopped early does.
    q.PushFront(taken.begin() + 71, taken.end());
    std::vector<int> rest = Drain(q);
    ASSERT_EQ(rest.size(), 129u);
    for (int i = 0; i < 129; ++i) EXPECT_EQ(rest[static_cast<std::size_t>(i)], 71 + i) << "at " << i;
    EXPECT_TRUE(q.IsEmpty());
}

TEST(ConcurrentQueueTest, HandedOutItemsAreNotKeptAlive) {
    ConcurrentQueue<std::shared_ptr<int>> q;
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    q.Enqueue(a);
    q.Enqueue(b);
    std::shared_ptr<int> out;
    ASSERT_TRUE(q.TryDequeue(out));
    out.reset();
    EXPECT_EQ(a.use_count(), 1);  // the slot let go of it
    std::vector<std::shared_ptr<int>> many;
    EXPECT_EQ(q.TryDequeueMany(many, 10), 1u);
    many.clear();
    EXPECT_EQ(b.use_count(), 1);
}

TEST(ConcurrentQueueTest, ProducerAndConsumerThreadsKeepEveryItemInOrder) {
    ConcurrentQueue<int> q;
    constexpr int kItems = 20000;
    std::thread producer([&] {
        std::vector<int> batch;
        for (int i = 0; i < kItems; ++i) {
            batch.push_back(i);
            if (batch.size() == 7) q.EnqueueAll(batch);
        }
        q.EnqueueAll(batch);
    });
    std::vector<int> got;
    std::vector<int> chunk;
    while (static_cast<int>(got.size()) < kItems) {
        chunk.clear();
        q.TryDequeueMany(chunk, 101);
        got.insert(got.end(), chunk.begin(), chunk.end());
        if (chunk.empty()) std::this_thread::yield();
    }
    producer.join();
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
}

}  // namespace
