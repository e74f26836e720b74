#pragma once

// The history window's exports: the table of sets as a CSV file, a plot as PNG or PDF.

#include <QByteArray>
#include <QString>
#include <vector>

#include "engine/history.h"
#include "engine/text_format.h"

class QCustomPlot;

namespace tavrix {

// Like the program's other files: Latin-1, ";" between fields, the locale's decimal
// separator, CR LF; notes and tags holding a ";" are quoted, so no column shifts.
QByteArray SetsCsv(const std::vector<SetSummary>& sets, const TextLocale& locale);

// Writes the whole file or leaves what was there; false with the reason.
bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error);

// PDF when the name ends in ".pdf", PNG otherwise; `title` (lines parted by "\n") above the
// plot says whose and what it is.
bool SavePlot(QCustomPlot& plot, const QString& path, const QString& title, QString* error);

// The title of an exported plot: what it shows, the athlete, the exercise and the dates of the
// sets, e.g. "Load-velocity profile: Ann, squat, 2026-01-05 to 2026-01-19".
QString PlotTitle(const QString& what, const QString& athlete, const QString& exercise,
                  const std::vector<SetSummary>& sets);

}  // namespace tavrix
