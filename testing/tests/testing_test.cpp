/*
 * Tests the test helpers themselves: the exception matcher, the temporary folder, the program
 * runner, the poll loop and the console capture. Failure paths are exercised along with successes,
 * because a helper that wrongly reports success would hide faults in the tests built on it. The
 * console test also relies on the poll helper to wait for its lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/base/errors.h"
#include "platform/base/statics.h"
#include "platform/console/console.h"
#include "testing/console_capture.h"
#include "testing/poll.h"
#include "testing/program_lines.h"
#include "testing/temp_folder.h"
#include "testing/throws.h"

using namespace Corvane;
using Corvane::Testing::ThrowsExactly;
using ::testing::HasSubstr;

namespace {

// Returns what the matcher says about a callable it must reject. The matcher is called directly
// because a failing EXPECT_THAT would fail this test, while here the mismatch is the expected
// result.
template <class M, class F>
std::string Explain(const M& matcher, const F& call) {
    ::testing::StringMatchResultListener listener;
    EXPECT_FALSE(::testing::Matcher<const F&>(matcher).MatchAndExplain(call, &listener));
    return listener.str();
}

}  // namespace

// Two matches come first, one with the parameter name and one without; then come mismatches, each
// checked by its explanation, so that a rejection for the wrong reason is noticed.
TEST(ThrowsExactly, ChecksExactTypeTextAndParameterTogether) {
    auto outOfRange = [] { throw Platform::ArgumentOutOfRangeException("Index was out of range.", "index"); };
    EXPECT_THAT(outOfRange, ThrowsExactly<Platform::ArgumentOutOfRangeException>("Index was out of range.", "index"));
    EXPECT_THAT(outOfRange, ThrowsExactly<Platform::ArgumentOutOfRangeException>(HasSubstr("out of range")));

    struct Case {
        std::string explanation;
        std::string expected;
    };
    // The second case differs from the thrown text only by the final full stop, which shows that a
    // plain string must match the whole text.
    const Case cases[] = {
        // A base class of the thrown type is not enough.
        {Explain(ThrowsExactly<Platform::ArgumentException>("Index was out of range."), outOfRange),
         "throws Corvane::Platform::ArgumentOutOfRangeException (\"Index was out of range.\")"},
        {Explain(ThrowsExactly<Platform::ArgumentOutOfRangeException>("Index was out of range"), outOfRange),
         "the text is \"Index was out of range.\""},
        {Explain(ThrowsExactly<Platform::ArgumentOutOfRangeException>("Index was out of range.", "count"), outOfRange),
         "the parameter name is \"index\""},
        {Explain(ThrowsExactly<std::runtime_error>("x"), [] {}), "throws nothing"},
        {Explain(ThrowsExactly<std::runtime_error>("x"), [] { throw 3; }), "throws something that is not a std::exception"},
    };
    // A substring is enough because the inner text matcher may write its own words before the part
    // checked here.
    for (const auto& c : cases) EXPECT_THAT(c.explanation, HasSubstr(c.expected));
}

TEST(TempFolder, IsFreshPerObjectAndRemovedWithItsFiles) {
    std::filesystem::path kept;
    {
        // Both objects use the same tag, so only the generated part of the name can keep them
        // apart.
        Testing::TempFolder a("probe"), b("probe");
        ASSERT_NE(a.Path(), b.Path());
        ASSERT_TRUE(std::filesystem::is_directory(a.Path()));
        EXPECT_TRUE(std::filesystem::is_empty(a.Path()));
        EXPECT_EQ(a.Write("x/y/z.txt", "abc"), (a / "x/y/z.txt").string());
        // 0 would end a C string, 255 does not fit a signed char and 10 is a newline, so these
        // bytes show that content passes through unchanged.
        const std::uint8_t bytes[] = {0, 255, 10};
        a.Write("raw.bin", bytes);
        EXPECT_EQ(a.Read("x/y/z.txt"), "abc");
        EXPECT_EQ(a.ReadBytes("raw.bin"), (std::vector<std::uint8_t>{0, 255, 10}));
        EXPECT_EQ(a.Read("missing"), "");
        // Copied out so that the path can still be checked once the folder object is gone.
        kept = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(RunProgramLines, GivesTheOutputLinesAndTheExitStatus) {
    auto echoed = Corvane::Testing::RunProgramLines("/bin/cat", {"one", "", "three"});
    // The empty middle line must survive as an entry of its own.
    EXPECT_EQ(echoed.lines, (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(echoed.exitCode, 0);
    auto failed = Corvane::Testing::RunProgramLines("/bin/false", {"x"});
    EXPECT_TRUE(failed.lines.empty());
    EXPECT_EQ(failed.exitCode, 1);
}

TEST(PollUntil, SeesAConditionSetByAnotherThreadAndGivesUpAtTheDeadline) {
    std::atomic<bool> ready{false};
    // The thread may set the flag before or after the first check; both orders must give true.
    std::thread setter([&] { ready = true; });
    EXPECT_TRUE(Testing::PollUntil([&] { return ready.load(); }));
    setter.join();

    int betweens = 0;
    // The condition fails at 0, 1 and 2, and each failure runs the step once, so it holds on the
    // fourth check without any sleep.
    EXPECT_TRUE(Testing::PollUntil([&] { return betweens == 3; }, std::chrono::seconds(10), [&] { ++betweens; }));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Testing::PollUntil([] { return false; }, std::chrono::milliseconds(20)));
    // Only a lower bound is checked, since a busy machine can make the wait longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(ConsoleCapture, RecordsLinesFromAnyThreadUntilItGoes) {
    // The reset comes before the capture because it would drop the capture's listener.
    Platform::ResetAllStatics();
    {
        Testing::ConsoleCapture console;
        Platform::Console::LogWarning("careful");
        std::thread([] { Platform::Console::LogError("from a worker"); }).join();
        // Waits for both lines instead of assuming that they have arrived when the log calls
        // return.
        ASSERT_TRUE(Testing::PollUntil([&] { return console.Lines().size() == 2; }));
        EXPECT_EQ(console.Count("careful"), 1);
        EXPECT_EQ(console.CountPrefix("from a"), 1);
        EXPECT_EQ(console.Texts(Platform::LogType::Error), std::vector<std::string>{"from a worker"});
        console.Clear();
        EXPECT_TRUE(console.Lines().empty());
    }
    Platform::Console::Log("after");  // no listener left to call into a gone capture
    Platform::ResetAllStatics();
}
