/*
 * Turns text typed in the set-up dialog, read in the user's locale through ParseNumber, into
 * checked numbers. Stored entry texts, read in the C locale, become whole numbers. A decimal entry
 * with more places than the row keeps is refused, not rounded; an accepted entry is rounded to the
 * row's places.
 */
#include "files/numeric_entry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text_format.h"
#include "files/text_locale.h"

namespace tavrix {

namespace {
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
// A typed "72.3" is 72.299999... in binary: only a true extra place counts.
bool HasMorePlaces(double value, int decimals) {
    const double scaled = value * std::pow(10.0, decimals);
    // The tolerance is relative, so large values are judged alike. For example, 72.3 with 1 place
    // scales to about 722.99999999999997, within 1e-6 × 723 of 723, so it is kept. 72.35 scales to
    // 723.5, off by 0.5, so it has an extra place.
    return std::abs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::abs(scaled));
}

}  // namespace

std::optional<std::int32_t> PositiveWholeNumber(const QString& text, const QLocale& locale) {
    const auto value = ParseNumber(text.toLatin1().toStdString(), TextLocaleFrom(locale));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    // Halves go to even: 2.5 gives 2 and 3.5 gives 4. A typed 0.4 rounds to 0 and is refused by
    // the next check.
    const double whole = RoundHalfEven(*value);
    if (whole <= 0 || whole > kInt32Max)
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

std::optional<QString> PositiveEntryText(const QString& text, const QLocale& locale, int decimals,
                                         bool* tooManyDecimals) {
    if (tooManyDecimals)
        *tooManyDecimals = false;
    if (decimals <= 0) {
        const auto whole = PositiveWholeNumber(text, locale);
        if (!whole)
            return std::nullopt;
        return QString::number(*whole);
    }
    const auto value = ParseNumber(text.toLatin1().toStdString(), TextLocaleFrom(locale));
    // Bounds are checked before the places, so an out-of-range value never sets tooManyDecimals.
    if (!value || !std::isfinite(*value) || *value <= 0 || *value > kInt32Max)
        return std::nullopt;
    if (HasMorePlaces(*value, decimals)) {
        if (tooManyDecimals)
            *tooManyDecimals = true;
        return std::nullopt;
    }
    const double scale = std::pow(10.0, decimals);
    const double steps = std::round(*value * scale);
    // decimals is above 0 here, so the text always holds a point and the zero chop stops there.
    // For example, 80 with 1 place gives "80.0", then "80.", then "80"; 72.50 gives "72.5".
    QString entry = QString::number(steps / scale, 'f', decimals);
    while (entry.endsWith(QLatin1Char('0')))
        entry.chop(1);
    if (entry.endsWith(QLatin1Char('.')))
        entry.chop(1);
    return entry;
}

std::optional<double> EntryWithin(const QString& text, const QLocale& locale, int decimals,
                                  double minimum, double maximum, bool* tooManyDecimals) {
    if (tooManyDecimals)
        *tooManyDecimals = false;
    const auto value = ParseNumber(text.toLatin1().toStdString(), TextLocaleFrom(locale));
    if (!value || !std::isfinite(*value) || *value < minimum || *value > maximum)
        return std::nullopt;
    if (HasMorePlaces(*value, decimals)) {
        if (tooManyDecimals)
            *tooManyDecimals = true;
        return std::nullopt;
    }
    const double scale = std::pow(10.0, decimals);
    // The result is the double nearest the kept places. For example, 72.3 with 1 place returns 723
    // / 10.
    return std::round(*value * scale) / scale;
}

double EntryValue(const QString& text) {
    return LeadingNumber(text.toLatin1().toStdString(), TextLocale::C());
}

std::int32_t StoredWholeNumber(const QString& text) {
    // Text without a leading number gives 0 through EntryValue. Values beyond 32 bits are clamped:
    // "9999999999" gives 2147483647.
    const double whole = RoundHalfEven(EntryValue(text));
    if (!std::isfinite(whole))
        return 0;
    if (whole > kInt32Max)
        return std::numeric_limits<std::int32_t>::max();
    if (whole < kInt32Min)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(whole);
}

}  // namespace tavrix
