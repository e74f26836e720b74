/*
 * Turns set summaries into a semicolon-separated table and writes files for export. SetsCsv builds
 * the whole table in memory as bytes, and SaveWhole writes any such bytes to a path in one go.
 * SavePlot writes a plot picture as PDF or PNG, chosen by the file suffix. PlotTitle builds the
 * caption for such a picture from the athlete, the exercise and the span of days the sets cover.
 */
#include "history/history_export.h"

#include <qcustomplot.h>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

#include "engine/set_annotation.h"
#include "graphs/kit/plot_picture.h"

namespace tavrix {

// The header comes first, then one line per set; every line ends in CRLF, and numbers are
// formatted with the given locale.
QByteArray SetsCsv(const std::vector<SetSummary>& sets, const TextLocale& locale) {
    QByteArray out = QByteArray::fromRawData(kSetsTableHeader.data(),
                                             static_cast<qsizetype>(kSetsTableHeader.size())) +
                     "\r\n";
    for (const SetSummary& s : sets) {
        char date[32];
        // The date and time become two fields, split by the ';' inside the format, with the year
        // padded to four digits and the rest to two.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d;%02d:%02d:%02d", s.date.year, s.date.month,
                      s.date.day, s.date.hour, s.date.minute, s.date.second);
        std::string line = std::string(date) + ';' + s.athlete + ';' + s.exercise + ';' +
                           FormatFixed(s.loadKg, 1, locale) + ';' + std::to_string(s.repetitions) +
                           ';' + FormatFixed(s.bestVelocity, 3, locale) + ';' +
                           FormatFixed(s.meanVelocity, 3, locale) + ';' +
                           FormatFixed(s.lastVelocityLoss, 1, locale) + ';' +
                           QFileInfo(QFile::decodeName(QByteArray::fromStdString(s.path)))
                               .fileName()
                               .toLatin1()
                               .toStdString() +
                           ';' + QuoteField(s.notes) + ';' + SetTypeText(s.annotation.type) + ';' +
                           (s.annotation.rpe ? FormatFixed(*s.annotation.rpe, 1, locale) : "") +
                           ';' + (s.annotation.rir ? std::to_string(*s.annotation.rir) : "") + ';' +
                           QuoteField(s.annotation.tags) + "\r\n";
        out += QByteArray::fromStdString(line);
    }
    return out;
}

bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or
    // short write therefore leaves any earlier file in place and returns false with the file's
    // error text.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool SavePlot(QCustomPlot& plot, const QString& path, const QString& title, QString* error) {
    const bool pdf =
        QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
    // A plot never shown has no size of its own yet.
    const int width = plot.width() >= 200 ? plot.width() : 900;
    const int height = plot.height() >= 150 ? plot.height() : 600;
    QString reason;
    const bool ok =
        kit::SavePlotPicture(plot, path, pdf ? kit::PictureKind::Pdf : kit::PictureKind::Png,
                             {width, height}, title, &reason);
    if (!ok && error)
        *error = QStringLiteral("The plot could not be written to %1.").arg(path);
    return ok;
}

QString PlotTitle(const QString& what, const QString& athlete, const QString& exercise,
                  const std::vector<SetSummary>& sets) {
    QStringList parts;
    if (!athlete.isEmpty())
        parts << athlete;
    if (!exercise.isEmpty())
        parts << exercise;
    if (!sets.empty()) {
        auto iso = [](const DateTime& d) {
            return QStringLiteral("%1-%2-%3")
                .arg(d.year, 4, 10, QLatin1Char('0'))
                .arg(d.month, 2, 10, QLatin1Char('0'))
                .arg(d.day, 2, 10, QLatin1Char('0'));
        };
        // The earliest and latest sets are compared by day number only, so sets on the same day
        // show a single date rather than a range.
        const auto [first, last] = std::minmax_element(
            sets.begin(), sets.end(), [](const SetSummary& a, const SetSummary& b) {
                return DayNumber(a.date) < DayNumber(b.date);
            });
        parts << (DayNumber(first->date) == DayNumber(last->date)
                      ? iso(first->date)
                      : iso(first->date) + QStringLiteral(" to ") + iso(last->date));
    }
    // The result reads "what: athlete, exercise, days", and it is just "what" when there is no
    // athlete, no exercise and no set.
    return parts.isEmpty() ? what : what + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

}  // namespace tavrix
