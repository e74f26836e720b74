#pragma once

// The engine's description of a locale, taken from a QLocale: the decimal separator, the time
// separator and the abbreviated month names the program's files are written with.

#include <QDateTime>
#include <QLocale>

#include "engine/text_format.h"

namespace tavrix {

TextLocale TextLocaleFrom(const QLocale& locale);
DateTime DateTimeFrom(const QDateTime& when);

}  // namespace tavrix
