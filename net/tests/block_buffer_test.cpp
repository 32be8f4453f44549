/*
 * Pins the exact behavior of the two byte buffers: the linear one, which fills from offset 0 up to
 * its index, and the ring, whose reader and writer wrap at the end of the storage. The early tests
 * set up one layout each, check indices, contents and error texts, and also look at the raw
 * storage, so they fix where bytes lie as well as what a read returns. Ring layouts mostly come
 * from a helper that moves both indices to a chosen start before writing. The last test runs
 * random operations against a deque and compares the held bytes, which covers index combinations
 * the fixed layouts do not.
 */
#include "net/block_buffer.h"
#include "net/block_buffer2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "platform/base/statics.h"
#include "testing/throws.h"

using Corvane::Platform::ArgumentOutOfRangeException;
using Corvane::Platform::Exception;
using Wirefold::Tcp::BlockBuffer;
using Wirefold::Tcp::BlockBuffer2;

namespace {

using Corvane::Testing::ThrowsExactly;

using Bytes = std::vector<std::uint8_t>;

// Copies straight from the storage, offsets 0 to Index() - 1, so checking the contents does not go
// through the read methods under test.
Bytes Held(BlockBuffer2<std::uint8_t>& b) { return Bytes(b.Buffer(), b.Buffer() + b.Index()); }

// Ring filled so that ReaderIndex and WriterIndex stand where asked, holding
// the given elements (written from `reader` on, wrapping).
void Place(BlockBuffer<std::uint8_t>& ring, int reader, const Bytes& held) {
    // Start from empty at index 0; otherwise the padding would land behind older bytes and the
    // reader would not stop at the requested place.
    ring.ResetIndex();
    // Both writes are guarded because WriteAtEnd throws on an empty array, so reader 0 or an empty
    // `held` has to skip its call.
    if (reader > 0) {
        // The padding is written and consumed at once, which leaves the ring empty with its reader
        // at `reader`. The value 0xEE differs from the small numbers the tests write, so a leaked
        // padding byte shows up in a comparison.
        Bytes pad(static_cast<std::size_t>(reader), 0xEE);
        ring.WriteAtEnd(pad);
        ring.IncreaseReaderIndex(reader);
    }
    if (!held.empty()) ring.WriteAtEnd(held);
}

class BlockBufferTest : public ::testing::Test {
protected:
    // GoogleTest calls this before each test body, so the statics are reset before a test makes
    // its first buffer.
    void SetUp() override { Corvane::Platform::ResetAllStatics(); }
};

}  // namespace

// The two classes word this error differently, and each text is pinned as it stands.
TEST_F(BlockBufferTest, CapacityZeroOrLessIsRefused) {
    for (int cap : {0, -1}) {
        SCOPED_TRACE(cap);
        EXPECT_THAT([&] { BlockBuffer2<std::uint8_t> b(cap); }, ThrowsExactly<Exception>("capcity<=0"));
        EXPECT_THAT([&] { BlockBuffer<std::uint8_t> b(cap); }, ThrowsExactly<Exception>("capacity<=0"));
    }
}

TEST_F(BlockBufferTest, LinearBufferFillsExactlyAndRefusesOneMore) {
    BlockBuffer2<std::uint8_t> b(8);
    Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
    b.WriteAtEnd(eight);
    EXPECT_EQ(b.GetCurrentCapcity(), 0);
    EXPECT_THAT([&] { b.WriteAtEnd(Bytes{9}); }, ThrowsExactly<Exception>("buffer full, make a larger buffer"));
    // The refused write must leave both the index and the eight held bytes as they were.
    EXPECT_EQ(b.Index(), 8);
    EXPECT_EQ(Held(b), eight);
    EXPECT_THAT([&] { b.IncreaseIndex(1); }, ThrowsExactly<Exception>("buffer full, make a larger buffer"));
}

// The empty-array row shows the order: index 0 is also out of range for zero elements, yet the
// data error is the one reported. An index equal to the size is refused even with length 0, while
// length 0 at a valid index is accepted and writes nothing.
TEST_F(BlockBufferTest, WriteArgumentsAreCheckedInOrderByBothBuffers) {
    struct Row {
        const char* name;
        Bytes data;
        int index, length;
        ::testing::Matcher<const std::function<void()>&> error;
    };
    // In the "length past end" row, 1 + 3 = 4 exceeds the three elements, although each number
    // alone would pass.
    const Row rows[] = {
        {"empty array", {}, 0, 0, ThrowsExactly<Exception>("data null or empty")},
        {"index at end", {1, 2, 3}, 3, 0, ThrowsExactly<Exception>("sourceIndex error")},
        {"negative index", {1, 2, 3}, -1, 1, ThrowsExactly<Exception>("sourceIndex error")},
        {"length past end", {1, 2, 3}, 1, 3, ThrowsExactly<Exception>("sourceLength error")},
        {"negative length", {1, 2, 3}, 0, -1, ThrowsExactly<Exception>("sourceLength error")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh buffers for each row, so the zero counts below prove that the refused call itself
        // stored nothing.
        BlockBuffer2<std::uint8_t> lin(8);
        BlockBuffer<std::uint8_t> ring(8);
        EXPECT_THAT(std::function<void()>([&] { lin.WriteAtEnd(r.data, r.index, r.length); }), r.error);
        EXPECT_THAT(std::function<void()>([&] { ring.WriteAtEnd(r.data, r.index, r.length); }), r.error);
        EXPECT_EQ(lin.Index(), 0);
        EXPECT_EQ(ring.ReadableBytes(), 0);
    }
    {
        SCOPED_TRACE("zero length writes nothing");
        BlockBuffer2<std::uint8_t> lin(8);
        BlockBuffer<std::uint8_t> ring(8);
        EXPECT_NO_THROW(lin.WriteAtEnd(Bytes{1, 2, 3}, 1, 0));
        EXPECT_NO_THROW(ring.WriteAtEnd(Bytes{1, 2, 3}, 1, 0));
        EXPECT_EQ(lin.Index(), 0);
        EXPECT_EQ(ring.ReadableBytes(), 0);
    }
    BlockBuffer2<std::uint8_t> lin(8);
    EXPECT_THAT([&] { lin.WriteAtEnd(Bytes{}); }, ThrowsExactly<Exception>("data null or empty"));
}

TEST_F(BlockBufferTest, ReadFromHeadDropsAndTryReadFromHeadCopiesWithoutConsuming) {
    BlockBuffer2<std::uint8_t> b(8);
    b.WriteAtEnd(Bytes{11, 12, 13, 14});
    // A null destination is allowed here: the two head bytes are dropped and the rest moves down
    // to offset 0.
    b.ReadFromHead(2, nullptr);
    EXPECT_EQ(Held(b), (Bytes{13, 14}));

    BlockBuffer2<std::uint8_t> t(8);
    t.WriteAtEnd(Bytes{11, 12, 13, 14});
    std::uint8_t out[2] = {};
    t.TryReadFromHead(2, out);
    EXPECT_EQ(Bytes(out, out + 2), (Bytes{11, 12}));
    // Index stays at 4 while the later bytes have moved down by two, so 13, 14 appear at offsets
    // 0..1 and again at 2..3.
    EXPECT_EQ(Held(t), (Bytes{13, 14, 13, 14}));

    EXPECT_THAT([&] { t.TryReadFromHead(0, nullptr); }, ThrowsExactly<Exception>("count<=0"));
    EXPECT_THAT([&] { t.ReadFromHead(5, nullptr); }, ThrowsExactly<Exception>("have no so many data"));
    EXPECT_EQ(t.Index(), 4);
}

// A view must be contiguous. Three bytes from index 6 of 8 would cross the end, so ReadBytes first
// moves all held bytes to the front, giving reader 0 and writer 4. It consumes nothing: four bytes
// are still readable, and a caller advances the reader itself.
TEST_F(BlockBufferTest, WrappedRingStraightensForARunAcrossTheEnd) {
    BlockBuffer<std::uint8_t> ring(8);
    Place(ring, 6, {1, 2, 3, 4});  // e1 e2 at 6..7, e3 e4 at 0..1
    ASSERT_EQ(ring.ReaderIndex(), 6);
    ASSERT_EQ(ring.WriterIndex(), 2);
    EXPECT_EQ(ring.ReadableBytes(), 4);
    EXPECT_EQ(ring.GetCurrentCapacity(), 4);
    auto view = ring.ReadBytes(3);
    EXPECT_EQ(Bytes(view.begin(), view.end()), (Bytes{1, 2, 3}));
    EXPECT_EQ(ring.ReaderIndex(), 0);
    EXPECT_EQ(ring.WriterIndex(), 4);
    EXPECT_EQ(Bytes(ring.Buffer(), ring.Buffer() + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(ring.ReadableBytes(), 4);
}

// From index 5 only three slots remain before the end, so the last two bytes go to 0..1 and the
// writer stops at 2.
TEST_F(BlockBufferTest, RingWriteWrapsAtTheEnd) {
    BlockBuffer<std::uint8_t> ring(8);
    Place(ring, 5, {});
    ring.WriteAtEnd(Bytes{1, 2, 3, 4, 5});
    EXPECT_EQ(ring.WriterIndex(), 2);
    EXPECT_EQ(Bytes(ring.Buffer() + 5, ring.Buffer() + 8), (Bytes{1, 2, 3}));
    EXPECT_EQ(Bytes(ring.Buffer(), ring.Buffer() + 2), (Bytes{4, 5}));
    EXPECT_EQ(ring.ReadableBytes(), 5);
}

TEST_F(BlockBufferTest, RingRefusesWhatItCannotHold) {
    BlockBuffer<std::uint8_t> ring(8);
    // Six bytes from index 3 put the writer at (3 + 6) - 8 = 1 and leave room for two, so a write
    // of three is refused whole.
    Place(ring, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_THAT([&] { ring.WriteAtEnd(Bytes{7, 8, 9}); }, ThrowsExactly<Exception>("length is short"));
    EXPECT_EQ(ring.ReadableBytes(), 6);
    EXPECT_EQ(ring.WriterIndex(), 1);
    // Six bytes are held, so the count alone would allow this step; it is refused because 3 + 6 =
    // 9 passes the capacity of 8. The writer step below fails likewise, with 1 + 8 = 9.
    EXPECT_THAT([&] { ring.IncreaseReaderIndex(6); }, ThrowsExactly<Exception>("IncreaseReaderIndex buffer full, make a larger buffer"));
    EXPECT_THAT([&] { ring.IncreaseWriterIndex(8); }, ThrowsExactly<Exception>("IncreaseWriterIndex buffer full, make a larger buffer"));
    // Reading more than is held would hand out stale bytes.
    EXPECT_THROW(ring.ReadBytes(7), ArgumentOutOfRangeException);
}

// Fault pinned: equal indices alone read a completely full ring as empty.
TEST_F(BlockBufferTest, CompletelyFullRingReadsAsFull) {
    BlockBuffer<std::uint8_t> ring(8);
    // Eight bytes from index 4 bring the writer round to 4 again, the same index pair an empty
    // ring would have there.
    Place(ring, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(ring.ReaderIndex(), ring.WriterIndex());
    EXPECT_EQ(ring.ReadableBytes(), 8);
    EXPECT_EQ(ring.GetCurrentCapacity(), 0);
    EXPECT_THAT([&] { ring.WriteAtEnd(Bytes{9}); }, ThrowsExactly<Exception>("length is short"));
    auto view = ring.ReadBytes(8);
    EXPECT_EQ(Bytes(view.begin(), view.end()), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    // The socket path: written up to the end, then the writer wraps to 0 and
    // the held bytes stay held.
    BlockBuffer<std::uint8_t> r2(8);
    // Filling the storage directly and then advancing the writer imitates a receive that bypasses
    // WriteAtEnd.
    std::fill(r2.Buffer(), r2.Buffer() + 8, 7);
    r2.IncreaseWriterIndex(8);
    r2.IncreaseWriterIndex(-r2.WriterIndex());
    EXPECT_EQ(r2.WriterIndex(), 0);
    EXPECT_EQ(r2.ReadableBytes(), 8);
}

TEST_F(BlockBufferTest, ResetEmptiesAndDisposeKeepsOnlyTheRingStorage) {
    BlockBuffer<std::uint8_t> ring(8);
    Place(ring, 6, {1, 2, 3});
    ring.ResetIndex();
    EXPECT_EQ(ring.ReaderIndex(), 0);
    EXPECT_EQ(ring.WriterIndex(), 0);
    EXPECT_EQ(ring.ReadableBytes(), 0);
    ring.Dispose();
    EXPECT_NE(ring.Buffer(), nullptr);

    BlockBuffer2<std::uint8_t> lin(8);
    lin.Dispose();
    EXPECT_EQ(lin.Buffer(), nullptr);
    // With its storage gone, the linear buffer reports a write as a null reference instead of a
    // full buffer.
    EXPECT_THROW(lin.WriteAtEnd(Bytes{1}), Corvane::Platform::NullReferenceException);
}

// The ring against a deque over random writes, socket-style receives, views
// and consumes, checking the held data after every step.
TEST_F(BlockBufferTest, RingMatchesDequeModelOverRandomOperations) {
    // The fixed seed and the plain modulo, with no library distribution, give the same sequence of
    // operations on every run, so a failing step can be reproduced.
    std::mt19937 rng(12345);
    for (int cap : {1, 7, 16}) {
        SCOPED_TRACE(cap);
        BlockBuffer<std::uint8_t> ring(cap);
        std::deque<std::uint8_t> model;
        std::uint8_t next = 1;
        for (int step = 0; step < 4000; ++step) {
            int op = static_cast<int>(rng() % 4);
            int room = cap - static_cast<int>(model.size());
            if (op == 0) {
                // Sizes run from 1 to cap + 1, so even an empty ring is sometimes asked for one
                // byte too many.
                int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(cap + 1));
                Bytes data(static_cast<std::size_t>(n));
                // The counter wraps after 255 and also advances for refused writes; that is
                // harmless, since the model takes in only what the ring accepted.
                for (auto& b : data) b = next++;
                if (n > room) {
                    EXPECT_THAT([&] { ring.WriteAtEnd(data); }, ThrowsExactly<Exception>("length is short"));
                } else {
                    ring.WriteAtEnd(data);
                    model.insert(model.end(), data.begin(), data.end());
                }
            } else if (op == 1) {
                // GetCurrentCapacity counts only the free run starting at the writer, so it may be
                // less than the total room when free space also lies at the front.
                int contiguous = ring.GetCurrentCapacity();
                ASSERT_LE(contiguous, room);
                if (contiguous > 0) {
                    int n = 1 + static_cast<int>(rng() % static_cast<unsigned>(contiguous));
                    for (int i = 0; i < n; ++i) {
                        ring.Buffer()[ring.WriterIndex() + i] = next;
                        model.push_back(next++);
                    }
                    ring.IncreaseWriterIndex(n);
                }
                // Any bytes received above make the ring non-empty, so this reset takes effect
                // only when the ring was empty and had no free run at the writer.
                if (ring.ReadableBytes() == 0) ring.ResetIndex();
                // The negative step brings the writer from the end back to 0 and must not change
                // the held count, which the check after this step confirms.
                if (ring.WriterIndex() == ring.TotalCapacity()) ring.IncreaseWriterIndex(-ring.WriterIndex());
            } else {
                // Operations 2 and 3 both view the bytes, but only 3 consumes them. After a 2 the
                // same bytes must be readable again, even if the view made the ring move them.
                if (model.empty()) continue;
                int n = 1 + static_cast<int>(rng() % model.size());
                auto view = ring.ReadBytes(n);
                ASSERT_EQ(view.size(), static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) ASSERT_EQ(view[static_cast<std::size_t>(i)], model[static_cast<std::size_t>(i)]);
                if (op == 3) {
                    ring.IncreaseReaderIndex(n);
                    model.erase(model.begin(), model.begin() + n);
                }
            }
            // Checked after refused writes and plain views too, where the count must not have
            // changed. Either index may equal cap, because a run can end exactly at the end of the
            // storage.
            ASSERT_EQ(ring.ReadableBytes(), static_cast<int>(model.size()));
            ASSERT_GE(ring.ReaderIndex(), 0);
            ASSERT_LE(ring.ReaderIndex(), cap);
            ASSERT_LE(ring.WriterIndex(), cap);
        }
    }
}
