/*
 * Tests the byte ring between the socket and the decoder: first against a simple model, then at
 * its limits, then with a reader and a writer on separate threads. Writing takes two steps,
 * filling the free regions and then moving the writer index, and reading mirrors it with a view
 * and then the reader index. The tests rely on the order of these steps, since bytes become
 * readable, or their space free, only when the index moves.
 */
#include "net/receive_ring.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "testing/poll.h"
#include "testing/throws.h"

using Corvane::Testing::PollUntil;
using Corvane::Testing::ThrowsExactly;
using Wirefold::Tcp::ReceiveRing;

namespace {

// Writes n bytes through the free regions, as the socket reads do.
void Produce(ReceiveRing& ring, std::uint8_t& next, int n) {
    // Free space may be split where the ring ends, so the loop fills one region and goes on in the
    // next. The index moves once, after all bytes are in place, and by the number really written
    // if n was more than the room left.
    auto regions = ring.FreeRegions();
    int written = 0;
    for (auto& r : regions)
        for (std::size_t i = 0; i < r.size() && written < n; ++i, ++written) r[i] = next++;
    ring.IncreaseWriterIndex(written);
}

}  // namespace

// Odd and power-of-two capacities, views across the end, a ring filled to
// the last byte: checked against a deque after every step.
TEST(ReceiveRingTest, MatchesDequeModelOverRandomOperations) {
    for (int capacity : {7, 16, 64}) {
        SCOPED_TRACE(capacity);
        ReceiveRing ring(capacity);
        std::deque<std::uint8_t> model;
        // A fixed seed per capacity makes a failing step repeat on the next run.
        std::mt19937 rng(static_cast<unsigned>(capacity));
        std::uint8_t next = 1;
        for (int step = 0; step < 20000; ++step) {
            int free = capacity - static_cast<int>(model.size());
            if (rng() % 2) {
                // The range includes 0 and the whole free space, so empty writes and a completely
                // full ring both occur.
                int n = static_cast<int>(rng() % static_cast<unsigned>(free + 1));
                // Produce advances next, so the start value is kept here to put the same bytes
                // into the model.
                std::uint8_t first = next;
                Produce(ring, next, n);
                for (int i = 0; i < n; ++i) model.push_back(static_cast<std::uint8_t>(first + i));
            } else if (!model.empty()) {
                int n = 1 + static_cast<int>(rng() % model.size());
                auto view = ring.ReadBytes(n);
                ASSERT_EQ(std::vector<std::uint8_t>(view.begin(), view.end()),
                          std::vector<std::uint8_t>(model.begin(), model.begin() + n));
                // Consuming may stop short of what was viewed, even at 0, and the rest must show
                // up again in the next view.
                int consume = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
                ring.IncreaseReaderIndex(consume);
                model.erase(model.begin(), model.begin() + consume);
            }
            ASSERT_EQ(ring.ReadableBytes(), static_cast<int>(model.size()));
            ASSERT_EQ(ring.FreeBytes(), capacity - static_cast<int>(model.size()));
            // The positions keep counting past the end of the storage. If they wrapped at the
            // capacity, their difference would turn negative whenever the data crosses the end.
            ASSERT_EQ(ring.WritePosition() - ring.ReadPosition(), static_cast<std::int64_t>(model.size()));
        }
    }
}

TEST(ReceiveRingTest, RefusesWhatItDoesNotHoldOrHasNoRoomFor) {
    ReceiveRing ring(8);
    std::uint8_t next = 0;
    Produce(ring, next, 8);
    // In a full ring the write place meets the read place, just as in an empty one, so the two
    // states must be told apart by count.
    EXPECT_TRUE(ring.FreeRegions()[0].empty());  // full, not empty
    EXPECT_EQ(ring.ReadableBytes(), 8);
    EXPECT_THAT([&] { ring.IncreaseWriterIndex(1); },
                ThrowsExactly<Corvane::Platform::Exception>("IncreaseWriterIndex buffer full, make a larger buffer"));
    EXPECT_THAT([&] { ring.WriteAtEnd(std::vector<std::uint8_t>{1}); },
                ThrowsExactly<Corvane::Platform::Exception>("length is short"));
    EXPECT_THAT([&] { ring.IncreaseReaderIndex(9); },
                ThrowsExactly<Corvane::Platform::Exception>("IncreaseReaderIndex buffer full, make a larger buffer"));
    EXPECT_THAT([&] { ring.ReadBytes(9); },
                ThrowsExactly<Corvane::Platform::ArgumentOutOfRangeException>(
                    "Specified argument was out of the range of valid values.", "length"));
    ring.ResetIndex();
    EXPECT_EQ(ring.ReadableBytes(), 0);
    EXPECT_EQ(ring.FreeBytes(), 8);
}

// One thread writes a numbered stream while another reads it: every byte
// arrives once, in order, whatever the interleaving.
TEST(ReceiveRingTest, WriterAndReaderThreadsKeepTheStreamInOrder) {
    // A capacity of 61 does not divide 256, so a stale byte from one lap earlier differs by 61
    // from the expected one and is noticed. Chunks of at most 17 bytes make the data cross the end
    // at changing places.
    ReceiveRing ring(61);
    constexpr int kTotal = 2'000'000;
    std::thread writer([&] {
        std::uint8_t next = 0;
        for (int sent = 0; sent < kTotal;) {
            // While this thread works, the reader can only add free space, so n bytes stay
            // available until Produce has written them.
            int n = std::min(ring.FreeBytes(), std::min(kTotal - sent, 17));
            if (n == 0) {
                std::this_thread::yield();
                continue;
            }
            Produce(ring, next, n);
            sent += n;
        }
    });
    int got = 0;
    bool inOrder = true;
    std::uint8_t expected = 0;
    bool finished = PollUntil(
        [&] {
            while (int n = ring.ReadableBytes()) {
                auto view = ring.ReadBytes(n);
                // The expected value wraps from 255 to 0 just as the writer's does. After one
                // mismatch the flag stays false.
                for (auto b : view) inOrder = inOrder && b == expected++;
                // The space is given back only after the view has been read; earlier, the writer
                // could overwrite bytes still being compared.
                ring.IncreaseReaderIndex(n);
                got += n;
            }
            return got == kTotal;
        },
        std::chrono::seconds(60), [] { std::this_thread::yield(); });
    writer.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(got, kTotal);
    EXPECT_TRUE(inOrder);
}
