/*
 * Turns numbers and dates into the program's text and reads numbers back. Fixed-decimal output
 * gets the shortest fixed form from std::to_chars, then rounds those printed digits as text in
 * RoundDecimalText. The result therefore follows the shortest decimal form, not the exact binary
 * value. Parsing rebuilds the text with "." in place of the locale's separator and hands it to
 * std::from_chars. FormatDateTime walks its pattern left to right and tries longer tokens before
 * shorter ones.
 */
#include "engine/text_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavrix {

namespace {

// Rounds a plain decimal text ("-12.3456", no exponent) to `decimals` decimals, half away
// from zero, and writes it with the locale's separator. Works in place on a small buffer: it
// runs for every figure of every repetition and every line of a samples file.
std::string RoundDecimalText(std::string_view text, int decimals, const TextLocale& locale) {
    // The sign is taken off so that only the digits are rounded; it is put back only when the
    // rounded result is not zero.
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    const auto dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    // With no point there is no fraction, and the missing decimals are padded with '0' below.
    const std::string_view fraction = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    const auto keep = static_cast<std::size_t>(decimals);

    // digits[0] is room for a carry; then the whole part and `keep` decimals.
    char buf[512];
    if (whole.size() + keep + 1 > sizeof buf)
        return std::string(text);
    std::size_t n = 0;
    // This leading '0' is room for a carry out of the top digit. For example, "9.96" to one
    // decimal gives buf "099", and the dropped '6' carries through both nines to make "100",
    // written as "10.0".
    buf[n++] = '0';
    for (char c : whole)
        buf[n++] = c;
    for (std::size_t i = 0; i < keep; ++i)
        buf[n++] = i < fraction.size() ? fraction[i] : '0';

    // Only the first dropped digit decides. Because the sign is already off, halves round away
    // from zero: "-2.5" with 0 decimals gives "-3".
    if (fraction.size() > keep && fraction[keep] >= '5') {
        std::size_t i = n;
        while (i-- > 0) {
            if (buf[i] == '9') {
                buf[i] = '0';
            } else {
                ++buf[i];
                break;
            }
        }
    }
    std::size_t first = buf[0] == '0' ? 1 : 0;  // the carry digit, when unused
    // All-zero digits mean the value rounded to zero, so "-0.004" with 2 decimals gives "0.00",
    // not "-0.00".
    bool zero = true;
    for (std::size_t i = first; i < n; ++i)
        zero = zero && buf[i] == '0';

    std::string out;
    out.reserve(n + 2);
    if (negative && !zero)
        out += '-';
    // Copies the whole-number digits: everything except the unused carry slot and the `keep`
    // decimals.
    out.append(buf + first, n - keep - first);
    if (keep > 0) {
        out += locale.decimalPoint;
        out.append(buf + n - keep, keep);
    }
    return out;
}

template <typename F>
std::string FormatFixedImpl(F value, int decimals, const TextLocale& locale) {
    // NaN and the infinities skip rounding and come out as printf's "%f" text, whatever the
    // decimals.
    if (!std::isfinite(value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
        return buf;
    }
    // Big enough for the longest fixed form of a double, about 309 digits plus the sign.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return RoundDecimalText(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)),
                            decimals < 0 ? 0 : decimals, locale);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace

std::string FormatFixed(double value, int decimals, const TextLocale& locale) {
    return FormatFixedImpl(value, decimals, locale);
}

std::string FormatFixed(float value, int decimals, const TextLocale& locale) {
    return FormatFixedImpl(value, decimals, locale);
}

std::string FormatGeneral(float value, const TextLocale& locale) {
    // Returns early because to_chars would write -0.0f as "-0".
    if (value == 0)
        return "0";
    char buf[400];
    // Uses the shortest fixed form of the float itself, so 0.1f gives "0.1" rather than the longer
    // digits a double conversion would show.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    std::string out(buf, res.ptr);
    for (char& c : out) {
        if (c == '.')
            c = locale.decimalPoint;
    }
    return out;
}

std::string PrintNumber(long long value) {
    std::string digits = std::to_string(value);
    return value < 0 ? digits + " " : " " + digits + " ";
}

std::optional<double> ParseNumber(std::string_view text, const TextLocale& locale) {
    // Only blanks and tabs are trimmed, not other white space.
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;

    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    // A leading '+' is dropped, because std::from_chars does not accept one.
    if (text[0] == '+' || text[0] == '-') {
        if (text[0] == '-')
            plain += '-';
        i = 1;
    }
    bool sawDigit = false, sawPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            sawDigit = true;
        } else if (c == locale.decimalPoint && !sawPoint) {
            plain += '.';
            sawPoint = true;
        } else if ((c == 'e' || c == 'E') && sawDigit) {
            plain.append(text.substr(i));  // exponent: checked by from_chars below
            break;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or a lone separator is not a number.
    if (!sawDigit)
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // The whole text must be used up: "1e5x" is refused.
    if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
        return std::nullopt;
    return value;
}

double LeadingNumber(std::string_view text, const TextLocale& locale) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string plain;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    bool sawPoint = false;
    // Stops at the first character that is not a digit or the first separator, with no exponent:
    // with a comma locale, "12,5kg" gives 12.5.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
        } else if (c == locale.decimalPoint && !sawPoint) {
            plain += '.';
            sawPoint = true;
        } else {
            break;
        }
    }
    double value = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // An empty, sign-only or out-of-range lead makes from_chars fail, and the result is 0.
    return res.ec == std::errc() ? value : 0.0;
}

std::string FormatDateTime(std::string_view pattern, const DateTime& when,
                           const TextLocale& locale) {
    std::string out;
    bool afterHour = false;  // "mm" right after an hour means minutes
    std::size_t i = 0;
    // substr clips at the end of the pattern, so a short tail never matches a longer token.
    auto starts = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    while (i < pattern.size()) {
        // Longer tokens are tried first, so "yyyy" is not read as two "yy".
        if (starts("yyyy")) {
            out += std::to_string(when.year);
            i += 4;
            afterHour = false;
        } else if (starts("yy")) {
            out += TwoDigits(when.year % 100);
            i += 2;
            afterHour = false;
        } else if (starts("mmm")) {
            // A month outside 1 to 12 falls back to January's word instead of indexing outside the
            // array.
            const int m = when.month >= 1 && when.month <= 12 ? when.month : 1;
            out += locale.monthAbbreviations[static_cast<std::size_t>(m - 1)];
            i += 3;
            afterHour = false;
        } else if (starts("mm")) {
            // ':' and copied characters leave afterHour as it is. So in "dd/mm/yyyy hh:mm", the
            // first mm is the month and the second is the minutes.
            out += TwoDigits(afterHour ? when.minute : when.month);
            i += 2;
            afterHour = false;
        } else if (starts("dd")) {
            out += TwoDigits(when.day);
            i += 2;
            afterHour = false;
        } else if (starts("hh")) {
            out += TwoDigits(when.hour);
            i += 2;
            afterHour = true;
        } else if (starts("h")) {
            out += std::to_string(when.hour);
            i += 1;
            afterHour = true;
        } else if (starts("ss")) {
            out += TwoDigits(when.second);
            i += 2;
            afterHour = false;
        } else if (starts("s")) {
            out += std::to_string(when.second);
            i += 1;
            afterHour = false;
        } else if (pattern[i] == ':') {
            out += locale.timeSeparator;
            ++i;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

}  // namespace tavrix
