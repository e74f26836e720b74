/*
 * Tests the engine's number and date text functions against a default locale and a comma locale.
 * Fixed and general formatting write with the locale's decimal point; the parsers take only that
 * point; date patterns take the locale's time separator and month names.
 */
#include "engine/text_format.h"

#include <gtest/gtest.h>

namespace tavrix {
namespace {

// A comma locale: ',' as decimal point, '.' between time fields, and its own month abbreviations,
// so the tests below can show each locale setting in use.
TextLocale Comma() {
    TextLocale l;
    l.decimalPoint = ',';
    l.timeSeparator = ".";
    l.monthAbbreviations = {"gen", "feb", "mar", "apr", "mag", "giu",
                            "lug", "ago", "set", "ott", "nov", "dic"};
    return l;
}

TEST(FormatFixed, RoundsTheShownDecimalsHalfAwayFromZero) {
    const TextLocale c;
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {1.5, 0, "2"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {0.0, 2, "0.00"},
        {-0.4, 0, "0"},
        {-0.004, 2, "0.00"},
        {9.995, 2, "10.00"},
        {999.5, 0, "1000"},
        {12.5, 4, "12.5000"},
        {-0.00001, 5, "-0.00001"},
        {1234567.891, 1, "1234567.9"},
        {-20.0, 0, "-20"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(FormatFixed(k.value, k.decimals, c), k.text) << k.value;
    }
    EXPECT_EQ(FormatFixed(0.125f, 2, c), "0.13");
    EXPECT_EQ(FormatFixed(0.79999995f, 2, c), "0.80");
    EXPECT_EQ(FormatFixed(-412.5f, 0, c), "-413");
    EXPECT_EQ(FormatFixed(12.5f, 4, Comma()), "12,5000");
    EXPECT_EQ(FormatFixed(80.0f, 1, Comma()), "80,0");
}

TEST(FormatGeneral, WritesTheShortestPlainNumber) {
    EXPECT_EQ(FormatGeneral(80.0f, TextLocale{}), "80");
    EXPECT_EQ(FormatGeneral(0.5f, TextLocale{}), "0.5");
    EXPECT_EQ(FormatGeneral(-1.25f, Comma()), "-1,25");
    EXPECT_EQ(FormatGeneral(1.288f, TextLocale{}), "1.288");
}

TEST(PrintNumber, PutsBlanksAroundAsLinePrintDoes) {
    // A non-negative number gets a blank in front, where a minus sign would stand, and every
    // number gets a blank after.
    EXPECT_EQ(PrintNumber(8), " 8 ");
    EXPECT_EQ(PrintNumber(0), " 0 ");
    EXPECT_EQ(PrintNumber(-1), "-1 ");
}

TEST(ParseNumber, ReadsTheLocalesNumbersOnly) {
    EXPECT_EQ(ParseNumber(" 12.5 ", TextLocale{}), 12.5);
    EXPECT_EQ(ParseNumber("-0,25", Comma()), -0.25);
    EXPECT_EQ(ParseNumber("+3", TextLocale{}), 3.0);
    EXPECT_EQ(ParseNumber("1e3", TextLocale{}), 1000.0);
    // Refuses empty or blank text, trailing letters, a second point, a lone sign or point, and inf
    // and nan.
    for (const char* bad : {"", "  ", "abc", "12abc", "1.2.3", "-", ".", "inf", "nan"}) {
        EXPECT_FALSE(ParseNumber(bad, TextLocale{})) << bad;
    }
    EXPECT_FALSE(ParseNumber("2.5", Comma()));
}

TEST(LeadingNumber, TakesWhatANumberStartsWith) {
    EXPECT_EQ(LeadingNumber("80", TextLocale{}), 80);
    EXPECT_EQ(LeadingNumber(" 12abc", TextLocale{}), 12);
    EXPECT_EQ(LeadingNumber("-2.5kg", TextLocale{}), -2.5);
    // Text that starts with no number reads as 0.
    EXPECT_EQ(LeadingNumber("abc", TextLocale{}), 0);
    EXPECT_EQ(LeadingNumber("", TextLocale{}), 0);
}

TEST(FormatDateTime, FollowsThePatternsOfTheFiles) {
    const DateTime when{2026, 3, 7, 9, 5, 4};
    const TextLocale c;
    EXPECT_EQ(FormatDateTime("dd mm yyyy", when, c), "07 03 2026");
    // "mm" reads as the month after "dd" but as minutes after "h:". Single "h" and "s" are
    // unpadded; "hh" and "ss" pad to two digits.
    EXPECT_EQ(FormatDateTime("h:mm:s", when, c), "9:05:4");
    EXPECT_EQ(FormatDateTime("yyyy  mmm dd  h:mm:s", when, c), "2026  Mar 07  9:05:4");
    EXPECT_EQ(FormatDateTime("_yymmdd_hh:mm:ss", when, c), "_260307_09:05:04");
    EXPECT_EQ(FormatDateTime("yyyy  mmm dd  h:mm:s", when, Comma()), "2026  mar 07  9.05.4");
}

}  // namespace
}  // namespace tavrix
