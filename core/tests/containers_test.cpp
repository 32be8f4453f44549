/*
 * Tests CircularBuffer and MultiDictionary twice over: with small cases whose expected contents
 * are written out, and with long random runs compared against standard containers. Enumerated and
 * ListShape turn a container into a plain vector, so that order and structure can be compared in
 * one assertion. The random runs apply each operation to both sides and compare them after each
 * step, which points a failure at the operation that caused it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/circular_buffer.h"
#include "core/multi_dictionary.h"
#include "testing/throws.h"

namespace Corvane::Runtime {
namespace {

using Corvane::Testing::ThrowsExactly;

using Ints = std::vector<int>;

// Reads through the iterators, so that tests can hold iteration and ToArray to the same order.
Ints Enumerated(const CircularBuffer<int>& b) {
    Ints out;
    for (int v : b) out.push_back(v);
    return out;
}

TEST(CircularBuffer, OverwritesAtTheOtherEndWhenFull) {
    CircularBuffer<int> b(3);
    for (int v : {1, 2, 3, 4}) b.PushBack(v);
    EXPECT_EQ(b.ToArray(), (Ints{2, 3, 4}));
    EXPECT_EQ(b.Front(), 2);
    EXPECT_EQ(b.Back(), 4);
    EXPECT_EQ(b.Count(), 3);
    // The buffer is full with 2, 3, 4, so a push at the front drops the 4 at the back.
    b.PushFront(0);
    EXPECT_EQ(b.ToArray(), (Ints{0, 2, 3}));
    EXPECT_EQ(Enumerated(b), (Ints{0, 2, 3}));
    b[1] = 9;
    EXPECT_EQ(b[1], 9);
}

TEST(CircularBuffer, SpansAndEmptiness) {
    CircularBuffer<int> full(3);
    for (int v : {1, 2, 3}) full.PushBack(v);
    EXPECT_TRUE(full.IsFull());
    EXPECT_EQ(full.ToArray(), (Ints{1, 2, 3}));  // start == end, read as wrapped
    // Popping from a full buffer must take 1, the oldest item, and leave the back at 3.
    full.PopFront();
    EXPECT_EQ(full.Back(), 3);
    EXPECT_EQ(full.ToArray(), (Ints{2, 3}));

    // Pushed and popped alike: start == end again but empty.
    CircularBuffer<int> b(4);
    for (int v : {1, 2, 3}) b.PushBack(v);
    for (int i = 0; i < 3; ++i) b.PopFront();
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.ToArray(), Ints{});
    EXPECT_EQ(Enumerated(b), Ints{});

    // Given exactly capacity items it is full; the next push overwrites the first.
    CircularBuffer<int> given(3, Ints{7, 8, 9});
    EXPECT_TRUE(given.IsFull());
    given.PushBack(10);
    EXPECT_EQ(given.ToArray(), (Ints{8, 9, 10}));
    CircularBuffer<int> partial(4, Ints{1, 2});
    EXPECT_EQ(partial.Back(), 2);
    partial.PopBack();
    EXPECT_EQ(partial.ToArray(), Ints{1});
}

TEST(CircularBuffer, ErrorsCarryTheirTexts) {
    CircularBuffer<int> empty(2);
    CircularBuffer<int> two(3, Ints{1, 2});
    struct Row {
        const char* name;
        std::function<void()> call;
        ::testing::Matcher<const std::function<void()>&> expected;
    };
    // Each call is wrapped in a function so that it runs inside the matcher, not while the table
    // is built. The cast on the null items picks the overload that takes a pointer.
    const Row rows[] = {
        {"zero capacity", [] { CircularBuffer<int>(0); },
         ThrowsExactly<Platform::ArgumentException>("Circular buffer cannot have negative or zero capacity.", "capacity")},
        {"negative capacity", [] { CircularBuffer<int>(-1, Ints{}); },
         ThrowsExactly<Platform::ArgumentException>("Circular buffer cannot have negative or zero capacity.", "capacity")},
        {"no items", [] { CircularBuffer<int>(2, static_cast<const Ints*>(nullptr)); },
         ThrowsExactly<Platform::ArgumentNullException>("Value cannot be null.", "items")},
        {"too many items", [] { CircularBuffer<int>(2, Ints{1, 2, 3}); },
         ThrowsExactly<Platform::ArgumentException>("Too many items to fit circular buffer", "items")},
        {"index on empty", [&] { (void)empty[0]; }, ThrowsExactly<Platform::IndexOutOfRangeException>("Cannot access index 0. Buffer is empty")},
        {"index past count", [&] { (void)two[2]; }, ThrowsExactly<Platform::IndexOutOfRangeException>("Cannot access index 2. Buffer size is 2")},
        // a negative index could land on a real slot if not checked
        {"negative index", [&] { two[-1] = 5; }, ThrowsExactly<Platform::IndexOutOfRangeException>("Cannot access index -1. Buffer size is 2")},
        {"front of empty", [&] { (void)empty.Front(); }, ThrowsExactly<Platform::InvalidOperationException>("Cannot access an empty buffer.")},
        {"back of empty", [&] { (void)empty.Back(); }, ThrowsExactly<Platform::InvalidOperationException>("Cannot access an empty buffer.")},
        {"pop back empty", [&] { empty.PopBack(); }, ThrowsExactly<Platform::InvalidOperationException>("Cannot take elements from an empty buffer.")},
        {"pop front empty", [&] { empty.PopFront(); }, ThrowsExactly<Platform::InvalidOperationException>("Cannot take elements from an empty buffer.")},
        {"restart enumerator", [&] { two.GetEnumerator().Reset(); },
         ThrowsExactly<Platform::NotSupportedException>("Specified method is not supported.")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_THAT(r.call, r.expected);
    }
    // The rejected accesses, the write to index -1 among them, must leave the contents as they
    // were.
    EXPECT_EQ(two.ToArray(), (Ints{1, 2}));
}

// Checked against std::deque over random operations.
TEST(CircularBuffer, MatchesADequeModel) {
    // The fixed seed gives the same sequence in each run, so a reported step can be reproduced.
    std::mt19937 rng(7);
    // Capacity 1 is the extreme case: once it holds an item, a push from either end replaces it.
    for (int capacity : {1, 2, 5}) {
        SCOPED_TRACE(capacity);
        CircularBuffer<int> b(capacity);
        std::deque<int> model;
        for (int step = 0; step < 3000; ++step) {
            int v = static_cast<int>(rng() % 1000);
            switch (rng() % 5) {
                case 0:
                    b.PushBack(v);
                    model.push_back(v);
                    // The model imitates overwriting by dropping the opposite end: at capacity 2,
                    // pushing 6 behind 4, 5 leaves 5, 6.
                    if (static_cast<int>(model.size()) > capacity) model.pop_front();
                    break;
                case 1:
                    b.PushFront(v);
                    model.push_front(v);
                    if (static_cast<int>(model.size()) > capacity) model.pop_back();
                    break;
                case 2:
                    // Popping an empty buffer throws, which the error table covers, so such steps
                    // are skipped on both sides.
                    if (!model.empty()) {
                        b.PopBack();
                        model.pop_back();
                    }
                    break;
                case 3:
                    if (!model.empty()) {
                        b.PopFront();
                        model.pop_front();
                    }
                    break;
                default:
                    // Clears on about one step in 250; clearing more often would keep the buffer
                    // from filling up and wrapping.
                    if (rng() % 50 == 0) {
                        b.Clear();
                        model.clear();
                    }
            }
            ASSERT_EQ(b.ToArray(), Ints(model.begin(), model.end())) << "step " << step;
            ASSERT_EQ(Enumerated(b), Ints(model.begin(), model.end()));
            if (!model.empty()) {
                ASSERT_EQ(b.Front(), model.front());
                ASSERT_EQ(b.Back(), model.back());
            }
        }
    }
}

// The shared list in order, a terminal node shown as "|".
std::vector<std::string> ListShape(const MultiDictionary<std::string, int>& d) {
    std::vector<std::string> out;
    // Used as a set of node addresses. The list does not tell terminals from values by itself, so
    // they are gathered from the ranges first.
    std::map<const void*, bool> terminals;
    for (auto& [key, range] : d) terminals[range.Terminal()] = true;
    for (auto* n = d.List().First(); n; n = n->Next())
        out.push_back(terminals.count(n) ? "|" : std::to_string(n->Value()));
    return out;
}

TEST(MultiDictionary, RunsShareOneListClosedByTerminals) {
    MultiDictionary<std::string, int> d;
    d.Add("a", 1);
    d.Add("b", 2);
    d.Add("a", 3);
    // The 3 was added after the 2 but stands before it, because a new value goes in ahead of its
    // own key's terminal.
    EXPECT_EQ(ListShape(d), (std::vector<std::string>{"1", "3", "|", "2", "|"}));
    Ints run;
    for (int v : d["a"]) run.push_back(v);
    EXPECT_EQ(run, (Ints{1, 3}));
    EXPECT_EQ(d["a"].Count(), 2);
    EXPECT_TRUE(d.Contains("a", 3));
    EXPECT_TRUE(d.Remove("a", 1));
    EXPECT_EQ(d["a"].Count(), 1);
    EXPECT_EQ(d["a"].First()->Value(), 3);
    EXPECT_TRUE(d.Remove("a", 3));
    EXPECT_FALSE(d.Contains("a"));
    EXPECT_EQ(d.Count(), 1);
    // Removing the last value of "a" must take its terminal and its key along.
    EXPECT_EQ(ListShape(d), (std::vector<std::string>{"2", "|"}));
}

// A range taken earlier stays valid while its key's run lasts, whichever
// values are removed from the run, the first included.
TEST(MultiDictionary, RangeTakenEarlierOutlivesRemovalsFromItsRun) {
    MultiDictionary<std::string, int> d;
    for (int v : {1, 2, 3}) d.Add("a", v);
    d.Add("b", 9);
    const LinkedListRange<int> early = d["a"];
    const struct {
        int removed;
        Ints left;
    } steps[] = {{1, {2, 3}}, {3, {2}}};
    // Removes the first value of the run, then the one next to the terminal, so both ends of the
    // run are covered.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.removed);
        ASSERT_TRUE(d.Remove("a", step.removed));
        // A range that merely remembered the node of 1 would fail here after the first step; the
        // range must follow the run's present first node.
        EXPECT_EQ(early.First(), d["a"].First());
        Ints walked;
        for (int v : early) walked.push_back(v);
        EXPECT_EQ(walked, step.left);
        EXPECT_EQ(early.Count(), static_cast<std::int32_t>(step.left.size()));
    }
    EXPECT_EQ(ListShape(d), (std::vector<std::string>{"2", "|", "9", "|"}));
}

TEST(MultiDictionary, AbsentKeysAndMissingValues) {
    MultiDictionary<std::string, int> d;
    d.Add("k", 5);
    d.Add("k", 5);
    EXPECT_FALSE(d.Remove("k", 6));
    EXPECT_FALSE(d.Remove("zz", 5));
    EXPECT_FALSE(d.RemoveAll("zz"));
    EXPECT_EQ(d["k"].Count(), 2);
    EXPECT_TRUE(d.Remove("k", 5));  // one occurrence at a time
    EXPECT_EQ(d["k"].Count(), 1);

    // Indexing an absent key does not throw but gives an invalid range, which can be counted and
    // searched; only enumerating it throws.
    LinkedListRange<int> absent = d["nope"];
    EXPECT_FALSE(absent.IsValid());
    EXPECT_EQ(absent.Count(), 0);
    EXPECT_FALSE(absent.Contains(0));
    EXPECT_THAT([&] { absent.GetEnumerator(); }, ThrowsExactly<Platform::Exception>("Range is invalid."));
    EXPECT_THAT([&] { for (int v : absent) (void)v; }, ThrowsExactly<Platform::Exception>("Range is invalid."));
    LinkedListRange<int> out;
    // Still absent after d["nope"] above, so indexing does not insert the key.
    EXPECT_FALSE(d.TryGetValue("nope", out));
    EXPECT_TRUE(d.TryGetValue("k", out));
    EXPECT_EQ(out.Count(), 1);

    auto* node = d.List().First();
    // A range needs a first node and a terminal distinct from it; equal ends and a null start are
    // both refused.
    EXPECT_THAT([&] { LinkedListRange<int>(node, node); }, ThrowsExactly<Platform::Exception>("Range is invalid."));
    EXPECT_THAT([&] { LinkedListRange<int>(nullptr, node); }, ThrowsExactly<Platform::Exception>("Range is invalid."));
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // argument.
    EXPECT_THAT(([] { MultiDictionary<int, int>::Enumerator(nullptr); }), ThrowsExactly<Platform::Exception>("Dictionary is invalid."));

    EXPECT_TRUE(d.RemoveAll("k"));
    // The terminal must go as well; were it left behind, the count would be 1.
    EXPECT_EQ(d.List().Count(), 0);
}

TEST(MultiDictionary, EnumeratorsStepAndRestart) {
    MultiDictionary<std::string, int> d;
    d.Add("x", 1);
    d.Add("x", 2);
    d.Add("y", 3);
    auto e = d["x"].GetEnumerator();
    Ints seen;
    while (e.MoveNext()) seen.push_back(e.Current());
    e.Reset();
    // After Reset the enumerator stands before the first value, so Current gives the default 0,
    // not the 2 it ended on.
    EXPECT_EQ(e.Current(), 0);
    while (e.MoveNext()) seen.push_back(e.Current());
    EXPECT_EQ(seen, (Ints{1, 2, 1, 2}));

    auto m = d.GetEnumerator();
    std::vector<std::string> keys;
    while (m.MoveNext()) keys.push_back(m.Current().first);
    m.Reset();
    while (m.MoveNext()) keys.push_back(m.Current().first + std::to_string(m.Current().second.Count()));
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "x2", "y1"}));
}

// Checked against std::map<key, vector> over random operations, with the
// shared list's node count as a consistency check.
TEST(MultiDictionary, MatchesAMapOfVectorsModel) {
    std::mt19937 rng(99);
    MultiDictionary<int, int> d;
    std::map<int, Ints> model;
    for (int step = 0; step < 5000; ++step) {
        // Eight keys and four values keep the ranges small, so repeated values and removals that
        // hit are frequent.
        int k = static_cast<int>(rng() % 8);
        int v = static_cast<int>(rng() % 4) + 1;
        // Half of the steps add, a quarter remove one value and a sixteenth remove a whole key;
        // the rest change nothing. Adding prevails, so runs grow long enough to test their order.
        switch (rng() % 4) {
            case 0:
            case 1:
                d.Add(k, v);
                model[k].push_back(v);
                break;
            case 2: {
                auto it = model.find(k);
                bool expected = false;
                if (it != model.end()) {
                    // The first occurrence goes, and the order shows it: removing 1 from 1, 2, 1
                    // must leave 2, 1.
                    auto pos = std::find(it->second.begin(), it->second.end(), v);
                    if (pos != it->second.end()) {
                        it->second.erase(pos);
                        expected = true;
                        // An emptied key is dropped, as the dictionary does; otherwise the key
                        // counts compared below would differ.
                        if (it->second.empty()) model.erase(it);
                    }
                }
                ASSERT_EQ(d.Remove(k, v), expected) << "step " << step;
                break;
            }
            default:
                if (rng() % 4 == 0) {
                    ASSERT_EQ(d.RemoveAll(k), model.erase(k) == 1);
                }
        }
        ASSERT_EQ(d.Count(), static_cast<int>(model.size()));
        // Each key accounts for its values plus one terminal: runs of two values and one value
        // need 3 + 2 = 5 nodes. A node left in the list outside all runs would escape the run
        // comparison but shows up in this total.
        std::size_t nodes = 0;
        for (auto& [key, values] : model) {
            Ints run;
            for (int x : d[key]) run.push_back(x);
            ASSERT_EQ(run, values) << "step " << step << " key " << key;
            nodes += values.size() + 1;
        }
        ASSERT_EQ(static_cast<std::size_t>(d.List().Count()), nodes);
    }
}

}  // namespace
}  // namespace Corvane::Runtime
