/*
 * Exercises the memory pool: acquiring and releasing objects, filling and trimming the idle queue,
 * the errors of strict and lax mode, and use from many threads. Small pooled types each stand for
 * one case, such as abstract, not poolable, throwing or unregistered. Most checks go through
 * CountsOf, which reads a pool's six counters from the public snapshot so that a whole state is
 * compared at once. Pools and the strict flag are static, so the fixture resets them around each
 * test, and the threaded tests look at totals only after joining their threads.
 */
#include "core/memory_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <set>
#include <thread>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "testing/throws.h"

namespace PoolTest {

struct Pooled : Corvane::Platform::Object, Corvane::Runtime::IMemory {
    int value = 0;
    // Left alone by Clear, unlike value, so it still tells how often the object was cleared after
    // it has been recycled.
    int clears = 0;
    void Clear() override {
        value = 0;
        ++clears;
    }
};
struct Other : Corvane::Platform::Object, Corvane::Runtime::IMemory {
    void Clear() override {}
};
// Satisfies the IMemory rule and fails only for being abstract, which separates that check from
// the one NotMemory triggers.
struct AbstractMemory : Corvane::Platform::Object, Corvane::Runtime::IMemory {
    virtual void Run() = 0;
};
// Can be created but is no IMemory, so in lax mode the failure comes at the cast, after the object
// has been made.
struct NotMemory : Corvane::Platform::Object {};
struct ThrowsOnCreate : Corvane::Platform::Object, Corvane::Runtime::IMemory {
    // Throws the same type that creating an abstract class does; the text "no" tells the two
    // apart.
    ThrowsOnCreate() { throw Corvane::Platform::InvalidOperationException("no"); }
    void Clear() override {}
};
// Never registered: pooled through the generic forms only.
struct Unregistered : Corvane::Runtime::IMemory {
    // Number of threads holding the object right now. Clear leaves it untouched, so a wrong value
    // would not be hidden by recycling.
    std::atomic<int> holders{0};
    void Clear() override {}
};

}  // namespace PoolTest

// The string is the name that error texts quote, as in "Memory type 'Corvane.Tests.NotMemory' is
// invalid.", and the arguments after it list the bases. By-type calls depend on these entries.
CORVANE_REGISTER_TYPE(PoolTest::Pooled, "Corvane.Tests.Pooled", Corvane::Platform::Object, Corvane::Runtime::IMemory)
CORVANE_REGISTER_TYPE(PoolTest::Other, "Corvane.Tests.Other", Corvane::Platform::Object, Corvane::Runtime::IMemory)
CORVANE_REGISTER_TYPE(PoolTest::AbstractMemory, "Corvane.Tests.AbstractMemory", Corvane::Platform::Object,
                      Corvane::Runtime::IMemory)
CORVANE_REGISTER_TYPE(PoolTest::NotMemory, "Corvane.Tests.NotMemory", Corvane::Platform::Object)
CORVANE_REGISTER_TYPE(PoolTest::ThrowsOnCreate, "Corvane.Tests.ThrowsOnCreate", Corvane::Platform::Object,
                      Corvane::Runtime::IMemory)

namespace Corvane::Runtime {
namespace {

using Corvane::Testing::ThrowsExactly;

using namespace PoolTest;
using Platform::TypeOf;

// Field order matters, as the tests fill it by position. Two sums hold in the expected states:
// in_use is acquired minus released, and unused plus in_use is added minus removed. For {4, 1, 1,
// 0, 9, 4} that gives 1 = 1 - 0 and 4 + 1 = 9 - 4.
struct Counts {
    int unused, in_use, acquired, released, added, removed;
    bool operator==(const Counts&) const = default;
};
// Lets a failed comparison print the counters by name instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "{unused " << c.unused << ", using " << c.in_use << ", acquire " << c.acquired << ", release "
              << c.released << ", add " << c.added << ", remove " << c.removed << "}";
}

// Counters of the pool of `type`, read from the snapshot.
Counts CountsOf(const Platform::TypeInfo* type) {
    for (const MemoryPoolInfo& i : MemoryPool::GetAllMemoryPoolInfos())
        if (i.Type() == type)
            return {i.UnusedMemoryCount(), i.UsingMemoryCount(), i.AcquireMemoryCount(), i.ReleaseMemoryCount(),
                    i.AddMemoryCount(),    i.RemoveMemoryCount()};
    // Needed because the empty result below equals an all-zero state. Without the recorded
    // failure, a missing pool would pass for an untouched one.
    ADD_FAILURE() << "no pool";
    return {};
}

class MemoryPoolTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetAllStatics(); }
    void TearDown() override { Platform::ResetAllStatics(); }
};

TEST_F(MemoryPoolTest, FirstAcquireCreatesThenReleaseRecyclesTheSameObject) {
    auto a = MemoryPool::Acquire<Pooled>();
    EXPECT_EQ(MemoryPool::Count(), 1);
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{0, 1, 1, 0, 1, 0}));

    a->value = 7;
    Pooled* raw = a.get();
    MemoryPool::Release(a);
    EXPECT_EQ(raw->value, 0);
    EXPECT_EQ(raw->clears, 1);
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{1, 0, 1, 1, 1, 0}));

    // Drops the caller's reference. The queue still owns the object, so its address cannot be
    // reused by a new one and the comparison with raw is meaningful.
    a.reset();
    auto b = MemoryPool::Acquire<Pooled>();
    EXPECT_EQ(b.get(), raw);
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{0, 1, 2, 1, 1, 0}));
}

TEST_F(MemoryPoolTest, IdleObjectsComeBackOldestFirstAndGenericAndNamedFormsShareOnePool) {
    auto a = MemoryPool::Acquire<Pooled>();
    auto b = std::static_pointer_cast<Pooled>(MemoryPool::Acquire(TypeOf<Pooled>()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MemoryPool::Count(), 1);
    MemoryPool::Release(a);
    MemoryPool::Release(b);
    // The returned pointer is dropped, not released, so "a" does not go back into the queue and
    // the next acquire has to yield "b".
    EXPECT_EQ(MemoryPool::Acquire(TypeOf<Pooled>()).get(), a.get());
    EXPECT_EQ(MemoryPool::Acquire<Pooled>().get(), b.get());
}

TEST_F(MemoryPoolTest, StrictDoubleReleaseThrowsAndQueuesOnce) {
    MemoryPool::SetEnableStrictCheck(true);
    auto a = MemoryPool::Acquire<Pooled>();
    MemoryPool::Release(a);
    EXPECT_THAT([&] { MemoryPool::Release(a); }, ThrowsExactly<Platform::Exception>("The memory has been released."));
    EXPECT_EQ(a->clears, 2);  // cleared before the check, as documented
    // The refused release leaves the counters alone: one idle object and one release, although two
    // were attempted.
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{1, 0, 1, 1, 1, 0}));
}

// Fault fixed: outside strict mode a second release queued the object twice,
// so two later acquirers shared one object.
TEST_F(MemoryPoolTest, LaxDoubleReleaseIsIgnored) {
    auto a = MemoryPool::Acquire<Pooled>();
    MemoryPool::Release(a);
    MemoryPool::Release(a);
    EXPECT_EQ(a->clears, 2);  // cleared again while idle: harmless
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{1, 0, 1, 1, 1, 0}));
    // Takes the single idle object, which leaves the queue empty, so the next acquire must create
    // a new one.
    auto x = MemoryPool::Acquire<Pooled>();
    auto y = MemoryPool::Acquire<Pooled>();
    EXPECT_NE(x.get(), y.get());
    // Handed out again, it may be released again.
    MemoryPool::Release(x);
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()).unused, 1);
}

// Runs each bad call under a chosen mode and matches exception type and text. The two modes word a
// missing type differently: "Memory type is invalid." comes from the strict check, "MemoryType is
// invalid." from the pool lookup that lax mode reaches.
TEST_F(MemoryPoolTest, ErrorsCarryTheirTextsInBothModes) {
    struct Row {
        const char* name;
        bool strict;
        std::function<void()> call;
        ::testing::Matcher<const std::function<void()>&> expected;
    };
    const Row rows[] = {
        {"release nothing, lax", false, [] { MemoryPool::Release(nullptr); }, ThrowsExactly<Platform::Exception>("Memory is invalid.")},
        {"release nothing, strict", true, [] { MemoryPool::Release(nullptr); }, ThrowsExactly<Platform::Exception>("Memory is invalid.")},
        // lax mode skips the type check, so the lookup reports the missing type
        {"acquire no type, lax", false, [] { MemoryPool::Acquire(nullptr); }, ThrowsExactly<Platform::Exception>("MemoryType is invalid.")},
        {"acquire no type, strict", true, [] { MemoryPool::Acquire(nullptr); }, ThrowsExactly<Platform::Exception>("Memory type is invalid.")},
        {"add no type, lax", false, [] { MemoryPool::Add(nullptr, 1); }, ThrowsExactly<Platform::Exception>("MemoryType is invalid.")},
        {"remove no type, strict", true, [] { MemoryPool::Remove(nullptr, 1); }, ThrowsExactly<Platform::Exception>("Memory type is invalid.")},
        {"remove-all no type, lax", false, [] { MemoryPool::RemoveAll(nullptr); }, ThrowsExactly<Platform::Exception>("MemoryType is invalid.")},
        {"abstract, strict", true, [] { MemoryPool::Acquire(TypeOf<AbstractMemory>()); },
         ThrowsExactly<Platform::Exception>("Memory type is not a non-abstract class type.")},
        {"not IMemory, strict", true, [] { MemoryPool::Acquire(TypeOf<NotMemory>()); },
         ThrowsExactly<Platform::Exception>("Memory type 'Corvane.Tests.NotMemory' is invalid.")},
        {"not IMemory add, strict", true, [] { MemoryPool::Add(TypeOf<NotMemory>(), 1); },
         ThrowsExactly<Platform::Exception>("Memory type 'Corvane.Tests.NotMemory' is invalid.")},
        // lax mode goes on and fails only at creation
        {"abstract, lax", false, [] { MemoryPool::Acquire(TypeOf<AbstractMemory>()); },
         ThrowsExactly<Platform::InvalidOperationException>("Cannot create an abstract class.")},
        {"not IMemory, lax", false, [] { MemoryPool::Acquire(TypeOf<NotMemory>()); },
         ThrowsExactly<Platform::InvalidCastException>("Specified cast is not valid.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Has to come before the mode is set, since the strict flag is static too and would be
        // reset with the rest.
        Platform::ResetAllStatics();
        MemoryPool::SetEnableStrictCheck(r.strict);
        EXPECT_THAT(r.call, r.expected);
    }
}

// Fault fixed: a failed creation left the pool counting an object in use.
TEST_F(MemoryPoolTest, FailedCreationLeavesCountersAsTheyWere) {
    EXPECT_THAT([] { MemoryPool::Acquire<ThrowsOnCreate>(); }, ThrowsExactly<Platform::InvalidOperationException>("no"));
    // The pool itself exists, or CountsOf would report a failure; only its counters stay at zero.
    EXPECT_EQ(CountsOf(TypeOf<ThrowsOnCreate>()), (Counts{0, 0, 0, 0, 0, 0}));
    EXPECT_THAT([] { MemoryPool::Acquire(TypeOf<NotMemory>()); },
                ThrowsExactly<Platform::InvalidCastException>("Specified cast is not valid."));
    EXPECT_EQ(CountsOf(TypeOf<NotMemory>()), (Counts{0, 0, 0, 0, 0, 0}));
    // The first of the three creations throws, so none is counted and the other two are not
    // attempted.
    EXPECT_THAT([] { MemoryPool::Add<ThrowsOnCreate>(3); }, ThrowsExactly<Platform::InvalidOperationException>("no"));
    EXPECT_EQ(CountsOf(TypeOf<ThrowsOnCreate>()), (Counts{0, 0, 0, 0, 0, 0}));
}

// Each row starts from the state the previous one left, so rows cannot be reordered or dropped
// alone. Added and removed are running totals: "remove all" finds 4 idle objects and takes removed
// from 4 to 8, while the acquired object stays in use.
TEST_F(MemoryPoolTest, AddRemoveAndRemoveAllAdjustQueueAndCounters) {
    struct Row {
        const char* name;
        std::function<void()> op;
        Counts after;
    };
    // Applied in sequence to one pool.
    const Row rows[] = {
        {"add 0 creates nothing", [] { MemoryPool::Add<Pooled>(0); }, {0, 0, 0, 0, 0, 0}},
        {"add 3", [] { MemoryPool::Add<Pooled>(3); }, {3, 0, 0, 0, 3, 0}},
        {"remove more than idle", [] { MemoryPool::Remove<Pooled>(5); }, {0, 0, 0, 0, 3, 3}},
        {"add 2 by type", [] { MemoryPool::Add(TypeOf<Pooled>(), 2); }, {2, 0, 0, 0, 5, 3}},
        {"remove 1 by type", [] { MemoryPool::Remove(TypeOf<Pooled>(), 1); }, {1, 0, 0, 0, 5, 4}},
        {"negative remove is nothing", [] { MemoryPool::Remove<Pooled>(-2); }, {1, 0, 0, 0, 5, 4}},
        {"acquire takes the idle one", [] { (void)MemoryPool::Acquire<Pooled>(); }, {0, 1, 1, 0, 5, 4}},
        {"add 4", [] { MemoryPool::Add<Pooled>(4); }, {4, 1, 1, 0, 9, 4}},
        {"remove all", [] { MemoryPool::RemoveAll<Pooled>(); }, {0, 1, 1, 0, 9, 8}},
        {"remove all by type, empty", [] { MemoryPool::RemoveAll(TypeOf<Pooled>()); }, {0, 1, 1, 0, 9, 8}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.op();
        // Also shows that adding 0 makes the pool, because CountsOf fails when there is none.
        EXPECT_EQ(CountsOf(TypeOf<Pooled>()), r.after);
    }
}

TEST_F(MemoryPoolTest, SnapshotsListPoolsInCreationOrder) {
    (void)MemoryPool::Acquire<Other>();
    MemoryPool::Add<Pooled>(1);
    // Empties the pool of Other but does not drop it, so it still takes the first place in the
    // snapshot.
    MemoryPool::RemoveAll<Other>();
    auto infos = MemoryPool::GetAllMemoryPoolInfos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].Type(), TypeOf<Other>());
    EXPECT_EQ(infos[1].Type(), TypeOf<Pooled>());
    EXPECT_EQ(infos[1].UnusedMemoryCount(), 1);
}

TEST_F(MemoryPoolTest, ClearAllForgetsPoolsAndLateReleaseStartsAFreshOne) {
    auto held = MemoryPool::Acquire<Pooled>();
    MemoryPool::Add<Pooled>(2);
    MemoryPool::ClearAll();
    EXPECT_EQ(MemoryPool::Count(), 0);
    MemoryPool::Release(held);
    EXPECT_EQ(MemoryPool::Count(), 1);
    // The new pool never handed this object out, so the release takes its in-use count from 0 to
    // -1, with one object idle and none added.
    EXPECT_EQ(CountsOf(TypeOf<Pooled>()), (Counts{1, -1, 0, 1, 0, 0}));
    EXPECT_EQ(MemoryPool::Acquire<Pooled>().get(), held.get());
}

TEST_F(MemoryPoolTest, CallerMadeAndUnregisteredObjectsPoolByTheirRuntimeType) {
    // Strict mode objects to a second release, not to an object that the pool did not create
    // itself.
    MemoryPool::SetEnableStrictCheck(true);
    auto own = std::make_shared<Pooled>();
    // Released through the interface pointer, the object must still land in the pool of Pooled and
    // not in one for IMemory.
    std::shared_ptr<IMemory> asBase = own;
    MemoryPool::Release(asBase);
    EXPECT_EQ(MemoryPool::Acquire<Pooled>().get(), own.get());

    auto u = std::make_shared<Unregistered>();
    MemoryPool::Release(u);
    EXPECT_EQ(MemoryPool::Acquire<Unregistered>().get(), u.get());
}

// Many threads acquire and release; nobody may ever hold an object another
// thread holds, and the counters must add up. Meant for ThreadSanitizer too.
TEST_F(MemoryPoolTest, ConcurrentAcquireReleaseNeverSharesAnObject) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 4000;
    std::atomic<int> shared{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::shared_ptr<Unregistered>> held;
            for (int i = 0; i < kRounds; ++i) {
                auto m = MemoryPool::Acquire<Unregistered>();
                // A previous count other than 0 means that another thread holds the same object.
                // It is tallied and checked after the join.
                if (m->holders.fetch_add(1) != 0) shared.fetch_add(1);
                held.push_back(std::move(m));
                // The limit cycles through 1 to 4 and is shifted by the thread number, so the
                // threads hold and release batches of different sizes at different moments.
                if (held.size() > static_cast<std::size_t>(1 + (i + t) % 4)) {
                    for (auto& h : held) {
                        // Must come before the release: once the object is back in the pool,
                        // another thread may acquire it and would find the old count still set.
                        h->holders.fetch_sub(1);
                        MemoryPool::Release(std::move(h));
                    }
                    held.clear();
                }
                // Reads the counters while other threads change them, to exercise the snapshot's
                // locking.
                if (i % 500 == 0) (void)MemoryPool::GetAllMemoryPoolInfos();
            }
            // Returns what the last rounds left over, so that acquires and releases match at 8 *
            // 4000 = 32000 each.
            for (auto& h : held) {
                h->holders.fetch_sub(1);
                MemoryPool::Release(std::move(h));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(shared.load(), 0);
    auto infos = MemoryPool::GetAllMemoryPoolInfos();
    ASSERT_EQ(infos.size(), 1u);
    const MemoryPoolInfo& i = infos[0];
    EXPECT_EQ(i.AcquireMemoryCount(), kThreads * kRounds);
    EXPECT_EQ(i.ReleaseMemoryCount(), kThreads * kRounds);
    EXPECT_EQ(i.UsingMemoryCount(), 0);
    // With nothing in use or removed, every object ever created must be back in the queue.
    EXPECT_EQ(i.UnusedMemoryCount(), i.AddMemoryCount());
    // A thread holds at most 5 at once: the limit is at most 4 and is tested after the push.
    // Thread 0 gets there at i = 4, with five held against a limit of 1. Objects are created only
    // when none is idle, which bounds the total at 40.
    EXPECT_LE(i.AddMemoryCount(), kThreads * 5);
}

// A pool first made by a release learns its factory at the first generic
// acquire; two threads making that acquire at once used to read the factory
// without the pool lock while the other wrote it. Meant for ThreadSanitizer.
TEST_F(MemoryPoolTest, FirstGenericAcquiresOnAPoolMadeByAReleaseDoNotRace) {
    constexpr int kThreads = 4;
    for (int round = 0; round < 50; ++round) {
        // Drops the pool of the previous round, so that each round again starts with a pool made
        // by a release.
        MemoryPool::ClearAll();
        MemoryPool::Release(std::make_shared<Unregistered>());
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        std::atomic<int> acquired{0};
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                // Holds the threads until all four have arrived, so their first acquires overlap
                // as closely as possible.
                start.arrive_and_wait();
                if (MemoryPool::Acquire<Unregistered>()) acquired.fetch_add(1);
            });
        for (auto& th : threads) th.join();
        ASSERT_EQ(acquired.load(), kThreads);
        auto infos = MemoryPool::GetAllMemoryPoolInfos();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].AcquireMemoryCount(), kThreads);
        // The acquired objects are dropped without a release, so the queue serves just the one
        // object put there above and the other three are created.
        EXPECT_EQ(infos[0].AddMemoryCount(), kThreads - 1);  // one came from the queue
    }
}

}  // namespace
}  // namespace Corvane::Runtime
