#pragma once

// Numbers in the set-up dialog: what the user types into a numeric row, and the whole numbers
// the dialog derives from stored texts.

#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>

#include "engine/text_format.h"

namespace tavrix {

// A typed value read with the user's locale and rounded halves to even; nothing when the text
// is not a number or the result is not a positive 32-bit whole number.
std::optional<std::int32_t> PositiveWholeNumber(const QString& text, const QLocale& locale);

// A typed value for a row that keeps `decimals` places (a load to 0.1 kg, a limit to 0.1 %), read
// with the user's locale, as the entry text the lists store: a decimal point whatever the
// locale, no trailing zeros ("72.5", "80"). Nothing when the text is not a positive number a
// 32-bit whole number can hold; `tooManyDecimals` tells a value with more places than the row
// keeps, which is refused rather than rounded.
std::optional<QString> PositiveEntryText(const QString& text, const QLocale& locale, int decimals,
                                         bool* tooManyDecimals = nullptr);

// A typed value from `minimum` to `maximum` that keeps `decimals` places (a body mass to 0.1 kg,
// a share from 0 to 100 %), read with the user's locale. Nothing when the text is not such a
// number; `tooManyDecimals` tells a value with more places, refused rather than rounded.
std::optional<double> EntryWithin(const QString& text, const QLocale& locale, int decimals,
                                  double minimum, double maximum, bool* tooManyDecimals = nullptr);

// The leading number of a stored entry ("80" gives 80, "12abc" 12, "" and "abc" 0). Entries
// are written by the dialog with a decimal point, so they read the same in every locale.
double EntryValue(const QString& text);

// A stored whole number (a list position) rounded halves to even and held to 32 bits; a text
// without a leading number gives 0.
std::int32_t StoredWholeNumber(const QString& text);

}  // namespace tavrix
