#include "files/numeric_entry.h"

#include <cmath>
#include <limits>

#include "engine/text_format.h"
#include "files/text_locale.h"

namespace tavrix {

namespace {
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
}  // namespace

std::optional<std::int32_t> PositiveWholeNumber(const QString& text, const QLocale& locale) {
    const auto value = ParseNumber(text.toLatin1().toStdString(), TextLocaleFrom(locale));
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    const double whole = RoundHalfEven(*value);
    if (whole <= 0 || whole > kInt32Max)
        return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

double EntryValue(const QString& text) {
    return LeadingNumber(text.toLatin1().toStdString(), TextLocale::C());
}

std::int32_t StoredWholeNumber(const QString& text) {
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
