/*
 * Exact-value tests of the text helpers behind logging: colour tags, slash conversion, calendar
 * arithmetic with date patterns, and composite formatting. The tests need no fixture because they
 * share no state and can run in any order. Where many inputs matter, a table of rows feeds one
 * call, and SCOPED_TRACE names the row in a failure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "logging/color_utils.h"
#include "logging/composite_format.h"
#include "logging/string_extensions.h"
#include "logging/wall_clock.h"
#include "platform/base/errors.h"
#include "testing/throws.h"

using namespace Corvane::Runtime;
using Corvane::Platform::FormatException;
using Corvane::Testing::ThrowsExactly;

TEST(ColorUtils, ToColorAndConstants) {
    EXPECT_EQ(ColorUtils::ToColor("hi", ColorUtils::Green), "<color=#00FF18>hi</color>");
    // Empty text stays empty instead of becoming an empty pair of tags.
    EXPECT_EQ(ColorUtils::ToColor("", ColorUtils::Red), "");
    EXPECT_STREQ(ColorUtils::White, "FFFFFF");
    EXPECT_STREQ(ColorUtils::Black, "000000");
    EXPECT_STREQ(ColorUtils::Red, "FF0000");
    EXPECT_STREQ(ColorUtils::Oringe, "FF9400");
    EXPECT_STREQ(ColorUtils::Exception, "FF00BD");
}

TEST(StringExtensions, FixPath) {
    // Backslashes are replaced one for one and runs are not merged, so the two between b and c
    // come out as "//".
    EXPECT_EQ(StringExtensions::FixPath("a\\b\\\\c/d"), "a/b//c/d");
    EXPECT_EQ(StringExtensions::FixPath(""), "");
}

TEST(LocalDateTime, FormatsAndCalendarDays) {
    // The last field is milliseconds; "fff" pads 42 to 042.
    LocalDateTime t{2024, 3, 1, 7, 5, 9, 42};
    EXPECT_EQ(t.Format("yyyy-MM-dd HH:mm:ss fff"), "2024-03-01 07:05:09 042");
    EXPECT_EQ(t.Format("yyyy_MM_dd-HH_mm_ss"), "2024_03_01-07_05_09");
    struct Row {
        LocalDateTime from;
        int days;
        const char* expected;
    } rows[] = {
        {{2024, 3, 1}, -1, "2024_02_29"}, {{2023, 3, 1}, -1, "2023_02_28"}, {{2025, 1, 1}, -2, "2024_12_30"},
        {{2024, 2, 28}, 1, "2024_02_29"}, {{2100, 3, 1}, -1, "2100_02_28"}, {{2000, 3, 1}, -1, "2000_02_29"},
    };
    // The rows pin the leap rule: 2100 is not divisible by 400, so the day before 1 March is the
    // 28th, while 2000 gives the 29th.
    for (auto& r : rows) {
        SCOPED_TRACE(r.expected);
        LocalDateTime moved = r.from.AddDays(r.days);
        EXPECT_EQ(moved.Format("yyyy_MM_dd"), r.expected);
    }
    // Moving by days leaves the time of day untouched.
    EXPECT_EQ(LocalDateTime({2024, 3, 1, 7, 5, 9, 42}).AddDays(-1).Format("HH:mm:ss fff"), "07:05:09 042");
}

TEST(CompositeFormat, FillsItems) {
    struct Row {
        const char* format;
        std::string expected;
    } rows[] = {
        {"{0} {1} {2}", "7 abc True"},
        {"{2}{1}{0}{0}", "Trueabc77"},
        {"{{{0}}}", "{7}"},
        {"[{0,4}][{0,-4}]", "[   7][7   ]"},
        {"[{1, 5}]", "[  abc]"},
        {"{0:D3}|{3:D3}", "007|-012"},
        {"{0:X}|{3:x}|{4:X4}", "7|fffffff4|00FF"},
        {"{5}|{6}|{7}", "0.1|1E+20|-1.5E-07"},
        {"{8}|{9:F2}|{0:F1}", "123456789012345|2.50|7.0"},
        {"{10}|{11}", "|4294967295"},
        {"{1:zz}", "abc"},
    };
    // One argument list serves all rows, so an index means the same value throughout: {0} is 7,
    // {3} is -12, {10} is null. D3 pads the digits and not the sign, giving -012.
    for (auto& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(CompositeFormat::Format(r.format, 7, "abc", true, -12, 255, 0.1, 1e20, -1.5e-7, 123456789012345.0,
                                          2.5, nullptr, std::numeric_limits<std::uint32_t>::max()),
                  r.expected);
    }
    // A float must be printed at its own precision; widened to double first, it would show
    // 0.10000000149011612.
    EXPECT_EQ(CompositeFormat::Format("{0}", 0.1f), "0.1");
}

TEST(CompositeFormat, MalformedFormatsThrow) {
    const std::string bad = "Input string was not in a correct format.";
    const std::string index =
        "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
    struct Row {
        const char* format;
        const std::string& message;
    } rows[] = {
        {"{", bad}, {"{0", bad}, {"}", bad}, {"a}b", bad}, {"{x}", bad}, {"{-1}", bad},
        {"{0,}", bad}, {"{0:{}", bad}, {"{1}", index}, {"{12}", index},
    };
    // With one argument, "{1}" is well formed but out of range and gets the index message, whereas
    // "{-1}" already fails as syntax.
    for (auto& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_THAT([&] { CompositeFormat::Format(r.format, 1); }, ThrowsExactly<FormatException>(r.message));
    }
}
