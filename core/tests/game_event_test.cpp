/*
 * Checks a keyed event bus and the manager that forwards to it. A key, either an int or a string,
 * is bound to one argument shape by its first listener and stays bound until its last entry goes
 * or the bus is cleared. The tests send events and compare what the listeners logged, then look at
 * key counts and pool counters to see that listener records are freed and reused. The hardest
 * cases change the listener list from inside a running send.
 */
#include "core/game_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "testing/throws.h"

namespace Corvane::Runtime {
namespace {

using Corvane::Testing::ThrowsExactly;

using Platform::Delegate;

// The bus is taken from the pool and not built directly, so it counts as one acquired object in
// the pool totals that some tests add up.
class GameEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also puts the pool counters back to their start, which the exact totals below depend on.
        Platform::ResetAllStatics();
        bus = MemoryPool::Acquire<GameEvent>();
    }
    void TearDown() override {
        // The bus goes first, while the statics it came from are still in place.
        bus.reset();
        Platform::ResetAllStatics();
    }
    std::shared_ptr<GameEvent> bus;
    std::vector<std::string> log;
};

TEST_F(GameEventTest, KeyKeepsItsShapeWhileItHasListeners) {
    Delegate<void(std::string)> onText([this](std::string s) { log.push_back("text " + s); });
    Delegate<void(int)> onInt([this](int v) { log.push_back("int " + std::to_string(v)); });
    bus->AddEventListener<std::string>(7, onText);
    // Key 7 is bound to a string argument, so an int listener is refused, both when added and when
    // removed.
    EXPECT_THAT([&] { bus->AddEventListener<int>(7, onInt); },
                ThrowsExactly<Platform::Exception>("The Same GameEventId AddEventListener Need Same Args"));
    EXPECT_THAT([&] { bus->RemoveEventListener<int>(7, onInt); },
                ThrowsExactly<Platform::Exception>("The Same GameEventId RemoveEventListener Need Same Args"));
    // The string key "7" is a different key and free for any shape.
    bus->AddEventListener<int>("7", onInt);
    // Sending is lenient where adding and removing are strict: an argument shape that does not
    // match reaches nobody and does not throw.
    bus->Send<std::string>(7, "a");
    bus->Send(7, 5);              // wrong shape: ignored
    bus->Send<int>("7", 9);
    bus->Send<std::string>("7", "x");  // wrong shape: ignored
    bus->Send(8);                 // no record: ignored
    EXPECT_EQ(log, (std::vector<std::string>{"text a", "int 9"}));
}

TEST_F(GameEventTest, LastRemovalFreesTheRecordAndUnbindsTheKey) {
    Delegate<void(int)> a([this](int) { log.push_back("a"); });
    Delegate<void(int)> b([this](int) { log.push_back("b"); });
    Delegate<void()> zero([this] { log.push_back("zero"); });
    bus->AddEventListener<int>(1, a);
    bus->AddEventListener<int>(1, b);
    bus->RemoveEventListener<int>(1, a);
    bus->Send(1, 0);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    // One listener is left, so the key stays bound. The count drops only when that one goes too.
    EXPECT_EQ(bus->IntKeyCount(), 1u);
    bus->RemoveEventListener<int>(1, b);
    EXPECT_EQ(bus->IntKeyCount(), 0u);
    // Unbound: another arity may bind it; the freed record is reused for int again later.
    bus->AddEventListener(1, zero);
    bus->Send(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "zero"}));
}

TEST_F(GameEventTest, RecordsAreRecycledThroughThePool) {
    Delegate<void(int)> a([](int) {});
    // Each pass takes a record and gives it back, so the next key can use the same one.
    for (int key = 3; key < 6; ++key) {
        bus->AddEventListener<int>(key, a);
        bus->RemoveEventListener<int>(key, a);
    }
    bus->AddEventListener<int>(6, a);
    // Pools: the bus itself and EventInfo<int>; one record served all four keys.
    int created = 0, acquired = 0;
    for (auto& i : MemoryPool::GetAllMemoryPoolInfos()) {
        created += i.AddMemoryCount();
        acquired += i.AcquireMemoryCount();
    }
    EXPECT_EQ(created, 2);
    // One acquire for the bus and one for each of the keys 3, 4, 5 and 6, while just two objects
    // were ever created: the bus and one record.
    EXPECT_EQ(acquired, 5);
}

TEST_F(GameEventTest, ListenerCountingEdgeCases) {
    Delegate<void()> a([this] { log.push_back("a"); });
    Delegate<void()> b([this] { log.push_back("b"); });
    Delegate<void()> never([this] { log.push_back("never"); });
    struct Row {
        const char* name;
        std::function<void()> op;
        std::vector<std::string> calls;  // of one Send(9) after op
        std::size_t keys;
    };
    // The rows run in order and each starts from the list the previous one left, so they cannot be
    // moved around. Under key 9 the list goes from a, a to a, then to a and null, then to null
    // alone, which still holds the key although a send calls nothing.
    const Row rows[] = {
        {"added twice runs twice", [&] { bus->AddEventListener(9, a); bus->AddEventListener(9, a); }, {"a", "a"}, 1},
        {"one removal leaves one", [&] { bus->RemoveEventListener(9, a); }, {"a"}, 1},
        {"removing a stranger changes nothing", [&] { bus->RemoveEventListener(9, never); }, {"a"}, 1},
        {"null removal is nothing", [&] { bus->RemoveEventListener(9, nullptr); }, {"a"}, 1},
        {"removal under an unbound key is nothing", [&] { bus->RemoveEventListener(10, a); }, {"a"}, 1},
        {"null add counts but is never called", [&] { bus->AddEventListener(9, nullptr); }, {"a"}, 1},
        // the null entry keeps the record alive after the real listener leaves
        {"record with only a null stays", [&] { bus->RemoveEventListener(9, a); }, {}, 1},
        {"clear unbinds everything", [&] { bus->Clear(); }, {}, 0},
        {"after clear any shape binds", [&] { bus->AddEventListener(9, b); }, {"b"}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.op();
        // Cleared after the operation, so the log holds the calls of the single send that follows.
        log.clear();
        bus->Send(9);
        EXPECT_EQ(log, r.calls);
        EXPECT_EQ(bus->IntKeyCount(), r.keys);
    }
}

TEST_F(GameEventTest, SendCallsTheListAsItStoodWhenItBegan) {
    Delegate<void()> late([this] { log.push_back("late"); });
    Delegate<void()> second([this] { log.push_back("second"); });
    // During the first send the list changes from first, second to first, late. That send still
    // calls second and leaves late out; the change shows from the next send on.
    Delegate<void()> first([&] {
        log.push_back("first");
        bus->AddEventListener("go", late);
        bus->RemoveEventListener("go", second);
    });
    bus->AddEventListener("go", first);
    bus->AddEventListener("go", second);
    bus->Send("go");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    bus->RemoveEventListener("go", first);
    bus->Send("go");
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

// The record being walked is released by its own listener and a record of the
// same shape is taken from the pool during the send: the walk must go on safely.
TEST_F(GameEventTest, RecordFreedDuringItsSendStaysIntactUntilTheSendEnds) {
    Delegate<void(int)> other([this](int) { log.push_back("other"); });
    Delegate<void(int)> second([this](int v) { log.push_back("second " + std::to_string(v)); });
    // Declared before it is given its body, because the listener has to refer to itself in order
    // to remove itself.
    Delegate<void(int)> first;
    first = Delegate<void(int)>([&](int) {
        log.push_back("first");
        bus->RemoveEventListener<int>(1, first);
        bus->RemoveEventListener<int>(1, second);  // key 1 loses its last listener
        bus->AddEventListener<int>(2, other);      // takes a record from the pool
        // A send nested in a send: it finishes first, so "other" is logged ahead of "second 7".
        bus->Send(2, 0);
    });
    bus->AddEventListener<int>(1, first);
    bus->AddEventListener<int>(1, second);
    bus->Send(1, 7);
    // The second listener is called after its removal and still gets the original argument 7, so
    // the outer walk was not disturbed by the new record for key 2.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "other", "second 7"}));
    EXPECT_EQ(bus->IntKeyCount(), 1u);
    log.clear();
    bus->Send(1, 7);
    bus->Send(2, 0);
    EXPECT_EQ(log, std::vector<std::string>{"other"});
    bus->Clear();  // both records back in the pool, nothing lost or doubled
    int idle = 0;
    for (auto& i : MemoryPool::GetAllMemoryPoolInfos()) idle += i.UnusedMemoryCount();
    // The record of key 1 was still held by its own send when key 2 needed one, so two records
    // exist. The bus is in use and is not counted as idle.
    EXPECT_EQ(idle, 2);
}

TEST_F(GameEventTest, ListenerExceptionReachesTheSenderAndStopsTheRest) {
    Delegate<void(int, int)> thrower([](int, int) { throw Platform::InvalidOperationException("boom"); });
    Delegate<void(int, int)> after([this](int, int) { log.push_back("after"); });
    bus->AddEventListener<int, int>(2, thrower);
    bus->AddEventListener<int, int>(2, after);
    // The exception passes through Send unchanged, and the listener behind the thrower is not
    // reached.
    EXPECT_THAT([&] { bus->Send(2, 1, 2); }, ThrowsExactly<Platform::InvalidOperationException>("boom"));
    EXPECT_TRUE(log.empty());
    bus->RemoveEventListener<int, int>(2, thrower);
    // After such a failure the bus still works: with the thrower removed, the same key delivers
    // again.
    bus->Send(2, 1, 2);
    EXPECT_EQ(log, std::vector<std::string>{"after"});
}

TEST_F(GameEventTest, EveryArityDeliversItsArguments) {
    std::string got;
    bus->AddEventListener<int, std::string, double, char, bool>(
        5, [&](int a, std::string b, double c, char d, bool e) {
            // std::to_string writes a double with six decimals, so 0.5 becomes "0.500000" and the
            // whole text "1x0.500000qT".
            got = std::to_string(a) + b + std::to_string(c) + d + (e ? "T" : "F");
        });
    // The types are spelled out so that "x" is sent as std::string, the type the key was bound
    // with.
    bus->Send<int, std::string, double, char, bool>(5, 1, "x", 0.5, 'q', true);
    EXPECT_EQ(got, "1x0.500000qT");
    bus->AddEventListener<int, int, int>("three", [&](int a, int b, int c) { got = std::to_string(a * 100 + b * 10 + c); });
    bus->Send("three", 1, 2, 3);
    EXPECT_EQ(got, "123");
}

// Checks the int table against std::map over random adds, removes and sends.
TEST_F(GameEventTest, IntKeysMatchAModelOverRandomOperations) {
    // A fixed seed makes the run repeatable, so the step number in a failure message leads back to
    // the same operation.
    std::mt19937 rng(12345);
    std::map<int, int> model;  // key -> listeners
    std::map<int, int> hits;
    std::vector<Delegate<void()>> listeners;
    for (int k = 0; k < 64; ++k) listeners.emplace_back([&hits, k] { ++hits[k]; });
    for (int step = 0; step < 20000; ++step) {
        // Keys collide on purpose: many share home slots.
        int key = static_cast<int>(rng() % 64) * 16 - 300;
        // Undoes the key formula: keys run from -300 to 708 in steps of 16, and key -268 gives
        // slot 2.
        int slot = (key + 300) / 16;
        switch (rng() % 3) {
            case 0:
                bus->AddEventListener(key, listeners[slot]);
                ++model[key];
                break;
            case 1:
                bus->RemoveEventListener(key, listeners[slot]);
                // The count test comes first because model[key] would insert a missing key and
                // leave it at -1. A key is dropped at zero, as the bus does with its last
                // listener.
                if (model.count(key) && --model[key] == 0) model.erase(key);
                break;
            default:
                hits.clear();
                bus->Send(key);
                // A listener added several times must be hit as often as the model counts it, and
                // a key without listeners not at all.
                EXPECT_EQ(hits[slot], model.count(key) ? model[key] : 0) << "step " << step;
        }
        // An ASSERT, because once the two have drifted apart the remaining steps would only repeat
        // the failure.
        ASSERT_EQ(bus->IntKeyCount(), model.size()) << "step " << step;
    }
}

// Makes no bus of its own, since the manager under test obtains one when it is activated.
class GameEventMgrTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::ResetAllStatics(); }
    void TearDown() override { Platform::ResetAllStatics(); }
};

TEST_F(GameEventMgrTest, ForwardsToItsBusFromActivationOn) {
    auto mgr = std::make_shared<GameEventMgr>();
    EXPECT_EQ(mgr->Bus(), nullptr);
    mgr->Active();
    ASSERT_NE(mgr->Bus(), nullptr);
    // Activation also makes this manager the shared instance, so a listener added through one is
    // reached by a send through the other.
    EXPECT_EQ(GameEventMgr::Instance(), mgr.get());
    int got = 0;
    mgr->AddEventListener<int>(1, [&](int v) { got = v; });
    GameEventMgr::Instance()->Send(1, 11);
    EXPECT_EQ(got, 11);
}

// Fault fixed: the released manager kept its pooled bus and went on using it
// after the pool handed it to someone else.
TEST_F(GameEventMgrTest, ReleasedManagerLeavesThePooledBusAlone) {
    auto mgr = std::make_shared<GameEventMgr>();
    mgr->Active();
    // Kept for comparing addresses; a raw pointer has no share in owning the bus.
    GameEvent* oldBus = mgr->Bus().get();
    int oldCalls = 0;
    mgr->AddEventListener(1, [&] { ++oldCalls; });
    mgr->Release();
    EXPECT_FALSE(GameEventMgr::IsValid());
    EXPECT_EQ(mgr->Bus(), nullptr);

    auto reused = MemoryPool::Acquire<GameEvent>();
    EXPECT_EQ(reused.get(), oldBus);          // the pool handed the bus out again
    EXPECT_EQ(reused->IntKeyCount(), 0u);     // cleared on release
    int newCalls = 0;
    reused->AddEventListener(1, [&] { ++newCalls; });
    // None of these three calls may touch the reused bus. A forwarded Send would raise newCalls to
    // 2, a forwarded add would let oldCalls reach 1, and a forwarded Clear would leave newCalls at
    // 0 for the last send.
    mgr->Send(1);
    mgr->AddEventListener(1, [&] { ++oldCalls; });
    mgr->Clear();
    reused->Send(1);
    EXPECT_EQ(newCalls, 1);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(reused->IntKeyCount(), 1u);
}

}  // namespace
}  // namespace Corvane::Runtime
