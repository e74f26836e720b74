/*
 * Builds the engine's TextLocale and DateTime from Qt's locale and date-time types, reducing each
 * text to Latin-1 bytes.
 */
#include "files/text_locale.h"

namespace tavrix {

namespace {

// The separator between hours and minutes in the locale's short time format.
QString TimeSeparatorOf(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype h = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (h < 0)
        return QStringLiteral(":");
    qsizetype i = h;
    while (i < format.size() && format[i].toLower() == QLatin1Char('h'))
        ++i;
    qsizetype j = i;
    while (j < format.size() && format[j] != QLatin1Char('m'))
        ++j;
    const QString separator = format.mid(i, j - i);
    // Takes the text between the hour letters and the first following m: "HH:mm" gives ":" and
    // "h.mm" gives "."; no hour letter, no m, or nothing between them falls back to ":".
    return separator.isEmpty() || j == format.size() ? QStringLiteral(":") : separator;
}

}  // namespace

TextLocale TextLocaleFrom(const QLocale& locale) {
    TextLocale t;
    const QString point = locale.decimalPoint();
    t.decimalPoint = point.size() == 1 ? point.at(0).toLatin1() : '.';
    // QChar::toLatin1 gives 0 for a character outside Latin-1, which also falls back to '.'.
    if (t.decimalPoint == 0)
        t.decimalPoint = '.';
    t.timeSeparator = TimeSeparatorOf(locale).toLatin1().toStdString();
    for (int m = 1; m <= 12; ++m) {
        t.monthAbbreviations[static_cast<std::size_t>(m - 1)] =
            locale.monthName(m, QLocale::ShortFormat).toLatin1().toStdString();
    }
    return t;
}

DateTime DateTimeFrom(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    // Whole seconds are the finest unit; milliseconds are dropped.
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

}  // namespace tavrix
