/*
 * Tests pin the behaviour of numfmt: formatting doubles and texts by pattern, reading numbers from
 * text with Val, IsNumeric and the optional-returning conversions, decimal rounding, and the two
 * ways numbers are turned into text. Most tests are table-driven: a local array of cases is looped
 * through with EXPECT, so a failing row prints its input and the loop goes on to the remaining
 * rows. The last test holds a comma-decimal process locale while it runs and is skipped when that
 * locale cannot be set.
 */
#include "platform/format/numfmt.h"

#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// One row of a pattern case; in the patterns, "0" forces a digit, "#" prints one only when needed,
// "," groups by thousands, and ";" separates the negative section.
struct FormatCase {
    double value;
    const char *pattern;
    const char *expected;
};

TEST(NumFmt, FormatsNumbersByPattern)
{
    // Edge rows: "########" prints nothing for 0, a single-section "(0)" keeps the minus in front
    // ("-(5)"), -0.4 rounds to an unsigned "0", halves round away from zero (0.5 gives "1"), and
    // 2.675 gives "2.68" even though the double is just below it.
    const FormatCase cases[] = {
        {1234567, "###,###,###,##0", "1,234,567"},
        {0, "###,###,###,##0", "0"},
        {999, "###,###,###,##0", "999"},
        {1000, "###,###,###,##0", "1,000"},
        {-1234, "###,###,###,##0;(###,###,###,##0)", "(1,234)"},
        {1234, "###,###,###,##0;(###,###,###,##0)", "1,234"},
        {0, "###,###,###,##0;(###,###,###,##0)", "0"},
        {0, "(###,###,###,##0)", "(0)"},
        {5000, "(###,###,###,##0)", "(5,000)"},
        {-5, "(0)", "-(5)"},
        {0, "########", ""},
        {7, "########", "7"},
        {5, "00", "05"},
        {5, "0#", "05"},
        {123, "000000", "000123"},
        {1234567, "00", "1234567"},
        {1.5, "##0.#0", "1.50"},
        {0, "###.#0", ".00"},
        {12.5, "###,##0.00", "12.50"},
        {1234.567, "###,###,###,##0.00", "1,234.57"},
        {5, "###,###,###,###.##", "5."},
        {1.0234567, "####.##0", "1.023"},
        {0.98765, "####.##0", ".988"},
        {2.675, "0.00", "2.68"},
        {1234.5, "###########0", "1235"},
        {-1234.5, "###########0", "-1235"},
        {-1234, "###########0", "-1234"},
        {1000 * 1.013, "###########0", "1013"},
        {999999999999999, "###,###,###,###,##0", "999,999,999,999,999"},
        {123456789012345, "###########0", "123456789012345"},
        {-123456789012345, "###,###,###,##0;(###,###,###,##0)", "(123,456,789,012,345)"},
        {-0.4, "0;(0)", "0"},
        {-0.4, "###,###,###,##0", "0"},
        {0.5, "#", "1"},
    };
    // The value and pattern are streamed into the failure message so the failing row can be found.
    for (const auto &c : cases)
        EXPECT_EQ(numfmt::Format(c.value, c.pattern), c.expected)
            << c.value << " with " << c.pattern;
}

struct TextFormatCase {
    const char *text;
    const char *pattern;
    const char *expected;
};

TEST(NumFmt, FormatsTextsThatReadAsNumbersAndLeavesOthers)
{
    // Texts that read as one number, including parentheses, grouping commas or surrounding spaces,
    // are reformatted; any other text, even empty or all-space, comes back unchanged, and "(0)" or
    // "-0" lose their sign.
    const TextFormatCase cases[] = {
        {"(1,234)", "###########0", "-1234"},
        {"1,000", "###########0", "1000"},
        {"1234", "###,###,###,##0;(###,###,###,##0)", "1,234"},
        {"-1234", "###,###,###,##0;(###,###,###,##0)", "(1,234)"},
        {"abc", "###,###,###,##0", "abc"},
        {"12abc", "###,###,###,##0", "12abc"},
        {"", "###,###,###,##0", ""},
        {"   ", "###,###,###,##0", "   "},
        {"-0", "###,###,###,##0", "0"},
        {"(0)", "###,###,###,##0", "0"},
        {"(0)", "(###,###,###,##0)", "(0)"},
        {"0", "(#########0)", "(0)"},
        {"0", "########", ""},
        {" 42 ", "000000", "000042"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numfmt::Format(std::string_view(c.text), c.pattern), c.expected)
            << '"' << c.text << "\" with " << c.pattern;
}

TEST(NumFmt, ValReadsTheLeadingNumber)
{
    // Val stops at the first character it cannot use, such as a comma or a second point ("12.5.6"
    // gives 12.5). Spaces between digits are skipped, so "1 2 3" gives 123. A leading "(" gives 0,
    // and a bare trailing "E" is ignored.
    const std::pair<const char *, double> cases[] = {
        {"  12abc", 12}, {"1,500", 1},   {"", 0},    {"-3.5", -3.5},   {"1 2 3", 123},
        {"1e3", 1000},   {".5", 0.5},    {"abc", 0}, {"(5)", 0},       {"+7", 7},
        {"0863", 863},   {"00123", 123}, {"1E", 1},  {"12.5.6", 12.5}, {"- 4", -4},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_DOUBLE_EQ(numfmt::Val(text), expected) << '"' << text << '"';
}

TEST(NumFmt, IsNumericAcceptsOnlyWholeNumbers)
{
    // The whole text must be a single number. Outer spaces, parentheses, grouping commas, a
    // trailing minus and an exponent are accepted. Doubled or leading commas, a sign inside
    // parentheses, empty parentheses and a comma after the point are rejected.
    const std::pair<const char *, bool> cases[] = {
        {"", false},       {"   ", false},   {"12", true},     {" 12 ", true},   {"(1,234)", true},
        {"1,234.5", true}, {"-5", true},     {"5-", true},     {"1E5", true},    {".", false},
        {"abc", false},    {"12abc", false}, {"1,,2", false},  {"(-5)", false},  {",5", false},
        {".5", true},      {"5.", true},     {"1.2.3", false}, {"1E", false},    {"-", false},
        {"()", false},     {"0863", true},   {"A2", false},    {"1.5,0", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(numfmt::IsNumeric(text), expected) << '"' << text << '"';
}

TEST(NumFmt, ConversionsFailWhereThePlatformRaises)
{
    // CDbl returns an empty optional on failure and reads "(1,234)" as negative.
    EXPECT_EQ(numfmt::CDbl("(1,234)"), -1234.0);
    EXPECT_EQ(numfmt::CDbl("1,234.50"), 1234.5);
    EXPECT_FALSE(numfmt::CDbl("abc"));
    EXPECT_FALSE(numfmt::CDbl(""));

    // CInt rounds halves to even (2.5 to 2, 3.5 to 4, -2.5 to -2) and gives nullopt above 32767 or
    // for text that is not a number.
    const std::pair<const char *, std::optional<std::int16_t>> ints[] = {
        {"2.5", 2},          {"3.5", 4},  {"-2.5", -2}, {"32767", 32767}, {"32768", std::nullopt},
        {"x", std::nullopt}, {"(7)", -7},
    };
    for (const auto &[text, expected] : ints)
        EXPECT_EQ(numfmt::CInt(std::string_view(text)), expected) << text;

    // CLng has the 32-bit range: 2147483647 fits, and one more fails.
    EXPECT_EQ(numfmt::CLng(std::string_view("2147483647")), 2147483647);
    EXPECT_FALSE(numfmt::CLng(std::string_view("2147483648")));
    EXPECT_EQ(numfmt::CLng(2.5), 2);
    EXPECT_EQ(numfmt::CInt(-3.5), -4);
    EXPECT_FALSE(numfmt::CInt(1e9));

    // CCur rounds to four decimals, halves to even: 1.23455 becomes 1.2346 because 5 is odd, and
    // 1.23445 stays at 1.2344. 1E20 is beyond its range.
    EXPECT_DOUBLE_EQ(*numfmt::CCur("1.23455"), 1.2346);
    EXPECT_DOUBLE_EQ(*numfmt::CCur("1.23445"), 1.2344);
    EXPECT_FALSE(numfmt::CCur("1E20"));
}

TEST(NumFmt, RoundsTheDecimalTheDoubleDenotes)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    // RoundDecimal rounds halves away from zero (-2.5 gives -3). It rounds the decimal that the
    // double shows, so 1.005 gives 1.01. A negative count rounds left of the point, so 1250 at -2
    // gives 1300.
    const Case cases[] = {
        {1000 * 1.013, 0, 1013}, {2.675, 2, 2.68},
        {-2.5, 0, -3},           {2.5, 0, 3},
        {1.0234567, 3, 1.023},   {0.98765, 3, 0.988},
        {0.0004, 3, 0},          {9.9995, 3, 10},
        {1.005, 2, 1.01},        {123456789012345, 0, 123456789012345},
        {1250, -2, 1300},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(numfmt::RoundDecimal(c.value, c.decimals), c.expected)
            << c.value << " to " << c.decimals;
    EXPECT_DOUBLE_EQ(numfmt::MultiplyRounded(1000, 1.013, 0), 1013);
    EXPECT_DOUBLE_EQ(numfmt::MultiplyRounded(100, 1.0235, 2), 102.35);
}

TEST(NumFmt, NumberTextIsPlainDecimal)
{
    // NumberText drops the leading zero, prints 15 significant digits (0.1 + 0.2 gives ".3"), and
    // switches to an E form with a two-digit signed exponent from 1E+15 up and below .0001.
    const std::pair<double, const char *> cases[] = {
        {0.5, ".5"},
        {-0.5, "-.5"},
        {1e15, "1E+15"},
        {999999999999999, "999999999999999"},
        {1234.5, "1234.5"},
        {-7, "-7"},
        {0, "0"},
        {0.1 + 0.2, ".3"},
        {20111222333, "20111222333"},
        {1.5e16, "1.5E+16"},
        {0.0001, ".0001"},
        {0.00001, "1E-05"},
        {-2.5e-7, "-2.5E-07"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(numfmt::NumberText(value), expected) << value;
    // With 7 as the second argument, 1e7 already takes the E form, and the float nearest 1.1 still
    // prints as "1.1".
    EXPECT_EQ(numfmt::NumberText(1e7, 7), "1E+07");
    EXPECT_EQ(numfmt::NumberText(static_cast<float>(1.1), 7), "1.1");
}

TEST(NumFmt, DoubleTextIsTheDatabaseLayersText)
{
    // DoubleText keeps the leading zero, prints negative zero as "0", and rounds to 15 significant
    // digits (1/3 gives fifteen 3s).
    const std::pair<double, const char *> cases[] = {
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0, "0"},
        {-0.0, "0"},
        {3200.5, "3200.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {123456789012345678, "1.23456789012346E+17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-2.5e-7, "-2.5E-07"},
        {1.5e300, "1.5E+300"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(numfmt::DoubleText(value), expected) << value;
}

// Stored texts and control numbers were written by the C library's "%.15g": the same bytes.
TEST(NumFmt, DoubleTextIsWhatTheCLibraryWritesInTheCLocale)
{
    // A fixed seed makes every run check the same values.
    std::mt19937_64 random(20031231);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        // Odd iterations use amounts in cents: bits % 200000000 - 1e8 lies in [-1e8, 1e8), and
        // dividing by 100 gives values up to about ±1e6 with two decimals.
        if (i % 2 == 1)
            value = std::round(static_cast<double>(bits % 200000000) - 1e8) / 100;
        // Zero, NaN and infinity are skipped, so only finite nonzero values are compared.
        if (value == 0 || !std::isfinite(value))
            continue;
        char written[40];
        // "%.15G" writes an uppercase E, matching DoubleText's exponent form; 40 bytes holds any
        // such output.
        std::snprintf(written, sizeof written, "%.15G", value);
        EXPECT_EQ(numfmt::DoubleText(value), written) << value;
    }
}

TEST(NumFmt, BoxAmountAndZeroPad)
{
    // BoxAmount rounds to a whole number (12.6 gives 13) and gives 0 for empty or unreadable text.
    const std::pair<const char *, double> amounts[] = {
        {"1,000", 1000}, {"(1,022)", -1022}, {"", 0}, {"abc", 0}, {"12.6", 13}, {"(0)", 0},
    };
    for (const auto &[text, expected] : amounts)
        EXPECT_DOUBLE_EQ(numfmt::BoxAmount(text), expected) << text;
    // ZeroPad puts the sign before the zeros and never truncates a number wider than the width.
    EXPECT_EQ(numfmt::ZeroPad(123, 6), "000123");
    EXPECT_EQ(numfmt::ZeroPad(-12, 4), "-0012");
    EXPECT_EQ(numfmt::ZeroPad(1234567, 3), "1234567");
}

// Texts of up to 15 digits are formatted from their digits, longer ones through the double
// they read as: both give what the double gives, and so does the box amount.
TEST(NumFmt, TextsFormatAsTheNumberTheyReadAs)
{
    // The texts fall on both sides of 15 digits and include fractions, exponents and parentheses,
    // so both formatting routes are covered.
    const char *const texts[] = {"1234567",
                                 "(1,234)",
                                 "-0.5",
                                 "0.49999999999999999",
                                 "999999999999999",
                                 "9999999999999999",
                                 "123456789012345.6",
                                 "1.5E+3",
                                 "2.675",
                                 "1E-295",
                                 "-1,000.5",
                                 "12.6"};
    const char *const patterns[] = {"###########0", "###,###,###,##0;(###,###,###,##0)", "0.00",
                                    "###,##0.0#"};
    for (const char *t : texts) {
        // Dereferencing assumes each text converts; all of these texts are numbers.
        const double value = *numfmt::CDbl(t);
        for (const char *p : patterns)
            EXPECT_EQ(numfmt::Format(std::string_view(t), p), numfmt::Format(value, p))
                << t << " with " << p;
        // BoxAmount must match reading back the whole-number format of the same value.
        EXPECT_EQ(numfmt::BoxAmount(t), numfmt::Val(numfmt::Format(value, "###########0"))) << t;
    }
}

// More patterns than are kept parsed, taken in turn: each is still formatted by its own.
TEST(NumFmt, PatternsTakenInTurnKeepTheirOwnFormat)
{
    // The patterns include literals: a backslash escape, quoted text and "%", which prints "7%"
    // without scaling the value.
    const char *const patterns[] = {"0",   "00",    "000",  "0.0",    "0.00", "#,##0",
                                    "(0)", "0;(0)", "\\$0", "\"x\"0", "0%",   "#"};
    const char *const expected[] = {"7",   "07", "007", "7.0", "7.00", "7",
                                    "(7)", "7",  "$7",  "x7",  "7%",   "7"};
    // Three passes repeat each pattern after the others have been used, so every pass must give
    // the same text.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < std::size(patterns); ++i)
            EXPECT_EQ(numfmt::Format(7.0, patterns[i]), expected[i]) << patterns[i];
    }
}

// Qt programs take the user's locale; a comma-decimal locale must change nothing here.
TEST(NumFmt, IgnoresTheProcessLocale)
{
    // The locale is held for the scope of the test and released at its end.
    const test_support::CommaDecimalLocale spanish;
    if (!spanish.held())
        GTEST_SKIP() << test_support::CommaDecimalLocale::kMissing;
    EXPECT_EQ(numfmt::Format(1234.5, "###,##0.00"), "1,234.50");
    EXPECT_DOUBLE_EQ(numfmt::Val("1.5"), 1.5);
    EXPECT_EQ(numfmt::CDbl("1,234.5"), 1234.5);
    EXPECT_EQ(numfmt::NumberText(0.25), ".25");
    EXPECT_EQ(numfmt::NumberText(static_cast<float>(12.5), 7), "12.5");
    EXPECT_EQ(numfmt::DoubleText(3200.5), "3200.5");
    EXPECT_EQ(numfmt::DoubleText(1.5e-7), "1.5E-07");
}

} // namespace
