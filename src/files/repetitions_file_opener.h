#pragma once

// "Open..." on a repetitions file: its rows go back into the values list and the repetition
// graph as the live set put them there, notes included, so saving it again writes the same
// file. The file holds no samples, so the time graph stays empty.

#include <QByteArray>
#include <QString>
#include <optional>

#include "engine/text_format.h"

#include "engine/acquisition_session.h"
#include "engine/analysis.h"
#include "engine/model.h"
#include "engine/repetitions_reader.h"

namespace tavrix {

// The first bytes of a file open with the date of a repetitions file ("dd mm yyyy;").
bool LooksLikeRepetitionsFile(const QByteArray& start);

// The file when it is a readable repetitions file of the program, else nothing.
std::optional<RepetitionsFile> ReadRepetitionsFileAt(const QString& path);

// Lays the rows out after the caller's reset: Repetitions gets one element a row (after the
// element 0 every acquisition has), and each row is published to the display.
void LayOutRepetitions(const RepetitionsFile& file, AcquisitionSession& session,
                       const TestParameters& test, AnalysisDisplay& display,
                       const TextLocale& locale);

// The record a line of the file stands for, as the values list showed it.
RepetitionRecord RecordOfLine(const RepetitionLine& line);

// Publishes repetitions first to last (1 for the first) of `repetitions` to the display, as
// rows of the values list and points of the repetition graph.
void PublishListed(const std::vector<RepetitionRecord>& repetitions, std::int32_t first,
                   std::int32_t last, const TestParameters& test, AnalysisDisplay& display,
                   const TextLocale& locale);

// The repetitions file written with a samples file at the same stop, beside it: the one whose
// date and time give the samples file's name. Nothing when there is none.
std::optional<QString> RepetitionsFileOfSamplesFile(const QString& samplesPath,
                                                    const TextLocale& locale);

// The repetitions file a set file belongs to: its name without "_set".
QString RepetitionsFileOfSetFile(const QString& setPath);

// "Athlete: Ann    Load (Kg): 82.5    Exercise: squat", the set the file names.
QString OpenedSetCaption(const RepetitionsFile& file, const TextLocale& locale);

}  // namespace tavrix
