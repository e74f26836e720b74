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

// The leading number of a stored entry ("80" gives 80, "12abc" 12, "" and "abc" 0). Entries
// are written by the dialog as whole numbers, so they read the same in every locale.
double EntryValue(const QString& text);

// A stored whole number (a list position) rounded halves to even and held to 32 bits; a text
// without a leading number gives 0.
std::int32_t StoredWholeNumber(const QString& text);

}  // namespace tavrix
