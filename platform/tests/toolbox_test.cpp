/*
 * Checks the Ring, ProbeTable and ArrayPool containers, mostly by applying long random operation
 * sequences to a container and to a simple standard-library model. Return values are compared as
 * the operations happen, and the ring and table tests then compare the full contents after each
 * step, so a failure shows up at the step that caused it. Seeds are fixed, which makes failures
 * repeatable. Smaller tests pin down what a model does not show: stable storage, view keys, odd
 * array sizes and use from several threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/array_pool.h"
#include "platform/base/errors.h"
#include "platform/base/probe_table.h"
#include "platform/base/ring.h"

using namespace Corvane::Platform;

namespace {

// Keys that collide often: a run crosses the end of the array and removals
// must shift entries whose home lies before the hole.
struct FewHomes {
    // The remainder runs from -4 to 4, so the 200 test keys share nine hash values: 3, 8 and 98
    // all give 21. Negative remainders wrap to very large values.
    std::size_t operator()(int k) const { return static_cast<std::size_t>(k % 5) * 7; }
};

template <class Table>
void ExpectSame(const Table& t, const std::map<int, std::string>& model) {
    // Count and Find alone would miss a stale or doubled entry, so ForEach is checked too.
    ASSERT_EQ(t.Count(), model.size());
    for (auto& [k, v] : model) {
        const std::string* found = t.Find(k);
        ASSERT_NE(found, nullptr) << k;
        ASSERT_EQ(*found, v) << k;
    }
    std::map<int, std::string> seen;
    // The emplace fails when a key is visited twice.
    t.ForEach([&](const int& k, const std::string& v) { EXPECT_TRUE(seen.emplace(k, v).second) << k; });
    ASSERT_EQ(seen, model);
}

template <class Table>
void RunTableModel(std::uint32_t seed) {
    std::mt19937 rng(seed);
    Table t;
    std::map<int, std::string> model;
    for (int step = 0; step < 20000; ++step) {
        // Keys run from -100 to 99. The small range makes puts, removals and lookups hit the same
        // keys often.
        const int key = static_cast<int>(rng() % 200) - 100;
        switch (rng() % 7) {
            case 0:
            case 1:
            case 2: {
                std::string v = std::to_string(step);
                // True for a new key and false for an overwrite, which is also what Put must
                // return.
                bool added = model.insert_or_assign(key, v).second;
                ASSERT_EQ(t.Put(key, v), added);
                break;
            }
            case 3:
            case 4:
                ASSERT_EQ(t.Remove(key), model.erase(key) == 1);
                break;
            case 5: {
                auto it = model.find(key);
                const std::string* found = t.Find(key);
                ASSERT_EQ(found != nullptr, it != model.end());
                break;
            }
            default:
                // Clears in about one of 350 steps (1/7 times 1/50), so the table can fill up in
                // between.
                if (rng() % 50 == 0) {
                    t.Clear();
                    model.clear();
                } else if (rng() % 50 == 1) {
                    // May ask for less than the table already holds; the entries must survive that
                    // as well.
                    t.Reserve(rng() % 300);
                }
        }
        ExpectSame(t, model);
    }
}

}  // namespace

TEST(Ring, MatchesDequeModelOverRandomOperations) {
    std::mt19937 rng(12);
    // Shared pointers let the test see, through weak ones, whether a vacated slot still holds its
    // item.
    Ring<std::shared_ptr<int>> ring;
    std::deque<std::shared_ptr<int>> model;
    std::vector<std::weak_ptr<int>> handedOut;
    for (int step = 0; step < 20000; ++step) {
        auto item = std::make_shared<int>(step);
        switch (rng() % 6) {
            case 0:
            case 1:
                ring.PushBack(item);
                model.push_back(item);
                break;
            case 2:
                ring.PushFront(item);
                model.push_front(item);
                break;
            case 3:
                if (!model.empty()) {
                    ASSERT_EQ(ring.PopFront(), model.front());
                    // Recorded before the model's pop, while the model still owns the item.
                    handedOut.push_back(model.front());
                    model.pop_front();
                }
                break;
            case 4:
                if (!model.empty()) {
                    ASSERT_EQ(ring.PopBack(), model.back());
                    handedOut.push_back(model.back());
                    model.pop_back();
                }
                break;
            default:
                if (rng() % 100 == 0) {
                    ring.Clear();
                    model.clear();
                } else {
                    ring.Reserve(rng() % 100);
                }
        }
        ASSERT_EQ(ring.Size(), model.size());
        ASSERT_EQ(ring.Empty(), model.empty());
        // True for zero and powers of two: 16 & 15 is 0, but 12 & 11 is 8.
        ASSERT_EQ(ring.Capacity() & (ring.Capacity() - 1), 0u);
        // Index 0 is the front, wherever the items lie in the storage.
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i], model[i]) << i;
        if (!model.empty()) {
            ASSERT_EQ(ring.Front(), model.front());
            ASSERT_EQ(ring.Back(), model.back());
        }
    }
    // The ring keeps no reference to what it handed out or dropped.
    model.clear();
    ring.Clear();
    // A copy left behind in a popped slot would keep its item alive here.
    for (auto& w : handedOut) ASSERT_TRUE(w.expired());
}

TEST(Ring, SteadyStreamKeepsItsStorage) {
    Ring<int> ring;
    for (int i = 0; i < 5; ++i) ring.PushBack(i);
    // Five items in a power-of-two capacity means at least eight slots, so the peak of six inside
    // the loop fits and the freed slots must be reused.
    const std::size_t capacity = ring.Capacity();
    for (int i = 0; i < 1000; ++i) {
        ring.PushBack(i);
        ring.PopFront();
    }
    EXPECT_EQ(ring.Capacity(), capacity);
    EXPECT_EQ(ring.Size(), 5u);
}

TEST(ProbeTable, MatchesMapModelOverRandomOperations) {
    RunTableModel<ProbeTable<int, std::string>>(3);
    // The same model with heavy collisions, which exercises long probe runs.
    RunTableModel<ProbeTable<int, std::string, FewHomes>>(4);
}

TEST(ProbeTable, LooksUpStringViewKeysWithoutCopies) {
    ProbeTable<std::string_view, int> t;
    const std::string names = "alphabetagamma";
    // The keys are views into names: characters 0 to 4 are "alpha", 5 to 8 "beta". The lookups use
    // literals stored elsewhere, so matching must go by content.
    t.Put(std::string_view(names).substr(0, 5), 1);
    t.Put(std::string_view(names).substr(5, 4), 2);
    EXPECT_EQ(*t.Find(std::string_view("beta")), 2);
    EXPECT_FALSE(t.Put(std::string_view("alpha"), 3));  // a later entry wins
    EXPECT_EQ(*t.Find(std::string_view("alpha")), 3);
    // Present in the characters of names, but not put into the table.
    EXPECT_EQ(t.Find(std::string_view("gamma")), nullptr);
}

TEST(ProbeTable, ReserveAvoidsGrowing) {
    ProbeTable<int, int> t;
    t.Reserve(100);
    t.Put(1, 1);
    // The address stands for the entry's slot; a rehash while adding keys 2 to 100 would move it.
    const int* first = t.Find(1);
    for (int k = 2; k <= 100; ++k) t.Put(k, k);
    EXPECT_EQ(t.Find(1), first);  // no rehash moved the entry
}

TEST(ArrayPool, MatchesBucketModelOverRandomOperations) {
    // Model: per length, the data pointers of the arrays the pool keeps, last on top.
    std::mt19937 rng(5);
    ArrayPool<std::uint8_t> pool;
    std::map<std::size_t, std::vector<const std::uint8_t*>> model;
    std::vector<std::vector<std::uint8_t>> rented;
    for (int step = 0; step < 5000; ++step) {
        if (rented.empty() || rng() % 2 == 0) {
            // A third of the requests stay below 20, so the smallest bucket is used often.
            const std::ptrdiff_t ask = rng() % 3 == 0 ? static_cast<std::ptrdiff_t>(rng() % 20) : rng() % 5000;
            auto a = pool.Rent(ask);
            // Sizes start at 16 and double until they fit: 0 gives 16, 20 gives 32, 4999 gives
            // 8192.
            std::size_t expected = 16;
            while (expected < static_cast<std::size_t>(ask)) expected *= 2;
            ASSERT_EQ(a.size(), expected) << ask;
            auto& kept = model[expected];
            if (kept.empty()) {
                // With nothing kept, the array must be new, not one that is still rented out.
                ASSERT_TRUE(std::none_of(rented.begin(), rented.end(), [&](auto& r) { return r.data() == a.data(); }));
            } else {
                // The most recently returned array comes back first.
                ASSERT_EQ(a.data(), kept.back());
                kept.pop_back();
            }
            rented.push_back(std::move(a));
        } else {
            const std::size_t i = rng() % rented.size();
            auto a = std::move(rented[i]);
            rented.erase(rented.begin() + static_cast<std::ptrdiff_t>(i));
            auto& kept = model[a.size()];
            // A full bucket drops the array. The pointer is noted before Return takes the vector
            // away.
            if (kept.size() < ArrayPool<std::uint8_t>::kPerBucket) kept.push_back(a.data());
            pool.Return(std::move(a), rng() % 2 == 0);
        }
    }
}

TEST(ArrayPool, ClearedOnReturnWhenAskedAndOddSizesNotKept) {
    ArrayPool<int> pool;
    auto a = pool.Rent(20);
    ASSERT_EQ(a.size(), 32u);
    a[3] = 9;
    const int* data = a.data();
    pool.Return(std::move(a), true);
    // A request for 32 falls in the same bucket as the earlier 20, so the same storage returns,
    // with the 9 cleared.
    auto b = pool.Rent(32);
    EXPECT_EQ(b.data(), data);
    EXPECT_EQ(b[3], 0);

    pool.Return(std::vector<int>(33));  // not a bucket size: dropped
    pool.Return(std::vector<int>(ArrayPool<int>::kMaxLength * 2));
    auto big = pool.Rent(static_cast<std::ptrdiff_t>(ArrayPool<int>::kMaxLength + 1));
    // Above the largest bucket the length is exact, not rounded up.
    EXPECT_EQ(big.size(), ArrayPool<int>::kMaxLength + 1);
    EXPECT_THROW(pool.Rent(-1), ArgumentOutOfRangeException);
}

TEST(ArrayPool, SharedAcrossThreadsHandsAnArrayToOneHolderAtATime) {
    auto& pool = ArrayPool<std::uint32_t>::Shared();
    std::atomic<bool> clash{false};
    std::vector<std::thread> threads;
    for (std::uint32_t id = 1; id <= 4; ++id) {
        // Takes id by value, since the loop variable changes while the threads run.
        threads.emplace_back([&, id] {
            for (int i = 0; i < 2000; ++i) {
                auto a = pool.Rent(64);
                // Fills the array with this thread's id and reads it back; a second holder would
                // leave a foreign id.
                for (auto& x : a) x = id;
                for (auto& x : a)
                    if (x != id) clash = true;
                pool.Return(std::move(a));
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_FALSE(clash);
}
