/*
 * Checks weighted and uniform random picks and the guarded callback call. Most pick tests replace
 * the integer random source with a scripted one, so a chosen draw leads to a known item and the
 * requested range can be inspected. One test uses the seeded generator instead and compares many
 * draws with the weights statistically.
 */
#include "helpers/engine/callback_extension.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "helpers/engine/tests/test_support.h"

using Corvane::Platform::ArgumentException;
using Corvane::Platform::OrderedDict;
using Corvane::Platform::Random;

namespace {

class CallbackExtensionTest : public EngineHelpersTest::Clean {
protected:
    // Every draw answers r and records the range it was asked for.
    void Script(std::int64_t r) {
        // The source captures the fixture by pointer, so it is usable only while the current test
        // object lives.
        Random::SetIntRangeSource([this, r](std::int64_t min, std::int64_t max) {
            asked.push_back({min, max});
            return r;
        });
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> asked;
};

// Each item owns as many consecutive draw values as its weight. With {3, 1} the draws 0, 1 and 2
// give index 0 and draw 3 gives index 1; -1 means that nothing can be chosen.
TEST_F(CallbackExtensionTest, WeightedPickOwnsWeightValuesPerItem) {
    struct Row {
        const char* why;
        std::vector<int> weights;
        std::int64_t r;
        int expected;
    };
    const Row rows[] = {
        {"first of two equal", {1, 1}, 0, 0},
        {"second of two equal", {1, 1}, 1, 1},
        {"three values of 3", {3, 1}, 0, 0},
        {"upper end of the first", {3, 1}, 2, 0},
        {"the last value", {3, 1}, 3, 1},
        {"a zero weight is never chosen", {0, 5}, 0, 1},
        {"a zero weight is never chosen (end)", {0, 5}, 4, 1},
        {"empty list", {}, 0, -1},
        {"all zero", {0, 0}, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Script(row.r);
        asked.clear();
        EXPECT_EQ(CallbackExtension::GetRandomWithPower(row.weights), row.expected);
    }
}

TEST_F(CallbackExtensionTest, WeightsAreSummedInSixtyFourBits) {
    // Two weights near the 32-bit limit: their sum would wrap negative in 32 bits.
    Script(std::int64_t{3000000000});
    EXPECT_EQ(CallbackExtension::GetRandomWithPower({2000000000, 2000000000}), 1);
    ASSERT_EQ(asked.size(), 1u);
    // The upper bound is exclusive: the sum is 4000000000, and the draw 3000000000 lies past the
    // first item's 2000000000 values, hence index 1.
    EXPECT_EQ(asked[0], (std::pair<std::int64_t, std::int64_t>{0, 4000000000}));
}

TEST_F(CallbackExtensionTest, WeightedPickFollowsTheWeightsOverManyDraws) {
    // A fixed seed makes the draws repeatable, so the statistical check gives the same result on
    // each run.
    Random::InitState(12345);
    const std::vector<int> weights{1, 2, 3, 4};
    std::array<int, 4> counts{};
    const int n = 100000;
    for (int i = 0; i < n; ++i) ++counts[static_cast<std::size_t>(CallbackExtension::GetRandomWithPower(weights))];
    double chi2 = 0;
    for (int i = 0; i < 4; ++i) {
        double expected = n * weights[static_cast<std::size_t>(i)] / 10.0;
        double d = counts[static_cast<std::size_t>(i)] - expected;
        // The expected counts are 10000, 20000, 30000 and 40000. A count of 10100 for the first
        // item would add 100 * 100 / 10000 = 1.
        chi2 += d * d / expected;
    }
    // 3 degrees of freedom; 30.66 is the 1e-6 upper tail.
    EXPECT_LT(chi2, 30.66);
}

TEST_F(CallbackExtensionTest, RandomItemCanBeAnyItemAndAnEmptyListThrows) {
    Script(1);
    EXPECT_EQ(CallbackExtension::GetRandomItem(std::vector<std::string>{"a", "b"}), "b");  // the last item
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<std::int64_t, std::int64_t>{0, 2}));
    try {
        CallbackExtension::GetRandomItem(std::vector<int>{});
        // Reached only if nothing was thrown; it fails the test, which would otherwise pass
        // silently.
        FAIL();
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "The list is empty.");
        EXPECT_EQ(e.ParamName(), "list");
    }
}

TEST_F(CallbackExtensionTest, DictionaryPickUsesItsOrderAndRefusesNoChoice) {
    OrderedDict<std::string, int> d;
    d.Add("common", 3);
    d.Add("rare", 1);
    // "common" owns draws 0 to 2, so 3 falls to "rare".
    Script(3);
    EXPECT_EQ(CallbackExtension::GetRandomWithPower(d), "rare");
    OrderedDict<std::string, int> empty, zero;
    zero.Add("none", 0);
    // A list answers -1 when there is no choice, but a dictionary pick returns a key and has no
    // such spare value, so both cases must throw.
    for (auto* dict : {&empty, &zero}) {
        try {
            CallbackExtension::GetRandomWithPower(*dict);
            FAIL();
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), "No item can be chosen: the dictionary is empty or no weight is positive.");
            EXPECT_EQ(e.ParamName(), "powersDict");
        }
    }
}

TEST_F(CallbackExtensionTest, InvokeGracefullyCallsOnlyASetCallback) {
    int sum = 0;
    // Calling an empty std::function would throw std::bad_function_call; the helper reports false
    // instead.
    EXPECT_FALSE(CallbackExtension::InvokeGracefully(std::function<void()>{}));
    EXPECT_TRUE(CallbackExtension::InvokeGracefully(std::function<void()>([&] { sum += 1; })));
    EXPECT_TRUE(CallbackExtension::InvokeGracefully(std::function<void(int)>([&](int a) { sum += a; }), 10));
    EXPECT_TRUE(CallbackExtension::InvokeGracefully(std::function<void(int, int)>([&](int a, int b) { sum += a * b; }), 3, 100));
    // The three calls add 1, 10 and 3 * 100.
    EXPECT_EQ(sum, 311);
}

}  // namespace
