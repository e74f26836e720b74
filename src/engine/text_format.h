#pragma once

// Numbers, dates and times as the program writes them: fixed decimals rounded half away
// from zero, the decimal separator and the date and time words of the user's locale.
// The engine knows no locale database; the caller describes the locale in a TextLocale.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace tavrix {

struct TextLocale {
    char decimalPoint = '.';
    std::string timeSeparator = ":";
    std::array<std::string, 12> monthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    static TextLocale C() { return {}; }
};

struct DateTime {
    int year = 2000, month = 1, day = 1;  // month 1 to 12
    int hour = 0, minute = 0, second = 0;
};

// Rounds to a whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4), as
// numbers typed by the user are rounded.
inline double RoundHalfEven(double value) {
    // The program never leaves the default rounding mode, round-to-nearest-even.
    return std::nearbyint(value);
}

// The value with exactly `decimals` decimals ("0" is decimals 0, "0.00" is 2). The value is
// rounded from its shortest decimal form, half away from zero, so 0.125f gives 0.13 and
// 2.5 gives 3. A result that rounds to zero carries no minus sign.
std::string FormatFixed(double value, int decimals, const TextLocale& locale);
std::string FormatFixed(float value, int decimals, const TextLocale& locale);

// The plain general form of a number: the shortest text that reads back as the same single,
// no exponent, no trailing zeros (80 gives "80", 0.5 gives "0.5").
std::string FormatGeneral(float value, const TextLocale& locale);

// A whole number as line-printed into the program's text files: a blank before a number
// that is not negative, and a blank after every number (" 8 ", "-1 ").
std::string PrintNumber(long long value);

// Reads a number written with the locale's decimal separator (blanks around it allowed);
// nothing when the whole text is not a number.
std::optional<double> ParseNumber(std::string_view text, const TextLocale& locale);

// The leading number of a text ("12abc" gives 12, "abc" and "" give 0), read with the
// locale's decimal separator.
double LeadingNumber(std::string_view text, const TextLocale& locale);

// Formats a date and time by a pattern of the letters yyyy, yy, mmm, mm, dd, hh, h, ss, s
// and ":" (the locale's time separator). "mm" right after an hour is the minutes, elsewhere
// the two-digit month. Any other character is copied.
std::string FormatDateTime(std::string_view pattern, const DateTime& when,
                           const TextLocale& locale);

}  // namespace tavrix
