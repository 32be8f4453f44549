/*
 * Pins down InvariantText and the encodings case by case: number, boolean and date parsing,
 * rounding, trimming, case mapping and byte decoding. Most tests are tables whose rows carry a
 * reason, put into the trace so that a failure names its row. A refused input is expected as
 * nullopt, which keeps it apart from a parsed zero. Non-ASCII text is written as UTF-8 byte
 * escapes, so the results do not depend on the source file's encoding.
 */
#include "helpers/invariant_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Corvane;

TEST(InvariantText, IntegerParsingFollowsTheIntegerStyle) {
    struct Row {
        const char* why;
        const char* text;
        std::optional<std::int64_t> expect;
    } rows[] = {
        {"plain", "12", 12},
        {"white space both ends", " \t12\r\n", 12},
        {"leading sign", "-12", -12},
        {"plus sign", "+7", 7},
        {"int32 max", "2147483647", 2147483647},
        {"int32 min", "-2147483648", INT32_MIN},
        {"overflow fails", "2147483648", std::nullopt},
        {"negative overflow fails", "-2147483649", std::nullopt},
        {"decimal point not allowed", "2.5", std::nullopt},
        {"thousands not allowed", "1,000", std::nullopt},
        {"no-break space is not number white space", "\xC2\xA0" "1", std::nullopt},
        {"sign alone", "-", std::nullopt},
        {"empty", "", std::nullopt},
        {"inner blank", "1 2", std::nullopt},
        {"trailing sign", "1-", std::nullopt},
        {"huge digits overflow 64 bits", "99999999999999999999999", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // The 32-bit bounds are part of the call, so 2147483648 is refused although it fits the
        // 64-bit result.
        EXPECT_EQ(InvariantText::ParseInt64(r.text, NumberStyles::Integer, INT32_MIN, INT32_MAX), r.expect);
    }
    // Minus zero is still zero and so fits an unsigned type; 256 is the first value past the given
    // maximum.
    EXPECT_EQ(InvariantText::ParseUInt64("-0", NumberStyles::Integer, 255), 0u);
    EXPECT_EQ(InvariantText::ParseUInt64("256", NumberStyles::Integer, 255), std::nullopt);
}

TEST(InvariantText, FloatParsingAllowsThousandsExponentAndNamedValues) {
    struct Row {
        const char* why;
        const char* text;
        std::optional<double> expect;
    } rows[] = {
        {"decimal", "2.5", 2.5},
        {"thousands in the integer part", "1,234.5", 1234.5},
        {"exponent", "1e3", 1000.0},
        {"negative exponent", " -2.5E-1 ", -0.25},
        {"leading point", ".5", 0.5},
        {"trailing point", "5.", 5.0},
        {"infinity any case", "-infinity", -std::numeric_limits<double>::infinity()},
        {"overflow fails", "1e400", std::nullopt},
        {"underflow is zero", "1e-400", 0.0},
        {"comma as decimal point is not invariant", "2,5e", std::nullopt},
        {"bare exponent", "e5", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        // Overflow and underflow differ: 1e400 is refused, while 1e-400 is accepted as 0.
        EXPECT_EQ(InvariantText::ParseDouble(r.text), r.expect);
    }
    // NaN is unequal to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(*InvariantText::ParseDouble("NaN")));
    // The largest float is about 3.403e38, which lies between these two inputs.
    EXPECT_EQ(InvariantText::ParseSingle("3.4e38"), 3.4e38f);
    EXPECT_EQ(InvariantText::ParseSingle("3.5e38"), std::nullopt) << "beyond float range fails for a float";
    EXPECT_EQ(InvariantText::ParseSingle("0.1"), 0.1f) << "rounded once, to float";
}

TEST(InvariantText, RoundingIsHalfToEvenAndChecksRange) {
    EXPECT_EQ(InvariantText::RoundToInteger(2.5, INT32_MIN, INT32_MAX), 2);
    EXPECT_EQ(InvariantText::RoundToInteger(3.5, INT32_MIN, INT32_MAX), 4);
    EXPECT_EQ(InvariantText::RoundToInteger(-2.5, INT32_MIN, INT32_MAX), -2);
    // Rounding comes before the range check: .4 rounds down onto the maximum, while .5 is a tie
    // that goes to the even 2147483648 and is refused.
    EXPECT_EQ(InvariantText::RoundToInteger(2147483647.4, INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(InvariantText::RoundToInteger(2147483647.5, INT32_MIN, INT32_MAX), std::nullopt);
    EXPECT_EQ(InvariantText::RoundToInteger(std::nan(""), INT32_MIN, INT32_MAX), std::nullopt);
    // INT64_MAX is about 9.22e18.
    EXPECT_EQ(InvariantText::RoundToInteger(9.3e18, INT64_MIN, INT64_MAX), std::nullopt);
    // -0.4 rounds to zero, so its sign does not rule it out; 255.5 goes to the even 256, one past
    // the maximum.
    EXPECT_EQ(InvariantText::RoundToUnsigned(-0.4, 255), 0u);
    EXPECT_EQ(InvariantText::RoundToUnsigned(255.5, 255), std::nullopt);
}

TEST(InvariantText, BooleansTrimAndIgnoreCase) {
    EXPECT_EQ(InvariantText::ParseBool(" TRUE "), true);
    // The explicit length 6 keeps the trailing NUL in the view; the parser must ignore it.
    EXPECT_EQ(InvariantText::ParseBool(std::string_view("false\0", 6)), false);
    EXPECT_EQ(InvariantText::ParseBool("fAlSe"), false);
    EXPECT_EQ(InvariantText::ParseBool("1"), std::nullopt);
    EXPECT_EQ(InvariantText::ParseBool("yes"), std::nullopt);
}

TEST(InvariantText, TrimRemovesUnicodeWhiteSpace) {
    // The ends hold a no-break space, an ideographic space, a tab and a line separator; the blank
    // between a and b stays.
    EXPECT_EQ(InvariantText::Trim("\xC2\xA0\xE3\x80\x80 a b\t\xE2\x80\xA8"), "a b");
    EXPECT_EQ(InvariantText::Trim("\xE3\x80\x80"), "");
    EXPECT_EQ(InvariantText::Trim("x\xE4\xB8\xAD"), "x\xE4\xB8\xAD") << "a CJK character is not white space";
    // A0 is the second byte of a no-break space in UTF-8. Trimming byte by byte would wrongly
    // remove it here.
    EXPECT_EQ(InvariantText::Trim("a\xA0"), "a\xA0") << "a stray byte is not a no-break space";
}

TEST(InvariantText, CaseMappingTakesTheFirstCodePoint) {
    EXPECT_EQ(InvariantText::UpperFirst("\xC3\xA9t\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // été -> Été
    EXPECT_EQ(InvariantText::LowerFirst("\xC3\x89T\xC3\x89"), "\xC3\xA9T\xC3\x89");
    EXPECT_EQ(InvariantText::UpperFirst("\xCE\xB1\xCE\xB2"), "\xCE\x91\xCE\xB2");  // Greek alpha
    EXPECT_EQ(InvariantText::UpperFirst("\xE4\xB8\xADx"), "\xE4\xB8\xADx") << "no case: unchanged";
    EXPECT_EQ(InvariantText::UpperFirst(""), "");
    EXPECT_TRUE(InvariantText::EndsWithIgnoreCase("a/B.PNG", ".png"));
    // A text shorter than the suffix must give false and not read before its start.
    EXPECT_FALSE(InvariantText::EndsWithIgnoreCase("png", ".png"));
}

// The UTF-32 little-endian mark begins with FF FE, the whole UTF-16 one, so the longer mark has to
// be tried first. The rows also fix how many replacement characters appear: a truncated sequence
// gives one, but the overlong form gives one per byte, since C0 can start nothing valid.
TEST(InvariantText, DecodingDetectsByteOrderMarksAndReplacesBadBytes) {
    using B = std::vector<std::uint8_t>;
    struct Row {
        const char* why;
        B bytes;
        std::string expect;
    } rows[] = {
        {"plain UTF-8", {'a', 0xC3, 0xA9}, "a\xC3\xA9"},
        {"UTF-8 mark dropped", {0xEF, 0xBB, 0xBF, 'a'}, "a"},
        {"UTF-16 LE", {0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE}, "a\xF0\x9F\x98\x80"},
        {"UTF-16 BE", {0xFE, 0xFF, 0, 'a', 0x4E, 0x2D}, "a\xE4\xB8\xAD"},
        {"UTF-32 LE", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}, "a"},
        {"UTF-32 BE", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a'}, "a"},
        {"lone continuation byte", {'a', 0x80, 'b'}, "a\xEF\xBF\xBD" "b"},
        {"truncated sequence at the end", {'a', 0xE4, 0xB8}, "a\xEF\xBF\xBD"},
        {"overlong form", {0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", {0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-16 unpaired surrogate", {0xFF, 0xFE, 0x00, 0xD8, 'a', 0}, "\xEF\xBF\xBD" "a"},
        {"UTF-16 odd last byte", {0xFF, 0xFE, 'a', 0, 'b'}, "a\xEF\xBF\xBD"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(InvariantText::DecodeBytes(r.bytes), r.expect);
    }
}

TEST(InvariantText, EncodingsRoundTrip) {
    // Holds characters of one, two, three and four UTF-8 bytes; the last needs a surrogate pair in
    // UTF-16.
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    for (const Encoding* e : {Encoding::UTF8(), Encoding::Unicode(), Encoding::BigEndianUnicode(), Encoding::UTF32()}) {
        SCOPED_TRACE(e->WebName());
        EXPECT_EQ(e->GetString(e->GetBytes(text)), text);
    }
    // GetBytes writes no byte order mark.
    EXPECT_EQ(Encoding::Unicode()->GetBytes("a"), (std::vector<std::uint8_t>{'a', 0}));
    // The accented letter is two bytes in UTF-8 but becomes a single '?', so replacement works by
    // character.
    EXPECT_EQ(Encoding::ASCII()->GetBytes("a\xC3\xA9"), (std::vector<std::uint8_t>{'a', '?'}));
    // Compares pointers: a lookup by name gives the same shared instance.
    EXPECT_EQ(Encoding::ByName("UTF-16BE"), Encoding::BigEndianUnicode());
    // One unit for the letter and two for the surrogate pair.
    EXPECT_EQ(InvariantText::Utf16Length("a\xF0\x9F\x98\x80"), 3u);
}

TEST(InvariantText, DatesInTheInvariantForms) {
    EXPECT_EQ(InvariantText::ParseDateTime("2024-02-29"), (DateTime{2024, 2, 29}));
    // Half a second is stored as 5000000, so the last field counts units of 100 nanoseconds.
    EXPECT_EQ(InvariantText::ParseDateTime(" 12/31/2023 23:59:58.5 "), (DateTime{2023, 12, 31, 23, 59, 58, 5000000}));
    EXPECT_EQ(InvariantText::ParseDateTime("2024/1/2T03:04"), (DateTime{2024, 1, 2, 3, 4, 0}));
    EXPECT_EQ(InvariantText::ParseDateTime("2023-02-29"), std::nullopt) << "not a leap year";
    // Hours stop at 23; 24:00 is not read as the next midnight.
    EXPECT_EQ(InvariantText::ParseDateTime("2024-01-01 24:00"), std::nullopt);
    EXPECT_EQ(InvariantText::ParseDateTime("yesterday"), std::nullopt);
}
